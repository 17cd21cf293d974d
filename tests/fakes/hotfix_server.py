#!/usr/bin/python3
"""Local server for the hotfix service's tests.

    hotfix_server.py ROOT LOG

Serves the files under ROOT by their path and prints its port on the first
line of its output. Every file gets an ETag (from its content) and an
If-None-Match that matches it is answered 304. ROOT/routes.json, read on every
request, can change a path's answer: {"/path": {"status": 500, "delay": 2.0,
"no_etag": true}}. Each request is appended to LOG as one JSON line with its
path, User-Agent, If-None-Match and answered status.
"""
import hashlib
import http.server
import json
import os
import sys
import threading
import time

ROOT, LOG = sys.argv[1], sys.argv[2]
LOG_LOCK = threading.Lock()


def routes():
    try:
        with open(os.path.join(ROOT, "routes.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, status):
        line = {"path": self.path, "user_agent": self.headers.get("User-Agent"),
                "if_none_match": self.headers.get("If-None-Match"), "status": status}
        with LOG_LOCK, open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps(line) + "\n")

    def answer(self, status, body=b"", etag=None, location=None):
        self.record(status)
        self.send_response(status)
        if etag:
            self.send_header("ETag", etag)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        route = routes().get(self.path, {})
        time.sleep(route.get("delay", 0))
        if "status" in route:
            return self.answer(route["status"], b"error")
        if "redirect" in route:
            return self.answer(302, location=route["redirect"])
        path = os.path.realpath(os.path.join(ROOT, self.path.lstrip("/")))
        if not path.startswith(os.path.realpath(ROOT) + os.sep) or not os.path.isfile(path):
            return self.answer(404, b"not found")
        with open(path, "rb") as f:
            body = f.read()
        etag = None if route.get("no_etag") else '"%s"' % hashlib.sha256(body).hexdigest()[:16]
        if etag and self.headers.get("If-None-Match") == etag:
            return self.answer(304, etag=etag)
        self.answer(200, body, etag)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
