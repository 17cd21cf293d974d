"""Pieces of the engine that sites feed and a local server cannot: the format
rows of a site's video, the reading of yt-dlp's failures, site names, media
kinds and the display texts."""

import os
import sys
import unittest

from engine_harness import SOURCE_DIR

sys.path.insert(0, os.path.join(SOURCE_DIR, "desktop_engine"))

import yt_dlp  # noqa: E402

from engine import album, folders, inspection, texts, ytdl  # noqa: E402


def fmt(format_id, ext, vcodec, acodec, height=None, size=None, **extra):
    return {"format_id": format_id, "ext": ext, "vcodec": vcodec, "acodec": acodec, "height": height,
            "filesize": size, **extra}


# A site's formats as yt-dlp lists them, worst to best.
SITE_FORMATS = [
    fmt("sb0", "mhtml", "none", "none", format_note="storyboard"),
    fmt("249", "webm", "none", "opus", size=1_000_000, abr=50),
    fmt("140", "m4a", "none", "mp4a.40.2", size=3_000_000, abr=129),
    fmt("251", "webm", "none", "opus", size=3_200_000, abr=135),
    fmt("18", "mp4", "avc1.42001E", "mp4a.40.2", 360, 9_000_000),
    fmt("136", "mp4", "avc1.4d401f", "none", 720, 20_000_000),
    fmt("247", "webm", "vp9", "none", 720, 18_000_000),
    fmt("299", "mp4", "avc1.64002a", "none", 1080, None, fps=60, filesize_approx=60_000_000),
]


class FormatRowsTest(unittest.TestCase):
    def test_one_row_per_height_best_first_then_audio(self):
        rows = inspection.format_entries({"formats": SITE_FORMATS})
        self.assertEqual(rows, [
            {"format_id": "299+140/299", "label": "1080p 60fps (MP4)", "size": "60.1 MB", "type": "video"},
            {"format_id": "247+140/247", "label": "720p (MKV)", "size": "20.0 MB", "type": "video"},
            {"format_id": "18", "label": "360p (MP4)", "size": "8.6 MB", "type": "video"},
            {"format_id": "140", "label": "صوت فقط (M4A 129kbps)", "size": "2.9 MB", "type": "audio"},
        ])

    def test_rows_are_format_selectors_yt_dlp_accepts(self):
        ydl = yt_dlp.YoutubeDL(ytdl.base_options())
        formats = [dict(f, url="http://127.0.0.1/" + f["format_id"]) for f in SITE_FORMATS]
        for row in inspection.format_entries({"formats": SITE_FORMATS}):
            with self.subTest(row=row["format_id"]):
                chosen = list(ydl.build_format_selector(row["format_id"])({"formats": formats}))
                self.assertEqual([c["format_id"] for c in chosen], [row["format_id"].split("/")[0]])

    def test_media_kinds(self):
        cases = [
            (fmt("a", "m4a", "none", "mp4a"), "audio"),
            (fmt("hls-audio", "mp4", "none", None), "audio"),  # an audio rendition of unknown codec
            (fmt("direct", "mp3", None, None), "audio"),
            (fmt("direct", "mp4", None, None), "video"),
            (fmt("v", "webm", "vp9", "none"), "video"),
            (fmt("img", "jpg", "none", "none"), "image"),
            (fmt("sb", "mhtml", "none", "none"), None),
        ]
        for format_entry, kind in cases:
            with self.subTest(format=format_entry["format_id"], ext=format_entry["ext"]):
                self.assertEqual(ytdl.media_kind(format_entry), kind)


class FailuresTest(unittest.TestCase):
    def test_reading_of_failures(self):
        private = "PRIVATE_OR_UNAVAILABLE"
        cases = [
            ("ERROR: [youtube] abc: Private video. Sign in if you've been granted access", private),
            ("ERROR: [youtube] abc: Video unavailable. This video has been removed by the uploader", private),
            ("ERROR: [Instagram] abc: This content isn't available", private),
            ("ERROR: Unable to download webpage: HTTP Error 404: Not Found", None),  # not found is not private
            ("ERROR: [TikTok] 123: Unable to extract universal data for rehydration", None),
            ("ERROR: Unable to download webpage: HTTP Error 503: Service Unavailable", None),
            ("ERROR: Unable to download webpage: <urlopen error [Errno -2] Name or service not known>", None),
        ]
        for text, code in cases:
            with self.subTest(text=text):
                self.assertEqual(ytdl.classify_failure(yt_dlp.utils.DownloadError(text))[0], code)
        self.assertEqual(ytdl.classify_failure(yt_dlp.utils.DownloadError(cases[-1][0]))[1], texts.NETWORK)
        self.assertEqual(ytdl.classify_failure(yt_dlp.utils.DownloadError("ERROR: Unsupported URL: x"))[1],
                         texts.UNSUPPORTED)
        worded = [
            (yt_dlp.utils.DownloadError("ERROR: Unable to download webpage: HTTP Error 410: Gone"), texts.NOT_FOUND),
            (yt_dlp.utils.DownloadError("ERROR: unable to download video data: HTTP Error 429: Too Many Requests"),
             texts.RATE_LIMITED),
            (yt_dlp.utils.DownloadError("ERROR: [generic] x: Unable to download webpage: The read operation timed out"),
             texts.TIMEOUT),
            (OSError(28, "No space left on device"), texts.DISK_ERROR),  # no folder to name
        ]
        for error, message in worded:
            with self.subTest(error=str(error)):
                self.assertEqual(ytdl.classify_failure(error)[1], message)
        self.assertEqual(ytdl.classify_failure(OSError(122, "Disk quota exceeded"), "/media/d")[1],
                         texts.NO_SPACE_IN + texts.isolate("/media/d"))
        try:  # as yt-dlp reports it: its own error raised while the file error is handled
            try:
                raise PermissionError(13, "Permission denied")
            except OSError:
                raise yt_dlp.utils.DownloadError("ERROR: unable to open for writing: [Errno 13] Permission denied",
                                                 sys.exc_info())
        except yt_dlp.utils.DownloadError as wrapped:
            self.assertEqual(ytdl.classify_failure(wrapped, "/media/d")[1],
                             texts.CANNOT_WRITE_IN + texts.isolate("/media/d"))

    def test_error_text_drops_prefixes_and_colours(self):
        error = yt_dlp.utils.DownloadError("\x1b[0;31mERROR:\x1b[0m [x] y: broken; please report this issue on ...")
        self.assertEqual(ytdl.error_text(error), "[x] y: broken")


class NamesAndTextsTest(unittest.TestCase):
    def test_platform_names(self):
        cases = [
            ({"extractor_key": "Youtube"}, "https://www.youtube.com/watch?v=x", "YouTube"),
            ({"extractor_key": "TikTok"}, "https://www.tiktok.com/@a/video/1", "TikTok"),
            ({"extractor_key": "Twitter"}, "https://x.com/a/status/1", "X"),
            ({"extractor_key": "Generic"}, "https://fb.watch/abc", "Facebook"),
            ({"extractor_key": "Vimeo"}, "https://vimeo.com/1", "Vimeo"),
            ({"extractor_key": "HTML5MediaEmbed", "extractor": "html5"}, "https://www.example.org/p", "example.org"),
            ({}, "https://box.com.x.com.evil.example/v.mp4", "box.com.x.com.evil.example"),
        ]
        for info, url, name in cases:
            with self.subTest(url=url):
                self.assertEqual(ytdl.platform_name(info, url), name)

    def test_display_texts(self):
        self.assertEqual(texts.size_mb_text(1_572_864), "1.5 MB")
        self.assertEqual(texts.size_mb_text(0), "0.0 MB")
        self.assertEqual(texts.speed_text(2.1 * (1 << 20)), "2.1 MB/s")
        self.assertEqual(texts.speed_text(512 * 1024), "512.0 KB/s")
        self.assertEqual(texts.speed_text(None), "")
        self.assertEqual(texts.eta_text(75), "01:15")
        self.assertEqual(texts.eta_text(3725), "01:02:05")
        self.assertEqual(texts.eta_text(None), "--:--")
        self.assertEqual(texts.percent_text(0.4213), "42.1%")

    def test_names_from_outside_text(self):
        self.assertNotIn("/", folders.safe_name("a/b\\c:d", "x"))
        self.assertEqual(folders.safe_name("...", "fallback"), "fallback")
        self.assertFalse(folders.safe_name("../../etc", "x").startswith("."))
        self.assertLessEqual(len(folders.safe_name("ف" * 300, "x").encode("utf-8")), 180)

    def test_image_lists(self):
        urls = ["https://a.example/1.jpg", "http://a.example/2.png"]
        self.assertEqual(album.image_list('["https://a.example/1.jpg", "http://a.example/2.png"]'), urls)
        self.assertEqual(album.image_list(urls + [{"url": "https://a.example/3.jpg"}, "file:///etc/passwd", 7]),
                         urls + ["https://a.example/3.jpg"])
        self.assertEqual(album.image_list("not json"), [])
        self.assertEqual(album.image_list(None), [])


if __name__ == "__main__":
    unittest.main()
