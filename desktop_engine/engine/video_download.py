"""downloadVideo: one link into the download folders, with live progress, pause
(the partial file stays, and the next download of the same link and format
continues it) and cancel (the partial files go)."""

import glob
import os

import yt_dlp
from yt_dlp.utils import DownloadError, download_range_func

from . import folders, http_fetch, inspection, texts, ytdl
from .inspection import as_text, unsupported
from .jobs import Job, StopRequested
from .progress import ProgressReporter

_STAGES = {"Merger": texts.STAGE_MERGE}
_SILENT_STAGES = {"MoveFiles"}  # instant; a banner flash would only distract


def as_seconds(value):
    try:
        return max(0.0, float(value or 0))
    except (TypeError, ValueError):
        return -1.0


def error_result(message, detail="", code=None):
    result = {"status": "ERROR", "message": message, "error": texts.with_detail(message, detail)}
    if code:
        result["error_code"] = code
    return result


def download_video(ctx, params):
    url = as_text(params.get("url")).strip()
    root = as_text(params.get("outputPath")).strip()
    format_id = as_text(params.get("formatId")).strip()
    start, end = as_seconds(params.get("startTime")), as_seconds(params.get("endTime"))
    if not http_fetch.is_web_url(url):
        return error_result(texts.BAD_URL)
    if not folders.valid_root(root):
        return error_result(texts.BAD_OUTPUT_PATH)
    if not folders.reachable_root(root):
        return error_result(texts.ROOT_MISSING, root)
    if start < 0 or end < 0 or (end and end <= start):
        return error_result(texts.TRIM_BAD_RANGE)
    job = ctx.jobs.start(url, "video", exclusive=True)
    if job is None:
        return error_result(texts.ALREADY_DOWNLOADING)
    try:
        return VideoDownload(ctx, job, url, root, format_id, start, end).run()
    finally:
        ctx.jobs.finish(job)


class VideoDownload:
    def __init__(self, ctx, job, url, root, format_id, start, end):
        self.ctx, self.job, self.url, self.root = ctx, job, url, root
        self.format_id = format_id
        self.trim = (start, end) if (start or end) else None
        self.title = ""
        self.folder = root  # where the file is being written, named by a failure to write it
        self.part_path = ""
        self.touched = set()
        self.expected = []
        self.finished_bytes = 0
        self.finished_parts = 0
        self.reporter = ProgressReporter(ctx.wire, url)

    def run(self):
        try:
            return self._download()
        except StopRequested as stop:
            return self._stopped(stop.reason)
        except yt_dlp.utils.YoutubeDLError as exc:  # DownloadError, and ExtractorError from format selection
            cause = (getattr(exc, "exc_info", None) or (None, None))[1]
            if isinstance(cause, StopRequested):
                return self._stopped(cause.reason)
            if unsupported(exc):
                direct = self._direct_image()
                if direct:
                    return direct
            code, message = ytdl.classify_failure(exc, self.folder)
            return error_result(message or texts.DOWNLOAD_FAILED, ytdl.error_text(exc), code)
        except OSError as exc:
            message = ytdl.classify_failure(exc, self.folder)[1]
            return error_result(message or texts.DISK_ERROR, ytdl.error_text(exc))
        finally:
            self.reporter.close()

    # The download proper.

    def _options(self):
        options = ytdl.base_options()
        options.update({
            "format": self.format_id or ytdl.DEFAULT_FORMAT,
            "progress_hooks": [self._on_progress],
            "postprocessor_hooks": [self._on_postprocess],
        })
        if self.trim:
            start, end = self.trim
            options["download_ranges"] = download_range_func([], [(start, end or float("inf"))])
        return options

    def _download(self):
        with yt_dlp.YoutubeDL(self._options()) as ydl:
            raw = inspection.copy_info(self.ctx.info_cache.get(self.url))
            if raw is None:
                raw = inspection.resolve_target(ydl, self.url)[0]
            self.job.check()
            chosen = _single(ydl.process_ie_result(inspection.copy_info(raw) or raw, download=False))
            self.title = as_text(chosen.get("title"))
            parts = chosen.get("requested_formats") or [chosen]
            ext = (chosen.get("ext") or "").lower()
            if ext not in ytdl.SAFE_EXTS:
                return error_result(texts.UNSAFE_FILE_TYPE)
            audio_only = all(ytdl.media_kind(p) == "audio" for p in parts)
            home = folders.kind_folder(self.root, folders.AUDIO_FOLDER if audio_only else folders.VIDEO_FOLDER)
            self.folder = home
            temp = os.path.join(self.root if audio_only else home, folders.TEMP_FOLDER)
            ydl.params["paths"] = {"home": home, "temp": temp}
            # The app knows audio files by .m4a; an MP4 holding only sound is one.
            ydl.params["outtmpl"]["default"] = self._file_template(chosen, "m4a" if audio_only and ext == "mp4" else None)
            self.expected = [ytdl.format_size(p) for p in parts]
            self.job.check()
            if self.trim:
                self.reporter.stage(texts.STAGE_SECTION, 0.0)
            done = _single(ydl.process_ie_result(raw, download=True))
        downloads = done.get("requested_downloads") or [{}]
        path = downloads[0].get("filepath") or downloads[0].get("_filename") or ""
        if not path or not os.path.isfile(path):
            return error_result(texts.DOWNLOAD_FAILED)
        size = folders.file_size(path)
        self.reporter.bytes(size, size, force=True)
        return {
            "status": "SUCCESS",
            "filePath": path,
            "fileSize": texts.size_mb_text(size),
            "title": self.title or os.path.splitext(os.path.basename(path))[0],
            "date": texts.date_text(),
            "isExisting": not downloads[0].get("__real_download"),
            "url": self.url,
        }

    def _file_template(self, info, ext=None):
        """The title names the file (the app finds a paused task's partial file
        by its title); the id keeps two videos of one title apart; a trimmed
        range gets its own name so it never passes for the whole video."""
        title, video_id = as_text(info.get("title")), as_text(info.get("id"))
        base = title if (not video_id or video_id in title) else f"{title} [{video_id}]"
        if self.trim:
            start, end = self.trim
            base += f" ({int(start)}s-{int(end)}s)" if end else f" ({int(start)}s-)"
        return folders.safe_name(base, video_id or "video").replace("%", "%%") + "." + (ext or "%(ext)s")

    # Hooks, called on yt-dlp's download thread.

    def _on_progress(self, d):
        for key in ("tmpfilename", "filename"):
            if d.get(key):
                self.touched.add(d[key])
        status = d.get("status")
        if status == "downloading":
            self.part_path = d.get("tmpfilename") or self.part_path
            done, total = self._overall(d.get("downloaded_bytes") or 0,
                                        d.get("total_bytes") or d.get("total_bytes_estimate") or 0)
            eta = d.get("eta") if len(self.expected) <= 1 else None
            self.reporter.bytes(done, total, d.get("speed"), eta)
        elif status == "finished":
            part = d.get("total_bytes") or d.get("downloaded_bytes") or 0
            self.finished_bytes += part
            self.finished_parts += 1
            done, total = self._overall(0, 0)
            self.reporter.bytes(done, total, force=True)
        if self.job.stop_reason:
            raise ytdl.YtStop(self.job.stop_reason)

    def _overall(self, done, total):
        """Bytes of the whole download across its video and audio parts, when
        every part's size is known; else those of the part in progress."""
        if len(self.expected) <= 1 or not all(self.expected):
            return (done, total) if done or total else (self.reporter.done, self.reporter.total)
        current = self.finished_parts
        rest = sum(self.expected[current + 1:]) if current < len(self.expected) else 0
        here = (total or self.expected[current]) if current < len(self.expected) else 0
        return self.finished_bytes + done, self.finished_bytes + here + rest

    def _on_postprocess(self, d):
        name = d.get("postprocessor") or ""
        if d.get("status") == "started" and name not in _SILENT_STAGES:
            text = _STAGES.get(name) or (texts.STAGE_FIXUP if name.startswith("Fixup") else texts.STAGE_CONVERT)
            self.reporter.stage(text, 1.0)

    # Endings other than success.

    def _stopped(self, reason):
        if reason == Job.CANCEL:
            self._remove_partial_files()
            return {"status": "CANCELLED", "cancelled": True, "title": self.title}
        part = self.part_path if os.path.isfile(self.part_path) else ""
        return {
            "status": "PAUSED",
            "title": self.title,
            "filePath": part,
            "downloaded": self.reporter.done,
            "total": self.reporter.total,
            "percent": texts.percent_text(self.reporter.fraction),
        }

    def _remove_partial_files(self):
        for path in list(self.touched):
            candidates = [path, path + ".part", path + ".ytdl"] + glob.glob(glob.escape(path) + "-Frag*")
            for candidate in candidates:
                folders.remove_file(self.root, candidate)

    def _direct_image(self):
        """A plain image link, which yt-dlp does not take, saved as it is."""
        try:
            response = http_fetch.open_url(self.url)
        except Exception:
            return None
        with response:
            ext = _IMAGE_TYPES.get(http_fetch.content_type(response))
            if not ext:
                return None
            name = self.url.split("?")[0].rstrip("/").rsplit("/", 1)[-1].rsplit(".", 1)[0]
            self.title = name
            folder = folders.kind_folder(self.root, folders.VIDEO_FOLDER)
            path = os.path.join(folder, folders.safe_name(name, "image") + "." + ext)
            existing = os.path.isfile(path)
            if not existing:
                total = http_fetch.content_length(response)
                try:
                    http_fetch.save_response(response, path, lambda n: self.reporter.bytes(n, total),
                                             self.job.check)
                except StopRequested as stop:
                    return self._stopped(stop.reason)
        size = folders.file_size(path)
        return {"status": "SUCCESS", "filePath": path, "fileSize": texts.size_mb_text(size),
                "title": name, "date": texts.date_text(), "isExisting": existing, "url": self.url}


_IMAGE_TYPES = {"image/jpeg": "jpg", "image/png": "png", "image/webp": "webp", "image/gif": "gif"}


def _single(info):
    if info.get("_type") in ("playlist", "multi_video"):
        entries = list(info.get("entries") or [])
        if not entries:
            raise DownloadError("ERROR: no media in this playlist")
        return entries[0]
    return info
