#!/usr/bin/env python3
"""A local static file server for tests: HTTP Range requests, optional throttling.

Command line:
    range_http_server.py --dir D [--port 0] [--host 127.0.0.1]
                         [--throttle-bytes-per-sec N] [--log FILE]
prints the port it listens on as its first line of standard output, then serves
until it is killed. With --log, every request is appended to FILE as one JSON
line {"method", "path", "range"}.

Two paths stand for failures rather than files: /status/NNN answers with that
HTTP status, and /stall/... takes the request and never answers it (until the
server stops), for time-outs.

From Python:
    with RangeHttpServer(directory, throttle_bytes_per_sec=N) as server:
        url = server.url("clip.mp4")
        server.throttle_bytes_per_sec = 0      # may be changed while serving
        server.requests                        # [{"method", "path", "range"}, ...]
"""

import argparse
import email.utils
import json
import mimetypes
import os
import posixpath
import re
import sys
import threading
import time
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_RANGE_RE = re.compile(r"^bytes=(\d*)-(\d*)$")
_STATUS_RE = re.compile(r"^/status/([1-5]\d\d)(?:/|$)")
_CHUNK = 64 * 1024


def parse_range(header, size):
    """(start, end) inclusive for a single-range header, None for a whole-file
    answer, or "unsatisfiable"."""
    if not header:
        return None
    match = _RANGE_RE.match(header.strip())
    if not match:
        return None  # multiple or malformed ranges: answer the whole file
    first, last = match.groups()
    if first == "" and last == "":
        return None
    if first == "":
        length = int(last)
        if length == 0:
            return "unsatisfiable"
        return max(0, size - length), size - 1
    start = int(first)
    end = int(last) if last else size - 1
    if start >= size or end < start:
        return "unsatisfiable"
    return start, min(end, size - 1)


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RangeHttpServer/1.0"

    def log_message(self, *args):  # keep test output clean
        pass

    def do_GET(self):
        self._serve(send_body=True)

    def do_HEAD(self):
        self._serve(send_body=False)

    def _local_path(self):
        path = urllib.parse.urlsplit(self.path).path
        parts = [p for p in posixpath.normpath(urllib.parse.unquote(path)).split("/") if p]
        if any(p in (".", "..") for p in parts):
            return None
        return os.path.join(self.server.directory, *parts)

    def _serve(self, send_body):
        range_header = self.headers.get("Range")
        self.server.record(self.command, self.path, range_header)
        wanted_path = urllib.parse.urlsplit(self.path).path
        status = _STATUS_RE.match(wanted_path)
        if status:
            self._send_plain(HTTPStatus(int(status.group(1))), b"failure on request\n", send_body)
            return
        if wanted_path.startswith("/stall/"):
            self.server.stopping.wait()
            self.close_connection = True
            return
        path = self._local_path()
        if path is None or not os.path.isfile(path):
            self._send_plain(HTTPStatus.NOT_FOUND, b"not found\n", send_body)
            return
        size = os.path.getsize(path)
        wanted = parse_range(range_header, size)
        if wanted == "unsatisfiable":
            self.send_response(HTTPStatus.REQUESTED_RANGE_NOT_SATISFIABLE)
            self.send_header("Content-Range", f"bytes */{size}")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        start, end = wanted if wanted else (0, size - 1)
        length = max(0, end - start + 1)
        self.send_response(HTTPStatus.PARTIAL_CONTENT if wanted else HTTPStatus.OK)
        self.send_header("Content-Type", mimetypes.guess_type(path)[0] or "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))
        if wanted:
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.end_headers()
        if send_body and length:
            try:
                self._send_file(path, start, length)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

    def _send_file(self, path, start, length):
        pace = None  # (time, bytes sent, rate) where pacing at the current rate began
        sent = 0
        with open(path, "rb") as source:
            source.seek(start)
            while sent < length:
                rate = self.server.throttle_bytes_per_sec
                chunk = min(_CHUNK, length - sent)
                if rate > 0:
                    chunk = min(chunk, max(1024, rate // 20))
                    if pace is None or pace[2] != rate:
                        pace = (time.monotonic(), sent, rate)
                else:
                    pace = None
                data = source.read(chunk)
                if not data:
                    break
                self.wfile.write(data)
                sent += len(data)
                if pace:
                    delay = pace[0] + (sent - pace[1]) / rate - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)

    def _send_plain(self, status, body, send_body):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, directory, throttle_bytes_per_sec, log_path):
        super().__init__(address, _Handler)
        self.directory = os.path.abspath(directory)
        self.throttle_bytes_per_sec = int(throttle_bytes_per_sec or 0)
        self.requests = []
        self.stopping = threading.Event()
        self._log_path = log_path
        self._lock = threading.Lock()

    def record(self, method, path, range_header):
        entry = {"method": method, "path": path, "range": range_header}
        with self._lock:
            self.requests.append(entry)
            if self._log_path:
                with open(self._log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps(entry) + "\n")

    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-transfer is normal here


class RangeHttpServer:
    """The server on a background thread, for Python tests."""

    def __init__(self, directory, host="127.0.0.1", port=0, throttle_bytes_per_sec=0, log_path=None):
        self._server = _Server((host, port), directory, throttle_bytes_per_sec, log_path)
        self._thread = None

    @property
    def port(self):
        return self._server.server_address[1]

    @property
    def requests(self):
        with self._server._lock:
            return list(self._server.requests)

    @property
    def throttle_bytes_per_sec(self):
        return self._server.throttle_bytes_per_sec

    @throttle_bytes_per_sec.setter
    def throttle_bytes_per_sec(self, value):
        self._server.throttle_bytes_per_sec = int(value or 0)

    def url(self, name=""):
        return f"http://127.0.0.1:{self.port}/{urllib.parse.quote(name)}"

    def start(self):
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._server.stopping.set()
        self._server.shutdown()
        self._server.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="folder to serve")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--throttle-bytes-per-sec", type=int, default=0, help="per connection; 0 = no limit")
    parser.add_argument("--log", help="append one JSON line per request to this file")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.dir):
        parser.error(f"not a folder: {args.dir}")
    server = _Server((args.host, args.port), args.dir, args.throttle_bytes_per_sec, args.log)
    sys.stdout.write(f"{server.server_address[1]}\n")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
