"""The local test server other tests rely on: Range answers, throttling, its
command line."""

import http.client
import os
import subprocess
import sys
import time
import unittest

from engine_harness import SOURCE_DIR, EngineTestFolder, RangeHttpServer

DATA = bytes(range(256)) * 400  # 102,400 bytes


class RangeHttpServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = EngineTestFolder()
        with open(cls.folder.served_path("data.bin"), "wb") as out:
            out.write(DATA)
        cls.server = RangeHttpServer(cls.folder.served).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.folder.remove()

    def fetch(self, path, headers=None, method="GET", port=None):
        connection = http.client.HTTPConnection("127.0.0.1", port or self.server.port, timeout=30)
        try:
            connection.request(method, path, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def test_ranges(self):
        size = len(DATA)
        cases = [
            (None, 200, DATA, None),
            ("bytes=10-19", 206, DATA[10:20], f"bytes 10-19/{size}"),
            ("bytes=100000-", 206, DATA[100000:], f"bytes 100000-{size - 1}/{size}"),
            ("bytes=-5", 206, DATA[-5:], f"bytes {size - 5}-{size - 1}/{size}"),
            ("bytes=5-999999", 206, DATA[5:], f"bytes 5-{size - 1}/{size}"),
            (f"bytes={size}-", 416, b"", f"bytes */{size}"),
        ]
        for header, status, body, content_range in cases:
            with self.subTest(range=header):
                got_status, headers, got_body = self.fetch("/data.bin", {"Range": header} if header else None)
                self.assertEqual(got_status, status)
                self.assertEqual(got_body, body)
                self.assertEqual(headers.get("Content-Range"), content_range)
                if status != 416:
                    self.assertEqual(headers["Accept-Ranges"], "bytes")
        self.assertIn({"method": "GET", "path": "/data.bin", "range": "bytes=10-19"}, self.server.requests)

    def test_head_missing_and_outside_paths(self):
        status, headers, body = self.fetch("/data.bin", method="HEAD")
        self.assertEqual((status, headers["Content-Length"], body), (200, str(len(DATA)), b""))
        self.assertEqual(self.fetch("/nothing.bin")[0], 404)
        self.assertEqual(self.fetch("/../" + os.path.basename(self.folder.base) + "/served/data.bin")[0], 404)

    def test_throttling_can_change_while_serving(self):
        self.server.throttle_bytes_per_sec = 200 * 1024
        began = time.monotonic()
        self.assertEqual(self.fetch("/data.bin")[2], DATA)
        self.assertGreater(time.monotonic() - began, 0.4)
        self.server.throttle_bytes_per_sec = 0
        began = time.monotonic()
        self.fetch("/data.bin")
        self.assertLess(time.monotonic() - began, 0.4)

    def test_command_line_prints_its_port_first(self):
        log = os.path.join(self.folder.base, "requests.log")
        program = os.path.join(SOURCE_DIR, "tests", "fakes", "range_http_server.py")
        server = subprocess.Popen([sys.executable, program, "--dir", self.folder.served, "--port", "0",
                                   "--throttle-bytes-per-sec", "0", "--log", log], stdout=subprocess.PIPE)
        try:
            port = int(server.stdout.readline())
            self.assertEqual(self.fetch("/data.bin", {"Range": "bytes=0-3"}, port=port)[2], DATA[:4])
            with open(log, encoding="utf-8") as logged:
                self.assertIn('"range": "bytes=0-3"', logged.read())
        finally:
            server.kill()
            server.wait()
            server.stdout.close()


if __name__ == "__main__":
    unittest.main()
