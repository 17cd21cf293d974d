"""The engine's side of the line protocol: one JSON object per line each way."""

import json
import os
import sys
import threading


def take_standard_streams():
    """Keeps standard input and output for the protocol alone.

    Libraries print to standard output and child programs (FFmpeg) inherit it
    and standard input; either would corrupt the line channel. Afterwards file
    descriptor 1 points at standard error and 0 at /dev/null, and the returned
    pair (binary input, text output) are private duplicates of the originals.
    """
    proto_in = os.fdopen(os.dup(0), "rb")
    proto_out = os.fdopen(os.dup(1), "w", encoding="utf-8", newline="\n")
    devnull = os.open(os.devnull, os.O_RDONLY)
    os.dup2(devnull, 0)
    os.close(devnull)
    os.dup2(2, 1)
    sys.stdin = open(os.devnull, encoding="utf-8")
    return proto_in, proto_out


class Wire:
    """Writes whole lines under one lock; worker threads share it."""

    def __init__(self, stream):
        self._stream = stream
        self._lock = threading.Lock()
        self.closed = False

    def send(self, message):
        line = json.dumps(message, ensure_ascii=False, separators=(",", ":"), default=str) + "\n"
        with self._lock:
            if self.closed:
                return False
            try:
                self._stream.write(line)
                self._stream.flush()
                return True
            except (OSError, ValueError):
                self.closed = True  # the app went away; end of input follows
                return False

    def ready(self, ytdlp_version):
        self.send({"type": "ready", "ytdlpVersion": ytdlp_version})

    def respond(self, request_id, result):
        self.send({"type": "response", "id": request_id, "ok": True, "result": result})

    def fail(self, request_id, error):
        self.send({"type": "response", "id": request_id, "ok": False, "error": error})

    def progress(self, url, fraction, speed, downloaded, total, eta, percent=None):
        """speed is packed as speed|downloaded|total, the byte counts in decimal."""
        self.send({
            "type": "progress",
            "percent": percent if percent is not None else f"{max(0.0, min(1.0, fraction)) * 100:.1f}%",
            "speed": f"{speed}|{int(downloaded)}|{int(total)}",
            "eta": eta,
            "progress": round(max(0.0, min(1.0, fraction)), 4),
            "url": url,
        })

    def stage(self, url, text, fraction=1.0):
        """A processing stage: the app shows a speed text that begins with "المرحلة"."""
        self.send({
            "type": "progress",
            "percent": f"{max(0.0, min(1.0, fraction)) * 100:.1f}%",
            "speed": text,
            "eta": "--:--",
            "progress": round(max(0.0, min(1.0, fraction)), 4),
            "url": url,
        })
