"""velmo_bridge_cli end to end: a real download through the platform bridge,
the real engine stand-in and yt-dlp against a local Range server."""

import json
import os
import subprocess
import unittest

from engine_harness import WAIT, AppUserHome, RangeHttpServer, make_clip

BIN_DIR = os.environ.get("VELMO_BIN_DIR", "")
CLI = os.path.join(BIN_DIR, "velmo_bridge_cli")


class BridgeCliHome(AppUserHome):
    def __init__(self):
        super().__init__("velmo-bridge-cli-")

    def run(self, *arguments):
        done = subprocess.run([CLI, *arguments], env=self.env, cwd=self.home, capture_output=True,
                              timeout=3 * WAIT, stdin=subprocess.DEVNULL)
        return done.returncode, [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()], done.stderr


class BridgeCliTest(unittest.TestCase):
    def setUp(self):
        self.user = BridgeCliHome()
        self.addCleanup(self.user.remove)

    def test_download_is_recorded_with_its_thumbnail(self):
        served = os.path.join(self.user.base, "served")
        os.makedirs(served)
        make_clip(os.path.join(served, "clip.mp4"), seconds=3)
        with RangeHttpServer(served, throttle_bytes_per_sec=200_000) as server:
            code, lines, errors = self.user.run(
                "downloadVideo", json.dumps({"url": server.url("clip.mp4")}), "--events-ms", "3000")
        self.assertEqual(code, 0, errors)

        replies = [i for i, line in enumerate(lines) if not (isinstance(line, dict) and "event" in line)]
        self.assertEqual(len(replies), 1, lines)
        reply_at = replies[0]
        result = json.loads(lines[reply_at])
        self.assertEqual(result["status"], "SUCCESS", result)

        video_dir = os.path.join(self.user.home, "Downloads", "VideoDownloader")
        self.assertEqual(os.path.dirname(result["filePath"]), video_dir)
        self.assertTrue(os.path.getsize(result["filePath"]) > 0)

        with open(self.user.app_data("desktop_history.json"), encoding="utf-8") as f:
            history = json.load(f)
        self.assertEqual(history[0]["path"], result["filePath"])
        self.assertEqual(history[0]["url"], server.url("clip.mp4"))

        # The thumbnail lies in the user's own cache folder, owner-only.
        name = os.path.splitext(os.path.basename(result["filePath"]))[0]
        cache = os.path.join(self.user.home, ".cache", "Velmo", "VelmoMedia")
        self.assertEqual(os.stat(cache).st_mode & 0o777, 0o700)
        thumbnails = [f for f in os.listdir(os.path.join(cache, "velmo_thumbnails"))
                      if f.startswith(name + "_") and f.endswith("_thumb.jpg")]
        self.assertEqual(len(thumbnails), 1, thumbnails)
        self.assertTrue(os.path.getsize(os.path.join(cache, "velmo_thumbnails", thumbnails[0])) > 0)

        events = [line["event"] for line in lines if isinstance(line, dict) and "event" in line]
        self.assertIn("onProgress", events[:reply_at])
        after = [line["event"] for line in lines[reply_at + 1:]]
        self.assertEqual(after.count("onThumbnailsUpdated"), 1, lines)
        self.assertEqual(events.count("onThumbnailsUpdated"), 1, lines)

    def test_replies_and_exit_codes(self):
        self.assertEqual(self.user.run("getSavedLinks")[:2], (0, ["[]"]))
        self.assertEqual(self.user.run("setSeenDialogId", '{"dialogId": "d-1"}')[:2], (0, [True]))
        self.assertEqual(self.user.run("getSeenDialogId")[:2], (0, ["d-1"]))
        with open(self.user.app_data("desktop_prefs.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["last_seen_dialog_id"], "d-1")
        self.assertEqual(self.user.run("getLocalBanStatus")[:2], (0, [{"isBanned": False, "banReason": ""}]))

        code, lines, _ = self.user.run("tgGetDialogs", '{"limit": "many"}')
        self.assertEqual((code, lines), (1, []))
        self.assertEqual(self.user.run("getSavedLinks", "[1]")[0], 2)
        self.assertEqual(self.user.run()[0], 2)

    def test_help_and_unknown_methods(self):
        def run_raw(*arguments):
            return subprocess.run([CLI, *arguments], env=self.user.env, cwd=self.user.home, capture_output=True,
                                  timeout=WAIT, stdin=subprocess.DEVNULL, text=True)

        shown = run_raw("--help")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertTrue(shown.stdout.startswith("usage: velmo_bridge_cli METHOD"), shown.stdout)
        self.assertIn("getSavedLinks", shown.stdout)
        for method in ("GetSavedLinks", "noSuchMethod"):  # names are compared exactly
            with self.subTest(method=method):
                refused = run_raw(method)
                self.assertEqual(refused.returncode, 2)
                self.assertEqual(refused.stdout, "")
                self.assertIn("unknown method: " + method, refused.stderr)
                self.assertIn("usage: velmo_bridge_cli", refused.stderr)


if __name__ == "__main__":
    unittest.main()
