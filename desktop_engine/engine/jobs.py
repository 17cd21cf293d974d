"""Running work that pause and cancel requests can reach by its link."""

import threading
import time


class StopRequested(Exception):
    """Raised inside a running job once it was asked to pause or cancel."""

    def __init__(self, reason):
        super().__init__(reason)
        self.reason = reason


class Job:
    PAUSE = "pause"
    CANCEL = "cancel"

    def __init__(self, url, kind):
        self.url = url
        self.kind = kind
        self.stop_reason = None
        self.finished = threading.Event()

    def request_stop(self, reason):
        # A cancel overrides an earlier pause; a pause never softens a cancel.
        if self.stop_reason != Job.CANCEL:
            self.stop_reason = reason

    def check(self):
        if self.stop_reason:
            raise StopRequested(self.stop_reason)


class JobRegistry:
    def __init__(self):
        self._lock = threading.Lock()
        self._jobs = []

    def start(self, url, kind, exclusive=False, wait_for_stopping=10.0):
        """Registers a job. With exclusive, a job of the same kind and link that
        is being stopped is waited for (it may still hold the partial file), and
        one that is still running makes this return None."""
        deadline = time.monotonic() + wait_for_stopping
        while True:
            with self._lock:
                clash = [j for j in self._jobs if exclusive and j.kind == kind and j.url == url]
                running = [j for j in clash if not j.stop_reason]
                if running:
                    return None
                if not clash:
                    job = Job(url, kind)
                    self._jobs.append(job)
                    return job
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            clash[0].finished.wait(min(remaining, 0.5))

    def finish(self, job):
        with self._lock:
            if job in self._jobs:
                self._jobs.remove(job)
        job.finished.set()

    def stop(self, url, reason, kinds):
        """Asks every job of these kinds for the link (all links when url is
        empty) to stop; returns how many were asked."""
        with self._lock:
            targets = [j for j in self._jobs if j.kind in kinds and (not url or j.url == url)]
        for job in targets:
            job.request_stop(reason)
        return len(targets)

    def stop_all(self, reason, timeout):
        with self._lock:
            targets = list(self._jobs)
        for job in targets:
            job.request_stop(reason)
        deadline = time.monotonic() + timeout
        for job in targets:
            job.finished.wait(max(0.0, deadline - time.monotonic()))
