"""downloadVideo and downloadTikTokImages of the real engine against the local
Range server: progress, pause and continuation, cancel, a trimmed range, albums."""

import os
import shutil
import unittest

from engine_harness import (ServedEngineTest, ffmpeg, files_under, make_clip, make_hls, probe_duration, same_bytes,
                            stream_types)


class EngineDownloadTest(ServedEngineTest):
    @classmethod
    def serve(cls, folder):
        make_clip(folder.served_path("clip.mp4"))
        for name in ("full", "paused", "cancelled", "section"):
            shutil.copy(folder.served_path("clip.mp4"), folder.served_path(f"{name}.mp4"))
        for index, colour in enumerate(("red", "green", "blue"), start=1):
            ffmpeg("-f", "lavfi", "-i", f"color=c={colour}:s=64x48", "-frames:v", "1",
                   folder.served_path(f"img{index}.jpg"))
        ffmpeg("-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame", folder.served_path("tone.mp3"))
        make_hls(folder.served_path("show"))

    def setUp(self):
        self.server.throttle_bytes_per_sec = 0

    def video_folder(self):
        return os.path.join(self.folder.root, "VideoDownloader")

    def download(self, name, **params):
        return self.engine.result("downloadVideo", {"url": self.server.url(name),
                                                    "outputPath": self.folder.root, **params})

    def test_full_download_with_progress_then_already_there(self):
        result = self.download("full.mp4")
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertEqual(os.path.dirname(result["filePath"]), self.video_folder())
        self.assertTrue(same_bytes(result["filePath"], self.folder.served_path("full.mp4")))
        self.assertEqual(result["fileSize"], "0.2 MB")
        self.assertEqual(result["title"], "full")
        self.assertRegex(result["date"], r"^\d{4}-\d\d-\d\d \d\d:\d\d$")
        self.assertFalse(result["isExisting"])

        lines = [p for p in self.engine.progress if p["url"] == self.server.url("full.mp4")]
        self.assertTrue(lines)
        speed, downloaded, total = lines[-1]["speed"].split("|")
        self.assertEqual((int(downloaded), int(total)), (os.path.getsize(result["filePath"]),) * 2)
        self.assertEqual(lines[-1]["percent"], "100.0%")
        self.assertEqual(lines[-1]["progress"], 1.0)

        again = self.download("full.mp4")
        self.assertEqual(again["status"], "SUCCESS")
        self.assertTrue(again["isExisting"])
        self.assertEqual(again["filePath"], result["filePath"])

    def test_pause_keeps_the_partial_file_and_the_next_download_continues_it(self):
        url = self.server.url("paused.mp4")
        size = os.path.getsize(self.folder.served_path("paused.mp4"))
        self.server.throttle_bytes_per_sec = 40 * 1024
        pending = self.engine.send("downloadVideo", {"url": url, "outputPath": self.folder.root})
        self.engine.wait_progress(lambda p: p["url"] == url and 0.1 < p["progress"] < 0.9)
        self.assertEqual(self.engine.result("pauseDownload", {"url": url})["status"], "SUCCESS")
        paused = self.engine.response(pending)["result"]
        self.assertEqual(paused["status"], "PAUSED", paused)
        self.assertTrue(paused["filePath"].endswith(".part"))
        self.assertEqual(os.path.getsize(paused["filePath"]), paused["downloaded"])
        self.assertTrue(0 < paused["downloaded"] < size)
        self.assertEqual(paused["total"], size)
        self.assertRegex(paused["percent"], r"^\d+\.\d%$")

        self.server.throttle_bytes_per_sec = 0
        done = self.download("paused.mp4")
        self.assertEqual(done["status"], "SUCCESS", done)
        self.assertTrue(same_bytes(done["filePath"], self.folder.served_path("paused.mp4")))
        self.assertFalse(os.path.exists(paused["filePath"]))
        ranges = [r["range"] for r in self.server.requests if r["path"] == "/paused.mp4" and r["range"]]
        self.assertIn(f"bytes={paused['downloaded']}-", ranges)

    def test_rate_of_progress_lines(self):
        url = self.server.url("clip.mp4")
        self.server.throttle_bytes_per_sec = 100 * 1024
        self.assertEqual(self.download("clip.mp4")["status"], "SUCCESS")
        times = [p["_at"] for p in self.engine.progress if p["url"] == url]
        span = times[-1] - times[0]
        self.assertGreater(len(times), 3)
        self.assertLessEqual(len(times), 5 * span + 3)  # about five a second, plus the closing lines

    def test_cancel_removes_the_partial_files(self):
        url = self.server.url("cancelled.mp4")
        self.server.throttle_bytes_per_sec = 40 * 1024
        pending = self.engine.send("downloadVideo", {"url": url, "outputPath": self.folder.root})
        self.engine.wait_progress(lambda p: p["url"] == url and p["progress"] > 0.1)
        self.engine.result("cancelDownload", {"url": url})
        cancelled = self.engine.response(pending)["result"]
        self.assertEqual(cancelled["status"], "CANCELLED")
        self.assertTrue(cancelled["cancelled"])
        self.assertEqual([f for f in files_under(self.folder.root) if "cancelled" in f], [])

    def test_download_of_a_time_range(self):
        result = self.download("section.mp4", startTime=3.0, endTime=5.0)
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertIn("3s-5s", os.path.basename(result["filePath"]))
        self.assertAlmostEqual(probe_duration(result["filePath"]), 2.0, delta=0.6)
        stages = [p["speed"] for p in self.engine.progress if p["url"] == self.server.url("section.mp4")]
        self.assertTrue(any(s.startswith("المرحلة") for s in stages))

    def test_a_reversed_range_is_refused(self):
        result = self.download("clip.mp4", startTime=5.0, endTime=2.0)
        self.assertEqual(result["status"], "ERROR")
        self.assertTrue(result["message"])

    def test_separate_picture_and_sound_are_merged(self):
        url = self.server.url("show/master.m3u8")
        result = self.download("show/master.m3u8")
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertEqual(os.path.dirname(result["filePath"]), self.video_folder())
        self.assertEqual(stream_types(result["filePath"]), ["audio", "video"])
        stages = [p["speed"] for p in self.engine.progress if p["url"] == url]
        self.assertIn("المرحلة: دمج الصورة والصوت في ملف واحد...", stages)

    def test_audio_only_format_goes_to_the_audio_folder(self):
        info = self.engine.result("getVideoInfo", {"url": self.server.url("show/master.m3u8")})
        audio = [f for f in info["formats"] if f["type"] == "audio"][0]
        result = self.download("show/master.m3u8", formatId=audio["format_id"])
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertEqual(os.path.dirname(result["filePath"]), os.path.join(self.folder.root, "AudioDownloader"))
        self.assertTrue(result["filePath"].endswith(".m4a"))
        self.assertEqual(stream_types(result["filePath"]), ["audio"])
        again = self.download("show/master.m3u8", formatId=audio["format_id"])
        self.assertTrue(again["isExisting"], again)
        self.assertEqual(files_under(os.path.join(self.folder.root, ".temp")), [])

    def test_direct_image_link(self):
        result = self.download("img2.jpg")
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertEqual(result["filePath"], os.path.join(self.video_folder(), "img2.jpg"))
        self.assertTrue(same_bytes(result["filePath"], self.folder.served_path("img2.jpg")))

    def test_unknown_format_is_an_error(self):
        result = self.download("clip.mp4", formatId="9999")
        self.assertEqual(result["status"], "ERROR")
        self.assertEqual(result["message"], "الجودة المطلوبة غير متاحة لهذا الفيديو")

    def test_photo_post_with_music_becomes_an_album_folder(self):
        images = [self.server.url(f"img{i}.jpg") for i in (1, 2, 3)]
        result = self.engine.result("downloadTikTokImages", {
            "images": '["%s", "%s", "%s"]' % tuple(images), "outputPath": self.folder.root,
            "title": "رحلة/الصيف", "musicUrl": self.server.url("tone.mp3"), "url": self.server.url("post")})
        self.assertEqual(result["status"], "SUCCESS", result)
        album = result["albumDir"]
        self.assertEqual(os.path.dirname(album), self.video_folder())
        self.assertNotIn("/", os.path.basename(album))
        self.assertEqual(len(os.listdir(album)), 4)
        self.assertTrue(result["isAlbum"])
        self.assertEqual(result["itemCount"], 3)
        self.assertEqual(len(result["allPaths"]), 4)
        self.assertTrue(result["audioPath"].endswith(".mp3"))
        self.assertEqual(result["filePath"], result["allPaths"][0])
        for index, path in enumerate(result["allPaths"][:3], start=1):
            self.assertTrue(same_bytes(path, self.folder.served_path(f"img{index}.jpg")))

    def test_photo_post_items_that_fail_are_skipped(self):
        result = self.engine.result("downloadTikTokImages", {
            "images": [self.server.url("img1.jpg"), self.server.url("missing.jpg"), "file:///etc/passwd"],
            "outputPath": self.folder.root, "title": "partial"})
        self.assertEqual(result["status"], "SUCCESS", result)
        self.assertEqual(result["itemCount"], 1)
        self.assertEqual(result["failedCount"], 1)
        nothing = self.engine.result("downloadTikTokImages", {
            "images": [self.server.url("missing.jpg")], "outputPath": self.folder.root, "title": "none"})
        self.assertEqual(nothing["status"], "ERROR")
        self.assertFalse(os.path.exists(os.path.join(self.video_folder(), "none")))


if __name__ == "__main__":
    unittest.main()
