"""Plain web fetches outside yt-dlp: photo-post items, their music, direct image links."""

import os
import urllib.error
import urllib.parse
import urllib.request

USER_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
              "(KHTML, like Gecko) Chrome/120.0 Safari/537.36")
DEFAULT_TIMEOUT = 20
MAX_ITEM_BYTES = 2 << 30
_CHUNK = 256 * 1024

# Referer per site, as the app's own previews send it.
_REFERERS = (
    ("tiktok.com", "https://www.tiktok.com/"),
    ("instagram.com", "https://www.instagram.com/"),
    ("pinterest.", "https://www.pinterest.com/"),
)


def network_timeout():
    """Seconds a connection or a read may stall; VELMO_ENGINE_NETWORK_TIMEOUT
    overrides the default (tests make a stall end quickly)."""
    try:
        value = float(os.environ.get("VELMO_ENGINE_NETWORK_TIMEOUT", ""))
    except ValueError:
        return DEFAULT_TIMEOUT
    return value if value > 0 else DEFAULT_TIMEOUT


def is_web_url(url):
    if not isinstance(url, str):
        return False
    parts = urllib.parse.urlsplit(url.strip())
    return parts.scheme.lower() in ("http", "https") and bool(parts.netloc)


def referer_for(page_url):
    if not is_web_url(page_url):
        return None
    parts = urllib.parse.urlsplit(page_url.strip())
    host = parts.hostname or ""
    for needle, referer in _REFERERS:
        if needle in host:
            return referer
    return f"{parts.scheme}://{parts.netloc}/"


class _WebOnlyRedirects(urllib.request.HTTPRedirectHandler):
    """Follows redirects to web addresses only: a remote server must not be able
    to point a fetch at file:, ftp: or data:."""

    def redirect_request(self, req, fp, code, msg, headers, newurl):
        if not is_web_url(urllib.parse.urljoin(req.full_url, newurl)):
            raise urllib.error.HTTPError(newurl, code, "redirect to a non-web address", headers, fp)
        return super().redirect_request(req, fp, code, msg, headers, newurl)


_opener = urllib.request.OpenerDirector()
for _handler in (urllib.request.ProxyHandler(), urllib.request.HTTPHandler(), urllib.request.HTTPSHandler(),
                 _WebOnlyRedirects(), urllib.request.HTTPDefaultErrorHandler(),
                 urllib.request.HTTPErrorProcessor()):
    _opener.add_handler(_handler)


def open_url(url, referer=None, method="GET"):
    if not is_web_url(url):
        raise ValueError("not a web address")
    headers = {"User-Agent": USER_AGENT, "Accept": "*/*"}
    if referer:
        headers["Referer"] = referer
    return _opener.open(urllib.request.Request(url.strip(), headers=headers, method=method), timeout=network_timeout())


def content_type(response):
    return (response.headers.get("Content-Type") or "").split(";")[0].strip().lower()


def content_length(response):
    try:
        return max(0, int(response.headers.get("Content-Length") or 0))
    except ValueError:
        return 0


def save_response(response, destination, on_chunk=None, check_stop=None):
    """Writes the body through destination + ".part" and renames it into place.
    on_chunk(bytes_so_far) follows the transfer; check_stop() may raise to end
    it, and then the partial file is removed."""
    partial = destination + ".part"
    written = 0
    try:
        with open(partial, "wb") as out:
            while True:
                if check_stop:
                    check_stop()
                block = response.read(_CHUNK)
                if not block:
                    break
                written += len(block)
                if written > MAX_ITEM_BYTES:
                    raise OSError("item too large")
                out.write(block)
                if on_chunk:
                    on_chunk(written)
        os.replace(partial, destination)
    except BaseException:
        try:
            os.remove(partial)
        except OSError:
            pass
        raise
    return written
