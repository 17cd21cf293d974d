"""Progress lines of one running download: at most about five a second, and a
repeat of the last one while nothing moves, so the app's wait, which counts
from the last progress line, never runs out under a slow merge or a stall."""

import threading
import time

from . import texts


class ProgressReporter:
    def __init__(self, wire, url, interval=0.2, keepalive=5.0, clock=time.monotonic):
        self._wire = wire
        self._url = url
        self._interval = interval
        self._keepalive = keepalive
        self._clock = clock
        self._lock = threading.Lock()
        self._last = None
        self._last_sent = float("-inf")
        self.done = 0
        self.total = 0
        self._share = None  # the finished share when it is not bytes over total
        self._closed = threading.Event()
        threading.Thread(target=self._repeat, daemon=True).start()

    @property
    def fraction(self):
        if self._share is not None:
            return max(0.0, min(1.0, self._share))
        return min(1.0, self.done / self.total) if self.total else 0.0

    def bytes(self, done, total, speed=None, eta=None, force=False, share=None):
        with self._lock:
            self.done, self.total = max(0, int(done or 0)), max(0, int(total or 0))
            self._share = share
            if not force and self._clock() - self._last_sent < self._interval:
                return
            if eta is None and speed and self.total:
                eta = max(0, self.total - self.done) / speed
            self._send_locked(("progress", self.fraction, texts.speed_text(speed), self.done,
                               self.total, texts.eta_text(eta)))

    def stage(self, text, fraction=None):
        with self._lock:
            self._send_locked(("stage", text, self.fraction if fraction is None else fraction))

    def close(self):
        self._closed.set()

    def _send_locked(self, message):
        self._last = message
        self._last_sent = self._clock()
        if message[0] == "stage":
            self._wire.stage(self._url, message[1], message[2])
        else:
            self._wire.progress(self._url, *message[1:])

    def _repeat(self):
        while not self._closed.wait(1.0):
            with self._lock:
                if self._last and self._clock() - self._last_sent >= self._keepalive:
                    self._send_locked(self._last)
