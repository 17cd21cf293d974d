#!/usr/bin/env python3
"""Local stand-in for the hosted backend of Velmo Media.

One process on 127.0.0.1 that speaks, for real, what the app uses of the
backend: the REST tables under /rest/v1 (PostgREST query syntax), the realtime
websocket (Phoenix channel frames: joins, heartbeats, row-change pushes after
writes, relayed broadcasts), the update host (/version.json, /files/...), the
fallback configuration document (/app_config.json) and four IP-information
services (/ip/1/ ... /ip/4/). An admin API under /__admin/ (its own token)
seeds rows and files, reads the raw log of requests and frames, injects faults,
pushes frames and drops or mutes sockets.

The first line on standard output is {"port": N}.
"""

import argparse
import asyncio
import base64
import datetime
import functools
import json
import os
import re
import secrets
import signal
import sqlite3
import string
import sys
import tempfile
import time
import urllib.parse

from aiohttp import WSMsgType, web

REST_PREFIX = "/rest/v1/"
REALTIME_PATH = "/realtime/v1/websocket"
TABLE_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]{0,62}$")
RESERVED_PARAMS = {"select", "order", "limit", "offset", "on_conflict", "columns"}
IP_SERVICES = ("1", "2", "3", "4")
PUBLIC_FILES = re.compile(r"^(version\.json|app_config\.json|files/.+)$")


def publishable_key():
    alphabet = string.ascii_letters + string.digits + "_"
    return "sb_publishable_" + "".join(secrets.choice(alphabet) for _ in range(31))


def now_iso():
    """Server time as PostgREST writes timestamptz: microseconds and an offset."""
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="microseconds")


# ---------------------------------------------------------------- query syntax

def split_top(text, sep=","):
    """Splits at sep outside parentheses and double quotes."""
    parts, depth, quoted, current = [], 0, False, []
    for ch in text:
        if ch == '"':
            quoted = not quoted
        elif not quoted and ch == "(":
            depth += 1
        elif not quoted and ch == ")":
            depth -= 1
        if ch == sep and depth == 0 and not quoted:
            parts.append("".join(current))
            current = []
        else:
            current.append(ch)
    parts.append("".join(current))
    return parts


def unquote(value):
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        return value[1:-1].replace('\\"', '"')
    return value


def as_instant(value):
    if not isinstance(value, str) or not re.match(r"^\d{4}-\d{2}-\d{2}", value):
        return None
    text = value.strip().replace(" ", "T", 1)
    if re.search(r"[+-]\d{2}$", text):
        text += ":00"
    try:
        stamp = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        return None
    if stamp.tzinfo is None:
        stamp = stamp.replace(tzinfo=datetime.timezone.utc)
    return stamp


def as_number(value):
    if isinstance(value, bool):
        return None
    if isinstance(value, (int, float)):
        return value
    try:
        return float(value)
    except (TypeError, ValueError):
        return None


def as_text(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (dict, list)):
        return json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    return str(value)


def compare(cell, operand):
    """Orders a cell against a query operand: instants, then numbers, then text."""
    left, right = as_instant(cell), as_instant(operand)
    if left is not None and right is not None:
        return (left > right) - (left < right)
    left, right = as_number(cell), as_number(operand)
    if left is not None and right is not None:
        return (left > right) - (left < right)
    left, right = as_text(cell), operand
    return (left > right) - (left < right)


class QueryError(Exception):
    pass


def parse_condition(column, expression):
    """'eq.5' for column -> predicate; 'not.' negates."""
    negate = False
    if expression.startswith("not."):
        negate, expression = True, expression[4:]
    op, dot, operand = expression.partition(".")
    if not dot:
        raise QueryError(f"bad filter {column}={expression}")
    operand = unquote(operand)

    def test(row):
        cell = row.get(column)
        if op == "is":
            wanted = {"null": None, "true": True, "false": False}.get(operand.lower(), operand)
            return cell is wanted if wanted in (None, True, False) else as_text(cell) == operand
        if cell is None:
            return False
        if op == "eq":
            return as_text(cell) == operand or compare(cell, operand) == 0
        if op == "neq":
            return not (as_text(cell) == operand or compare(cell, operand) == 0)
        if op in ("gt", "gte", "lt", "lte"):
            c = compare(cell, operand)
            return {"gt": c > 0, "gte": c >= 0, "lt": c < 0, "lte": c <= 0}[op]
        if op == "in":
            inner = operand[1:-1] if operand.startswith("(") and operand.endswith(")") else operand
            return as_text(cell) in [unquote(v) for v in split_top(inner)]
        if op in ("like", "ilike"):
            pattern = "^" + re.escape(operand).replace(r"\*", ".*").replace("%", ".*") + "$"
            return re.match(pattern, as_text(cell), re.I if op == "ilike" else 0) is not None
        raise QueryError(f"unknown operator {op}")

    if op not in ("is", "eq", "neq", "gt", "gte", "lt", "lte", "in", "like", "ilike"):
        raise QueryError(f"unknown operator {op}")
    return (lambda row: not test(row)) if negate else test


def parse_group(kind, body):
    """kind 'or'/'and', body '(a.eq.1,b.gt.2)'."""
    if not (body.startswith("(") and body.endswith(")")):
        raise QueryError(f"bad {kind} group")
    predicates = []
    for item in split_top(body[1:-1]):
        item = item.strip()
        m = re.match(r"^(not\.)?(or|and)(\(.*\))$", item)
        if m:
            inner = parse_group(m.group(2), m.group(3))
            predicates.append((lambda p: lambda row: not p(row))(inner) if m.group(1) else inner)
            continue
        column, dot, expression = item.partition(".")
        if not dot:
            raise QueryError(f"bad condition {item}")
        predicates.append(parse_condition(column, expression))
    if kind == "or":
        return lambda row: any(p(row) for p in predicates)
    return lambda row: all(p(row) for p in predicates)


def parse_query(raw_query):
    """The raw query string, decoded as a form (a '+' is a blank, as PostgREST reads it)."""
    params = urllib.parse.parse_qsl(raw_query, keep_blank_values=True)
    filters, options = [], {}
    for key, value in params:
        if key in RESERVED_PARAMS:
            options[key] = value
        elif key in ("or", "and"):
            filters.append(parse_group(key, value))
        elif key.startswith("not.") and key[4:] in ("or", "and"):
            inner = parse_group(key[4:], value)
            filters.append(lambda row, p=inner: not p(row))
        else:
            filters.append(parse_condition(key, value))
    return filters, options


def apply_select(rows, select):
    if select is None or select.strip() in ("", "*"):
        return rows
    columns = [c.strip() for c in select.split(",") if c.strip()]
    if "*" in columns:
        return rows
    return [{c: row.get(c) for c in columns} for row in rows]


def apply_order(rows, order):
    if not order:
        return rows
    for term in reversed(order.split(",")):
        column, _, rest = term.strip().partition(".")
        flags = rest.split(".") if rest else []
        descending = "desc" in flags
        nulls_first = "nullsfirst" in flags or (descending and "nullslast" not in flags)
        present = [r for r in rows if r.get(column) is not None]
        missing = [r for r in rows if r.get(column) is None]
        present.sort(key=functools.cmp_to_key(lambda a, b: compare(a.get(column), as_text(b.get(column)))),
                     reverse=descending)
        rows = missing + present if nulls_first else present + missing
    return rows


# ---------------------------------------------------------------- storage

class Store:
    def __init__(self, path):
        self.db = sqlite3.connect(path)
        self.db.execute("CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, pk TEXT NOT NULL, "
                        "seq INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (tbl, pk))")
        self.db.execute("CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY, value INTEGER)")
        self.db.commit()

    def _next(self, name):
        row = self.db.execute("SELECT value FROM meta WHERE name = ?", (name,)).fetchone()
        value = (row[0] if row else 0) + 1
        self.db.execute("INSERT OR REPLACE INTO meta (name, value) VALUES (?, ?)", (name, value))
        return value

    def rows(self, table):
        cursor = self.db.execute("SELECT data FROM rows WHERE tbl = ? ORDER BY seq", (table,))
        return [json.loads(data) for (data,) in cursor]

    def find(self, table, key):
        row = self.db.execute("SELECT data FROM rows WHERE tbl = ? AND pk = ?",
                              (table, as_text(key))).fetchone()
        return json.loads(row[0]) if row else None

    def save(self, table, row):
        pk = as_text(row["id"])
        existing = self.db.execute("SELECT seq FROM rows WHERE tbl = ? AND pk = ?", (table, pk)).fetchone()
        seq = existing[0] if existing else self._next("seq")
        self.db.execute("INSERT OR REPLACE INTO rows (tbl, pk, seq, data) VALUES (?, ?, ?, ?)",
                        (table, pk, seq, json.dumps(row, ensure_ascii=False)))
        self.db.commit()

    def delete(self, table, key):
        self.db.execute("DELETE FROM rows WHERE tbl = ? AND pk = ?", (table, as_text(key)))
        self.db.commit()

    def clear(self, table=None):
        if table is None:
            self.db.execute("DELETE FROM rows")
        else:
            self.db.execute("DELETE FROM rows WHERE tbl = ?", (table,))
        self.db.commit()

    def new_id(self, table):
        value = self._next("id:" + table)
        self.db.commit()
        return value


# Server-side defaults of the tables whose rows the backend numbers and dates.
TABLE_DEFAULTS = {"user_feedback": ("id", "created_at")}


# ---------------------------------------------------------------- realtime

class Socket:
    def __init__(self, number, ws):
        self.id = number
        self.ws = ws
        self.joins = {}  # topic -> {"ref", "changes": [..], "broadcast_self": bool, "ack": bool}
        self.muted = False
        self.heartbeats = 0
        self.opened_at = time.time()


class Backend:
    def __init__(self, args):
        self.key = args.key or publishable_key()
        self.admin_token = args.admin_token or secrets.token_urlsafe(24)
        self.store = Store(args.db or ":memory:")
        self.files_dir = args.files_dir or tempfile.mkdtemp(prefix="velmo_backend_files_")
        os.makedirs(self.files_dir, exist_ok=True)
        self.log = []
        self.log_seq = 0
        self.faults = []
        self.ip_answers = {}
        self.sockets = {}
        self.socket_seq = 0
        self.counts = {}
        self.change_ids = 0

    # -- bookkeeping

    def count(self, name, by=1):
        self.counts[name] = self.counts.get(name, 0) + by

    def redact(self, text):
        return text.replace(self.key, "{key}") if text and self.key else text

    def record(self, entry):
        self.log_seq += 1
        entry = {"seq": self.log_seq, "time": time.time(), **entry}
        self.log.append(entry)
        return entry

    def record_request(self, request, body):
        headers = []
        for name, value in request.raw_headers:
            name_text = name.decode("latin-1")
            value_text = value.decode("latin-1")
            if name_text.lower() in ("apikey", "authorization"):
                value_text = self.redact(value_text) if self.key in value_text else "{other}"
            headers.append([name_text, value_text])
        path, _, query = request.raw_path.partition("?")
        entry = {"kind": "http", "method": request.method, "path": urllib.parse.unquote(path),
                 "query": self.redact(query), "headers": headers}
        try:
            entry["body"] = body.decode("utf-8")
        except UnicodeDecodeError:
            entry["body_b64"] = base64.b64encode(body).decode("ascii")
        self.count(f"{request.method} {entry['path']}")
        return self.record(entry)

    # -- faults

    def take_fault(self, method, path):
        """The first fault set for this method and path that still has requests left."""
        for fault in self.faults:
            if fault["method"] not in ("*", method):
                continue
            pattern = fault["path"]
            if pattern.endswith("*"):
                if not path.startswith(pattern[:-1]):
                    continue
            elif path != pattern:
                continue
            if fault["remaining"] is not None:
                if fault["remaining"] <= 0:
                    continue
                fault["remaining"] -= 1
            fault["hits"] += 1
            return fault
        return None

    # -- realtime pushes

    async def send_frame(self, sock, frame):
        if sock.muted or sock.ws.closed:
            return
        text = frame if isinstance(frame, str) else json.dumps(frame, ensure_ascii=False, separators=(",", ":"))
        self.record({"kind": "frame", "dir": "out", "socket": sock.id, "text": text})
        self.count("frames_out")
        try:
            await sock.ws.send_str(text)
        except (ConnectionError, RuntimeError):
            pass

    async def push_change(self, table, change_type, record, old_record):
        self.change_ids += 1
        stamp = now_iso()
        for sock in list(self.sockets.values()):
            for topic, join in list(sock.joins.items()):
                ids = [c["id"] for c in join["changes"] if self.change_matches(c, table, change_type,
                                                                               record or old_record)]
                if not ids:
                    continue
                data = {"schema": "public", "table": table, "commit_timestamp": stamp,
                        "type": change_type, "record": record, "old_record": old_record,
                        "columns": [{"name": k, "type": "text"} for k in (record or old_record)],
                        "errors": None}
                await self.send_frame(sock, {"topic": topic, "event": "postgres_changes",
                                             "payload": {"data": data, "ids": ids}, "ref": None})

    @staticmethod
    def change_matches(change, table, change_type, row):
        if change.get("schema", "public") not in ("public", "*"):
            return False
        if change.get("table") not in (table, "*", None):
            return False
        if change.get("event", "*") not in ("*", change_type):
            return False
        filter_text = change.get("filter")
        if filter_text:
            column, _, expression = filter_text.partition("=")
            try:
                return parse_condition(column, expression)(row)
            except QueryError:
                return False
        return True

    # -- writes (REST and admin share them, so both push)

    async def upsert(self, table, body, merge=True):
        existing = self.store.find(table, body["id"]) if "id" in body else None
        if existing is not None and merge:
            row = {**existing, **body}
        else:
            row = dict(body)
        if existing is None:
            for column in TABLE_DEFAULTS.get(table, ()):
                if column not in row:
                    row[column] = self.store.new_id(table) if column == "id" else now_iso()
            if "id" not in row:
                row["id"] = self.store.new_id(table)
        self.store.save(table, row)
        await self.push_change(table, "INSERT" if existing is None else "UPDATE", row,
                               {"id": row["id"]} if existing is not None else {})
        return row

    async def update(self, table, row, changes):
        merged = {**row, **changes}
        self.store.save(table, merged)
        await self.push_change(table, "UPDATE", merged, {"id": row["id"]})
        return merged

    async def delete(self, table, row):
        self.store.delete(table, row["id"])
        await self.push_change(table, "DELETE", {}, {"id": row["id"]})


# ---------------------------------------------------------------- HTTP

def json_body(value, status=200):
    return web.Response(status=status, body=json.dumps(value, ensure_ascii=False).encode("utf-8"),
                        headers={"Content-Type": "application/json; charset=utf-8"})


def rest_error(status, code, message):
    return json_body({"code": code, "details": None, "hint": None, "message": message}, status)


def parse_prefer(text):
    prefs = {}
    for item in text.split(","):
        name, _, value = item.strip().partition("=")
        if name:
            prefs[name.strip()] = value.strip()
    return prefs


def decode_json(raw):
    """Strict UTF-8 JSON, or raises ValueError."""
    return json.loads(raw.decode("utf-8"))


def fault_payload(fault):
    """The body a fault answers with, or None when it leaves the body to the real handler."""
    kind = fault.get("body_kind")
    if kind == "empty":
        return b""
    if kind == "blank":
        return b" \r\n\t "
    if kind == "not_json":
        return b"{not json"
    if kind == "bad_utf8":
        return b'[{"name":"\xff\xfe"}]'
    if "json" in fault:
        return json.dumps(fault["json"], ensure_ascii=False).encode("utf-8")
    if "body" in fault:
        return fault["body"].encode("utf-8")
    if "body_b64" in fault:
        return base64.b64decode(fault["body_b64"])
    return None


class Server:
    def __init__(self, backend):
        self.b = backend
        app = web.Application(middlewares=[self.middleware], client_max_size=1 << 31)
        app.router.add_route("*", "/rest/v1/{table}", self.rest)
        app.router.add_get(REALTIME_PATH, self.realtime)
        app.router.add_get("/version.json", self.public_file)
        app.router.add_get("/app_config.json", self.public_file)
        app.router.add_get("/files/{tail:.+}", self.public_file)
        app.router.add_route("*", "/ip/{service}/{tail:.*}", self.ip_service)
        admin = [
            ("GET", "/__admin/rows/{table}", self.admin_rows),
            ("POST", "/__admin/rows/{table}", self.admin_rows_upsert),
            ("DELETE", "/__admin/rows/{table}", self.admin_rows_clear),
            ("PUT", "/__admin/rows/{table}/{id}", self.admin_row_put),
            ("PATCH", "/__admin/rows/{table}/{id}", self.admin_row_patch),
            ("DELETE", "/__admin/rows/{table}/{id}", self.admin_row_delete),
            ("PUT", "/__admin/files/{path:.+}", self.admin_file_put),
            ("DELETE", "/__admin/files/{path:.+}", self.admin_file_delete),
            ("GET", "/__admin/log", self.admin_log),
            ("DELETE", "/__admin/log", self.admin_log_clear),
            ("GET", "/__admin/faults", self.admin_faults),
            ("POST", "/__admin/faults", self.admin_faults_add),
            ("DELETE", "/__admin/faults", self.admin_faults_clear),
            ("PUT", "/__admin/ip/{service}", self.admin_ip_set),
            ("DELETE", "/__admin/ip/{service}", self.admin_ip_clear),
            ("GET", "/__admin/realtime/sockets", self.admin_sockets),
            ("POST", "/__admin/realtime/frames", self.admin_frames),
            ("POST", "/__admin/realtime/broadcast", self.admin_broadcast),
            ("POST", "/__admin/realtime/sockets/{id}/drop", self.admin_socket_drop),
            ("POST", "/__admin/realtime/sockets/{id}/mute", self.admin_socket_mute),
            ("GET", "/__admin/counts", self.admin_counts),
            ("POST", "/__admin/reset", self.admin_reset),
        ]
        for method, path, handler in admin:
            app.router.add_route(method, path, self.admin_only(handler))
        self.app = app

    # -- the middleware: log, faults

    @web.middleware
    async def middleware(self, request, handler):
        if request.path.startswith("/__admin/"):
            return await handler(request)
        body = await request.read()
        entry = self.b.record_request(request, body)
        request["body"] = body
        fault = self.b.take_fault(request.method, request.path)
        if fault and fault.get("hold_ms"):
            await asyncio.sleep(fault["hold_ms"] / 1000)
        if fault and fault.get("reset"):
            request.transport.abort()
            entry["status"] = 0
            return web.Response(status=500)
        payload = fault_payload(fault) if fault else None
        if fault and (payload is not None or "status" in fault):
            response = web.Response(status=fault.get("status", 200),
                                    body=payload if payload is not None else b"",
                                    headers={"Content-Type": fault.get(
                                        "content_type", "application/json; charset=utf-8"),
                                        **fault.get("headers", {})})
        else:
            response = await handler(request)
        entry["status"] = response.status
        if fault and (fault.get("stall_ms") or fault.get("cut") or fault.get("no_length")):
            return await self.stream_faulty(request, response, fault)
        return response

    async def stream_faulty(self, request, response, fault):
        if isinstance(response, web.FileResponse):
            with open(response._path, "rb") as f:
                body = f.read()
        else:
            body = response.body or b""
        out = web.StreamResponse(status=response.status)
        out.content_type = response.content_type
        if fault.get("no_length"):
            out.enable_chunked_encoding()
        else:
            out.content_length = len(body) + (max(1, len(body)) if fault.get("cut") else 0)
        await out.prepare(request)
        half = body[: len(body) // 2]
        if half:
            await out.write(half)
        if fault.get("stall_ms"):
            await asyncio.sleep(fault["stall_ms"] / 1000)
        if fault.get("cut"):
            request.transport.close()
            return out
        await out.write(body[len(half):])
        await out.write_eof()
        return out

    def authorized(self, request):
        return (request.headers.get("apikey") == self.b.key
                and request.headers.get("Authorization") == "Bearer " + self.b.key)

    # -- REST

    async def rest(self, request):
        if not self.authorized(request):
            return json_body({"message": "Invalid API key",
                              "hint": "Double check your Supabase `anon` or `service_role` API key."}, 401)
        table = request.match_info["table"]
        if not TABLE_NAME.match(table):
            return rest_error(404, "PGRST205", "unknown table")
        try:
            filters, options = parse_query(request.raw_path.partition("?")[2])
        except QueryError as error:
            return rest_error(400, "PGRST100", str(error))
        prefer = parse_prefer(request.headers.get("Prefer", ""))
        representation = prefer.get("return") == "representation"
        rows = [r for r in self.b.store.rows(table) if all(f(r) for f in filters)]

        if request.method in ("GET", "HEAD"):
            try:
                rows = apply_order(rows, options.get("order"))
                offset = int(options.get("offset", "0") or 0)
                limit = options.get("limit")
                rows = rows[offset:offset + int(limit)] if limit not in (None, "") else rows[offset:]
            except ValueError:
                return rest_error(400, "PGRST100", "bad limit or offset")
            return json_body(apply_select(rows, options.get("select")))

        if request.method in ("POST", "PATCH"):
            try:
                body = decode_json(request["body"])
            except ValueError:
                return rest_error(400, "PGRST102", "Empty or invalid json")
        if request.method == "POST":
            items = body if isinstance(body, list) else [body]
            if not all(isinstance(i, dict) for i in items):
                return rest_error(400, "PGRST102", "body must be an object or a list of objects")
            resolution = prefer.get("resolution")
            conflict = options.get("on_conflict", "id")
            written = []
            for item in items:
                existing = None
                if conflict in item:
                    existing = next((r for r in self.b.store.rows(table)
                                     if as_text(r.get(conflict)) == as_text(item[conflict])), None)
                if existing is not None:
                    if resolution == "ignore-duplicates":
                        continue
                    if resolution != "merge-duplicates":
                        return rest_error(409, "23505", "duplicate key value violates unique constraint")
                    item = {**item, "id": existing["id"]}
                written.append(await self.b.upsert(table, item))
            if representation:
                return json_body(apply_select(written, options.get("select")), 201)
            return web.Response(status=201)

        if request.method == "PATCH":
            if not isinstance(body, dict):
                return rest_error(400, "PGRST102", "body must be an object")
            changed = [await self.b.update(table, row, body) for row in rows]
            if representation:
                return json_body(apply_select(changed, options.get("select")))
            return web.Response(status=204)

        if request.method == "DELETE":
            for row in rows:
                await self.b.delete(table, row)
            if representation:
                return json_body(apply_select(rows, options.get("select")))
            return web.Response(status=204)
        return rest_error(405, "PGRST117", "method not allowed")

    # -- realtime

    async def realtime(self, request):
        if request.query.get("apikey") != self.b.key:
            return json_body({"message": "Invalid API key"}, 401)
        ws = web.WebSocketResponse(autoping=True)
        await ws.prepare(request)
        self.b.socket_seq += 1
        sock = Socket(self.b.socket_seq, ws)
        sock.transport = request.transport
        self.b.sockets[sock.id] = sock
        self.b.count("sockets")
        try:
            async for message in ws:
                if message.type != WSMsgType.TEXT:
                    continue
                self.b.record({"kind": "frame", "dir": "in", "socket": sock.id, "text": message.data,
                               "muted": sock.muted})
                self.b.count("frames_in")
                if not sock.muted:
                    await self.on_frame(sock, message.data)
        finally:
            self.b.sockets.pop(sock.id, None)
        return ws

    async def on_frame(self, sock, text):
        try:
            frame = json.loads(text)
        except ValueError:
            return
        if not isinstance(frame, dict):
            return
        topic, event = frame.get("topic"), frame.get("event")
        payload = frame.get("payload") if isinstance(frame.get("payload"), dict) else {}
        ref = frame.get("ref")

        def reply(response, status="ok"):
            return self.b.send_frame(sock, {"topic": topic, "event": "phx_reply",
                                            "payload": {"status": status, "response": response}, "ref": ref})

        if topic == "phoenix" and event == "heartbeat":
            sock.heartbeats += 1
            self.b.count("heartbeats")
            await reply({})
        elif event == "phx_join" and isinstance(topic, str):
            config = payload.get("config") if isinstance(payload.get("config"), dict) else {}
            changes = []
            for change in config.get("postgres_changes") or []:
                if isinstance(change, dict):
                    self.b.change_ids += 1
                    changes.append({**change, "id": self.b.change_ids})
            broadcast = config.get("broadcast") if isinstance(config.get("broadcast"), dict) else {}
            sock.joins[topic] = {"ref": ref, "changes": changes,
                                 "broadcast_self": broadcast.get("self") is True,
                                 "ack": broadcast.get("ack") is True}
            self.b.count("joins " + topic)
            await reply({"postgres_changes": changes})
        elif event == "phx_leave":
            sock.joins.pop(topic, None)
            await reply({})
        elif event == "broadcast" and topic in sock.joins:
            join = sock.joins[topic]
            relayed = {"topic": topic, "event": "broadcast", "payload": payload, "ref": None}
            for other in list(self.b.sockets.values()):
                if topic in other.joins and (other is not sock or join["broadcast_self"]):
                    await self.b.send_frame(other, relayed)
            if join["ack"]:
                await reply({})
        elif event == "access_token":
            await reply({})

    # -- update host, fallback configuration, IP services

    def file_path(self, name):
        name = name.lstrip("/")
        if not PUBLIC_FILES.match(name) or any(p in ("", ".", "..") for p in name.split("/")):
            return None
        root = os.path.realpath(self.b.files_dir)
        path = os.path.realpath(os.path.join(root, name))
        return path if path.startswith(root + os.sep) else None

    async def public_file(self, request):
        path = self.file_path(request.path)
        if not path or not os.path.isfile(path):
            return web.Response(status=404, text="Not Found")
        headers = {"Cache-Control": "no-cache"}
        if path.endswith(".json"):
            headers["Content-Type"] = "application/json; charset=utf-8"
        return web.FileResponse(path, headers=headers)

    async def ip_service(self, request):
        answer = self.b.ip_answers.get(request.match_info["service"])
        if answer is None:
            return web.Response(status=404, text="Not Found")
        return web.Response(status=answer["status"], body=answer["body"],
                            headers={"Content-Type": "application/json; charset=utf-8"})

    # -- admin API

    def admin_only(self, handler):
        async def wrapped(request):
            if request.headers.get("Authorization") != "Bearer " + self.b.admin_token:
                return json_body({"message": "admin token required"}, 401)
            try:
                return await handler(request)
            except ValueError as error:
                return json_body({"message": str(error)}, 400)
        return wrapped

    @staticmethod
    async def admin_json(request):
        raw = await request.read()
        return decode_json(raw) if raw.strip() else {}

    def admin_table(self, request):
        table = request.match_info["table"]
        if not TABLE_NAME.match(table):
            raise ValueError("bad table name")
        return table

    def admin_key(self, table, text):
        """A row id from the path: the stored id whose text matches."""
        row = self.b.store.find(table, text)
        return row

    async def admin_rows(self, request):
        return json_body(self.b.store.rows(self.admin_table(request)))

    async def admin_rows_upsert(self, request):
        table = self.admin_table(request)
        body = await self.admin_json(request)
        items = body if isinstance(body, list) else [body]
        if not all(isinstance(i, dict) for i in items):
            raise ValueError("rows must be objects")
        return json_body([await self.b.upsert(table, item) for item in items], 201)

    async def admin_rows_clear(self, request):
        self.b.store.clear(self.admin_table(request))
        return web.Response(status=204)

    async def admin_row_put(self, request):
        table = self.admin_table(request)
        body = await self.admin_json(request)
        if not isinstance(body, dict):
            raise ValueError("a row must be an object")
        existing = self.admin_key(table, request.match_info["id"])
        body.setdefault("id", existing["id"] if existing else request.match_info["id"])
        return json_body(await self.b.upsert(table, body, merge=False))

    async def admin_row_patch(self, request):
        table = self.admin_table(request)
        body = await self.admin_json(request)
        row = self.admin_key(table, request.match_info["id"])
        if row is None:
            return json_body({"message": "no such row"}, 404)
        if not isinstance(body, dict):
            raise ValueError("changes must be an object")
        return json_body(await self.b.update(table, row, body))

    async def admin_row_delete(self, request):
        table = self.admin_table(request)
        row = self.admin_key(table, request.match_info["id"])
        if row is not None:
            await self.b.delete(table, row)
        return web.Response(status=204)

    async def admin_file_put(self, request):
        path = self.file_path(request.match_info["path"])
        if path is None:
            raise ValueError("files are version.json, app_config.json or files/<name>")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        size = 0
        with open(path + ".part", "wb") as f:
            async for chunk in request.content.iter_chunked(1 << 20):
                f.write(chunk)
                size += len(chunk)
        os.replace(path + ".part", path)
        return json_body({"size": size}, 201)

    async def admin_file_delete(self, request):
        path = self.file_path(request.match_info["path"])
        if path and os.path.isfile(path):
            os.remove(path)
        return web.Response(status=204)

    async def admin_log(self, request):
        q = request.query
        since = int(q.get("since", "0"))
        entries = [e for e in self.b.log if e["seq"] > since
                   and (not q.get("kind") or e["kind"] == q["kind"])
                   and (not q.get("method") or e.get("method") == q["method"])
                   and (not q.get("path") or e.get("path") == q["path"])
                   and (not q.get("dir") or e.get("dir") == q["dir"])]
        return json_body(entries)

    async def admin_log_clear(self, request):
        self.b.log.clear()
        return web.Response(status=204)

    async def admin_faults(self, request):
        return json_body(self.b.faults)

    async def admin_faults_add(self, request):
        body = await self.admin_json(request)
        items = body if isinstance(body, list) else [body]
        added = []
        for item in items:
            if not isinstance(item, dict) or not isinstance(item.get("path"), str):
                raise ValueError("a fault needs a path")
            count = item.get("count")
            fault = {**item, "method": str(item.get("method", "*")).upper(),
                     "remaining": int(count) if count is not None else None, "hits": 0}
            fault_payload(fault)  # a bad body_b64 fails here, not at the request
            self.b.faults.append(fault)
            added.append(fault)
        return json_body(added, 201)

    async def admin_faults_clear(self, request):
        self.b.faults.clear()
        return web.Response(status=204)

    async def admin_ip_set(self, request):
        service = request.match_info["service"]
        if service not in IP_SERVICES:
            return json_body({"message": "services are 1 to 4"}, 404)
        body = await self.admin_json(request)
        payload = fault_payload(body)
        self.b.ip_answers[service] = {"status": int(body.get("status", 200)),
                                      "body": payload if payload is not None else b""}
        return web.Response(status=204)

    async def admin_ip_clear(self, request):
        self.b.ip_answers.pop(request.match_info["service"], None)
        return web.Response(status=204)

    def describe(self, sock):
        return {"id": sock.id, "open": not sock.ws.closed, "muted": sock.muted,
                "joins": list(sock.joins), "heartbeats": sock.heartbeats}

    async def admin_sockets(self, request):
        return json_body([self.describe(s) for s in self.b.sockets.values()])

    def chosen_sockets(self, which):
        if which in (None, "all"):
            return list(self.b.sockets.values())
        sock = self.b.sockets.get(int(which))
        return [sock] if sock else []

    async def admin_frames(self, request):
        body = await self.admin_json(request)
        frame = body.get("frame")
        sent = 0
        for sock in self.chosen_sockets(body.get("socket")):
            if body.get("topic") and body["topic"] not in sock.joins:
                continue
            await self.b.send_frame(sock, frame)
            sent += 1
        return json_body({"sent": sent})

    async def admin_broadcast(self, request):
        body = await self.admin_json(request)
        topic = body.get("topic", "realtime:velmo_broadcasts")
        frame = {"topic": topic, "event": "broadcast",
                 "payload": {"type": "broadcast", "event": body.get("event", "admin_alert"),
                             "payload": body.get("payload", {})}, "ref": None}
        sent = 0
        for sock in list(self.b.sockets.values()):
            if topic in sock.joins:
                await self.b.send_frame(sock, frame)
                sent += 1
        return json_body({"sent": sent})

    async def admin_socket_drop(self, request):
        body = await self.admin_json(request)
        dropped = 0
        for sock in self.chosen_sockets(request.match_info["id"]):
            if body.get("mode") == "abort":
                sock.transport.abort()
            else:
                await sock.ws.close(code=int(body.get("code", 1001)))
            dropped += 1
        return json_body({"dropped": dropped})

    async def admin_socket_mute(self, request):
        body = await self.admin_json(request)
        socks = self.chosen_sockets(request.match_info["id"])
        for sock in socks:
            sock.muted = body.get("muted", True) is not False
        return json_body({"muted": len(socks)})

    async def admin_counts(self, request):
        return json_body({**self.b.counts, "open_sockets": len(self.b.sockets)})

    async def admin_reset(self, request):
        body = await self.admin_json(request)
        self.b.log.clear()
        self.b.faults.clear()
        self.b.ip_answers.clear()
        self.b.counts.clear()
        if body.get("rows"):
            self.b.store.clear()
        return web.Response(status=204)


# ---------------------------------------------------------------- main

class _StdinWatch(asyncio.Protocol):
    def __init__(self, stop):
        self.stop = stop

    def connection_lost(self, exc):
        self.stop.set()


async def serve(args):
    backend = Backend(args)
    server = Server(backend)
    runner = web.AppRunner(server.app, access_log=None, handle_signals=False)
    await runner.setup()
    site = web.TCPSite(runner, "127.0.0.1", args.port, shutdown_timeout=0.5)
    await site.start()
    port = site._server.sockets[0].getsockname()[1]
    print(json.dumps({"port": port}), flush=True)

    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if args.exit_with_stdin:
        await loop.connect_read_pipe(lambda: _StdinWatch(stop), sys.stdin)
    await stop.wait()
    for sock in list(backend.sockets.values()):
        await sock.ws.close(code=1001)
    await runner.cleanup()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (default: a free one)")
    parser.add_argument("--db", help="SQLite file for the rows (default: in memory)")
    parser.add_argument("--files-dir", help="folder for the served files (default: a new temporary one)")
    parser.add_argument("--key", required=True, help="the publishable key the app must send")
    parser.add_argument("--admin-token", required=True, help="bearer token of the admin API")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="stop when standard input closes (so a dead parent stops the server)")
    args = parser.parse_args(argv)
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
