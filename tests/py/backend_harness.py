"""The backend stand-in as the tests start it: a child process on a free port,
with its own key and admin token, and a small client of its admin API."""

import asyncio
import json
import os
import secrets
import string
import subprocess
import sys

import aiohttp

SOURCE_DIR = os.environ.get("VELMO_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
SERVER = os.path.join(SOURCE_DIR, "local_backend", "server.py")


def test_key():
    return "sb_publishable_" + "".join(
        secrets.choice(string.ascii_letters + string.digits + "_") for _ in range(31))


class LocalBackend:
    def __init__(self, db=None, files_dir=None):
        self.key = test_key()
        self.admin_token = secrets.token_urlsafe(16)
        args = [sys.executable, SERVER, f"--key={self.key}", f"--admin-token={self.admin_token}",
                "--exit-with-stdin"]
        if db:
            args += ["--db", db]
        if files_dir:
            args += ["--files-dir", files_dir]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        first = self.proc.stdout.readline()
        if not first:
            raise AssertionError("the backend stand-in did not start")
        self.port = json.loads(first)["port"]
        self.base = f"http://127.0.0.1:{self.port}"

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)
        self.proc.stdout.close()

    @property
    def headers(self):
        return {"apikey": self.key, "Authorization": "Bearer " + self.key}

    @property
    def admin_headers(self):
        return {"Authorization": "Bearer " + self.admin_token}

    @property
    def realtime_url(self):
        return f"ws://127.0.0.1:{self.port}/realtime/v1/websocket?apikey={self.key}&vsn=1.0.0"

    async def admin(self, session, method, path, body=None, data=None):
        kwargs = {"headers": self.admin_headers}
        if body is not None:
            kwargs["json"] = body
        if data is not None:
            kwargs["data"] = data
        async with session.request(method, self.base + "/__admin/" + path, **kwargs) as reply:
            text = await reply.text()
            assert reply.status < 300, (reply.status, text)
            return json.loads(text) if text else None


class BackendTestCase(__import__("unittest").IsolatedAsyncioTestCase):
    """A fresh stand-in for each test, and an HTTP session without cookies."""

    async def asyncSetUp(self):
        self.backend = LocalBackend()
        self.session = aiohttp.ClientSession(cookie_jar=aiohttp.DummyCookieJar())

    async def asyncTearDown(self):
        await self.session.close()
        self.backend.stop()

    async def admin(self, method, path, body=None, data=None):
        return await self.backend.admin(self.session, method, path, body, data)

    async def rest(self, method, query, body=None, raw=None, headers=None, table="devices"):
        all_headers = dict(self.backend.headers)
        all_headers.update(headers or {})
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        url = f"{self.backend.base}/rest/v1/{table}" + (f"?{query}" if query else "")
        async with self.session.request(method, url, data=data, headers=all_headers) as reply:
            text = await reply.read()
            return reply.status, (json.loads(text) if text.strip() else None)

    async def next_frame(self, ws, event=None, timeout=10):
        while True:
            message = await asyncio.wait_for(ws.receive(), timeout)
            if message.type != aiohttp.WSMsgType.TEXT:
                return None
            frame = json.loads(message.data)
            if event is None or frame["event"] == event:
                return frame
