"""getVideoInfo: what a link holds, in the form the app's inspector reads."""

import copy
import itertools
import json

import yt_dlp

from . import http_fetch, texts, tools, ytdl
from .jobs import Job

GALLERY_FLAGS = {
    "Instagram": "is_instagram_gallery",
    "TikTok": "is_tiktok_slideshow",
    "X": "is_x_gallery",
    "Pinterest": "is_pinterest_gallery",
}


def as_text(value):
    if value is None:
        return ""
    return value if isinstance(value, str) else str(value)


def get_video_info(ctx, params):
    url = as_text(params.get("url")).strip()
    if not http_fetch.is_web_url(url):
        return {"status": "ERROR", "message": texts.BAD_URL, "error": texts.BAD_URL}
    job = ctx.jobs.start(url, "inspect")
    try:
        try:
            result = _inspect(ctx, url, job)
        except Exception as exc:  # every failure is an answer, never a dead request
            result = failure_result(exc, url, texts.INSPECT_FAILED)
        if job.stop_reason == Job.CANCEL:
            return {"status": "CANCELLED", "cancelled": True}
        return result
    finally:
        ctx.jobs.finish(job)


def failure_result(exc, url, fallback):
    code, message = ytdl.classify_failure(exc)
    message = message or fallback
    detail = ytdl.error_text(exc)
    result = {
        "status": "ERROR",
        "message": message,
        "error": texts.with_detail(message, detail),
        "platform": ytdl.platform_name({}, url),
        "is_youtube": False,
    }
    if code:
        result["error_code"] = code
    return result


def resolve_target(ydl, url):
    """(the unprocessed info of the one video the link stands for, the image
    addresses when it is a photo post, else None, the link's own info). A
    playlist is not expanded beyond its first 60 entries and none of them is
    processed: a photo post is all images, anything else means its first entry."""
    raw = ydl.extract_info(url, download=False, process=False)
    if raw.get("_type") not in ("playlist", "multi_video"):
        return raw, None, raw
    entries = [e for e in itertools.islice(raw.get("entries") or [], 60) if isinstance(e, dict)]
    if not entries:
        raise yt_dlp.utils.DownloadError("ERROR: no media in this playlist")
    images = [_image_url(e) for e in entries]
    return entries[0], (images if all(images) else None), raw


def copy_info(info):
    """A copy to process, leaving the original for the next use; info that
    holds lazy parts cannot be copied and is processed as it is."""
    try:
        return copy.deepcopy(info)
    except Exception:
        return None


def _image_url(entry):
    if entry.get("_type") not in (None, "video"):
        return None
    candidates = [entry] + list(entry.get("formats") or [])
    for fmt in reversed(candidates):
        if ytdl.media_kind(fmt) == "image" and http_fetch.is_web_url(fmt.get("url")):
            return fmt["url"]
    return None


def _inspect(ctx, url, job):
    ydl = ctx.pool.acquire()
    try:
        try:
            target, gallery, container = resolve_target(ydl, url)
        except yt_dlp.utils.DownloadError as exc:
            image = _direct_image(url) if unsupported(exc) else None
            if image:
                return image
            raise
        if gallery:
            return _gallery_result(container, gallery, url)
        cached = copy_info(target)
        processed = ydl.process_ie_result(target, download=False)
        if processed.get("_type") in ("playlist", "multi_video"):
            entries = list(processed.get("entries") or [])
            if not entries:
                raise yt_dlp.utils.DownloadError("ERROR: no media in this playlist")
            processed = entries[0]
        if cached is not None:
            ctx.info_cache.put(url, cached)
        return _video_result(ctx, processed, url, probe=not job.stop_reason)
    finally:
        ctx.pool.release(ydl)


def unsupported(exc):
    cause = (getattr(exc, "exc_info", None) or (None, None))[1]
    return isinstance(cause, yt_dlp.utils.UnsupportedError)


def _gallery_result(raw, images, url):
    platform = ytdl.platform_name(raw, url)
    result = {
        "status": "SUCCESS",
        "title": as_text(raw.get("title")),
        "platform": platform,
        "thumbnail": images[0],
        "duration": 0,
        "is_youtube": False,
        "is_image": True,
        "images": images,
        "music_url": "",
        "formats": [],
        "file_size": "",
        "url": url,
    }
    flag = GALLERY_FLAGS.get(platform)
    if flag:
        result[flag] = True
    return result


def _video_result(ctx, info, url, probe):
    chosen = info.get("requested_formats") or [info]
    sizes = [ytdl.format_size(f) for f in chosen]
    size = sum(sizes) if all(sizes) else None
    duration = info.get("duration")
    kind = ytdl.media_kind(info)
    if probe and (duration is None or size is None) and kind in ("video", "audio") and ytdl.is_generic(info):
        probed_duration, probed_size = probe_media(ctx, info)
        duration = duration if duration is not None else probed_duration
        size = size if size is not None else probed_size
    thumbnail = as_text(info.get("thumbnail"))
    if kind == "image" and not thumbnail:
        thumbnail = as_text(info.get("url"))
    formats = format_entries(info)
    if len(formats) == 1 and not formats[0]["size"]:
        formats[0]["size"] = texts.human_size_text(size)
    return {
        "status": "SUCCESS",
        "title": as_text(info.get("title")),
        "platform": ytdl.platform_name(info, url),
        "thumbnail": thumbnail,
        "duration": _seconds(duration),
        "is_youtube": ytdl.is_youtube(info),
        "is_image": kind == "image",
        "formats": formats,
        "file_size": texts.human_size_text(size),
        "uploader": as_text(info.get("uploader")),
        "url": url,
    }


def _seconds(value):
    try:
        value = float(value)
    except (TypeError, ValueError):
        return 0
    return int(value) if value.is_integer() else round(value, 3)


def probe_media(ctx, fmt):
    """(duration, size) of a plain web media file by FFprobe; sites give these
    themselves, links read generically do not. What was found is kept a while
    per address; a failed probe is tried again next time."""
    media_url = fmt.get("url")
    if fmt.get("protocol") not in ("http", "https") or not http_fetch.is_web_url(media_url):
        return None, None
    known = ctx.probe_cache.get(media_url)
    if known is not None:
        return known
    ffprobe = tools.ffprobe_path()
    if not ffprobe:
        return None, None
    arguments = [ffprobe, "-v", "error", "-rw_timeout", "8000000",
                 "-show_entries", "format=duration,size", "-of", "json"]
    user_agent = (fmt.get("http_headers") or {}).get("User-Agent")
    if user_agent:
        arguments += ["-user_agent", user_agent]
    code, out = tools.run(arguments + [media_url], timeout=10)
    if code != 0:
        return None, None
    try:
        described = json.loads(out.decode("utf-8", errors="replace")).get("format") or {}
        found = (float(described["duration"]) if described.get("duration") else None,
                 int(described["size"]) if described.get("size") else None)
    except (ValueError, TypeError, AttributeError):
        return None, None
    ctx.probe_cache.put(media_url, found)
    return found


def _direct_image(url):
    """A plain image link, which yt-dlp does not take."""
    try:
        with http_fetch.open_url(url) as response:  # the body is not read
            kind = http_fetch.content_type(response)
            length = http_fetch.content_length(response)
    except Exception:
        return None
    if not kind.startswith("image/"):
        return None
    name = url.split("?")[0].rstrip("/").rsplit("/", 1)[-1]
    return {
        "status": "SUCCESS",
        "title": name.rsplit(".", 1)[0] or name,
        "platform": ytdl.platform_name({}, url),
        "thumbnail": url,
        "duration": 0,
        "is_youtube": False,
        "is_image": True,
        "formats": [],
        "file_size": texts.human_size_text(length),
        "url": url,
    }


def format_entries(info):
    """One row per picture height, best first, then the best audio-only format.
    A video-only format is offered merged with that audio; its format_id is a
    yt-dlp format selector of fixed ids, so a later download of the same row
    writes the same files (and so continues a paused one)."""
    formats = info.get("formats") or [info]
    audio = [f for f in formats if ytdl.media_kind(f) == "audio" and f.get("format_id")]
    best_audio = _best_audio(audio)
    by_height = {}
    for fmt in formats:  # yt-dlp sorts worst to best: the last one per height wins
        if ytdl.media_kind(fmt) == "video" and fmt.get("format_id"):
            by_height[fmt.get("height") or 0] = fmt
    entries = []
    for height in sorted(by_height, reverse=True):
        fmt = by_height[height]
        format_id, parts = fmt["format_id"], [fmt]
        if fmt.get("acodec") == "none" and best_audio:
            format_id = f"{fmt['format_id']}+{best_audio['format_id']}/{fmt['format_id']}"
            parts.append(best_audio)
        sizes = [ytdl.format_size(p) for p in parts]
        entries.append({
            "format_id": format_id,
            "label": _video_label(fmt, _merged_ext(parts)),
            "size": texts.human_size_text(sum(sizes)) if all(sizes) else "",
            "type": "video",
        })
    if best_audio:
        abr = best_audio.get("abr")
        quality = f" {int(abr)}kbps" if abr else ""
        entries.append({
            "format_id": best_audio["format_id"],
            "label": f"صوت فقط ({(best_audio.get('ext') or 'audio').upper()}{quality})",
            "size": texts.human_size_text(ytdl.format_size(best_audio)),
            "type": "audio",
        })
    return entries


def _best_audio(audio):
    m4a = [f for f in audio if f.get("ext") == "m4a"]
    return (m4a or audio or [None])[-1]


def _merged_ext(parts):
    exts = [(p.get("ext") or "").lower() for p in parts]
    if len(exts) == 1:
        return exts[0]
    if exts[0] == "mp4" and exts[1] in ("m4a", "mp4"):
        return "mp4"
    if exts[0] == "webm" and exts[1] in ("webm", "weba"):
        return "webm"
    return "mkv"


def _video_label(fmt, ext):
    height = fmt.get("height")
    name = f"{height}p" if height else "الجودة الأصلية"
    fps = fmt.get("fps")
    if fps and fps >= 48:
        name += f" {int(round(fps))}fps"
    return f"{name} ({ext.upper()})" if ext else name
