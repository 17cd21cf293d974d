"""How the engine words its failures: one Arabic sentence the user reads, then
the technical detail on a line of its own, kept left to right."""

import os
import socket
import sys
import unittest

from engine_harness import SOURCE_DIR, ServedEngineTest, SmallTmpfs, make_clip

sys.path.insert(0, os.path.join(SOURCE_DIR, "desktop_engine"))

from engine import texts  # noqa: E402

ISOLATE, END_ISOLATE = "\u2066", "\u2069"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class EngineFailureTextsTest(ServedEngineTest):
    engine_env = {"VELMO_ENGINE_NETWORK_TIMEOUT": "1"}

    @classmethod
    def serve(cls, folder):
        make_clip(folder.served_path("clip.mp4"), seconds=20)

    def assert_worded(self, reply, message):
        self.assertEqual(reply["status"], "ERROR", reply)
        self.assertEqual(reply["message"], message)
        first, _, detail = reply["error"].partition("\n")
        self.assertEqual(first, message)
        self.assertTrue(detail.startswith(ISOLATE) and detail.endswith(END_ISOLATE), detail)
        self.assertNotIn("\n", detail)
        self.assertNotIn("\\n", reply["error"])
        self.assertGreater(len(detail), 2)
        return detail

    def test_inspection_failures_by_cause(self):
        cases = [
            (self.server.url("status/404"), texts.NOT_FOUND, "404"),
            (self.server.url("status/403"), texts.FORBIDDEN, "403"),
            (self.server.url("status/500"), texts.SERVER_ERROR, "500"),
            (f"http://127.0.0.1:{free_port()}/clip.mp4", texts.REFUSED, "refused"),
            (self.server.url("stall/clip.mp4"), texts.TIMEOUT, "timed out"),
        ]
        for url, message, detail_part in cases:
            with self.subTest(url=url):
                reply = self.engine.result("getVideoInfo", {"url": url})
                detail = self.assert_worded(reply, message)
                self.assertIn(detail_part, detail)
                self.assertNotIn("error_code", reply)  # none of these is a private or removed post

    def test_a_download_of_a_missing_file_says_not_found(self):
        reply = self.engine.result("downloadVideo", {"url": self.server.url("status/404"),
                                                     "outputPath": self.folder.root})
        self.assert_worded(reply, texts.NOT_FOUND)

    def test_a_download_into_a_full_disk_names_the_folder_and_keeps_its_partial_file(self):
        disk = SmallTmpfs(os.path.join(self.folder.base, "small disk"), size="64k")
        self.addCleanup(disk.unmount)
        reply = self.engine.result("downloadVideo", {"url": self.server.url("clip.mp4"), "outputPath": disk.path})
        folder = os.path.join(disk.path, "VideoDownloader")
        self.assert_worded(reply, texts.NO_SPACE_IN + ISOLATE + folder + END_ISOLATE)
        partial = [n for n in os.listdir(os.path.join(folder, ".temp")) if n.endswith(".part")]
        self.assertEqual(len(partial), 1)  # kept: the download goes on from it once there is room

    def test_a_root_whose_parent_is_gone_is_not_made_again(self):
        root = os.path.join(self.folder.base, "unplugged drive", "Videos")
        reply = self.engine.result("downloadVideo", {"url": self.server.url("clip.mp4"), "outputPath": root})
        self.assertIn(root, self.assert_worded(reply, texts.ROOT_MISSING))
        self.assertFalse(os.path.exists(os.path.dirname(root)))
        album = self.engine.result("downloadTikTokImages", {"images": '["%s"]' % self.server.url("clip.mp4"),
                                                            "outputPath": root, "title": "t"})
        self.assertEqual(album["message"], texts.ROOT_MISSING)
        self.assertFalse(os.path.exists(os.path.dirname(root)))


if __name__ == "__main__":
    unittest.main()
