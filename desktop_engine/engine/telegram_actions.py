"""The Telegram actions, through Telethon: sign-in, chats, media and downloads.

The session (the account's key) lives in the sessionDir the app hands over,
which is kept owner-only. The API id and hash come from the environment only.
Telethon runs on its own asyncio loop thread; each action waits for its result."""

import asyncio
import datetime
import os
import shutil
import threading

from . import folders, texts
from .inspection import as_text

CONNECT_SECONDS = 20
ACTION_SECONDS = 120
SESSION_NAME = "velmo"
THUMBS_FOLDER = "thumbs"

NO_LIBRARY = "مكتبة تيليجرام (Telethon) غير مثبتة على هذا الجهاز"
API_ID_VARIABLE = "VELMO_TG_API_ID"
API_HASH_VARIABLE = "VELMO_TG_API_HASH"
NO_CREDENTIALS = "ميزة تيليجرام غير مفعّلة في هذه النسخة: لم تُضبط بيانات واجهة تيليجرام "
BAD_SESSION_DIR = "مجلد جلسة تيليجرام غير صالح"
NO_PHONE = "يرجى إدخال رقم الهاتف"
NO_CODE = "يرجى إدخال رمز التحقق المستلم"
PASSWORD_NEEDED = "الحساب محمي بكلمة سر للتحقق بخطوتين"
UNAUTHORIZED = "انتهت جلسة تيليجرام، سجّل الدخول من جديد"
NOT_CONNECTED = "تعذر الاتصال بخوادم تيليجرام، تحقق من اتصالك بالإنترنت"
NO_MEDIA = "الرسالة غير موجودة أو لا تحتوي على وسائط"
NO_CHAT = "تعذر العثور على المحادثة المطلوبة"
UNEXPECTED = "حدث خطأ غير متوقع في تيليجرام"


def credentials():
    """(api id, api hash), or the names of the settings that are missing (an id
    that is not a number counts as missing)."""
    api_id = os.environ.get(API_ID_VARIABLE, "").strip()
    api_hash = os.environ.get(API_HASH_VARIABLE, "").strip()
    missing = [name for name, ok in ((API_ID_VARIABLE, api_id.isdigit()), (API_HASH_VARIABLE, bool(api_hash)))
               if not ok]
    return missing or (int(api_id), api_hash)


def missing_credentials_text(missing):
    # Each name is isolated so the Latin names keep their order inside the Arabic line.
    names = " و ".join(f"\u2068{name}\u2069" for name in missing)
    return f"{NO_CREDENTIALS}({names})"


def error(message, status="ERROR"):
    return {"status": status, "message": message, "error": message}


def prepare_session_dir(value):
    """The session folder, created owner-only (it holds the account's key in the
    clear); None when it is not a usable absolute path."""
    path = as_text(value).strip()
    if not path or not os.path.isabs(path):
        return None
    try:
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
    except OSError:
        return None
    return path


class TelegramService:
    def __init__(self):
        self._loop = None
        self._lock = threading.Lock()
        self._clients = {}

    def handle(self, action, params):
        session_dir = prepare_session_dir(params.get("sessionDir"))
        keys = credentials()
        failure = None
        if isinstance(keys, list):
            failure = missing_credentials_text(keys)
        elif not _library_present():
            failure = NO_LIBRARY
        elif not session_dir:
            failure = BAD_SESSION_DIR
        if failure and action == "tgLogout" and session_dir:
            remove_local_session(session_dir)  # forgetting the session here needs no Telegram
            return {"status": "SUCCESS", "remote": False}
        if failure:
            return error(failure)
        job = getattr(self, "_" + action)
        timeout = None if action == "tgDownloadMedia" else ACTION_SECONDS
        future = asyncio.run_coroutine_threadsafe(self._guarded(job, keys, session_dir, params), self._running_loop())
        try:
            return future.result(timeout)
        except Exception:  # the time-out, or the loop going away
            future.cancel()
            return error(NOT_CONNECTED)

    def close(self, timeout):
        if not self._loop:
            return
        future = asyncio.run_coroutine_threadsafe(self._disconnect_all(), self._loop)
        try:
            future.result(timeout)
        except Exception:
            pass

    def _running_loop(self):
        with self._lock:
            if self._loop is None:
                self._loop = asyncio.new_event_loop()
                threading.Thread(target=self._loop.run_forever, daemon=True).start()
            return self._loop

    async def _disconnect_all(self):
        for client in list(self._clients.values()):
            try:
                await asyncio.wait_for(client.disconnect(), 1)
            except Exception:
                pass

    async def _guarded(self, job, keys, session_dir, params):
        from telethon import errors
        try:
            return await job(keys, session_dir, params)
        except errors.SessionPasswordNeededError:
            return error(PASSWORD_NEEDED, "PASSWORD_NEEDED")
        except (errors.AuthKeyUnregisteredError, errors.UnauthorizedError):
            return error(UNAUTHORIZED, "UNAUTHORIZED")
        except errors.FloodWaitError as exc:
            return error(f"تم تجاوز عدد المحاولات المسموح، أعد المحاولة بعد {exc.seconds} ثانية")
        except errors.RPCError as exc:
            return error(_rpc_message(exc))
        except (asyncio.TimeoutError, ConnectionError, OSError):
            return error(NOT_CONNECTED)
        except Exception:
            return error(UNEXPECTED)

    async def _client(self, keys, session_dir):
        client = self._clients.get(session_dir)
        if client is None:
            client = self._clients[session_dir] = self._new_client(keys, session_dir)
        if not client.is_connected():
            await asyncio.wait_for(client.connect(), CONNECT_SECONDS)
        return client

    @staticmethod
    def _new_client(keys, session_dir):
        from telethon import TelegramClient
        _create_owner_only(os.path.join(session_dir, SESSION_NAME + ".session"))
        client = TelegramClient(os.path.join(session_dir, SESSION_NAME), keys[0], keys[1],
                                timeout=CONNECT_SECONDS, connection_retries=2, retry_delay=1,
                                request_retries=3, device_model="Velmo Media", app_version="2.0",
                                receive_updates=False)
        test_server = _test_server()
        if test_server:
            client.session.set_dc(client.session.dc_id, *test_server)
        return client

    # The actions, named after the protocol's.

    async def _tgCheckAuth(self, keys, session_dir, _params):
        client = await self._client(keys, session_dir)
        if not await client.is_user_authorized():
            return {"status": "SUCCESS", "is_authorized": False}
        return {"status": "SUCCESS", "is_authorized": True, **_account(await client.get_me())}

    async def _tgSendCode(self, keys, session_dir, params):
        phone = as_text(params.get("phone")).strip()
        if not phone:
            return error(NO_PHONE)
        client = await self._client(keys, session_dir)
        sent = await client.send_code_request(phone)
        return {"status": "SUCCESS", "phone_code_hash": sent.phone_code_hash}

    async def _tgSignIn(self, keys, session_dir, params):
        client = await self._client(keys, session_dir)
        password = as_text(params.get("password")).strip() if params.get("password") is not None else ""
        if password:  # the code was accepted already; the account asked for its password
            me = await client.sign_in(password=password)
        else:
            code = as_text(params.get("code")).strip()
            if not code:
                return error(NO_CODE)
            me = await client.sign_in(phone=as_text(params.get("phone")).strip(), code=code,
                                      phone_code_hash=as_text(params.get("phoneCodeHash")).strip())
        return {"status": "SUCCESS", **_account(me)}

    async def _tgGetDialogs(self, keys, session_dir, params):
        client = await self._client(keys, session_dir)
        if not await client.is_user_authorized():
            return error(UNAUTHORIZED, "UNAUTHORIZED")
        limit = _bounded(params.get("limit"), 100, 500)
        dialogs = []
        async for dialog in client.iter_dialogs(limit=limit):
            if dialog.is_channel or dialog.is_group:
                dialogs.append(describe_dialog(dialog))
        return {"status": "SUCCESS", "dialogs": dialogs}

    async def _tgGetMediaMessages(self, keys, session_dir, params):
        client = await self._client(keys, session_dir)
        if not await client.is_user_authorized():
            return error(UNAUTHORIZED, "UNAUTHORIZED")
        entity = await _entity(client, params.get("entityId"))
        if entity is None:
            return error(NO_CHAT)
        limit = _bounded(params.get("limit"), 50, 200)
        offset = _bounded(params.get("offsetId"), 0, 1 << 62)
        thumbs = os.path.join(session_dir, THUMBS_FOLDER, folders.safe_name(as_text(params.get("entityId")), "chat"))
        items = []
        async for message in client.iter_messages(entity, limit=limit * 4, offset_id=offset):
            if not has_media_file(message):
                continue
            items.append(describe_message(message, await _thumbnail(client, message, thumbs)))
            if len(items) >= limit:
                break
        return {"status": "SUCCESS", "items": items}

    async def _tgDownloadMedia(self, keys, session_dir, params):
        root = as_text(params.get("outputPath")).strip()
        if not folders.valid_root(root):
            return error(texts.BAD_OUTPUT_PATH)
        client = await self._client(keys, session_dir)
        if not await client.is_user_authorized():
            return error(UNAUTHORIZED, "UNAUTHORIZED")
        entity = await _entity(client, params.get("entityId"))
        message_id = _bounded(params.get("messageId"), 0, 1 << 62)
        message = await client.get_messages(entity, ids=message_id) if entity is not None and message_id else None
        if message is None or not has_media_file(message):
            return error(NO_MEDIA)
        name = folders.safe_name(file_name(message), f"telegram_{message.id}")
        target = os.path.join(folders.kind_folder(root, folders.TELEGRAM_FOLDER), name)
        expected = message.file.size or 0
        existing = os.path.isfile(target) and expected and folders.file_size(target) == expected
        if not existing:
            target = _free_name(target)
            partial = target + ".part"
            try:
                await client.download_media(message, file=partial)
                os.replace(partial, target)
            finally:
                if os.path.exists(partial):
                    os.remove(partial)
        size = folders.file_size(target)
        return {"status": "SUCCESS", "filePath": target, "fileSize": texts.size_mb_text(size),
                "title": os.path.basename(target), "date": texts.date_text(), "isExisting": bool(existing)}

    async def _tgLogout(self, keys, session_dir, _params):
        """Signs the session out at Telegram when it can be reached, and always
        forgets it here: the key file and the chats' thumbnails go, so the
        account is not signed in again at the next start."""
        client = self._clients.pop(session_dir, None)
        reached = False
        try:
            if client is None:
                client = self._new_client(keys, session_dir)
            if not client.is_connected():
                await asyncio.wait_for(client.connect(), CONNECT_SECONDS)
            reached = await asyncio.wait_for(client.log_out(), CONNECT_SECONDS)
        except Exception:  # unreachable or refused: the local session goes all the same
            pass
        finally:
            await _close_client(client)
            remove_local_session(session_dir)
        return {"status": "SUCCESS", "remote": bool(reached)}


def remove_local_session(session_dir):
    for suffix in (".session", ".session-journal"):
        path = os.path.join(session_dir, SESSION_NAME + suffix)
        if os.path.isfile(path) and not os.path.islink(path):
            os.remove(path)
    thumbs = os.path.join(session_dir, THUMBS_FOLDER)
    if os.path.isdir(thumbs) and not os.path.islink(thumbs):
        shutil.rmtree(thumbs, ignore_errors=True)


async def _close_client(client):
    """Disconnecting writes the session once more, so it runs before the files
    are removed; the file is closed afterwards whatever happened."""
    if client is None:
        return
    try:
        await asyncio.wait_for(client.disconnect(), 2)
    except Exception:
        pass
    try:
        client.session.close()
    except Exception:
        pass


def _library_present():
    try:
        import telethon  # noqa: F401  (present on Debian as python3-telethon)
    except ImportError:
        return False
    return True


def _create_owner_only(path):
    """The session file is made before Telethon opens it, so it never exists
    readable by others."""
    try:
        os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o600))
        os.chmod(path, 0o600)
    except OSError:
        pass


def _test_server():
    """Tests point the client at a local address (only in test mode), so no
    test ever reaches Telegram."""
    if "VELMO_TEST_MODE" not in os.environ:
        return None
    host, _, port = os.environ.get("VELMO_TG_TEST_SERVER", "").rpartition(":")
    return (host, int(port)) if host and port.isdigit() else None


def _bounded(value, default, upper):
    try:
        number = int(value)
    except (TypeError, ValueError):
        return default
    return max(0, min(upper, number))


def _rpc_message(exc):
    known = {
        "PhoneNumberInvalidError": "رقم الهاتف غير صالح",
        "PhoneNumberBannedError": "رقم الهاتف محظور من تيليجرام",
        "PhoneNumberUnoccupiedError": "هذا الرقم غير مسجل في تيليجرام",
        "PhoneCodeInvalidError": "رمز التحقق غير صحيح",
        "PhoneCodeExpiredError": "انتهت صلاحية رمز التحقق، اطلب رمزاً جديداً",
        "PhoneCodeEmptyError": NO_CODE,
        "PasswordHashInvalidError": "كلمة المرور غير صحيحة",
        "ChannelPrivateError": "هذه القناة خاصة أو لم تعد عضواً فيها",
    }
    return known.get(type(exc).__name__) or f"رفض تيليجرام الطلب ({getattr(exc, 'message', '') or type(exc).__name__})"


def _account(user):
    account = {"first_name": getattr(user, "first_name", None) or ""}
    if getattr(user, "last_name", None):
        account["last_name"] = user.last_name
    if getattr(user, "username", None):
        account["username"] = user.username
    return account


async def _entity(client, entity_id):
    """The chat of an id from the chats list; ids not yet in the session's
    cache are found by loading the chats once."""
    try:
        peer = int(entity_id)
    except (TypeError, ValueError):
        peer = as_text(entity_id).strip()
        if not peer:
            return None
    try:
        return await client.get_input_entity(peer)
    except ValueError:
        await client.get_dialogs(limit=None)
        try:
            return await client.get_input_entity(peer)
        except ValueError:
            return None


def describe_dialog(dialog):
    entity = dialog.entity
    entry = {
        "id": dialog.id,
        "title": dialog.name or getattr(entity, "title", "") or "",
        "is_channel": bool(getattr(entity, "broadcast", False)),
        "is_restricted": bool(getattr(entity, "noforwards", False)),
    }
    if getattr(entity, "username", None):
        entry["username"] = entity.username
    return entry


def has_media_file(message):
    from telethon.tl import types
    return isinstance(message.media, (types.MessageMediaPhoto, types.MessageMediaDocument)) and \
        (message.photo is not None or message.document is not None) and message.sticker is None


def file_name(message):
    name = message.file.name if message.file else None
    if name:
        return name
    ext = (message.file.ext if message.file else "") or ""
    kind = "photo" if message.photo else "video" if message.video else "audio" if (message.audio or message.voice) \
        else "file"
    return f"{kind}_{message.id}{ext}"


def describe_message(message, thumb_path):
    is_photo = message.photo is not None
    is_video = bool(message.video or message.video_note or message.gif)
    is_audio = bool(message.audio or message.voice)
    ext = ((message.file.ext if message.file else "") or "").lstrip(".").upper()
    return {
        "id": message.id,
        "is_video": is_video,
        "is_photo": is_photo,
        "is_audio": is_audio,
        "is_doc": not (is_photo or is_video or is_audio),
        "doc_ext": ext or "FILE",
        "thumb": thumb_path,
        "file_name": file_name(message),
        "size_str": texts.human_size_text(message.file.size if message.file else 0),
        "date": texts.date_text(_local(message.date)),
    }


def _local(when):
    if not isinstance(when, datetime.datetime):
        return None
    return when.astimezone() if when.tzinfo else when


async def _thumbnail(client, message, folder):
    """A small preview file of the item, kept between loads; empty when it has none."""
    path = os.path.join(folder, f"{message.id}.jpg")
    if os.path.isfile(path):
        return path
    if message.photo is not None:
        sizes = [s for s in message.photo.sizes if getattr(s, "type", "") in ("m", "x", "s")]
        thumb = sizes[0] if sizes else -1
    elif message.document is not None and message.document.thumbs:
        thumb = -1
    else:
        return ""
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        saved = await client.download_media(message, file=path, thumb=thumb)
    except Exception:
        return ""
    return saved if isinstance(saved, str) and os.path.isfile(saved) else ""


def _free_name(path):
    stem, ext = os.path.splitext(path)
    candidate, number = path, 1
    while os.path.lexists(candidate):
        number += 1
        candidate = f"{stem} ({number}){ext}"
    return candidate
