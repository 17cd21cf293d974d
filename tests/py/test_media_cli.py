"""velmo_media_cli with real FFmpeg on lavfi clips in the downloads tree: quick
and custom splits, the parts listing, MP3 extraction, the engine stand-in's
trim for a source that cannot be stream-copied into MP4, and a quit mid-split."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from engine_harness import WAIT, AppUserHome, ffmpeg, probe_duration, stream_types

BIN_DIR = os.environ.get("VELMO_BIN_DIR", "")
CLI = os.path.join(BIN_DIR, "velmo_media_cli")


def make_clip(path, seconds, audio=True, size="160x120"):
    """H.264 (and AAC) with a keyframe every second."""
    inputs = ["-f", "lavfi", "-i", f"testsrc=duration={seconds}:size={size}:rate=10"]
    codecs = ["-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p"]
    if audio:
        inputs += ["-f", "lavfi", "-i", f"sine=duration={seconds}"]
        codecs += ["-c:a", "aac", "-shortest"]
    ffmpeg(*inputs, *codecs, path)


def codec_of(path, kind):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", kind, "-show_entries", "stream=codec_name",
                          "-of", "csv=p=0", path], check=True, capture_output=True, text=True).stdout
    return out.strip()


class MediaCliHome(AppUserHome):
    """A user's account with the downloads tree under it."""

    def __init__(self):
        super().__init__("velmo-media-cli-")
        self.video_dir = os.path.join(self.home, "Downloads", "VideoDownloader")
        self.audio_dir = os.path.join(self.home, "Downloads", "AudioDownloader")
        os.makedirs(self.video_dir)

    def history(self):
        with open(self.app_data("desktop_history.json"), encoding="utf-8") as f:
            return json.load(f)

    def run(self, *arguments):
        done = subprocess.run([CLI, *arguments], env=self.env, cwd=self.home, capture_output=True,
                              timeout=6 * WAIT, stdin=subprocess.DEVNULL)
        lines = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        results = [line["result"] for line in lines if "result" in line]
        assert len(results) == 1, (lines, done.stderr)
        return done.returncode, results[0], [line for line in lines if "progress" in line]

    def start(self, *arguments):
        return subprocess.Popen([CLI, *arguments], env=self.env, cwd=self.home, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)


def processes_naming(text):
    """Pids of the running processes whose command line names `text`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if text.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def wait_until(condition, timeout=WAIT):
    """True once the condition holds (a child that was killed may take a
    moment to leave /proc); false when it still fails at the deadline."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class MediaCliTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.clips = tempfile.mkdtemp(prefix="velmo-media-clips-")
        make_clip(os.path.join(cls.clips, "clip 1.mp4"), 100)
        make_clip(os.path.join(cls.clips, "long.mp4"), 101)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.clips, ignore_errors=True)

    def setUp(self):
        self.user = MediaCliHome()
        self.addCleanup(self.user.remove)

    def clip(self, name):
        target = os.path.join(self.user.video_dir, name)
        shutil.copy(os.path.join(self.clips, name), target)
        return target

    def test_quick_split_then_custom_split_of_one_clip(self):
        source = self.clip("clip 1.mp4")
        code, result, progress = self.user.run("split", source, "30")
        self.assertEqual(code, 0, result)
        folder = os.path.join(self.user.video_dir, "clip 1")
        self.assertEqual(result["outputDir"], folder)
        self.assertEqual([p["timeLabel"] for p in result["parts"]],
                         ["00:00 - 00:30", "00:30 - 01:00", "01:00 - 01:30", "01:30 - 01:40"])
        for part, expected in zip(result["parts"], [30, 30, 30, 10]):
            self.assertAlmostEqual(probe_duration(part["path"]), expected, delta=0.3)
            self.assertEqual(stream_types(part["path"]), ["audio", "video"])
        self.assertEqual([(p["part"], p["count"]) for p in progress], [(1, 4), (2, 4), (3, 4), (4, 4), (4, 4)])
        self.assertEqual(sorted(os.listdir(folder)), [f"clip 1_part_0{n}.mp4" for n in range(1, 5)])

        code, result, _ = self.user.run("custom", source, "0:12.5", "12.5:12.6", "40:55.3")
        self.assertEqual(code, 0, result)
        self.assertEqual([p["timeLabel"] for p in result["parts"]], ["00:00.0 - 00:12.5", "00:40.0 - 00:55.3"])
        self.assertEqual(sorted(os.listdir(folder)), ["clip 1_part_01.mp4", "clip 1_part_02.mp4"])
        self.assertAlmostEqual(probe_duration(result["parts"][1]["path"]), 15.3, delta=0.6)

        code, listed, _ = self.user.run("parts", source)
        self.assertEqual(code, 0)
        self.assertEqual([p["timeLabel"] for p in listed["parts"]], ["الجزء 1", "الجزء 2"])

        code, deleted, _ = self.user.run("delete", folder)
        self.assertEqual((code, deleted), (0, True))
        self.assertFalse(os.path.exists(folder))

    def test_mp3_is_recorded_in_the_history(self):
        source = self.clip("clip 1.mp4")
        code, result, progress = self.user.run("mp3", source)
        self.assertEqual(code, 0, result)
        output = os.path.join(self.user.audio_dir, "clip 1.mp3")
        self.assertEqual((result["outputPath"], result["fileName"]), (output, "clip 1.mp3"))
        self.assertEqual(codec_of(output, "a"), "mp3")
        self.assertEqual([p["progress"] for p in progress], [0.1, 1.0])
        head = self.user.history()[0]
        self.assertEqual((head["title"], head["path"], head["size"]), ("clip 1", output, result["sizeLabel"]))
        self.assertNotIn("url", head)
        self.assertEqual(os.listdir(self.user.audio_dir), ["clip 1.mp3"])

    def test_mp3_of_a_clip_without_sound_fails_and_leaves_nothing(self):
        source = os.path.join(self.user.video_dir, "silent.mp4")
        make_clip(source, 2, audio=False)
        code, result, _ = self.user.run("mp3", source)
        self.assertEqual(code, 1)
        self.assertEqual(result["errorMessage"], "فشل استخراج وتحويل الصوت")
        self.assertIsNone(result["outputPath"])
        self.assertEqual(os.listdir(self.user.audio_dir), [])

    def test_webm_is_cut_through_the_engines_trim(self):
        source = os.path.join(self.user.video_dir, "talk.webm")
        ffmpeg("-f", "lavfi", "-i", "testsrc=duration=4:size=160x120:rate=10", "-f", "lavfi", "-i",
               "sine=duration=4", "-c:v", "libvpx", "-deadline", "realtime", "-g", "10", "-c:a", "libvorbis",
               "-shortest", source)
        code, result, _ = self.user.run("split", source, "3")
        self.assertEqual(code, 0, result)
        self.assertEqual([os.path.basename(p["path"]) for p in result["parts"]],
                         ["talk_part_01.mp4", "talk_part_02.mp4"])
        for part in result["parts"]:
            self.assertEqual(codec_of(part["path"], "v"), "h264")  # encoded anew by the engine
        self.assertAlmostEqual(probe_duration(result["parts"][0]["path"]), 3, delta=0.3)

    def test_a_hundred_and_one_parts_are_listed_in_path_order(self):
        source = self.clip("long.mp4")
        code, result, _ = self.user.run("split", source, "1")
        self.assertEqual(code, 0, result)
        self.assertEqual(len(result["parts"]), 101)
        self.assertEqual(os.path.basename(result["parts"][100]["path"]), "long_part_101.mp4")
        code, listed, _ = self.user.run("parts", source)
        self.assertEqual(code, 0)
        names = [os.path.basename(p["path"]) for p in listed["parts"]]
        self.assertEqual(names[9:13], ["long_part_10.mp4", "long_part_100.mp4", "long_part_101.mp4",
                                       "long_part_11.mp4"])
        self.assertEqual((listed["parts"][10]["partNumber"], listed["parts"][10]["timeLabel"]), (11, "الجزء 11"))

    def test_a_quit_mid_split_leaves_no_ffmpeg_running(self):
        source = self.clip("clip 1.mp4")
        folder = os.path.join(self.user.video_dir, "clip 1")
        # An FFmpeg that never ends by itself, so only the quit can stop it.
        slow = os.path.join(self.user.base, "slow-ffmpeg")
        with open(slow, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\nexec python3 -c 'import time; time.sleep(600)' \"$@\"\n")
        os.chmod(slow, 0o755)
        self.user.env["VELMO_FFMPEG_PATH"] = slow
        cli = self.user.start("split", source, "30")
        try:
            self.assertIn("progress", json.loads(cli.stdout.readline()))
            self.assertTrue(wait_until(lambda: processes_naming(folder)), "the cut did not start")
            cli.send_signal(signal.SIGTERM)
            cli.wait(WAIT)
        finally:
            cli.kill()
            cli.wait()
            cli.stdout.close()
            cli.stderr.close()
        self.assertTrue(wait_until(lambda: not processes_naming(folder)), "FFmpeg outlived the app")

        del self.user.env["VELMO_FFMPEG_PATH"]
        code, result, _ = self.user.run("custom", source, "0:1")
        self.assertEqual(code, 0, result)
        self.assertEqual(sorted(os.listdir(folder)), ["clip 1_part_01.mp4"])  # no work folder left

if __name__ == "__main__":
    unittest.main()
