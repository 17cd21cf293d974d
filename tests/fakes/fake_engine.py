#!/usr/bin/python3
"""A scripted download engine for tests: speaks the engine's JSON-line protocol
as a scenario file tells it to.

The scenario is a JSON object in the file named by FAKE_ENGINE_SCENARIO (no
variable: ready at once, every request answered ok). Keys, all optional:

  "startup":   steps run before the ready line (error lines, junk, an exit)
  "ready":     {"delayMs": N, "ytdlpVersion": V} or null for no ready line at all
  "requests":  a list of step lists, one per request in order of arrival
               (the shutdown request does not count); null leaves a request
               to "actions"
  "actions":   {action: steps} for requests that "requests" does not cover
  "unordered": actions that take no place in "requests" and are always
               served by "actions" (a request whose moment a test does not
               fix, such as the Telegram page's sign-in check at start)
  "shutdown":  "exit" (answer ok, then exit 0; the default) or "ignore"
  "onEof":     "exit" (the default) or "ignore" (keep running without input)
  "ignoreTerm": true to ignore SIGTERM, so only a kill ends the process
  "record":    file that gets one JSON line per start and per request
               (also FAKE_ENGINE_RECORD), the parameters as they arrived
  "lifetimeMs": hard stop, so a stray fake never lingers (default 120000)

A request without steps is answered {"ok": true, "result": {"action": A,
"params": P}}. Steps run in order; "afterMs" waits after the previous step:

  {"reply": {...}}              a response line with the request's id (an "id"
                                given here replaces it)
  {"progress": {...}, "count": N}  N progress lines; "url" defaults to the
                                request's url
  {"ready": {...}}              a further ready line
  {"json": value}               any JSON value as a line
  {"line": text}                text and a line feed (blank, junk)
  {"raw": text}                 text exactly as given (line ends of any kind)
  {"stderr": text}              a standard-error line
  {"exit": code}                exit with that code
  {"kill": signal}              kill itself with a signal
  {"waitFor": action}           hold the steps after it until a later request
                                of that action arrives (their "afterMs" then
                                counts from its arrival)
"""
import heapq
import itertools
import json
import os
import selectors
import signal
import sys
import time


def now_ms():
    return time.monotonic() * 1000.0


class FakeEngine:
    def __init__(self, scenario):
        self.scenario = scenario
        self.record_path = scenario.get("record") or os.environ.get("FAKE_ENGINE_RECORD")
        self.events = []
        self.order = itertools.count()
        self.request_index = 0
        self.stdin_open = True
        self.pending_input = b""
        self.deadline = now_ms() + scenario.get("lifetimeMs", 120000)
        self.parked = []  # (action, steps, request) waiting for a request of that action

    # Output ------------------------------------------------------------
    @staticmethod
    def write_out(data):
        out = sys.stdout.buffer
        out.write(data)
        out.flush()

    def write_line(self, obj):
        self.write_out(json.dumps(obj, ensure_ascii=False).encode("utf-8") + b"\n")

    def record(self, entry):
        if not self.record_path:
            return
        entry["pid"] = os.getpid()
        with open(self.record_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    # Scheduling --------------------------------------------------------
    def schedule(self, steps, request=None):
        at = now_ms()
        for index, step in enumerate(steps):
            if "waitFor" in step:
                self.parked.append((step["waitFor"], steps[index + 1:], request))
                return
            at += step.get("afterMs", 0)
            heapq.heappush(self.events, (at, next(self.order), step, request))

    def run_due(self):
        while self.events and self.events[0][0] <= now_ms():
            _, _, step, request = heapq.heappop(self.events)
            self.run_step(step, request)

    def run_step(self, step, request):
        request = request or {}
        if "reply" in step:
            line = {"type": "response", "id": request.get("id")}
            line.update(step["reply"])
            self.write_line(line)
        elif "progress" in step:
            line = {"type": "progress", "url": (request.get("params") or {}).get("url", "")}
            line.update(step["progress"])
            data = json.dumps(line, ensure_ascii=False).encode("utf-8") + b"\n"
            count = step.get("count", 1)
            batch = max(1, 65536 // len(data))
            while count > 0:
                n = min(batch, count)
                self.write_out(data * n)
                count -= n
        elif "ready" in step:
            line = {"type": "ready"}
            line.update(step["ready"])
            self.write_line(line)
        elif "json" in step:
            self.write_line(step["json"])
        elif "line" in step:
            self.write_out(step["line"].encode("utf-8") + b"\n")
        elif "raw" in step:
            self.write_out(step["raw"].encode("utf-8"))
        elif "stderr" in step:
            sys.stderr.buffer.write(step["stderr"].encode("utf-8") + b"\n")
            sys.stderr.buffer.flush()
        elif "exit" in step:
            sys.stdout.flush()
            os._exit(step["exit"])
        elif "kill" in step:
            os.kill(os.getpid(), step["kill"])

    # Input -------------------------------------------------------------
    def handle_line(self, raw):
        try:
            request = json.loads(raw.decode("utf-8"))
        except ValueError:
            self.record({"event": "junk"})
            return
        if not isinstance(request, dict):
            return
        action = request.get("action")
        self.record({"event": "request", "id": request.get("id"), "action": action,
                     "params": request.get("params"), "keys": list(request.keys())})
        if action == "shutdown":
            self.run_due()
            if self.scenario.get("shutdown", "exit") == "exit":
                self.write_line({"type": "response", "id": request.get("id"), "ok": True, "result": {}})
                os._exit(0)
            return
        waiting = [entry for entry in self.parked if entry[0] == action]
        self.parked = [entry for entry in self.parked if entry[0] != action]
        for _, steps, parked_request in waiting:
            self.schedule(steps, parked_request)
        by_order = self.scenario.get("requests", [])
        steps = None
        if action not in self.scenario.get("unordered", []):
            index = self.request_index
            self.request_index += 1
            steps = by_order[index] if index < len(by_order) else None
        if steps is None:
            steps = self.scenario.get("actions", {}).get(action)
        if steps is None:
            steps = [{"reply": {"ok": True, "result": {"action": action, "params": request.get("params")}}}]
        self.schedule(steps, request)

    def read_input(self):
        chunk = os.read(0, 1 << 16)
        if not chunk:
            self.stdin_open = False
            if self.scenario.get("onEof", "exit") == "exit":
                os._exit(0)
            return
        self.pending_input += chunk
        *lines, self.pending_input = self.pending_input.split(b"\n")
        for line in lines:
            if line.strip():
                self.handle_line(line)

    # Main loop ---------------------------------------------------------
    def run(self):
        if self.scenario.get("ignoreTerm"):
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
        self.record({"event": "start", "cwd": os.getcwd(), "argv": sys.argv,
                     "env": {k: os.environ.get(k) for k in
                             ("VELMO_HOTFIX_DIR", "PYTHONUNBUFFERED", "PYTHONIOENCODING")}})
        self.schedule(self.scenario.get("startup", []))
        ready = self.scenario.get("ready", {})
        if ready is not None:
            line = {k: v for k, v in ready.items() if k != "delayMs"}
            self.schedule([{"afterMs": ready.get("delayMs", 0), "ready": line}])
        selector = selectors.DefaultSelector()
        selector.register(0, selectors.EVENT_READ)
        while True:
            self.run_due()
            if now_ms() >= self.deadline:
                os._exit(0)
            wake = self.deadline
            if self.events:
                wake = min(wake, self.events[0][0])
            timeout = max(0.0, (wake - now_ms()) / 1000.0)
            if not self.stdin_open:
                time.sleep(min(timeout, 0.05))
                continue
            if selector.select(timeout):
                self.read_input()
                if not self.stdin_open:
                    selector.unregister(0)


def main():
    path = os.environ.get("FAKE_ENGINE_SCENARIO")
    scenario = {}
    if path:
        with open(path, encoding="utf-8") as f:
            scenario = json.load(f)
    FakeEngine(scenario).run()


if __name__ == "__main__":
    main()
