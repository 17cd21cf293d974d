/*
 * Translates between the download pages and the platform bridge in both directions. Outgoing
 * operations pack their arguments into a map and go through invoke(), which picks the test invoker
 * or the bridge; replies that carry JSON text are decoded before they return. Incoming calls
 * arrive in receiveEvent() once initialize() has registered it, and leave as signals. The
 * operations differ in how failures end: some throw to the caller, others answer a fallback value
 * or swallow the error. The list of in-app share packages is shared state, refreshed from the
 * stored preferences and from edits.
 */
#include "services/download_service.h"

#include "services/json_number.h"
#include "platform/json_text.h"
#include "platform/engine_hotfix_service.h"
#include "platform/platform_bridge.h"

#include <QJsonDocument>

namespace {

// Lists cross the bridge as compact JSON text inside one string argument: the entries a and b
// become ["a","b"], and an empty array becomes [].
QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// An event argument as a JSON value, so numbers keep their 64-bit form.
QJsonValue eventValue(const QVariantMap &arguments, const QString &key)
{
    return QJsonValue::fromVariant(arguments.value(key));
}

QStringList defaultSharePackages()
{
    return {QStringLiteral("com.whatsapp"), QStringLiteral("org.telegram.messenger"),
            QStringLiteral("com.instagram.android")};
}

} // namespace

// The observable starts with the default packages, so it has a usable list before any preference
// is read; sharePackagesLoaded() stays false until a list arrives through
// updateInAppSharePackagesCache().
DownloadService::DownloadService() : inAppSharePackages(defaultSharePackages()) {}

DownloadService &DownloadService::instance()
{
    static DownloadService service;
    return service;
}

void DownloadService::initialize()
{
    if (m_initialized)
        return;
    // Set before the handler is registered, so a repeated call returns early and does not register
    // a second time.
    m_initialized = true;
    PlatformBridge::instance().setMethodCallHandler(
        [](PlatformCall call) { return DownloadService::instance().receiveEvent(std::move(call)); });
}

// The call is taken by value and lives in the coroutine frame, which keeps the args reference
// below valid for the whole body. A method name that matches no branch is ignored without an
// error.
QCoro::Task<> DownloadService::receiveEvent(PlatformCall call)
{
    const QVariantMap &args = call.arguments;
    if (call.method == QLatin1String("onProgress")) {
        DownloadProgress progress;
        // A missing or non-numeric progress reads as 0. The value is passed on as received,
        // without clamping it to the 0 to 1 range.
        progress.progress = eventValue(args, QStringLiteral("progress")).toDouble(0);
        progress.percent = platformValueAsText(args.value(QStringLiteral("percent")));
        progress.speed = platformValueAsText(args.value(QStringLiteral("speed")));
        progress.eta = platformValueAsText(args.value(QStringLiteral("eta")));
        progress.url = platformValueAsText(args.value(QStringLiteral("url")));
        progress.downloaded = jsonTruncatedInteger(eventValue(args, QStringLiteral("downloaded")));
        progress.total = jsonTruncatedInteger(eventValue(args, QStringLiteral("total")));
        emit onProgress(progress);
    } else if (call.method == QLatin1String("onSharedTextReceived")) {
        const QString text = platformValueAsText(args.value(QStringLiteral("text")));
        // An event without text is dropped here, so listeners of this signal can rely on a
        // non-empty string.
        if (!text.isEmpty())
            emit onSharedTextReceived(text);
    } else if (call.method == QLatin1String("onQuickDownloadClicked")) {
        emit onQuickDownloadClicked();
    } else if (call.method == QLatin1String("onIslamicReminder")) {
        const QString text = platformValueAsText(args.value(QStringLiteral("text")));
        if (!text.isEmpty())
            emit onIslamicReminder(text);
    } else if (call.method == QLatin1String("onThumbnailsUpdated")) {
        emit onThumbnailsUpdated();
    }
    co_return;
}

QCoro::Task<QVariant> DownloadService::invoke(QString method, QVariantMap arguments)
{
    // The test invoker is looked up on every call, so installing or clearing it affects the next
    // operation without rebuilding the service.
    if (m_invoker)
        co_return co_await m_invoker(std::move(method), std::move(arguments));
    co_return co_await PlatformBridge::instance().invoke(std::move(method), std::move(arguments));
}

// Shared path for operations that answer with a JSON object. An absent or empty text yields {} or,
// with emptyIsError, an object with status ERROR and a message, so download callers find a status
// in either case. Text that parses to something else, such as a list, or does not parse at all
// throws PlatformCallError. Exceptions from the call itself also pass through to the caller.
QCoro::Task<QJsonObject> DownloadService::invokeForObject(QString method, QVariantMap arguments, bool emptyIsError)
{
    // The method name is copied, not moved, because the cast and the error text below still need
    // it after the call.
    const QVariant reply = co_await invoke(method, std::move(arguments));
    const QString text = castPlatformReply<QString>(reply, method).value_or(QString());
    if (text.isEmpty()) {
        if (!emptyIsError)
            co_return QJsonObject();
        co_return QJsonObject{{QStringLiteral("status"), QStringLiteral("ERROR")},
                              {QStringLiteral("message"), noEngineReplyMessage()}};
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        throw PlatformCallError(QStringLiteral("the reply of \"%1\" is not a JSON object").arg(method));
    co_return document.object();
}

// The await has to stay inside the try block: a failed task rethrows at the point where it is
// awaited, so returning the task unawaited would let the exception escape.
QCoro::Task<> DownloadService::invokeIgnoringFailure(QString method, QVariantMap arguments)
{
    try {
        co_await invoke(std::move(method), std::move(arguments));
    } catch (...) {
    }
}

QCoro::Task<QJsonObject> DownloadService::getVideoInfo(QString url)
{
    QVariantMap arguments{{QStringLiteral("url"), url}};
    co_return co_await invokeForObject(QStringLiteral("getVideoInfo"), std::move(arguments), false);
}

QCoro::Task<QJsonObject> DownloadService::downloadVideo(QString url, QString path, std::optional<QString> formatId,
                                                        double startTime, double endTime)
{
    QVariantMap arguments{{QStringLiteral("url"), url},
                          {QStringLiteral("path"), path},
                          {QStringLiteral("startTime"), startTime},
                          {QStringLiteral("endTime"), endTime}};
    // Without a chosen format the key is left out altogether, unlike musicUrl and the url of
    // cancelDownload(), which are sent as a null value.
    if (formatId)
        arguments.insert(QStringLiteral("formatId"), *formatId);
    co_return co_await invokeForObject(QStringLiteral("downloadVideo"), std::move(arguments), true);
}

// The images travel as JSON text, title and musicUrl as separate arguments. An empty url is
// omitted. Like downloadVideo(), an empty reply comes back as an ERROR object and not as {}.
QCoro::Task<QJsonObject> DownloadService::downloadGalleryImages(QStringList images, std::optional<QString> musicUrl,
                                                                QString title, QString url)
{
    // The music link always goes along; the bridge drops it when it is none.
    QVariantMap arguments{{QStringLiteral("images"), jsonText(QJsonArray::fromStringList(images))},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("musicUrl"), musicUrl ? QVariant(*musicUrl) : QVariant()}};
    if (!url.isEmpty())
        arguments.insert(QStringLiteral("url"), url);
    co_return co_await invokeForObject(QStringLiteral("downloadTikTokImages"), std::move(arguments), true);
}

QCoro::Task<> DownloadService::pauseDownload(QString url)
{
    QVariantMap arguments{{QStringLiteral("url"), url}};
    co_await invokeIgnoringFailure(QStringLiteral("pauseDownload"), std::move(arguments));
}

QCoro::Task<> DownloadService::cancelDownload(std::optional<QString> url)
{
    // The key is present even without a link; its value is then an invalid QVariant, which tells
    // the receiver that no particular download was named.
    QVariantMap arguments{{QStringLiteral("url"), url ? QVariant(*url) : QVariant()}};
    co_await invokeIgnoringFailure(QStringLiteral("cancelDownload"), std::move(arguments));
}

QCoro::Task<QList<NormalizedHistoryEntry>> DownloadService::getHistory()
{
    const std::optional<JsonArrayElements> stored = co_await reloadHistory();
    QList<NormalizedHistoryEntry> entries;
    // The test of stored comes first in the condition, so a failed reload skips the loop and gives
    // an empty list. Callers that must tell a failure from an empty history use reloadHistory()
    // instead.
    for (int i = 0; stored && i < stored->size(); ++i)
        entries.append(AlbumInfo::normalizeHistoryItem(stored->at(i)));
    co_return entries;
}

QCoro::Task<std::optional<JsonArrayElements>> DownloadService::reloadHistory()
{
    try {
        const QVariant reply = co_await invoke(QStringLiteral("getHistory"));
        const QString text = castPlatformReply<QString>(reply, QStringLiteral("getHistory")).value_or(QString());
        if (text.isEmpty())
            co_return std::nullopt;
        co_return JsonArrayElements::split(text.toUtf8());
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> DownloadService::deleteHistoryItem(QString path, QString albumDir, QString url)
{
    // The path goes along even when it is empty; only albumDir and url are left out in that case.
    QVariantMap arguments{{QStringLiteral("path"), path}};
    if (!albumDir.isEmpty())
        arguments.insert(QStringLiteral("albumDir"), albumDir);
    if (!url.isEmpty())
        arguments.insert(QStringLiteral("url"), url);
    co_await invoke(QStringLiteral("deleteHistoryItem"), std::move(arguments));
}

QCoro::Task<std::optional<QJsonObject>> DownloadService::getShareAppsPreferences()
{
    try {
        const QVariant reply = co_await invoke(QStringLiteral("getShareAppsPreferences"));
        const QString text =
            castPlatformReply<QString>(reply, QStringLiteral("getShareAppsPreferences")).value_or(QString());
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            co_return std::nullopt;
        const QJsonObject preferences = document.object();
        // Refreshes the shared package list as a side effect before the preferences are returned.
        // This runs inside the try block, so an exception from it also ends as none.
        syncInAppPackagesFromPrefRaw(jsonValueAsText(preferences.value(QStringLiteral("inAppApps"))));
        co_return preferences;
    } catch (...) {
        co_return std::nullopt;
    }
}

void DownloadService::syncInAppPackagesFromPrefRaw(const QString &raw)
{
    // A blank text keeps the current list; a stored empty list empties it.
    if (raw.trimmed().isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(raw.toUtf8());
    // Text that is not a JSON list leaves both the current packages and the loaded flag untouched,
    // just as blank text does.
    if (!document.isArray())
        return;
    QStringList packages;
    // An entry that is not an object contributes an empty string, which
    // updateInAppSharePackagesCache() filters out. For example [{"package":" a.b "}, 5] first
    // gives " a.b " and "", and the cache ends up with just "a.b".
    for (const QJsonValue &entry : document.array())
        packages.append(entry.isObject() ? jsonValueAsText(entry.toObject().value(QStringLiteral("package")))
                                         : QString());
    updateInAppSharePackagesCache(packages);
}

QCoro::Task<> DownloadService::updateSelectedShareApps(QJsonArray entries)
{
    QVariantMap arguments{{QStringLiteral("apps"), jsonText(entries)}};
    co_await invokeIgnoringFailure(QStringLiteral("updateSelectedShareApps"), std::move(arguments));
}

QCoro::Task<> DownloadService::updateInAppShareApps(QJsonArray entries)
{
    QStringList packages;
    for (const QJsonValue &entry : std::as_const(entries))
        packages.append(jsonValueAsText(entry.toObject().value(QStringLiteral("package"))));
    // The cache changes before the bridge is asked to store the list, so the pages see the new
    // choice at once. It also stays changed when storing fails, because that failure is swallowed
    // below.
    updateInAppSharePackagesCache(packages);
    QVariantMap arguments{{QStringLiteral("apps"), jsonText(entries)}};
    co_await invokeIgnoringFailure(QStringLiteral("updateInAppShareApps"), std::move(arguments));
}

// Normalizes the ids by trimming them and dropping blank ones; order and duplicates are kept. An
// empty result is a valid selection and replaces the previous list.
void DownloadService::updateInAppSharePackagesCache(const QStringList &packageIds)
{
    QStringList packages;
    for (const QString &id : packageIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            packages.append(trimmed);
    }
    // Set ahead of the observable, so an observer reacting to the new list already finds
    // sharePackagesLoaded() true.
    m_sharePackagesLoaded = true;
    inAppSharePackages.set(packages);
}

// Answers true whenever the state is unknown: the call failed, the reply is no map, or the flag is
// absent or null. A flag that is present must be a real boolean to count, so true gives true,
// while the number 1 or the text "true" gives false.
QCoro::Task<bool> DownloadService::isQuickServiceEnabled()
{
    try {
        const QVariant reply = co_await invoke(QStringLiteral("getDeviceInfo"));
        if (reply.typeId() != QMetaType::QVariantMap)
            co_return true;
        const QVariant flag = reply.toMap().value(QStringLiteral("isQuickService"));
        if (!flag.isValid() || flag.isNull())
            co_return true;
        co_return flag.typeId() == QMetaType::Bool && flag.toBool();
    } catch (...) {
        co_return true;
    }
}

// A failed call is reported as none, so the caller cannot tell it apart from a reply that carries
// no text.
QCoro::Task<std::optional<QString>> DownloadService::getSharedText()
{
    try {
        const QVariant reply = co_await invoke(QStringLiteral("getSharedText"));
        co_return castPlatformReply<QString>(reply, QStringLiteral("getSharedText"));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> DownloadService::autoUpdateEngine()
{
    try {
        co_await EngineHotfixService::instance().checkAndApplyUpdates(false);
    } catch (...) {
    }
}

QCoro::Task<> DownloadService::shareFile(QString path, QString packageName)
{
    QVariantMap arguments{{QStringLiteral("path"), path}, {QStringLiteral("package"), packageName}};
    co_await invoke(QStringLiteral("shareFile"), std::move(arguments));
}

QCoro::Task<bool> DownloadService::openMediaFile(QString path)
{
    QVariantMap arguments{{QStringLiteral("path"), path}};
    try {
        // A reply without a value does not compare equal to true, so it counts as not opened, the
        // same result as an exception.
        co_return (co_await invoke(QStringLiteral("openFile"), std::move(arguments))) == QVariant(true);
    } catch (...) {
        co_return false;
    }
}

void DownloadService::setInvokerForTesting(Invoker invoker)
{
    m_invoker = std::move(invoker);
}

void DownloadService::resetForTesting()
{
    // Clearing the flag lets the next initialize() register the receiver again; the handler
    // already held by the bridge is not removed here.
    m_initialized = false;
    m_sharePackagesLoaded = false;
    m_invoker = nullptr;
    // Written straight to the observable, because updateInAppSharePackagesCache() would set the
    // loaded flag again.
    inAppSharePackages.set(defaultSharePackages());
}
