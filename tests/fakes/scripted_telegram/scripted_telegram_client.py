"""A Telegram account played from a script, in place of Telethon's client.

Tests put this folder first on the engine's PYTHONPATH and name a script in
VELMO_TG_SCRIPT; sitecustomize.py then swaps telethon.TelegramClient for
ScriptedClient when the interpreter starts. The engine is unchanged: it still
imports Telethon, builds the client the same way and gets Telethon's own
messages, dialogs and errors back, so only Telegram's servers are played.

The script (JSON):
  phone, code, password      what the account accepts (password empty: none asked)
  phone_code_hash            what a code request answers
  me                         {first_name, username}
  reachable                  false: every connect fails as an unreachable server does
  dialogs                    [{id (marked), title, kind "channel"|"group", noforwards, username}]
  messages                   {marked chat id: [{id, kind "photo"|"video"|"audio"|"doc"|"sticker",
                               file_name, size, mime, thumb (a picture file or ""), date}]}
The signed-in state lives in the session file, so a new engine process finds it.
"""

import datetime
import json
import os
import shutil

from telethon import errors, utils
from telethon.tl import custom, types


def load_script():
    with open(os.environ["VELMO_TG_SCRIPT"], encoding="utf-8") as handle:
        return json.load(handle)


class ScriptedSession:
    def __init__(self, filename):
        self.filename = filename
        self.dc_id, self.server_address, self.port = 2, "149.154.167.51", 443

    def set_dc(self, dc_id, server_address, port):
        self.dc_id, self.server_address, self.port = dc_id, server_address, port

    def _state(self):
        try:
            with open(self.filename, encoding="utf-8") as handle:
                return json.load(handle)
        except (OSError, ValueError):
            return {}

    @property
    def authorized(self):
        return self._state().get("authorized") is True

    @authorized.setter
    def authorized(self, value):
        # Opened for writing as it is: the engine made it owner-only.
        with open(self.filename, "w", encoding="utf-8") as handle:
            json.dump({"authorized": value}, handle)

    def close(self):
        pass

    def delete(self):
        try:
            os.remove(self.filename)
        except OSError:
            pass


class SentCode:
    def __init__(self, phone_code_hash):
        self.phone_code_hash = phone_code_hash


class ScriptedClient:
    def __init__(self, session, api_id, api_hash, **_settings):
        if not isinstance(api_id, int) or not api_hash:
            raise ValueError("api_id and api_hash are required")
        self.session = ScriptedSession(session + ".session")
        self._connected = False
        self._code_accepted = False

    # Connection

    def is_connected(self):
        return self._connected

    async def connect(self):
        if load_script().get("reachable") is False:
            raise ConnectionError("Connection to Telegram failed 3 time(s)")
        self._connected = True

    async def disconnect(self):
        self._connected = False

    def _online(self):
        if not self._connected:
            raise ConnectionError("Cannot send requests while disconnected")
        return load_script()

    def _signed_in(self):
        self._online()
        if not self.session.authorized:
            raise errors.AuthKeyUnregisteredError(request=None)

    # Sign-in

    async def is_user_authorized(self):
        self._online()
        return self.session.authorized

    async def get_me(self):
        self._signed_in()
        me = load_script().get("me", {})
        return types.User(id=777, first_name=me.get("first_name"), username=me.get("username"))

    async def send_code_request(self, phone):
        script = self._online()
        if phone != script["phone"]:
            raise errors.PhoneNumberInvalidError(request=None)
        return SentCode(script["phone_code_hash"])

    async def sign_in(self, phone=None, code=None, *, password=None, phone_code_hash=None, **_rest):
        script = self._online()
        if password is not None:
            if not self._code_accepted:
                raise errors.PhoneCodeEmptyError(request=None)
            if password != script.get("password"):
                raise errors.PasswordHashInvalidError(request=None)
        else:
            if phone != script["phone"] or phone_code_hash != script["phone_code_hash"]:
                raise errors.PhoneCodeExpiredError(request=None)
            if str(code) != script["code"]:
                raise errors.PhoneCodeInvalidError(request=None)
            self._code_accepted = True
            if script.get("password"):
                raise errors.SessionPasswordNeededError(request=None)
        self.session.authorized = True
        return await self.get_me()

    async def log_out(self):
        self._signed_in()
        self.session.authorized = False
        await self.disconnect()
        self.session.delete()
        return True

    # Chats and messages

    def _chats(self):
        return {entry["id"]: entry for entry in load_script().get("dialogs", [])}

    async def iter_dialogs(self, limit=None):
        self._signed_in()
        for entry in list(self._chats().values())[:limit]:
            yield make_dialog(self, entry)

    async def get_dialogs(self, limit=None):
        return [dialog async for dialog in self.iter_dialogs(limit)]

    async def get_input_entity(self, peer):
        self._signed_in()
        entry = self._chats().get(peer) if isinstance(peer, int) else None
        if entry is None:
            raise ValueError(f"Could not find the input entity for {peer!r}")
        return types.InputPeerChannel(channel_id=utils.resolve_id(entry["id"])[0], access_hash=1)

    def _messages_of(self, entity):
        chat_id = utils.get_peer_id(types.PeerChannel(entity.channel_id))
        entries = load_script().get("messages", {}).get(str(chat_id), [])
        return [(entry, make_message(entity.channel_id, entry)) for entry in entries]

    async def iter_messages(self, entity, limit=None, offset_id=0, **_rest):
        self._signed_in()
        shown = [pair for pair in self._messages_of(entity) if not offset_id or pair[1].id < offset_id]
        for _entry, message in shown[:limit]:
            yield message

    async def get_messages(self, entity, ids=None, **_rest):
        self._signed_in()
        return next((message for _entry, message in self._messages_of(entity) if message.id == ids), None)

    async def download_media(self, message, file=None, thumb=None, **_rest):
        self._signed_in()
        entry = next((e for e, m in self._messages_of(types.InputPeerChannel(message.peer_id.channel_id, 1))
                      if m.id == message.id), None)
        if entry is None:
            return None
        if thumb is not None:
            if not entry.get("thumb"):
                return None
            shutil.copyfile(entry["thumb"], file)
        else:
            with open(file, "wb") as handle:
                handle.write(b"\0" * int(entry.get("size", 1024)))
        return file


def make_dialog(client, entry):
    channel_id = utils.resolve_id(entry["id"])[0]
    channel = types.Channel(id=channel_id, title=entry.get("title", ""), photo=types.ChatPhotoEmpty(),
                            date=datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc),
                            broadcast=entry.get("kind") == "channel", megagroup=entry.get("kind") == "group",
                            noforwards=bool(entry.get("noforwards")), username=entry.get("username"),
                            access_hash=1)
    dialog = types.Dialog(peer=types.PeerChannel(channel_id), top_message=0, read_inbox_max_id=0,
                          read_outbox_max_id=0, unread_count=0, unread_mentions_count=0,
                          unread_reactions_count=0, notify_settings=types.PeerNotifySettings())
    return custom.Dialog(client, dialog, {utils.get_peer_id(channel): channel}, None)


def make_message(channel_id, entry):
    when = datetime.datetime.fromisoformat(entry.get("date", "2026-03-04T05:06:00+00:00"))
    kind = entry.get("kind", "doc")
    if kind == "photo":
        sizes = [types.PhotoSize(type="m", w=320, h=240, size=1000),
                 types.PhotoSize(type="x", w=800, h=600, size=int(entry.get("size", 5000)))]
        media = types.MessageMediaPhoto(photo=types.Photo(id=entry["id"], access_hash=2, file_reference=b"",
                                                          date=when, sizes=sizes, dc_id=2))
    else:
        attributes = [types.DocumentAttributeFilename(entry.get("file_name", "file.bin"))]
        if kind == "video":
            attributes.append(types.DocumentAttributeVideo(duration=10, w=320, h=240))
        elif kind == "audio":
            attributes.append(types.DocumentAttributeAudio(duration=5, voice=False))
        elif kind == "sticker":
            attributes.append(types.DocumentAttributeSticker(alt="x", stickerset=types.InputStickerSetEmpty()))
        thumbs = [types.PhotoSize(type="m", w=320, h=180, size=1000)] if entry.get("thumb") else None
        media = types.MessageMediaDocument(document=types.Document(
            id=entry["id"], access_hash=1, file_reference=b"", date=when,
            mime_type=entry.get("mime", "application/octet-stream"), size=int(entry.get("size", 1024)), dc_id=2,
            attributes=attributes, thumbs=thumbs))
    return types.Message(id=entry["id"], peer_id=types.PeerChannel(channel_id), date=when, message="", media=media)


def install():
    import telethon
    telethon.TelegramClient = ScriptedClient
