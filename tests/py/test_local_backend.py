"""The backend stand-in against the requests the app sends: REST queries and
writes, the realtime channel, faults, files and the IP services."""

import asyncio
import json
import os
import tempfile
import time
import unittest
import urllib.parse

import aiohttp

from backend_harness import BackendTestCase, LocalBackend

DEVICE = "win-6f1c"


class RestTest(BackendTestCase):
    async def test_queries(self):
        await self.admin("POST", "rows/app_version_control", [
            {"id": "app_version", "latest_version": "2.1.0", "updated_at": "2026-03-01T10:00:00+03:00"},
            {"id": "other", "latest_version": "2.0.0", "updated_at": "2026-03-01T06:00:00Z"},
        ])
        cases = [
            # the same instant written with another offset is not later; an encoded '+' stays a '+'
            ("id=eq.app_version&or=(latest_version.neq.2.1.0,updated_at.gt."
             + urllib.parse.quote("2026-03-01T07:00:00+00:00", safe="") + ")&select=*", []),
            ("id=eq.app_version&or=(latest_version.neq.2.1.0,updated_at.gt.2026-03-01T06:59:59Z)&select=id",
             [{"id": "app_version"}]),
            ("id=eq.app_version&or=(latest_version.neq.2.0.9,updated_at.gt.2030-01-01T00:00:00Z)&select=id",
             [{"id": "app_version"}]),
            # an unencoded '+' is a blank, as a form decodes it: "… 07:00:00 00:00" is no instant
            ("updated_at=gt.2026-03-01T05:00:00+00:00&select=id&order=id.asc", [{"id": "app_version"}, {"id": "other"}]),
            ("id=neq.other&select=latest_version,missing", [{"latest_version": "2.1.0", "missing": None}]),
            ("select=id&order=updated_at.desc&limit=1", [{"id": "app_version"}]),
            ("select=id&order=updated_at.asc&limit=1", [{"id": "other"}]),
            ("select=id&order=id.desc", [{"id": "other"}, {"id": "app_version"}]),
            ("id=eq.nothing", []),
        ]
        for query, expected in cases:
            with self.subTest(query=query):
                status, body = await self.rest("GET", query, table="app_version_control")
                self.assertEqual((200, expected), (status, body))

    async def test_upsert_merges_and_patch_answers_204(self):
        prefer = {"Prefer": "resolution=merge-duplicates,return=minimal"}
        status, body = await self.rest("POST", "on_conflict=id", {"id": DEVICE, "total_downloads": 40,
                                                                  "brand": "x"}, headers=prefer)
        self.assertEqual((201, None), (status, body))
        await self.rest("POST", "on_conflict=id", {"id": DEVICE, "brand": "y"}, headers=prefer)
        status, body = await self.rest("POST", "", {"id": DEVICE})
        self.assertEqual((409, "23505"), (status, body["code"]))
        self.assertEqual((204, None), await self.rest("PATCH", f"id=eq.{DEVICE}", {"unban_message": None},
                                                      headers={"Prefer": "return=minimal"}))
        self.assertEqual((204, None), await self.rest("PATCH", "id=eq.nobody", {"a": 1}))
        rows = await self.admin("GET", "rows/devices")
        self.assertEqual([{"id": DEVICE, "total_downloads": 40, "brand": "y", "unban_message": None}], rows)

    async def test_feedback_rows_get_an_id_and_a_time(self):
        for text in ("one", "two"):
            self.assertEqual(201, (await self.rest("POST", "", {"device_id": DEVICE, "message": text},
                                                   table="user_feedback"))[0])
        status, rows = await self.rest("GET", f"device_id=eq.{DEVICE}&order=created_at.desc&limit=25",
                                       table="user_feedback")
        self.assertEqual([2, 1], [r["id"] for r in rows])
        self.assertRegex(rows[0]["created_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+00:00$")

    async def test_keys_are_checked_and_bodies_strict(self):
        base = f"{self.backend.base}/rest/v1/devices"
        wrong = [{}, {"apikey": self.backend.key}, {"apikey": self.backend.key, "Authorization": "Bearer x"},
                 {"apikey": "x", "Authorization": "Bearer " + self.backend.key}]
        for headers in wrong:
            async with self.session.get(base, headers=headers) as reply:
                self.assertEqual(401, reply.status)
        self.assertEqual(400, (await self.rest("POST", "", raw=b'{"id":"\xff"}'))[0])
        self.assertEqual(400, (await self.rest("GET", "id=zz.1"))[0])
        log = await self.admin("GET", "log?kind=http")
        # the key never reaches the log
        self.assertNotIn(self.backend.key, json.dumps(log))
        self.assertIn(["apikey", "{key}"], log[1]["headers"])

    async def test_rows_outlive_a_restart(self):
        with tempfile.TemporaryDirectory() as folder:
            db = os.path.join(folder, "rows.sqlite")
            for expected in (None, 7):
                backend = LocalBackend(db=db)
                try:
                    async with self.session.get(f"{backend.base}/rest/v1/devices?id=eq.{DEVICE}",
                                                headers=backend.headers) as reply:
                        rows = await reply.json()
                    self.assertEqual(expected, rows[0]["total_downloads"] if rows else None)
                    await backend.admin(self.session, "POST", "rows/devices", {"id": DEVICE, "total_downloads": 7})
                finally:
                    backend.stop()


class FaultTest(BackendTestCase):
    async def test_faults_answer_for_their_count_then_the_table_answers(self):
        await self.admin("POST", "rows/devices", {"id": DEVICE})
        await self.admin("POST", "faults", [
            {"method": "GET", "path": "/rest/v1/devices", "count": 1, "status": 200, "body_kind": "bad_utf8"},
            {"method": "GET", "path": "/rest/v1/devices", "count": 1, "status": 500, "json": {"message": "x"}},
        ])
        url = f"{self.backend.base}/rest/v1/devices?select=id"
        answers = []
        for _ in range(3):
            async with self.session.get(url, headers=self.backend.headers) as reply:
                answers.append((reply.status, await reply.read()))
        self.assertEqual([(200, b'[{"name":"\xff\xfe"}]'), (500, b'{"message": "x"}'),
                          (200, b'[{"id": "win-6f1c"}]')], answers)

    async def test_held_stalled_and_cut_replies(self):
        await self.admin("PUT", "files/files/pkg.bin", data=b"0123456789" * 100)
        await self.admin("POST", "faults", [
            {"path": "/files/pkg.bin", "count": 1, "hold_ms": 300},
            {"path": "/files/pkg.bin", "count": 1, "stall_ms": 300},
            {"path": "/files/pkg.bin", "count": 1, "cut": True},
        ])
        url = f"{self.backend.base}/files/pkg.bin"
        start = time.monotonic()
        async with self.session.get(url) as reply:
            self.assertGreaterEqual(time.monotonic() - start, 0.3)
            self.assertEqual(1000, len(await reply.read()))
        async with self.session.get(url) as reply:
            first = await reply.content.read(500)
            start = time.monotonic()
            rest = await reply.content.read()
            self.assertGreaterEqual(time.monotonic() - start, 0.25)
            self.assertEqual(1000, len(first + rest))
        with self.assertRaises(aiohttp.ClientPayloadError):
            async with self.session.get(url) as reply:
                self.assertEqual("2000", reply.headers["Content-Length"])
                await reply.read()
        await self.admin("POST", "faults", {"path": "/files/pkg.bin", "count": 1, "no_length": True})
        async with self.session.get(url) as reply:
            self.assertNotIn("Content-Length", reply.headers)
            self.assertEqual(1000, len(await reply.read()))
        await self.admin("POST", "faults", {"path": "/files/pkg.bin", "count": 1, "status": 302,
                                            "headers": {"Location": "/files/other.bin"}})
        async with self.session.get(url, allow_redirects=False) as reply:
            self.assertEqual((302, "/files/other.bin"), (reply.status, reply.headers["Location"]))

    async def test_files_ip_services_and_the_configuration_document(self):
        for path in ("version.json", "app_config.json", "files/a.zip", "ip/1/json"):
            async with self.session.get(f"{self.backend.base}/{path}") as reply:
                self.assertEqual(404, reply.status, path)
        await self.admin("PUT", "files/version.json", data=b'{"latest_version":"2.2.0"}')
        await self.admin("PUT", "ip/3", {"json": {"status": "success", "country": "Turkey"}})
        async with self.session.get(f"{self.backend.base}/version.json?nocache=1") as reply:
            self.assertEqual({"latest_version": "2.2.0"}, await reply.json())
        async with self.session.get(f"{self.backend.base}/ip/3/json/?fields=status,country") as reply:
            self.assertEqual("Turkey", (await reply.json())["country"])
        async with self.session.put(f"{self.backend.base}/__admin/files/../x",
                                    headers=self.backend.admin_headers, data=b"x") as reply:
            self.assertIn(reply.status, (400, 404))
        async with self.session.get(f"{self.backend.base}/__admin/log") as reply:
            self.assertEqual(401, reply.status)


class RealtimeTest(BackendTestCase):
    def join(self, topic, ref, changes=None):
        config = {"broadcast": {"self": False}, "presence": {"key": ""}}
        if changes is not None:
            config["postgres_changes"] = changes
        return {"topic": topic, "event": "phx_join", "payload": {"config": config}, "ref": ref}

    async def test_joins_heartbeats_and_row_pushes(self):
        async with self.session.ws_connect(self.backend.realtime_url) as ws:
            await ws.send_json(self.join("realtime:public:devices", "dev_1", [
                {"event": "UPDATE", "schema": "public", "table": "devices", "filter": f"id=eq.{DEVICE}"}]))
            reply = await self.next_frame(ws)
            self.assertEqual(("phx_reply", "ok", "dev_1"),
                             (reply["event"], reply["payload"]["status"], reply["ref"]))
            await ws.send_json({"topic": "phoenix", "event": "heartbeat", "payload": {}, "ref": "hb"})
            self.assertEqual("hb", (await self.next_frame(ws))["ref"])

            await self.admin("POST", "rows/devices", [{"id": DEVICE}, {"id": "someone-else"}])  # inserts: no push
            await self.rest("PATCH", "id=eq.someone-else", {"is_banned": True})
            await self.rest("PATCH", f"id=eq.{DEVICE}", {"is_banned": "true"})
            push = await self.next_frame(ws)
            self.assertEqual(("realtime:public:devices", "postgres_changes"), (push["topic"], push["event"]))
            data = push["payload"]["data"]
            self.assertEqual(("devices", "UPDATE", {"id": DEVICE, "is_banned": "true"}),
                             (data["table"], data["type"], data["record"]))
            await self.admin("PATCH", f"rows/devices/{DEVICE}", {"admin_message": []})
            self.assertEqual([], (await self.next_frame(ws))["payload"]["data"]["record"]["admin_message"])
        counts = await self.admin("GET", "counts")
        self.assertEqual((1, 1, 0), (counts["joins realtime:public:devices"], counts["heartbeats"],
                                     counts["open_sockets"]))
        frames = await self.admin("GET", "log?kind=frame&dir=in")
        # the log holds each frame as it came, byte for byte
        self.assertEqual(json.dumps({"topic": "phoenix", "event": "heartbeat", "payload": {}, "ref": "hb"}),
                         frames[1]["text"])

    async def test_broadcasts_drops_and_mutes(self):
        topic = "realtime:velmo_broadcasts"
        async with self.session.ws_connect(self.backend.realtime_url) as a, \
                self.session.ws_connect(self.backend.realtime_url) as b:
            for ws in (a, b):
                await ws.send_json(self.join(topic, "bc_1"))
                await self.next_frame(ws, "phx_reply")
            alert = {"id": "a1", "title": "t", "body": "b"}
            self.assertEqual({"sent": 2}, await self.admin("POST", "realtime/broadcast", {"payload": alert}))
            for ws in (a, b):
                frame = await self.next_frame(ws)
                self.assertEqual(("broadcast", "admin_alert", alert),
                                 (frame["event"], frame["payload"]["event"], frame["payload"]["payload"]))
            # a client's broadcast reaches the others, not itself (self is false)
            await a.send_json({"topic": topic, "event": "broadcast",
                               "payload": {"type": "broadcast", "event": "x", "payload": {}}, "ref": "1"})
            self.assertEqual("x", (await self.next_frame(b))["payload"]["event"])

            sockets = await self.admin("GET", "realtime/sockets")
            await self.admin("POST", f"realtime/sockets/{sockets[0]['id']}/mute", {})
            await a.send_json({"topic": "phoenix", "event": "heartbeat", "payload": {}, "ref": "hb"})
            await b.send_json({"topic": "phoenix", "event": "heartbeat", "payload": {}, "ref": "hb"})
            self.assertEqual("hb", (await self.next_frame(b))["ref"])
            with self.assertRaises(asyncio.TimeoutError):
                await self.next_frame(a, timeout=0.3)  # b answered first, so a would have been answered by now

            await self.admin("POST", f"realtime/sockets/{sockets[1]['id']}/drop", {})
            message = await b.receive(timeout=10)
            self.assertIn(message.type, (aiohttp.WSMsgType.CLOSE, aiohttp.WSMsgType.CLOSED))

    async def test_version_changes_and_a_held_handshake(self):
        await self.admin("POST", "rows/app_version_control", {"id": "app_version", "latest_version": "2.0.0"})
        await self.admin("POST", "faults", {"method": "GET", "path": "/realtime/v1/websocket", "count": 1,
                                            "hold_ms": 300})
        start = time.monotonic()
        async with self.session.ws_connect(self.backend.realtime_url) as ws:
            self.assertGreaterEqual(time.monotonic() - start, 0.3)
            await ws.send_json(self.join("realtime:public:app_version_control", "ver_1", [
                {"event": "*", "schema": "public", "table": "app_version_control"}]))
            await self.next_frame(ws, "phx_reply")
            await self.rest("PATCH", "id=eq.app_version", {"latest_version": "9.0.0", "is_force_update": True},
                            table="app_version_control")
            data = (await self.next_frame(ws))["payload"]["data"]
            self.assertEqual(("UPDATE", "9.0.0"), (data["type"], data["record"]["latest_version"]))
            await self.rest("DELETE", "id=eq.app_version", table="app_version_control")
            data = (await self.next_frame(ws))["payload"]["data"]
            self.assertEqual(("DELETE", {}, {"id": "app_version"}), (data["type"], data["record"], data["old_record"]))

    async def test_a_wrong_key_is_refused(self):
        with self.assertRaises(aiohttp.WSServerHandshakeError) as caught:
            await self.session.ws_connect(self.backend.realtime_url.replace("apikey=", "apikey=x"))
        self.assertEqual(401, caught.exception.status)


if __name__ == "__main__":
    unittest.main()
