"""What inspection and download share of yt-dlp: options, instances, media kinds,
site names and the reading of its failures."""

import errno
import os
import re
import socket
import threading
import time
import urllib.parse

import yt_dlp
from yt_dlp.utils import DownloadCancelled

from . import http_fetch, texts, tools
from .jobs import StopRequested

IMAGE_EXTS = {"jpg", "jpeg", "png", "webp", "gif"}
AUDIO_EXTS = {"mp3", "m4a", "aac", "opus", "ogg", "oga", "wav", "flac", "weba", "mka"}
VIDEO_EXTS = {"mp4", "mkv", "webm", "mov", "avi", "m4v", "3gp", "flv", "ts", "mpg", "mpeg", "wmv"}
# Only media may be written: a site choosing the extension must not be able to
# leave a .desktop or .sh file that opening the download would run.
SAFE_EXTS = IMAGE_EXTS | AUDIO_EXTS | VIDEO_EXTS

DEFAULT_FORMAT = "bestvideo*+bestaudio/best"


class YtStop(DownloadCancelled, StopRequested):
    """A pause or cancel raised from a progress hook; yt-dlp lets its
    DownloadCancelled family through its own error handling."""

    def __init__(self, reason):
        StopRequested.__init__(self, reason)
        self.msg = reason


class _SilentLogger:
    # yt-dlp's messages name the links and paths of the requests; none of it
    # may reach a log. Failures come back as exceptions and are answered.
    def debug(self, msg):
        pass

    info = warning = error = debug


def base_options():
    options = {
        "quiet": True,
        "no_warnings": True,
        "noprogress": True,
        "no_color": True,
        "logger": _SilentLogger(),
        "consoletitle": False,
        "socket_timeout": http_fetch.network_timeout(),
        "retries": 5,
        "fragment_retries": 5,
        "noplaylist": True,
        "playlist_items": "1",  # a link stands for one video: a nested list gives its first
        "continuedl": True,
        "overwrites": False,
    }
    ffmpeg = tools.ffmpeg_path()
    if ffmpeg:
        options["ffmpeg_location"] = ffmpeg
    return options


def tune_downloader():
    """Two costs of yt-dlp's download loop that the engine does not need:
    - its console progress, formatted through output templates on every read
      block even when nothing is shown (the engine's hooks report instead);
    - the truncation of a partial file it has just created: a no-op for the
      data, but on ext4 it makes closing the file write all of it out first
      (auto_da_alloc), a quarter of a fast download's time.
    A yt-dlp that lacks one of these pieces is left as it is."""
    try:
        from yt_dlp.downloader.common import FileDownloader
        from yt_dlp.utils import locked_file
        enter = locked_file.__enter__
    except (ImportError, AttributeError):
        return

    def enter_without_empty_truncate(self):
        if "w" in self.mode and os.fstat(self.f.fileno()).st_size == 0:
            self.mode = self.mode.replace("w", "a")  # the lock stays exclusive; there is nothing to cut
        return enter(self)

    FileDownloader.report_progress = lambda self, status: None
    locked_file.__enter__ = enter_without_empty_truncate


def version():
    return yt_dlp.version.__version__


class InstancePool:
    """Warm YoutubeDL instances for inspections: extractors and their regular
    expressions are loaded once, not per link. One instance serves one call at a
    time; a call that finds none idle gets a new one."""

    def __init__(self, limit=4):
        self._idle = []
        self._lock = threading.Lock()
        self._limit = limit

    def acquire(self):
        with self._lock:
            if self._idle:
                return self._idle.pop()
        return yt_dlp.YoutubeDL(base_options())

    def release(self, ydl):
        with self._lock:
            if len(self._idle) < self._limit:
                self._idle.append(ydl)
                return
        ydl.close()


class TimedCache:
    """A few recent values by key, each kept for a while."""

    def __init__(self, ttl, limit=32, clock=time.monotonic):
        self._ttl = ttl
        self._limit = limit
        self._clock = clock
        self._items = {}
        self._lock = threading.Lock()

    def get(self, key):
        with self._lock:
            item = self._items.get(key)
            if item and self._clock() - item[0] < self._ttl:
                return item[1]
            self._items.pop(key, None)
            return None

    def put(self, key, value):
        with self._lock:
            self._items[key] = (self._clock(), value)
            while len(self._items) > self._limit:
                self._items.pop(next(iter(self._items)))


def media_kind(fmt):
    """"video", "audio", "image" or None (storyboards and the like)."""
    ext = (fmt.get("ext") or "").lower()
    vcodec, acodec = fmt.get("vcodec"), fmt.get("acodec")
    if ext in IMAGE_EXTS and vcodec in (None, "none"):
        return "image"
    if vcodec == "none":  # an unknown audio codec still means audio only
        return "audio" if acodec != "none" and ext != "mhtml" else None
    if vcodec is None and (ext in AUDIO_EXTS or acodec not in (None, "none")) and ext not in VIDEO_EXTS:
        return "audio"
    if vcodec is not None or ext in VIDEO_EXTS:
        return "video"
    return None


_SITES = (  # (extractor key prefixes, host names, shown name)
    (("youtube",), ("youtube.com", "youtu.be"), "YouTube"),
    (("tiktok",), ("tiktok.com",), "TikTok"),
    (("instagram",), ("instagram.com",), "Instagram"),
    (("facebook",), ("facebook.com", "fb.watch", "fb.com"), "Facebook"),
    (("twitter",), ("twitter.com", "x.com"), "X"),
    (("snapchat",), ("snapchat.com",), "Snapchat"),
    (("pinterest",), ("pinterest.com", "pin.it"), "Pinterest"),
    (("telegram",), ("t.me", "telegram.me", "telegram.org"), "Telegram"),
)


def platform_name(info, url):
    """The site's name as the app shows it; for links yt-dlp reads generically,
    the host name."""
    key = (info.get("extractor_key") or info.get("ie_key") or "").lower()
    host = (urllib.parse.urlsplit(url).hostname or "").lower()
    for prefixes, hosts, name in _SITES:
        if key.startswith(prefixes) or any(host == h or host.endswith("." + h) for h in hosts):
            return name
    if key and not is_generic(info):
        return info.get("extractor_key") or info.get("ie_key")
    return host[4:] if host.startswith("www.") else host


def is_generic(info):
    """Read without a site extractor: a direct media link or a page's <video>."""
    key = (info.get("extractor_key") or info.get("ie_key") or "").lower()
    return (info.get("extractor") or "").lower() in ("generic", "html5") or key in ("generic", "html5mediaembed")


def is_youtube(info):
    return (info.get("extractor_key") or "").lower().startswith("youtube")


_ANSI = re.compile(r"\x1b\[[0-9;]*m")
_PRIVATE = re.compile(
    r"private|login required|log in to|sign in to|requires authentication|members[- ]only|"
    r"video unavailable|(?:video|post|content|media|page|tweet|reel|story|account) (?:is |has been )?"
    r"(?:not |no longer )?(?:available|unavailable)|isn't available|has been removed|been deleted|"
    r"account .*terminated",
    re.IGNORECASE)
_HTTP_STATUS = re.compile(r"HTTP Error (\d{3})", re.IGNORECASE)
_TIMEOUT = re.compile(r"timed out|timeout", re.IGNORECASE)
_REFUSED = re.compile(r"connection refused", re.IGNORECASE)
_NETWORK = re.compile(
    r"urlopen error|connection reset|name or service not known|"
    r"temporary failure in name resolution|network is unreachable|no route to host|"
    r"remote end closed connection|ssl",
    re.IGNORECASE)
_NO_SPACE = re.compile(r"no space left|disk quota exceeded|\[errno (?:28|122)\]", re.IGNORECASE)
NO_SPACE_ERRNOS = {errno.ENOSPC, errno.EDQUOT}
_NOT_WRITABLE_ERRNOS = {errno.EACCES, errno.EPERM, errno.EROFS}


def error_text(exc):
    """The failure's own words, without yt-dlp's prefixes, colours and repeats."""
    text = _ANSI.sub("", str(getattr(exc, "msg", None) or exc)).strip()
    text = re.sub(r"^(ERROR:\s*)+", "", text)
    text = re.sub(r";\s*please report this issue.*$", "", text, flags=re.IGNORECASE | re.DOTALL)
    text = re.sub(r"\s*\(caused by .*\)\s*$", "", text, flags=re.DOTALL)
    text = re.sub(r"^(\[[^\]]+\]\s*)None:\s*", r"\1", text)
    return " ".join(text.split())[:400]


def _causes(exc):
    """The exception and what it came from: yt-dlp wraps the network or file
    error in one or two of its own."""
    seen, chain = set(), []
    while exc is not None and id(exc) not in seen and len(chain) < 8:
        seen.add(id(exc))
        chain.append(exc)
        exc = ((getattr(exc, "exc_info", None) or (None, None))[1] or getattr(exc, "cause", None)
               or getattr(exc, "reason", None) or exc.__cause__ or exc.__context__)
        if not isinstance(exc, BaseException):
            break
    return chain


def _http_status(chain, text):
    for exc in chain:
        if type(exc).__name__ == "HTTPError":
            status = getattr(exc, "status", None) or getattr(exc, "code", None)
            if isinstance(status, int):
                return status
    match = _HTTP_STATUS.search(text)
    return int(match.group(1)) if match else None


def _errno(chain, wanted):
    return any(isinstance(exc, OSError) and exc.errno in wanted for exc in chain)


def _http_message(status):
    if status in (404, 410):
        return texts.NOT_FOUND
    if status in (401, 403, 451):
        return texts.FORBIDDEN
    if status == 429:
        return texts.RATE_LIMITED
    if status >= 500:
        return texts.SERVER_ERROR
    return texts.HTTP_REFUSED


def classify_failure(exc, folder=""):
    """(error_code or None, Arabic message or None) for a failed extraction or
    download; folder is where the download was being written."""
    text = error_text(exc)
    chain = _causes(exc)
    place = texts.isolate(folder) if folder else ""
    if _errno(chain, NO_SPACE_ERRNOS) or _NO_SPACE.search(text):
        return None, (texts.NO_SPACE_IN + place) if place else texts.DISK_ERROR
    if place and _errno(chain, _NOT_WRITABLE_ERRNOS):
        return None, texts.CANNOT_WRITE_IN + place
    if isinstance(exc, yt_dlp.utils.UnsupportedError) or "unsupported url" in text.lower():
        return None, texts.UNSUPPORTED
    if "requested format is not available" in text.lower():
        return None, texts.FORMAT_UNAVAILABLE
    if _PRIVATE.search(text):
        return "PRIVATE_OR_UNAVAILABLE", texts.PRIVATE_OR_UNAVAILABLE
    status = _http_status(chain, text)
    if status and status >= 400:
        return None, _http_message(status)
    if any(isinstance(e, (TimeoutError, socket.timeout)) for e in chain) or _TIMEOUT.search(text):
        return None, texts.TIMEOUT
    if any(isinstance(e, ConnectionRefusedError) for e in chain) or _REFUSED.search(text):
        return None, texts.REFUSED
    if _NETWORK.search(text):
        return None, texts.NETWORK
    return None, None


def format_size(fmt):
    size = fmt.get("filesize") or fmt.get("filesize_approx")
    return int(size) if size else None
