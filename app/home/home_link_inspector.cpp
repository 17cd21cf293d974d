/*
 * Inspects a link through the download service and turns the JSON reply into one of four outcomes:
 * a failure dialog, a photo picker, a confirmation sheet, or YouTube data passed to a handler.
 * inspectAndRoute drives the work: it fetches the reply, may let the engine heal itself and fetch
 * once more, then route() classifies the reply and openRoute() shows the result. After each wait
 * the request number is checked again, so an outdated inspection leaves the page alone. An
 * exception on the way, such as one for a wrongly typed field, ends in a plain confirmation sheet
 * instead of a dead end.
 */
#include "home/home_link_inspector.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_text_block.h"
#include "home/download_dialogs.h"
#include "services/download_pipeline_services.h"
#include "services/download_service.h"
#include "services/json_number.h"
#include "platform/json_text.h"

#include <QPointer>

namespace {

const QString kPrivate = QStringLiteral("PRIVATE_OR_UNAVAILABLE");
const QString kBridgeFailureTitle = QStringLiteral("رابط وسائط");

// Strict comparison: a missing key, the number 1 and the text "true" all count as false.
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

// QJsonObject::value() gives undefined for a missing key, so an absent field and an explicit null
// are treated alike.
bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

bool isPrivateReply(const QJsonObject &info)
{
    return info.value(QStringLiteral("error_code")) == QJsonValue(kPrivate);
}

// A YouTube answer that reports a failure (an "error", or the "ERROR" status
// with its "message") and has nothing to choose from.
bool isYouTubeWithoutFormats(const QJsonObject &info)
{
    // An error alone does not make a YouTube reply a failure: with at least one format it still
    // goes on to the trimmer data. Whatever "error" holds counts unless it is null, so
    // {"is_youtube": true, "error": "", "formats": []} is a failure.
    if (!isYouTube(info) || (!isPresent(info.value(QStringLiteral("error"))) && !hasStatusError(info)))
        return false;
    const QJsonValue formats = info.value(QStringLiteral("formats"));
    return !formats.isArray() || formats.toArray().isEmpty();
}

bool isFailure(const QJsonObject &info)
{
    // For other links the "ERROR" status decides by itself; an "error" field without that status
    // does not stop the routing.
    return (hasStatusError(info) && !isYouTube(info)) || isYouTubeWithoutFormats(info);
}

// A value that must be text when the reply has it.
std::optional<QString> optionalText(const QJsonObject &info, const QString &key)
{
    const QJsonValue value = info.value(key);
    if (!isPresent(value))
        return std::nullopt;
    // A wrong type throws instead of reading as absent; the catch in inspectAndRoute then offers
    // the plain sheet.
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
    // Qt reports whole JSON numbers as double too, so 90 and 90.5 both pass, while the text "90"
    // throws.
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
    // Blank texts are passed over: an error of two spaces with the message "Gone" shows "Gone".
    // Trimming serves the test only; the chosen text is shown as it came.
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

// Needs both a non-empty image list and one of the table's flags; otherwise the result is empty
// and route() goes on with the other kinds. Rows are tried in table order, so the first true flag
// wins if a reply sets several.
std::optional<HomeLinkInspector::PhotoPost> photoPostOf(const QJsonObject &info)
{
    const QJsonValue images = info.value(QStringLiteral("images"));
    if (!images.isArray() || images.toArray().isEmpty())
        return std::nullopt;
    for (const PhotoPostRoute &row : HomeLinkInspector::photoPostRoutes()) {
        if (!isTrue(info, row.flag))
            continue;
        HomeLinkInspector::PhotoPost post;
        for (const QJsonValue &image : images.toArray())
            post.images.append(jsonValueAsText(image));
        // For a platform without music the reply's "music_url" is ignored, even when present.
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
    // Each row holds the reply's flag, the platform name, the title used when the reply's own is
    // blank, and whether music is read. The list is built on the first call and lives on, so the
    // returned reference stays valid.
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

// The same failures as isFailure, less the private ones: a private post skips the heal and the
// second fetch and goes straight to its notice.
bool HomeLinkInspector::needsSelfHeal(const QJsonObject &info)
{
    if (isPrivateReply(info))
        return false;
    return isYouTubeWithoutFormats(info) || (hasStatusError(info) && !isYouTube(info));
}

// The order matters. Failures come first, so an "ERROR" reply that carries images still gives a
// notice; photo posts come before the YouTube split, so a photo flag outranks is_youtube.
// Cancelled replies are not recognised here, so the caller must sort them out beforehand. Throws
// InspectionReplyError when a field it reads strictly has the wrong type.
HomeLinkInspector::Route HomeLinkInspector::route(const QJsonObject &info)
{
    if (isFailure(info))
        return failureNotice(info);
    if (std::optional<PhotoPost> post = photoPostOf(info))
        return *post;
    if (!isYouTube(info)) {
        Confirmation sheet;
        sheet.thumbnailUrl = optionalText(info, QStringLiteral("thumbnail"));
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
    // A missing or null list is accepted and becomes an empty array; any other type throws.
    if (isPresent(formats) && !formats.isArray())
        throw InspectionReplyError("the reply's formats are not a list");
    data.formats = formats.toArray();
    return data;
}

HomeLinkInspector::Confirmation HomeLinkInspector::fallbackConfirmation()
{
    Confirmation sheet;
    sheet.title = QStringLiteral("رابط وسائط جاهز للتحميل");
    return sheet;
}

namespace {

void showFailureDialog(QWidget *context, const HomeLinkInspector::FailureNotice &notice)
{
    auto *message = new AppTextBlock(notice.message, TextStyle{QColor::fromRgba(AppPalette::dialogText), 13}, 1.5);
    message->setObjectName(QStringLiteral("failureMessage"));
    // The tap comes after this function has returned, so the lambda holds a guarded pointer that
    // turns null if the message widget is deleted first.
    QPointer<QWidget> messageHandle(message);
    AppLuxuryButton::Options ok;
    ok.label = QStringLiteral("حسناً");
    ok.color = QColor::fromRgba(AppPalette::violet);
    ok.onTap = [messageHandle] { AppDialogs::close(messageHandle.data(), true); };
    auto *okButton = new AppLuxuryButton(ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    AppDialogOptions options;
    options.actions = {okButton};
    options.showCloseButton = false;
    options.subtitle = notice.subtitle;
    // Nobody waits for the answer: the dialog only informs.
    AppDialogs::show<bool>(context, message, notice.isPrivate ? QStringLiteral("lock") : QStringLiteral("error_outline"),
                           notice.title, options);
}

// Each branch reports the end of the busy state before it opens anything. A null context means the
// page is gone: the dialogs and sheets are skipped, but YouTube data is still handed over.
// onStatus is called without a check, so it must be set; inspectAndRoute passes a wrapper that
// copes with a missing handler.
void openRoute(QWidget *context, const InspectionHandlers &handlers, HomeLinkInspector::Route route)
{
    if (auto *notice = std::get_if<HomeLinkInspector::FailureNotice>(&route)) {
        handlers.onStatus(false, notice->message, true);
        if (context)
            showFailureDialog(context, *notice);
    } else if (auto *post = std::get_if<HomeLinkInspector::PhotoPost>(&route)) {
        handlers.onStatus(false, QString(), false);
        if (!context)
            return;
        // The callback can run after this call has returned, when handlers and route may no longer
        // exist, so it captures its own copies.
        auto onGallery = handlers.onGalleryDownload;
        const QString title = post->title;
        const QString platform = post->platform;
        showGalleryImagesBottomSheet(
            context, post->images, post->musicUrl,
            [onGallery, title, platform](QStringList selected, std::optional<QString> musicUrl) {
                if (onGallery)
                    onGallery({title, std::move(selected), platform, std::move(musicUrl)});
            },
            post->platform);
    } else if (auto *sheet = std::get_if<HomeLinkInspector::Confirmation>(&route)) {
        handlers.onStatus(false, QString(), false);
        if (!context)
            return;
        auto onConfirm = handlers.onConfirm;
        const QString title = sheet->title;
        const std::optional<QString> thumbnail = sheet->thumbnailUrl;
        showDownloadConfirmationSheet(
            context, handlers.onCancel,
            [onConfirm, title, thumbnail] {
                if (onConfirm)
                    onConfirm(title, thumbnail);
            },
            sheet->thumbnailUrl, sheet->title, sheet->options);
    } else if (auto *data = std::get_if<YouTubeInspectionData>(&route)) {
        handlers.onStatus(false, QString(), false);
        if (handlers.onYouTubeData)
            handlers.onYouTubeData(*data);
    }
}

} // namespace

QCoro::Task<> HomeLinkInspector::inspectAndRoute(QWidget *context, InspectionHandlers handlers, int requestId,
                                                 QString url)
{
    // The page can be deleted during any of the waits below; the guarded pointer then reads as
    // null. The handlers are taken by value and live in the coroutine's frame, which keeps the
    // by-reference lambdas below valid across the waits.
    const QPointer<QWidget> page(context);
    const auto current = [&] { return !handlers.isRequestCurrent || handlers.isRequestCurrent(requestId); };
    const auto status = [&](bool loading, const QString &message, bool isError) {
        if (handlers.onStatus)
            handlers.onStatus(loading, message, isError);
    };
    // The wrapper put in here refers to this coroutine's frame, so it may be called only while the
    // coroutine runs and must not be kept in a sheet's callback.
    InspectionHandlers routed = handlers;
    routed.onStatus = status;

    bool failed = false;
    try {
        status(true, QStringLiteral("جاري تحليل الرابط..."), false);
        QJsonObject info = co_await DownloadService::instance().getVideoInfo(url);
        // A later inspection may have taken over during the wait. This one then leaves without a
        // status, since clearing the banner would wipe the newer one's message.
        if (!current())
            co_return;
        // Tested before the heal, because a reply with both "cancelled": true and the "ERROR"
        // status would otherwise start an engine update after the user had cancelled.
        if (isCancelled(info)) {
            status(false, QStringLiteral("تم إلغاء عملية الفحص بالكامل"), false);
            co_return;
        }
        if (needsSelfHeal(info)) {
            status(true, QStringLiteral("جاري فحص تحديث تلقائي للمحرك وإعادة المحاولة..."), false);
            const bool healed = co_await DownloadPipelineServices::current().attemptSelfHeal();
            if (!current())
                co_return;
            // Without a successful heal the first reply stays in info and is routed as the failure
            // it is. After a heal the link is fetched once more and not healed again, so there are
            // at most two fetches.
            if (healed) {
                info = co_await DownloadService::instance().getVideoInfo(url);
                if (!current())
                    co_return;
                // The retry may have been cancelled as well.
                if (isCancelled(info)) {
                    status(false, QStringLiteral("تم إلغاء عملية الفحص بالكامل"), false);
                    co_return;
                }
            }
        }
        // route() runs before openRoute() is entered, so a malformed reply throws before anything
        // is shown.
        openRoute(page.data(), routed, route(info));
    } catch (...) {
        failed = true;
    }
    // The catch only notes the failure. The request is checked again here because the exception
    // may have come out of a wait, past the checks above.
    if (!failed || !current())
        co_return;
    // The busy message may still be up from before the exception, so it is cleared even if the
    // page is gone.
    status(false, QString(), false);
    if (page) {
        const Confirmation fallback = fallbackConfirmation();
        auto onConfirm = handlers.onConfirm;
        showDownloadConfirmationSheet(
            page.data(), handlers.onCancel,
            [onConfirm] {
                // No usable reply exists here, so the download is confirmed without a title or
                // thumbnail.
                if (onConfirm)
                    onConfirm(std::nullopt, std::nullopt);
            },
            fallback.thumbnailUrl, fallback.title, fallback.options);
    }
}
