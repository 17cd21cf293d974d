"""The download folders under the root the app hands over, and the one way the
engine deletes files: only inside that root, never through a link."""

import os

from yt_dlp.utils import sanitize_filename

VIDEO_FOLDER = "VideoDownloader"
AUDIO_FOLDER = "AudioDownloader"
TELEGRAM_FOLDER = "TelegramDownloader"
TEMP_FOLDER = ".temp"
_NAME_BYTES = 180  # leaves room under the 255-byte limit for ".f137.webm.part"


def valid_root(root):
    return isinstance(root, str) and root.strip() != "" and os.path.isabs(root.strip())


def reachable_root(root):
    """The root is there, or can be made in a folder that is: a root whose
    parent is gone (an unplugged drive) is never made again from scratch."""
    return os.path.isdir(root) or os.path.isdir(os.path.dirname(os.path.normpath(root)))


def kind_folder(root, name, create=True):
    path = os.path.join(root, name)
    if create:
        os.makedirs(path, exist_ok=True)
    return path


def safe_name(text, fallback):
    """A file or folder name from outside text: no separators, no leading dots,
    not too long for the file system."""
    name = sanitize_filename(text or "").strip().lstrip(".").strip()
    encoded = name.encode("utf-8")
    if len(encoded) > _NAME_BYTES:
        name = encoded[:_NAME_BYTES].decode("utf-8", errors="ignore").rstrip(" ._-")
    return name or fallback


def is_inside(root, path):
    try:
        base = os.path.realpath(root)
        folder = os.path.realpath(os.path.dirname(os.path.abspath(path)))
    except (OSError, ValueError):
        return False
    return folder == base or folder.startswith(base + os.sep)


def remove_file(root, path):
    """Deletes a regular file that lies inside root; links are left alone."""
    if not path or not is_inside(root, path) or os.path.islink(path) or not os.path.isfile(path):
        return False
    try:
        os.remove(path)
        return True
    except OSError:
        return False


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0
