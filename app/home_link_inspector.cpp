/*
 * Sorts the JSON reply about an inspected link into one of four results: a failure notice, a photo
 * post, a confirmation sheet or YouTube data. route() tries them in that order and the first match
 * wins, so the order of its tests is part of the behaviour. The helpers keep no state and read the
 * reply in two ways: optionalText() and durationOf() throw InspectionReplyError on a wrong type,
 * while asText() converts whatever it finds. isCancelled() and needsSelfHeal() answer separate
 * questions that route() does not ask, so a cancelled reply passed to route() is sorted like any
 * other.
 */
#include "home_link_inspector.h"

#include "json_number.h"
#include "platform/desktop_storage_service.h"

namespace {

const QString kPrivate = QStringLiteral("PRIVATE_OR_UNAVAILABLE");
const QString kBridgeFailureTitle = QStringLiteral("رابط وسائط");

// Only a JSON true counts: a missing key, the number 1 and the text "true" all give false, because
// QJsonValue compares the type as well as the value.
bool isTrue(const QJsonObject &info, const QString &key)
{
    return info.value(key) == QJsonValue(true);
}

bool isYouTube(const QJsonObject &info)
{
    return isTrue(info, QStringLiteral("is_youtube"));
}

bool hasStatusError(const QJsonObject &info)
{
    return info.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("ERROR"));
}

// A missing key reads as undefined and an explicit null as null; both mean that the reply does not
// have the value.
bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

bool isPrivateReply(const QJsonObject &info)
{
    return info.value(QStringLiteral("error_code")) == QJsonValue(kPrivate);
}

// A YouTube answer that carries an error and nothing to choose from.
bool isYouTubeWithoutFormats(const QJsonObject &info)
{
    if (!isYouTube(info) || !isPresent(info.value(QStringLiteral("error"))))
        return false;
    const QJsonValue formats = info.value(QStringLiteral("formats"));
    // A formats value of the wrong type counts as empty here, so together with an error it ends as
    // a notice instead of reaching the throw in route().
    return !formats.isArray() || formats.toArray().isEmpty();
}

bool isFailure(const QJsonObject &info)
{
    // An ERROR status alone does not fail a YouTube reply: with status ERROR, an error text and
    // two formats, it still goes on to the choice of formats.
    return (hasStatusError(info) && !isYouTube(info)) || isYouTubeWithoutFormats(info);
}

// A value that must be text when the reply has it.
std::optional<QString> optionalText(const QJsonObject &info, const QString &key)
{
    const QJsonValue value = info.value(key);
    if (!isPresent(value))
        return std::nullopt;
    if (!value.isString())
        throw InspectionReplyError("the reply's " + key.toStdString() + " is not text");
    return value.toString();
}

QString asText(const QJsonObject &info, const QString &key)
{
    return jsonValueAsText(info.value(key));
}

qint64 durationOf(const QJsonObject &info)
{
    const QJsonValue value = info.value(QStringLiteral("duration"));
    if (!isPresent(value))
        return 0;
    if (!value.isDouble())
        throw InspectionReplyError("the reply's duration is not a number");
    return jsonTruncatedInteger(value);
}

HomeLinkInspector::FailureNotice failureNotice(const QJsonObject &info)
{
    HomeLinkInspector::FailureNotice notice;
    notice.isPrivate = isPrivateReply(info);
    const QString error = asText(info, QStringLiteral("error"));
    const QString message = asText(info, QStringLiteral("message"));
    // The error text wins over the message, and text made only of spaces counts as missing.
    // Trimming serves the test only; the notice keeps the text as it came.
    if (!error.trimmed().isEmpty())
        notice.message = error;
    else if (!message.trimmed().isEmpty())
        notice.message = message;
    else
        notice.message = QStringLiteral("تعذر جلب وسائط هذا الرابط، تأكد أنه عام وصحيح.");
    notice.title = asText(info, QStringLiteral("title"));
    // The bridge's stand-in title of a failed inspection names nothing.
    if (notice.title.isEmpty() || notice.title == kBridgeFailureTitle)
        notice.title = notice.isPrivate ? QStringLiteral("منشور خاص أو غير متاح") : QStringLiteral("تعذر فحص الرابط");
    notice.subtitle = asText(info, QStringLiteral("platform"));
    return notice;
}

std::optional<HomeLinkInspector::PhotoPost> photoPostOf(const QJsonObject &info)
{
    // Both conditions are needed: a non-empty image list and a flag from the table. Images without
    // a known flag fall through to the later cases of route().
    const QJsonValue images = info.value(QStringLiteral("images"));
    if (!images.isArray() || images.toArray().isEmpty())
        return std::nullopt;
    for (const PhotoPostRoute &row : HomeLinkInspector::photoPostRoutes()) {
        if (!isTrue(info, row.flag))
            continue;
        HomeLinkInspector::PhotoPost post;
        // Each entry is kept, in the reply's order, so the post has as many images as the list.
        for (const QJsonValue &image : images.toArray())
            post.images.append(jsonValueAsText(image));
        post.musicUrl = row.hasMusic ? asText(info, QStringLiteral("music_url")) : QString();
        post.platform = row.platform;
        const QString title = asText(info, QStringLiteral("title"));
        post.title = title.trimmed().isEmpty() ? row.fallbackTitle : title;
        return post;
    }
    return std::nullopt;
}

} // namespace

const QList<PhotoPostRoute> &HomeLinkInspector::photoPostRoutes()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The row order matters when a reply sets several flags, since photoPostOf()
    // takes the first match.
    static const QList<PhotoPostRoute> routes = {
        {QStringLiteral("is_instagram_gallery"), QStringLiteral("Instagram"), QStringLiteral("instagram_photos"), true},
        {QStringLiteral("is_tiktok_slideshow"), QStringLiteral("TikTok"), QStringLiteral("tiktok_photos"), true},
        {QStringLiteral("is_x_gallery"), QStringLiteral("X"), QStringLiteral("x_photos"), false},
        {QStringLiteral("is_pinterest_gallery"), QStringLiteral("Pinterest"), QStringLiteral("pinterest_photos"), false},
    };
    return routes;
}

bool HomeLinkInspector::isCancelled(const QJsonObject &info)
{
    return info.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("CANCELLED")) ||
           isTrue(info, QStringLiteral("cancelled"));
}

bool HomeLinkInspector::needsSelfHeal(const QJsonObject &info)
{
    // Asked first because a private reply may also carry an ERROR status, which would otherwise
    // give true below. Apart from this exclusion the result equals isFailure().
    if (isPrivateReply(info))
        return false;
    return isYouTubeWithoutFormats(info) || (hasStatusError(info) && !isYouTube(info));
}

HomeLinkInspector::Route HomeLinkInspector::route(const QJsonObject &info)
{
    if (isFailure(info))
        return failureNotice(info);
    if (std::optional<PhotoPost> post = photoPostOf(info))
        return *post;
    if (!isYouTube(info)) {
        Confirmation sheet;
        sheet.thumbnailUrl = optionalText(info, QStringLiteral("thumbnail"));
        // The fallback replaces only a missing or null title; an empty text stays empty.
        sheet.title = optionalText(info, QStringLiteral("title")).value_or(QStringLiteral("ملف وسائط جاهز للتحميل"));
        sheet.options.platformName = optionalText(info, QStringLiteral("platform"));
        sheet.options.durationSeconds = durationOf(info);
        sheet.options.fileSize = optionalText(info, QStringLiteral("file_size"));
        sheet.options.isImage = isTrue(info, QStringLiteral("is_image"));
        return sheet;
    }
    YouTubeInspectionData data;
    data.title = optionalText(info, QStringLiteral("title")).value_or(QStringLiteral("فيديو يوتيوب"));
    data.thumbnail = optionalText(info, QStringLiteral("thumbnail"));
    data.durationSeconds = durationOf(info);
    const QJsonValue formats = info.value(QStringLiteral("formats"));
    if (isPresent(formats) && !formats.isArray())
        throw InspectionReplyError("the reply's formats are not a list");
    // Missing or null formats pass the check above and become an empty array here, so the data can
    // arrive with no formats.
    data.formats = formats.toArray();
    return data;
}

// Needs no reply: only the title is set, and the other fields keep their defaults.
HomeLinkInspector::Confirmation HomeLinkInspector::fallbackConfirmation()
{
    Confirmation sheet;
    sheet.title = QStringLiteral("رابط وسائط جاهز للتحميل");
    return sheet;
}
