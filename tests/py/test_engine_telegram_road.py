"""The engine's Telegram actions end to end, with Telethon's client replaced by
the scripted account of tests/fakes/scripted_telegram: sign-in by code and
password, chats, media with thumbnails, a download, sign-out."""

import json
import os
import stat
import unittest

from engine_harness import SOURCE_DIR, EngineProcess, EngineTestFolder, ffmpeg

SCRIPTED = os.path.join(SOURCE_DIR, "tests", "fakes", "scripted_telegram")
PHONE, CODE, PASSWORD = "+963987650123", "918273", "pw-Zq81-road"
BIG_CHAT = -9007199254740993  # not exact as a double: must travel as an integer


def write_script(folder, **changes):
    thumb = os.path.join(folder.base, "thumb.jpg")
    if not os.path.exists(thumb):
        ffmpeg("-f", "lavfi", "-i", "color=c=teal:s=64x48", "-frames:v", "1", thumb)
    script = {
        "phone": PHONE, "code": CODE, "password": PASSWORD, "phone_code_hash": "hash-road",
        "me": {"first_name": "سارة"},
        "dialogs": [{"id": BIG_CHAT, "title": "قناة الدروس", "kind": "channel", "noforwards": True,
                     "username": "lessons"},
                    {"id": -1001234567890, "title": "Friends", "kind": "group"}],
        "messages": {str(BIG_CHAT): [
            {"id": 12, "kind": "video", "file_name": "lesson 1.mp4", "size": 4096, "mime": "video/mp4",
             "thumb": thumb},
            {"id": 11, "kind": "photo", "size": 2048},
            {"id": 10, "kind": "sticker", "file_name": "s.webp", "mime": "image/webp"},
            {"id": 9, "kind": "doc", "file_name": "../notes.pdf", "size": 3000, "mime": "application/pdf"},
        ]},
    }
    script.update(changes)
    path = os.path.join(folder.base, "script.json")
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(script, handle)
    return path


class TelegramRoadTest(unittest.TestCase):
    def setUp(self):
        self.folder = EngineTestFolder()
        self.addCleanup(self.folder.remove)
        self.session_dir = os.path.join(self.folder.home, "app", "telegram")
        self.session_file = os.path.join(self.session_dir, "velmo.session")
        self.script = write_script(self.folder)
        self.engines = []

    def tearDown(self):
        for engine in self.engines:
            engine.stop()

    def start(self):
        engine = EngineProcess(self.folder.home, {
            "PYTHONPATH": SCRIPTED, "VELMO_TG_SCRIPT": self.script,
            "VELMO_TG_API_ID": "12345", "VELMO_TG_API_HASH": "0123456789abcdef"})
        self.engines.append(engine)
        return engine

    def tg(self, engine, action, **params):
        return engine.result(action, {"sessionDir": self.session_dir, **params})

    def sign_in(self, engine):
        self.assertEqual(self.tg(engine, "tgCheckAuth"), {"status": "SUCCESS", "is_authorized": False})
        self.assertEqual(self.tg(engine, "tgSendCode", phone=PHONE),
                         {"status": "SUCCESS", "phone_code_hash": "hash-road"})
        wrong = self.tg(engine, "tgSignIn", phone=PHONE, phoneCodeHash="hash-road", code="000000")
        self.assertEqual((wrong["status"], wrong["message"]), ("ERROR", "رمز التحقق غير صحيح"))
        asked = self.tg(engine, "tgSignIn", phone=PHONE, phoneCodeHash="hash-road", code=CODE)
        self.assertEqual(asked["status"], "PASSWORD_NEEDED")
        self.assertEqual(self.tg(engine, "tgSignIn", phone=PHONE, phoneCodeHash="hash-road", code=CODE,
                                 password=PASSWORD), {"status": "SUCCESS", "first_name": "سارة"})

    def test_sign_in_chats_media_download_and_sign_out(self):
        engine = self.start()
        self.sign_in(engine)
        self.assertEqual(stat.S_IMODE(os.stat(self.session_dir).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(self.session_file).st_mode), 0o600)

        dialogs = self.tg(engine, "tgGetDialogs", limit=100)["dialogs"]
        self.assertEqual([d["id"] for d in dialogs], [BIG_CHAT, -1001234567890])
        self.assertEqual(dialogs[0], {"id": BIG_CHAT, "title": "قناة الدروس", "is_channel": True,
                                      "is_restricted": True, "username": "lessons"})

        items = self.tg(engine, "tgGetMediaMessages", entityId=BIG_CHAT, offsetId=0, limit=50)["items"]
        self.assertEqual([i["id"] for i in items], [12, 11, 9])  # the sticker is no media file
        video, photo, document = items
        self.assertTrue(video["is_video"])
        self.assertTrue(video["thumb"].startswith(os.path.join(self.session_dir, "thumbs", "")))
        self.assertTrue(os.path.isfile(video["thumb"]))
        self.assertEqual((photo["is_photo"], photo["thumb"]), (True, ""))
        self.assertEqual((document["is_doc"], document["doc_ext"]), (True, "PDF"))

        done = self.tg(engine, "tgDownloadMedia", entityId=BIG_CHAT, messageId=12, outputPath=self.folder.root)
        target = os.path.join(self.folder.root, "TelegramDownloader", "lesson 1.mp4")
        self.assertEqual((done["status"], done["filePath"], done["title"]), ("SUCCESS", target, "lesson 1.mp4"))
        self.assertEqual(os.path.getsize(target), 4096)
        unsafe = self.tg(engine, "tgDownloadMedia", entityId=BIG_CHAT, messageId=9, outputPath=self.folder.root)
        self.assertEqual(os.path.dirname(unsafe["filePath"]), os.path.dirname(target))
        self.assertEqual(engine.progress, [])  # the download page would take them for its own

        # The session outlives the process; signing out removes it and the thumbnails.
        engine.stop()
        again = self.start()
        self.assertTrue(self.tg(again, "tgCheckAuth")["is_authorized"])
        self.assertEqual(self.tg(again, "tgLogout"), {"status": "SUCCESS", "remote": True})
        self.assertEqual(os.listdir(self.session_dir), [])
        self.assertFalse(self.tg(again, "tgCheckAuth")["is_authorized"])
        again.stop()
        logged = "".join(engine.stderr + again.stderr)
        for secret in (PHONE, CODE, PASSWORD):
            self.assertNotIn(secret, logged)

    def test_unknown_chats_and_messages_answer_errors(self):
        engine = self.start()
        self.sign_in(engine)
        cases = [("tgGetMediaMessages", {"entityId": 42, "limit": 50}, "تعذر العثور على المحادثة المطلوبة"),
                 ("tgGetMediaMessages", {"entityId": float(BIG_CHAT), "limit": 50}, "تعذر العثور على المحادثة المطلوبة"),
                 ("tgDownloadMedia", {"entityId": BIG_CHAT, "messageId": 99, "outputPath": self.folder.root},
                  "الرسالة غير موجودة أو لا تحتوي على وسائط")]
        for action, params, message in cases:
            with self.subTest(action=action, params=params):
                result = self.tg(engine, action, **params)
                self.assertEqual((result["status"], result["message"]), ("ERROR", message))


if __name__ == "__main__":
    unittest.main()
