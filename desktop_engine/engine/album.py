"""downloadTikTokImages: the chosen items of a photo post, and its optional sound
track, into one album folder under VideoDownloader."""

import json
import os
import shutil
import time

from . import folders, http_fetch, texts, ytdl
from .inspection import as_text
from .jobs import Job, StopRequested
from .progress import ProgressReporter
from .video_download import error_result

MAX_ITEMS = 100
_ITEM_TYPES = {
    "image/jpeg": "jpg", "image/jpg": "jpg", "image/png": "png", "image/webp": "webp", "image/gif": "gif",
    "video/mp4": "mp4", "video/webm": "webm", "video/quicktime": "mov",
}
_AUDIO_TYPES = {"audio/mpeg": "mp3", "audio/mp3": "mp3", "audio/mp4": "m4a", "audio/x-m4a": "m4a",
                "audio/m4a": "m4a", "audio/aac": "m4a", "video/mp4": "m4a"}
# Folder names the history scan passes over: an album must not get one.
_RESERVED = {"audio", "telegram", "telegramdownloader"}


def image_list(value):
    """The images parameter: the JSON text of a list of addresses (or the list)."""
    if isinstance(value, str):
        try:
            value = json.loads(value)
        except ValueError:
            return []
    if not isinstance(value, list):
        return []
    urls = []
    for item in value:
        if isinstance(item, dict):
            item = item.get("url")
        if http_fetch.is_web_url(item):
            urls.append(item.strip())
    return urls[:MAX_ITEMS]


def download_album(ctx, params):
    root = as_text(params.get("outputPath")).strip()
    images = image_list(params.get("images"))
    music = as_text(params.get("musicUrl")).strip()
    music = music if http_fetch.is_web_url(music) else ""
    post_url = as_text(params.get("url")).strip()
    title = as_text(params.get("title")).strip() or "gallery_photos"
    if not folders.valid_root(root):
        return error_result(texts.BAD_OUTPUT_PATH)
    if not folders.reachable_root(root):
        return error_result(texts.ROOT_MISSING, root)
    if not images and not music:
        return error_result(texts.ALBUM_NO_ITEMS)
    job = ctx.jobs.start(post_url, "album")
    reporter = ProgressReporter(ctx.wire, post_url)
    try:
        return _Album(job, reporter, root, title, post_url).fetch(images, music)
    finally:
        reporter.close()
        ctx.jobs.finish(job)


class _Album:
    def __init__(self, job, reporter, root, title, post_url):
        self.job, self.reporter, self.root, self.title = job, reporter, root, title
        self.referer = http_fetch.referer_for(post_url)
        self.started = time.monotonic()
        self.bytes_before = 0

    def fetch(self, images, music):
        try:
            album_dir = self._new_folder()
        except OSError as exc:
            return self._write_failure(exc)
        count = len(images) + (1 if music else 0)
        width = max(2, len(str(len(images))))
        media, audio, failed = [], "", 0
        try:
            for index, url in enumerate(images, start=1):
                path = self._fetch_one(url, album_dir, f"{index:0{width}d}", _ITEM_TYPES, None, index - 1, count)
                if path:
                    media.append(path)
                else:
                    failed += 1
            if music:
                audio = self._fetch_one(music, album_dir, "audio", _AUDIO_TYPES, "mp3", len(images), count) or ""
                failed += 0 if audio else 1
        except OSError as exc:  # a full disk fails every item after it: one answer names it
            self._remove_folder(album_dir)
            return self._write_failure(exc)
        except StopRequested as stop:
            if stop.reason == Job.CANCEL:
                self._remove_folder(album_dir)
                return {"status": "CANCELLED", "cancelled": True}
            result = self._result(album_dir, media, audio, failed)
            result.update({"status": "PAUSED", "message": texts.ALBUM_PAUSED, "error": texts.ALBUM_PAUSED,
                           "percent": texts.percent_text(len(media) / count)})
            return result
        if not media and not audio:
            self._remove_folder(album_dir)
            return error_result(texts.ALBUM_FAILED)
        return self._result(album_dir, media, audio, failed)

    def _write_failure(self, exc):
        message = ytdl.classify_failure(exc, os.path.join(self.root, folders.VIDEO_FOLDER))[1]
        return error_result(message or texts.DISK_ERROR, ytdl.error_text(exc))

    def _result(self, album_dir, media, audio, failed):
        paths = media + ([audio] if audio else [])
        total = sum(folders.file_size(p) for p in paths)
        return {
            "status": "SUCCESS",
            "isAlbum": True,
            "albumDir": album_dir,
            "allPaths": paths,
            "audioPath": audio,
            "itemCount": len(media),
            "filePath": paths[0] if paths else "",
            "fileSize": texts.size_mb_text(total),
            "title": self.title,
            "date": texts.date_text(),
            "failedCount": failed,
        }

    def _new_folder(self):
        name = folders.safe_name(self.title, "gallery_photos")
        if name.lower() in _RESERVED:
            name = "album_" + name
        parent = folders.kind_folder(self.root, folders.VIDEO_FOLDER)
        candidate, number = os.path.join(parent, name), 1
        while os.path.lexists(candidate):
            number += 1
            candidate = os.path.join(parent, f"{name} ({number})")
        os.makedirs(candidate)
        return candidate

    def _remove_folder(self, album_dir):
        if folders.is_inside(self.root, album_dir) and not os.path.islink(album_dir):
            shutil.rmtree(album_dir, ignore_errors=True)

    def _fetch_one(self, url, album_dir, stem, types, default_ext, done_items, count):
        """One item; a failed item is skipped (None), a stop request ends all."""
        self.job.check()
        try:
            with http_fetch.open_url(url, referer=self.referer) as response:
                ext = types.get(http_fetch.content_type(response)) or _ext_from_url(url, types, default_ext)
                if not ext:
                    return None
                path = os.path.join(album_dir, f"{stem}.{ext}")
                length = http_fetch.content_length(response)
                http_fetch.save_response(response, path,
                                         lambda n: self._progress(n, done_items + (n / length if length else 0), count),
                                         self.job.check)
        except StopRequested:
            raise
        except OSError as exc:
            if exc.errno in ytdl.NO_SPACE_ERRNOS:
                raise
            return None
        except Exception:
            return None
        self.bytes_before += folders.file_size(path)
        self._progress(0, done_items + 1, count, force=True)
        return path

    def _progress(self, item_bytes, items_done, count, force=False):
        """Bytes so far with an unknown total; the share is by items."""
        done = self.bytes_before + item_bytes
        elapsed = time.monotonic() - self.started
        self.reporter.bytes(done, 0, done / elapsed if elapsed > 0 else None, force=force,
                            share=min(1.0, items_done / count))


def _ext_from_url(url, types, default_ext):
    ext = url.split("?")[0].rsplit(".", 1)[-1].lower()
    return ext if ext in set(types.values()) else default_ext
