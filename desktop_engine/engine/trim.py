"""trimVideo: one range of a local video into its own file.

The app asks for this when its own stream copy of a part failed, so a second
plain copy alone would mostly fail the same way: a stream copy with the
timestamps made safe is tried first, and when it leaves no usable file the
range is encoded anew."""

import os

from . import folders, texts, tools
from .inspection import as_text

_COPY_SECONDS = 120
_ENCODE_SECONDS = 170
# Encoders by container; anything else gets H.264 and AAC.
_ENCODERS = {
    ".webm": ["-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"],
    ".mp3": ["-vn", "-c:a", "libmp3lame", "-q:a", "2"],
    ".m4a": ["-vn", "-c:a", "aac", "-b:a", "192k"],
}
_DEFAULT_ENCODER = ["-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-c:a", "aac", "-b:a", "160k"]


def as_millis(value):
    try:
        return int(value)
    except (TypeError, ValueError):
        return -1


def _error(message):
    return {"status": "ERROR", "message": message, "error": message}


def trim_video(_ctx, params):
    source = as_text(params.get("inputPath")).strip()
    target = as_text(params.get("outputPath")).strip()
    start_ms, end_ms = as_millis(params.get("startMs")), as_millis(params.get("endMs"))
    if not source or not os.path.isfile(source):
        return _error(texts.TRIM_BAD_INPUT)
    if not target or os.path.isdir(target) or os.path.abspath(target) == os.path.abspath(source):
        return _error(texts.TRIM_BAD_OUTPUT)
    if start_ms < 0 or end_ms <= start_ms:
        return _error(texts.TRIM_BAD_RANGE)
    ffmpeg = tools.ffmpeg_path()
    if not ffmpeg:
        return _error(texts.NO_FFMPEG)
    target = os.path.abspath(target)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    start, length = f"{start_ms / 1000:.3f}", f"{(end_ms - start_ms) / 1000:.3f}"
    head = [ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-ss", start, "-i", tools.local_file_argument(source), "-t", length, "-map", "0:v:0?", "-map", "0:a:0?"]
    copy = head + ["-c", "copy", "-avoid_negative_ts", "make_zero", tools.local_file_argument(target)]
    encode = head + _ENCODERS.get(os.path.splitext(target)[1].lower(), _DEFAULT_ENCODER) + [
        tools.local_file_argument(target)]
    for arguments, seconds, reencoded in ((copy, _COPY_SECONDS, False), (encode, _ENCODE_SECONDS, True)):
        code, _ = tools.run(arguments, timeout=seconds)
        if code == 0 and folders.file_size(target) > 0:
            return {"status": "SUCCESS", "filePath": target, "outputPath": target,
                    "fileSize": texts.size_mb_text(folders.file_size(target)), "reencoded": reencoded}
        try:
            os.remove(target)  # a failed attempt leaves nothing that looks like a part
        except OSError:
            pass
    return _error(texts.TRIM_FAILED)
