"""The engine's line protocol as the app's client meets it: the ready line,
lines that are not requests, the quick actions, the Telegram actions, what goes
to standard error, the hotfix folder, and the ways the process ends."""

import os
import shutil
import socket
import stat
import time
import unittest

import yt_dlp

from engine_harness import EngineProcess, EngineTestFolder, RangeHttpServer, files_under, make_clip

TELEGRAM_ACTIONS = ("tgCheckAuth", "tgSendCode", "tgSignIn", "tgGetDialogs", "tgGetMediaMessages",
                    "tgDownloadMedia", "tgLogout")


def refused_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]  # nothing listens there once the socket is closed


class EngineProtocolTest(unittest.TestCase):
    def setUp(self):
        self.folder = EngineTestFolder()
        self.engines = []

    def tearDown(self):
        for engine in self.engines:
            engine.stop()
        self.folder.remove()

    def start(self, **env):
        engine = EngineProcess(self.folder.home, env)
        self.engines.append(engine)
        return engine

    def test_ready_line_then_lines_that_are_not_requests_change_nothing(self):
        engine = self.start()
        self.assertEqual(engine.wait_ready(), {"type": "ready", "ytdlpVersion": yt_dlp.version.__version__})
        for junk in ("", "   ", "not json", "[1, 2]", '"text"', "\r", "[" * 100000 + "]" * 100000):
            engine.write_line(junk)
        engine.write_line('{"id": "odd", "action": ["getVideoInfo"], "params": {}}')
        self.assertFalse(engine.response("odd")["ok"])
        unknown = engine.call("frobnicate", {})
        self.assertFalse(unknown["ok"])
        self.assertIn("frobnicate", unknown["error"])
        for action in ("resumeDownload", "pauseDownload", "cancelDownload"):
            self.assertEqual(engine.result(action, {"url": "http://127.0.0.1:9/x"})["status"], "SUCCESS")
        self.assertEqual(engine.result("pauseDownload")["stopped"], 0)
        update = engine.result("updateEngine")
        self.assertEqual((update["status"], update["ytdlpVersion"]), ("SUCCESS", yt_dlp.version.__version__))

    def test_telegram_without_credentials_names_the_missing_settings(self):
        cases = [
            ({}, ["VELMO_TG_API_ID", "VELMO_TG_API_HASH"]),
            ({"VELMO_TG_API_ID": "12345"}, ["VELMO_TG_API_HASH"]),
            ({"VELMO_TG_API_ID": "12ab", "VELMO_TG_API_HASH": "0123456789abcdef"}, ["VELMO_TG_API_ID"]),
        ]
        session_dir = os.path.join(self.folder.home, "telegram")
        for env, missing in cases:
            engine = self.start(**env)
            for action in TELEGRAM_ACTIONS[:-1]:
                with self.subTest(env=env, action=action):
                    result = engine.result(action, {"sessionDir": session_dir, "phone": "+963900000000",
                                                    "entityId": 1, "messageId": 2, "outputPath": self.folder.root})
                    self.assertEqual(result["status"], "ERROR")
                    for name in ("VELMO_TG_API_ID", "VELMO_TG_API_HASH"):
                        self.assertEqual(name in result["message"], name in missing)
            self.assertIsNone(engine.proc.poll())

    def test_telegram_session_is_owner_only_and_no_request_reaches_standard_error(self):
        engine = self.start(VELMO_TG_API_ID="12345", VELMO_TG_API_HASH="0123456789abcdef",
                            VELMO_TG_TEST_SERVER=f"127.0.0.1:{refused_port()}")
        session_dir = os.path.join(self.folder.home, "app", "telegram")
        os.makedirs(session_dir, mode=0o755)
        os.chmod(session_dir, 0o755)
        secrets = ["+963911SECRET", "CODE-77123", "PASSWORD-s3cret", "/TOKEN-path", "TOKEN-url"]
        pending = [
            engine.send("tgSendCode", {"sessionDir": session_dir, "phone": secrets[0]}),
            engine.send("tgSignIn", {"sessionDir": session_dir, "phone": secrets[0], "phoneCodeHash": "h",
                                     "code": secrets[1], "password": secrets[2]}),
            engine.send("getVideoInfo", {"url": f"http://127.0.0.1:{refused_port()}/{secrets[4]}"}),
            engine.send("downloadVideo", {"url": f"http://127.0.0.1:{refused_port()}/{secrets[4]}",
                                          "outputPath": "/proc" + secrets[3]}),
            engine.send("trimVideo", {"inputPath": secrets[3], "outputPath": secrets[3] + ".mp4",
                                      "startMs": 0, "endMs": 1000}),
        ]
        for request_id in pending:
            reply = engine.response(request_id)
            self.assertTrue(reply["ok"])
            self.assertEqual(reply["result"]["status"], "ERROR")
        self.assertEqual(stat.S_IMODE(os.stat(session_dir).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(session_dir, "velmo.session")).st_mode), 0o600)
        engine.close_input()
        self.assertEqual(engine.wait_exit(), 0)
        logged = "".join(engine.stderr)
        for secret in secrets:
            self.assertNotIn(secret, logged)

    def test_signing_out_forgets_the_session_here_also_when_telegram_cannot_be_reached(self):
        session_dir = os.path.join(self.folder.home, "app", "telegram")
        thumbs = os.path.join(session_dir, "thumbs", "-1001")
        os.makedirs(thumbs)
        with open(os.path.join(thumbs, "5.jpg"), "wb") as thumb:
            thumb.write(b"jpeg")
        signed_in = self.start(VELMO_TG_API_ID="12345", VELMO_TG_API_HASH="0123456789abcdef",
                               VELMO_TG_TEST_SERVER=f"127.0.0.1:{refused_port()}")
        check = signed_in.result("tgCheckAuth", {"sessionDir": session_dir})
        self.assertEqual(check["status"], "ERROR")
        self.assertIn("تعذر الاتصال بخوادم تيليجرام", check["message"])
        self.assertTrue(os.path.isfile(os.path.join(session_dir, "velmo.session")))
        self.assertEqual(signed_in.result("tgLogout", {"sessionDir": session_dir}),
                         {"status": "SUCCESS", "remote": False})
        self.assertEqual(os.listdir(session_dir), [])
        # Without credentials too: the folder is emptied, nothing is asked of Telegram.
        os.makedirs(thumbs)
        open(os.path.join(session_dir, "velmo.session"), "wb").close()
        self.assertEqual(self.start().result("tgLogout", {"sessionDir": session_dir})["status"], "SUCCESS")
        self.assertEqual(os.listdir(session_dir), [])

    def test_shutdown_is_answered_then_the_process_ends(self):
        engine = self.start()
        engine.wait_ready()
        self.assertEqual(engine.result("shutdown")["status"], "SUCCESS")
        self.assertEqual(engine.wait_exit(10), 0)

    def test_end_of_input_ends_the_process_and_a_running_download_keeps_its_partial_file(self):
        make_clip(self.folder.served_path("slow.mp4"))
        with RangeHttpServer(self.folder.served, throttle_bytes_per_sec=20 * 1024) as server:
            engine = self.start()
            engine.wait_ready()
            url = server.url("slow.mp4")
            engine.send("downloadVideo", {"url": url, "outputPath": self.folder.root})
            engine.wait_progress(lambda p: p["url"] == url and p["progress"] > 0.05)
            began = time.monotonic()
            engine.close_input()
            self.assertEqual(engine.wait_exit(10), 0)
            self.assertLess(time.monotonic() - began, 4)
        self.assertEqual([os.path.basename(f) for f in files_under(self.folder.root)], ["slow.mp4.part"])

    def test_a_yt_dlp_in_the_hotfix_folder_comes_first(self):
        hotfix = os.path.join(self.folder.base, "velmo_hotfix")
        shutil.copytree(os.path.dirname(yt_dlp.__file__), os.path.join(hotfix, "yt_dlp"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        with open(os.path.join(hotfix, "yt_dlp", "version.py"), "a", encoding="utf-8") as version:
            version.write("\n__version__ = '2099.01.01'\n")
        engine = self.start(VELMO_HOTFIX_DIR=hotfix)
        self.assertEqual(engine.wait_ready()["ytdlpVersion"], "2099.01.01")
        self.assertTrue(engine.result("updateEngine")["hotfixActive"])

    def test_a_broken_hotfix_package_falls_back_to_the_system_one(self):
        hotfix = os.path.join(self.folder.base, "velmo_hotfix")
        os.makedirs(os.path.join(hotfix, "yt_dlp"))
        with open(os.path.join(hotfix, "yt_dlp", "__init__.py"), "w", encoding="utf-8") as broken:
            broken.write("raise ImportError('half-unpacked')\n")
        engine = self.start(VELMO_HOTFIX_DIR=hotfix)
        self.assertEqual(engine.wait_ready()["ytdlpVersion"], yt_dlp.version.__version__)
        self.assertFalse(engine.result("updateEngine")["hotfixActive"])


if __name__ == "__main__":
    unittest.main()
