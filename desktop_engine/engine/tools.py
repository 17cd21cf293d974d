"""External programs the engine runs: FFmpeg and FFprobe."""

import os
import shutil
import subprocess


def _find(name, variables):
    for variable in variables:
        candidate = os.environ.get(variable, "").strip()
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return shutil.which(name)


def ffmpeg_path():
    return _find("ffmpeg", ("VELMO_FFMPEG_PATH", "FFMPEG_PATH"))


def ffprobe_path():
    return _find("ffprobe", ("VELMO_FFPROBE_PATH", "FFPROBE_PATH"))


def run(arguments, timeout):
    """Runs a program directly (no shell), never sharing the protocol streams.
    Returns (exit code, standard output bytes); the exit code is None when it
    could not start or did not end in time (it is killed then)."""
    try:
        done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    except (OSError, subprocess.SubprocessError):
        return None, b""
    return done.returncode, done.stdout


def local_file_argument(path):
    """FFmpeg reads "name:" prefixes as protocols (concat:, http:, ...); the
    file: prefix keeps a path a plain local file whatever its name."""
    return "file:" + os.path.abspath(path)
