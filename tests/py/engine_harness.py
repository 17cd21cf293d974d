"""Shared by the engine's tests: the real engine as a child process, talked to
line by line, media clips made by FFmpeg, and the local Range server."""

import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SOURCE_DIR = os.environ.get("VELMO_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
ENGINE = os.path.join(SOURCE_DIR, "desktop_engine", "velmo_engine")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fakes"))

from range_http_server import RangeHttpServer  # noqa: E402

WAIT = 60  # generous: a loaded CI machine may be slow to start Python and FFmpeg


class EngineProcess:
    """The engine, started as the app starts it (the launcher, no arguments)."""

    def __init__(self, home, extra_env=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELMO_TG_")}
        env.update({"HOME": home, "PYTHONUNBUFFERED": "1", "PYTHONIOENCODING": "utf-8"})
        env.update(extra_env or {})
        self.proc = subprocess.Popen([ENGINE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env, cwd=home)
        self.ready = queue.Queue()
        self.progress = []
        self.stderr = []
        self._responses = {}
        self._cond = threading.Condition()
        self._counter = 0
        threading.Thread(target=self._read_stdout, daemon=True).start()
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read_stdout(self):
        for raw in self.proc.stdout:
            message = json.loads(raw.decode("utf-8"))  # every engine line must be JSON
            with self._cond:
                if message.get("type") == "ready":
                    self.ready.put(message)
                elif message.get("type") == "progress":
                    message["_at"] = time.monotonic()
                    self.progress.append(message)
                elif message.get("type") == "response":
                    self._responses[message["id"]] = message
                self._cond.notify_all()

    def _read_stderr(self):
        for raw in self.proc.stderr:
            self.stderr.append(raw.decode("utf-8", errors="replace"))

    def wait_ready(self):
        return self.ready.get(timeout=WAIT)

    def send(self, action, params=None):
        self._counter += 1
        request_id = f"req_{self._counter}"
        self.write_line(json.dumps({"id": request_id, "action": action, "params": params or {}}))
        return request_id

    def write_line(self, text):
        self.proc.stdin.write(text.encode("utf-8") + b"\n")
        self.proc.stdin.flush()

    def response(self, request_id, timeout=WAIT):
        deadline = time.monotonic() + timeout
        with self._cond:
            while request_id not in self._responses:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no response to {request_id}")
                self._cond.wait(left)
            return self._responses.pop(request_id)

    def call(self, action, params=None, timeout=WAIT):
        return self.response(self.send(action, params), timeout)

    def result(self, action, params=None, timeout=WAIT):
        reply = self.call(action, params, timeout)
        assert reply["ok"] is True, reply
        return reply["result"]

    def wait_progress(self, predicate, timeout=WAIT):
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for line in self.progress:
                    if predicate(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("the awaited progress line did not come")
                self._cond.wait(left)

    def close_input(self):
        self.proc.stdin.close()

    def wait_exit(self, timeout=WAIT):
        return self.proc.wait(timeout)

    def stop(self):
        try:
            self.close_input()
            self.proc.wait(10)
        except (OSError, ValueError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        for stream in (self.proc.stdout, self.proc.stderr):
            stream.close()


class AppUserHome:
    """A private HOME with its XDG folders, as the app sees a user's account,
    for running the app's command-line tools."""

    def __init__(self, prefix):
        self.base = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.base, "home")
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("VELMO_") and not k.startswith("XDG_")}
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "VELMO_TEST_MODE": "1",
            "QT_QPA_PLATFORM": "offscreen",
        })
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"):
            os.makedirs(self.env[key])

    def app_data(self, name):
        return os.path.join(self.env["XDG_DATA_HOME"], "Velmo", "VelmoMedia", name)

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *arguments], check=True,
                   stdin=subprocess.DEVNULL)


def make_clip(path, seconds=10):
    """A small H.264/AAC clip with a keyframe every second."""
    ffmpeg("-f", "lavfi", "-i", f"testsrc=duration={seconds}:size=320x240:rate=25",
           "-f", "lavfi", "-i", f"sine=duration={seconds}", "-c:v", "libx264", "-g", "25",
           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path)


def make_hls(folder):
    """An HLS stream whose picture and sound are separate renditions, as sites
    serve them: folder/master.m3u8."""
    os.makedirs(folder, exist_ok=True)
    ffmpeg("-f", "lavfi", "-i", "testsrc=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i", "sine=duration=4",
           "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac",
           "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod", "-master_pl_name", "master.m3u8",
           "-var_stream_map", "v:0,agroup:aud a:0,agroup:aud,default:yes",
           "-hls_segment_filename", os.path.join(folder, "s_%v_%03d.ts"), os.path.join(folder, "s_%v.m3u8"))


def stream_types(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path],
                         check=True, capture_output=True, text=True).stdout
    return sorted(out.split())


def probe_duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", path],
                         check=True, capture_output=True).stdout
    return float(json.loads(out)["format"]["duration"])


class EngineTestFolder:
    """A temporary HOME, a served folder and a downloads root for one test class."""

    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="velmo-engine-test-")
        self.home = os.path.join(self.base, "home")
        self.served = os.path.join(self.base, "served")
        self.root = os.path.join(self.base, "Downloads")
        for folder in (self.home, self.served, self.root):
            os.makedirs(folder)

    def served_path(self, name):
        return os.path.join(self.served, name)

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


class ServedEngineTest(unittest.TestCase):
    """One engine and one local server per test class, serving the files that
    the class's serve() puts into its folder; engine_env is added to the
    engine's environment."""

    engine_env = {}

    @classmethod
    def serve(cls, folder):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.folder = EngineTestFolder()
        cls.serve(cls.folder)
        cls.server = RangeHttpServer(cls.folder.served).start()
        cls.engine = EngineProcess(cls.folder.home, cls.engine_env)
        cls.engine.wait_ready()

    @classmethod
    def tearDownClass(cls):
        cls.engine.stop()
        cls.server.stop()
        cls.folder.remove()


class SmallTmpfs:
    """A tiny file system of its own, to fill up: needs root (CI runs the tests
    as root); raises unittest.SkipTest where it cannot be mounted."""

    def __init__(self, path, size="256k"):
        self.path = path
        os.makedirs(path, exist_ok=True)
        if os.geteuid() != 0:
            raise unittest.SkipTest("mounting a small tmpfs to fill up needs root")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755", "tmpfs", path],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            raise unittest.SkipTest("cannot mount a tmpfs here: " + mounted.stderr.strip())

    def unmount(self):
        subprocess.run(["umount", "-l", self.path], capture_output=True)


def files_under(folder):
    found = []
    for current, _dirs, names in os.walk(folder):
        found += [os.path.join(current, n) for n in names]
    return sorted(found)


def same_bytes(first, second):
    with open(first, "rb") as a, open(second, "rb") as b:
        return a.read() == b.read()
