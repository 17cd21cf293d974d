"""Display texts: the Arabic messages the app shows as they are, and the number forms."""

import datetime
import math

# Failures, by kind. The app shows these to the user unchanged.
BAD_URL = "الرابط غير صالح، تأكد أنه يبدأ بـ \u2066http://\u2069 أو \u2066https://\u2069"
BAD_OUTPUT_PATH = "مسار حفظ التنزيلات غير صالح"
ROOT_MISSING = "مجلد التنزيلات غير موجود، أعد توصيل القرص الذي يحمله أو اختر مجلداً آخر من الإعدادات"
PRIVATE_OR_UNAVAILABLE = "هذا المنشور خاص أو محذوف أو غير متاح"
UNSUPPORTED = "هذا الرابط غير مدعوم أو لا يحتوي على وسائط قابلة للتحميل"
NETWORK = "تعذر الاتصال بالموقع، تحقق من اتصالك بالإنترنت ثم أعد المحاولة"
NOT_FOUND = "لم يُعثر على شيء في هذا الرابط، تأكد أنه صحيح وأن المحتوى ما زال منشوراً"
FORBIDDEN = "رفض الموقع الوصول إلى هذا الرابط، قد يكون المحتوى محمياً أو غير متاح في بلدك"
RATE_LIMITED = "يرفض الموقع الطلبات مؤقتاً لكثرتها، أعد المحاولة بعد قليل"
SERVER_ERROR = "يواجه الموقع عطلاً في خادمه حالياً، أعد المحاولة لاحقاً"
HTTP_REFUSED = "رفض الموقع هذا الطلب، تأكد من الرابط ثم أعد المحاولة"
REFUSED = "رفض الخادم الاتصال، تأكد من الرابط أو أعد المحاولة لاحقاً"
TIMEOUT = "انتهت مهلة انتظار رد الموقع، تحقق من اتصالك بالإنترنت ثم أعد المحاولة"
INSPECT_FAILED = "تعذر جلب وسائط هذا الرابط، تأكد أنه عام وصحيح."
DOWNLOAD_FAILED = "تعذر تنزيل الفيديو من الرابط المحدد"
FORMAT_UNAVAILABLE = "الجودة المطلوبة غير متاحة لهذا الفيديو"
UNSAFE_FILE_TYPE = "نوع الملف الذي يقدمه الموقع غير مسموح بحفظه"
ALREADY_DOWNLOADING = "هذا الرابط قيد التنزيل حالياً"
NO_FFMPEG = "لم يُعثر على FFmpeg، وهو لازم لهذه العملية"
DISK_ERROR = "تعذر الكتابة في مجلد التنزيلات، تحقق من المساحة والصلاحيات"
NO_SPACE_IN = "لا توجد مساحة كافية على القرص لحفظ التنزيل في المجلد "
CANNOT_WRITE_IN = "لا يسمح النظام بالكتابة في المجلد "
UNEXPECTED = "حدث خطأ غير متوقع في محرك التنزيل"
UNKNOWN_ACTION = "إجراء غير معروف: "

ALBUM_NO_ITEMS = "لم تصل أي صورة صالحة للتنزيل"
ALBUM_FAILED = "تعذر تنزيل أي عنصر من المنشور"
ALBUM_PAUSED = "تم إيقاف تنزيل عناصر المنشور"

TRIM_BAD_INPUT = "ملف الفيديو المصدر غير موجود"
TRIM_BAD_OUTPUT = "مسار ملف المقطع غير صالح"
TRIM_BAD_RANGE = "وقت النهاية يجب أن يكون بعد وقت البداية"
TRIM_FAILED = "تعذر اقتطاع المقطع من الفيديو"

# Stage texts start with "المرحلة": the app shows them in its status banner.
STAGE_MERGE = "المرحلة: دمج الصورة والصوت في ملف واحد..."
STAGE_FIXUP = "المرحلة: إصلاح الملف بعد التنزيل..."
STAGE_CONVERT = "المرحلة: معالجة الملف بعد التنزيل..."
STAGE_SECTION = "المرحلة: تنزيل واقتطاع الجزء المحدد..."


def isolate(text):
    """A left-to-right value (a path, an English detail) kept whole inside
    right-to-left text: without the isolate its brackets and stops move."""
    return "\u2066" + text + "\u2069"


def with_detail(message, detail):
    """The Arabic sentence, then the technical detail on a line of its own."""
    detail = " ".join((detail or "").split())
    return f"{message}\n{isolate(detail)}" if detail else message


def size_mb_text(num_bytes):
    """Megabytes with one decimal, as the history shows sizes ("12.3 MB")."""
    return f"{max(0, num_bytes) / 1048576:.1f} MB"


def human_size_text(num_bytes):
    """A size for a format row: the unit that reads best."""
    if num_bytes is None or num_bytes <= 0:
        return ""
    for unit, scale in (("GB", 1 << 30), ("MB", 1 << 20), ("KB", 1 << 10)):
        if num_bytes >= scale:
            return f"{num_bytes / scale:.1f} {unit}"
    return f"{int(num_bytes)} B"


def speed_text(bytes_per_sec):
    if not bytes_per_sec or bytes_per_sec <= 0 or not math.isfinite(bytes_per_sec):
        return ""
    if bytes_per_sec >= 1 << 20:
        return f"{bytes_per_sec / (1 << 20):.1f} MB/s"
    return f"{bytes_per_sec / 1024:.1f} KB/s"


def eta_text(seconds):
    if seconds is None or seconds < 0 or not math.isfinite(seconds):
        return "--:--"
    seconds = int(round(seconds))
    hours, rest = divmod(seconds, 3600)
    minutes, secs = divmod(rest, 60)
    return f"{hours:02d}:{minutes:02d}:{secs:02d}" if hours else f"{minutes:02d}:{secs:02d}"


def percent_text(fraction):
    return f"{max(0.0, min(1.0, fraction)) * 100:.1f}%"


def date_text(when=None):
    """The local date text of the history: year-MM-dd HH:mm."""
    when = when or datetime.datetime.now()
    return f"{when.year}-{when.month:02d}-{when.day:02d} {when.hour:02d}:{when.minute:02d}"
