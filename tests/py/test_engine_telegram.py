"""The Telegram side of the engine that runs without Telegram's servers: how
Telethon's messages and chats become the page's items, how its failures become
answers, and the session folder's rights. (Without credentials every action
answers an error: test_engine_protocol.)"""

import asyncio
import datetime
import os
import stat
import sys
import unittest

from engine_harness import SOURCE_DIR, EngineTestFolder

sys.path.insert(0, os.path.join(SOURCE_DIR, "desktop_engine"))

from telethon import errors  # noqa: E402
from telethon.tl import types  # noqa: E402

from engine import telegram_actions  # noqa: E402

WHEN = datetime.datetime(2026, 3, 4, 5, 6, tzinfo=datetime.timezone.utc)


def photo_message(message_id):
    sizes = [types.PhotoSize(type="m", w=320, h=240, size=1000), types.PhotoSize(type="x", w=800, h=600, size=5000)]
    photo = types.Photo(id=1, access_hash=2, file_reference=b"", date=WHEN, sizes=sizes, dc_id=2)
    return types.Message(id=message_id, peer_id=types.PeerChannel(1), date=WHEN, message="",
                         media=types.MessageMediaPhoto(photo=photo))


def document_message(message_id, mime, attributes, size=1_290_000):
    document = types.Document(id=1, access_hash=1, file_reference=b"", date=WHEN, mime_type=mime, size=size,
                              dc_id=2, attributes=attributes)
    return types.Message(id=message_id, peer_id=types.PeerChannel(1), date=WHEN, message="",
                         media=types.MessageMediaDocument(document=document))


class FakeDialog:
    def __init__(self, entity, is_group=False):
        self.entity, self.id, self.name = entity, -100123, entity.title
        self.is_channel, self.is_group = isinstance(entity, types.Channel), is_group


class TelegramItemsTest(unittest.TestCase):
    def test_media_messages_become_gallery_items(self):
        video = [types.DocumentAttributeVideo(duration=10, w=320, h=240), types.DocumentAttributeFilename("clip.mp4")]
        audio = [types.DocumentAttributeAudio(duration=5, voice=False), types.DocumentAttributeFilename("song.mp3")]
        cases = [
            (photo_message(5), dict(is_photo=True, doc_ext="JPG", file_name="photo_5.jpg", size_str="4.9 KB")),
            (document_message(6, "video/mp4", video), dict(is_video=True, doc_ext="MP4", file_name="clip.mp4")),
            (document_message(7, "audio/mpeg", audio), dict(is_audio=True, doc_ext="MP3", file_name="song.mp3")),
            (document_message(8, "application/pdf", [types.DocumentAttributeFilename("notes.pdf")]),
             dict(is_doc=True, doc_ext="PDF", file_name="notes.pdf", size_str="1.2 MB")),
        ]
        for message, expected in cases:
            with self.subTest(id=message.id):
                self.assertTrue(telegram_actions.has_media_file(message))
                item = telegram_actions.describe_message(message, "/thumbs/x.jpg")
                kinds = {k: item[k] for k in ("is_video", "is_photo", "is_audio", "is_doc")}
                self.assertEqual(sum(kinds.values()), 1)
                for key, value in expected.items():
                    self.assertEqual(item[key], value)
                self.assertEqual(item["id"], message.id)
                self.assertEqual(item["thumb"], "/thumbs/x.jpg")
                self.assertRegex(item["date"], r"^\d{4}-\d\d-\d\d \d\d:\d\d$")

    def test_messages_without_a_media_file_are_passed_over(self):
        sticker = document_message(9, "image/webp", [types.DocumentAttributeSticker(
            alt="x", stickerset=types.InputStickerSetEmpty())])
        web_page = types.Message(id=10, peer_id=types.PeerChannel(1), date=WHEN, message="",
                                 media=types.MessageMediaWebPage(webpage=types.WebPageEmpty(id=1)))
        text = types.Message(id=11, peer_id=types.PeerChannel(1), date=WHEN, message="hello")
        for message in (sticker, web_page, text):
            self.assertFalse(telegram_actions.has_media_file(message))

    def test_chats(self):
        channel = types.Channel(id=123, title="أخبار", photo=types.ChatPhotoEmpty(), date=WHEN, broadcast=True,
                                noforwards=True, username="news", access_hash=1)
        group = types.Channel(id=124, title="Friends", photo=types.ChatPhotoEmpty(), date=WHEN, megagroup=True,
                              access_hash=1)
        self.assertEqual(telegram_actions.describe_dialog(FakeDialog(channel)),
                         {"id": -100123, "title": "أخبار", "is_channel": True, "is_restricted": True,
                          "username": "news"})
        self.assertEqual(telegram_actions.describe_dialog(FakeDialog(group, is_group=True)),
                         {"id": -100123, "title": "Friends", "is_channel": False, "is_restricted": False})


class TelegramAnswersTest(unittest.TestCase):
    def answer(self, failure):
        async def job(*_args):
            raise failure
        service = telegram_actions.TelegramService()
        return asyncio.run(service._guarded(job, (1, "hash"), "/unused", {}))

    def test_failures_become_answers(self):
        cases = [
            (errors.SessionPasswordNeededError(request=None), "PASSWORD_NEEDED", "الحساب محمي بكلمة سر للتحقق بخطوتين"),
            (errors.PhoneCodeInvalidError(request=None), "ERROR", "رمز التحقق غير صحيح"),
            (errors.PasswordHashInvalidError(request=None), "ERROR", "كلمة المرور غير صحيحة"),
            (errors.AuthKeyUnregisteredError(request=None), "UNAUTHORIZED", telegram_actions.UNAUTHORIZED),
            (errors.FloodWaitError(request=None, capture=30), "ERROR", "تم تجاوز عدد المحاولات المسموح، أعد المحاولة بعد 30 ثانية"),
            (asyncio.TimeoutError(), "ERROR", telegram_actions.NOT_CONNECTED),
            (ConnectionRefusedError(), "ERROR", telegram_actions.NOT_CONNECTED),
            (KeyError("x"), "ERROR", telegram_actions.UNEXPECTED),
        ]
        for failure, status, message in cases:
            with self.subTest(failure=type(failure).__name__):
                self.assertEqual(self.answer(failure), {"status": status, "message": message, "error": message})

    def test_session_folder_is_made_owner_only(self):
        folder = EngineTestFolder()
        self.addCleanup(folder.remove)
        existing = os.path.join(folder.base, "open")
        os.makedirs(existing, mode=0o755)
        for path in (existing, os.path.join(folder.base, "new", "telegram")):
            self.assertEqual(telegram_actions.prepare_session_dir(path), path)
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o700)
        for bad in ("", "relative/telegram", None):
            self.assertIsNone(telegram_actions.prepare_session_dir(bad))


if __name__ == "__main__":
    unittest.main()
