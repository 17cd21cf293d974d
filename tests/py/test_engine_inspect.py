"""getVideoInfo and trimVideo of the real engine, on links served by the local
Range server and clips made by FFmpeg."""

import os
import time
import unittest

from engine_harness import ServedEngineTest, ffmpeg, make_clip, make_hls, probe_duration

PAGE = """<html><head><title>My page</title></head>
<body><h1>Clip</h1><video controls><source src="/clip.mp4" type="video/mp4"></video></body></html>"""


class EngineInspectTest(ServedEngineTest):
    @classmethod
    def serve(cls, folder):
        make_clip(folder.served_path("clip.mp4"))
        with open(folder.served_path("page.html"), "w", encoding="utf-8") as page:
            page.write(PAGE)
        with open(folder.served_path("empty.html"), "w", encoding="utf-8") as page:
            page.write("<html><head><title>Nothing</title></head><body>no media here</body></html>")
        ffmpeg("-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", folder.served_path("photo.png"))
        make_hls(folder.served_path("hls"))

    def inspect(self, name):
        return self.engine.result("getVideoInfo", {"url": self.server.url(name)})

    def test_direct_video_link(self):
        info = self.inspect("clip.mp4")
        self.assertEqual(info["status"], "SUCCESS", info)
        self.assertEqual(info["title"], "clip")
        self.assertEqual(info["platform"], "127.0.0.1")
        self.assertFalse(info["is_youtube"])
        self.assertFalse(info["is_image"])
        self.assertEqual(info["duration"], 10)
        self.assertRegex(info["file_size"], r"^\d+\.\d KB$")
        self.assertEqual(len(info["formats"]), 1)
        row = info["formats"][0]
        self.assertEqual(row["type"], "video")
        self.assertTrue(row["format_id"] and row["label"])
        self.assertEqual(row["size"], info["file_size"])

    def test_page_with_a_video_tag(self):
        info = self.inspect("page.html")
        self.assertEqual(info["status"], "SUCCESS", info)
        self.assertTrue(info["title"].startswith("My page"))
        self.assertEqual(info["platform"], "127.0.0.1")
        self.assertEqual(info["duration"], 10)
        self.assertEqual([f["type"] for f in info["formats"]], ["video"])

    def test_separate_video_and_audio_streams_are_offered_merged_and_audio_only(self):
        info = self.inspect("hls/master.m3u8")
        self.assertEqual(info["status"], "SUCCESS", info)
        video, audio = info["formats"]
        self.assertEqual(video["type"], "video")
        self.assertEqual(video["label"], "240p (MP4)")
        self.assertIn("+" + audio["format_id"], video["format_id"])
        self.assertEqual(audio["type"], "audio")

    def test_direct_image_link(self):
        info = self.inspect("photo.png")
        self.assertEqual(info["status"], "SUCCESS", info)
        self.assertTrue(info["is_image"])
        self.assertEqual(info["thumbnail"], self.server.url("photo.png"))
        self.assertEqual(info["title"], "photo")

    def test_failures(self):
        cases = [
            ("missing.mp4", None),  # a 404 reads as not found, not as a private post
            ("empty.html", None),
        ]
        for name, code in cases:
            with self.subTest(name=name):
                info = self.inspect(name)
                self.assertEqual(info["status"], "ERROR")
                self.assertEqual(info.get("error_code"), code)
                self.assertFalse(info["is_youtube"])
                self.assertTrue(info["message"] and info["error"].startswith(info["message"]))
        for url in ("file:///etc/passwd", "", "not a link"):
            with self.subTest(url=url):
                self.assertEqual(self.engine.result("getVideoInfo", {"url": url})["status"], "ERROR")

    def test_cancel_during_an_inspection(self):
        with open(self.folder.served_path("slow.html"), "w", encoding="utf-8") as page:
            page.write(PAGE.replace("<h1>", "<p>" + "x" * 3000 + "</p><h1>"))
        url = self.server.url("slow.html")
        self.server.throttle_bytes_per_sec = 1024
        try:
            pending = self.engine.send("getVideoInfo", {"url": url})
            # The page takes about three seconds to arrive: cancel once it is asked for.
            deadline = time.monotonic() + 60
            while not any(r["path"].endswith("slow.html") for r in self.server.requests):
                self.assertLess(time.monotonic(), deadline, "the engine never asked for the page")
                time.sleep(0.02)
            self.engine.result("cancelDownload", {"url": url})
            self.assertEqual(self.engine.response(pending)["result"], {"status": "CANCELLED", "cancelled": True})
        finally:
            self.server.throttle_bytes_per_sec = 0

    def test_trim_two_seconds_out_of_ten(self):
        target = os.path.join(self.folder.base, "parts", "part 1.mp4")
        result = self.engine.result("trimVideo", {"inputPath": self.folder.served_path("clip.mp4"),
                                                  "outputPath": target, "startMs": 3000, "endMs": 5000})
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertAlmostEqual(probe_duration(target), 2.0, delta=0.3)

    def test_trim_refusals(self):
        clip = self.folder.served_path("clip.mp4")
        target = os.path.join(self.folder.base, "refused.mp4")
        for params in ({"inputPath": clip + ".missing", "outputPath": target, "startMs": 0, "endMs": 1000},
                       {"inputPath": clip, "outputPath": target, "startMs": 4000, "endMs": 2000},
                       {"inputPath": clip, "outputPath": clip, "startMs": 0, "endMs": 1000},
                       {"inputPath": clip, "outputPath": "", "startMs": 0, "endMs": 1000}):
            with self.subTest(params=params):
                result = self.engine.result("trimVideo", params)
                self.assertEqual(result["status"], "ERROR")
                self.assertTrue(result["message"])
        self.assertFalse(os.path.exists(target))

    def test_trim_falls_back_to_encoding_when_a_copy_cannot_be_written(self):
        # PCM audio cannot be copied into MP4; it can be encoded.
        source = os.path.join(self.folder.base, "pcm.mkv")
        ffmpeg("-f", "lavfi", "-i", "testsrc=duration=3:size=160x120:rate=10", "-f", "lavfi", "-i", "sine=duration=3",
               "-c:v", "libx264", "-g", "10", "-c:a", "pcm_s16le", source)
        target = os.path.join(self.folder.base, "pcm part.mp4")
        result = self.engine.result("trimVideo", {"inputPath": source, "outputPath": target,
                                                  "startMs": 1000, "endMs": 2000})
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertTrue(result["reencoded"])
        self.assertAlmostEqual(probe_duration(target), 1.0, delta=0.3)


if __name__ == "__main__":
    unittest.main()
