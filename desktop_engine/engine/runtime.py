"""The engine process: reads requests while earlier ones are still running,
answers each by its id, and stops on "shutdown" or at the end of its input."""

import json
import logging
import os
import sys
import threading

from . import album, inspection, telegram_actions, texts, trim, video_download, wire, ytdl
from .jobs import Job, JobRegistry

_TELEGRAM_ACTIONS = ("tgCheckAuth", "tgSendCode", "tgSignIn", "tgGetDialogs", "tgGetMediaMessages",
                     "tgDownloadMedia", "tgLogout")
_STOP_SECONDS = 1.5  # the app waits 2 s for the reply to shutdown and 2 s more for the exit


class Engine:
    def __init__(self, line_wire, hotfix_active):
        self.wire = line_wire
        self.jobs = JobRegistry()
        self.pool = ytdl.InstancePool()
        self.info_cache = ytdl.TimedCache(ttl=600)
        self.probe_cache = ytdl.TimedCache(ttl=600)
        self.telegram = telegram_actions.TelegramService()
        self.hotfix_active = hotfix_active
        self._workers = {
            "getVideoInfo": inspection.get_video_info,
            "downloadVideo": video_download.download_video,
            "downloadTikTokImages": album.download_album,
            "trimVideo": trim.trim_video,
        }
        for action in _TELEGRAM_ACTIONS:
            self._workers[action] = lambda _ctx, params, action=action: self.telegram.handle(action, params)

    def dispatch(self, request_id, action, params):
        worker = self._workers.get(action)
        if worker:
            threading.Thread(target=self._work, args=(request_id, worker, params), daemon=True).start()
        elif action in ("pauseDownload", "cancelDownload"):
            url = inspection.as_text(params.get("url")).strip()
            if action == "pauseDownload":
                stopped = self.jobs.stop(url, Job.PAUSE, ("video", "album"))
            else:
                stopped = self.jobs.stop(url, Job.CANCEL, ("video", "album", "inspect"))
            self.wire.respond(request_id, {"status": "SUCCESS", "stopped": stopped})
        elif action == "resumeDownload":
            # Continuing is a new downloadVideo of the same link and format.
            self.wire.respond(request_id, {"status": "SUCCESS"})
        elif action == "updateEngine":
            # The app's hotfix service installs updates and restarts the engine.
            self.wire.respond(request_id, {"status": "SUCCESS", "ytdlpVersion": ytdl.version(),
                                           "hotfixActive": self.hotfix_active})
        else:
            self.wire.fail(request_id, texts.UNKNOWN_ACTION + str(action))

    def _work(self, request_id, worker, params):
        try:
            result = worker(self, params)
        except Exception as exc:  # answered, never left pending; the details stay private
            sys.stderr.write(f"engine: {type(exc).__name__} while serving a request\n")
            result = {"status": "ERROR", "message": texts.UNEXPECTED, "error": texts.UNEXPECTED}
        self.wire.respond(request_id, result)

    def stop(self):
        """Pauses what still runs, so partial files stay for a later continuation."""
        self.jobs.stop_all(Job.PAUSE, _STOP_SECONDS)
        self.telegram.close(0.5)


def read_requests(stream):
    """(id, action, params) for each request line; other lines are passed over."""
    for raw in stream:
        line = raw.strip()
        if not line:
            continue
        try:
            request = json.loads(line.decode("utf-8", errors="replace"))
        except (ValueError, RecursionError):  # a deeply nested line is junk too
            continue
        if not isinstance(request, dict):
            continue
        request_id = request.get("id")
        params = request.get("params")
        action = request.get("action")
        yield ("" if request_id is None else str(request_id)), (action if isinstance(action, str) else ""), \
            (params if isinstance(params, dict) else {})


def _quiet_libraries():
    # Telethon logs through logging; its records can carry phone numbers.
    logging.disable(logging.CRITICAL)

    def hook(args):
        sys.stderr.write(f"engine: {args.exc_type.__name__} in a worker\n")
    threading.excepthook = hook


def main(hotfix_active):
    proto_in, proto_out = wire.take_standard_streams()
    _quiet_libraries()
    ytdl.tune_downloader()
    line_wire = wire.Wire(proto_out)
    engine = Engine(line_wire, hotfix_active)
    line_wire.ready(ytdl.version())
    for request_id, action, params in read_requests(proto_in):
        if action == "shutdown":
            line_wire.respond(request_id, {"status": "SUCCESS"})
            break
        engine.dispatch(request_id, action, params)
    engine.stop()
    try:
        proto_out.flush()
    except (OSError, ValueError):
        pass
    # Worker threads may sit in network reads; nothing of theirs is owed now.
    os._exit(0)
