/*
 * Routes named calls from the application to the desktop services and sends engine progress back
 * as events. invoke looks the name up in a fixed table of coroutines, wraps the arguments and
 * awaits the row; callers then read the QVariant through castPlatformReply, which checks its type
 * strictly. In the other direction, setMethodCallHandler installs a receiver and subscribes to the
 * engine client's progress, which sendEvent passes on. The bridge is a single instance and keeps
 * just the handler and that subscription; stored data belongs to the services.
 */
#include "platform/platform_bridge.h"
#include "platform/detached_task.h"

#include "platform/desktop_device_info.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/desktop_notification_service.h"
#include "platform/desktop_storage_service.h"
#include "platform/desktop_update_installer.h"
#include "platform/platform_bridge_engine.h"
#include "platform/platform_bridge_shell.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace {

using Row = QCoro::Task<QVariant> (*)(PlatformArguments);

DesktopStorageService &storage()
{
    return DesktopStorageService::instance();
}

// The fallback replaces only an absent value; a stored empty text is returned as it is. The
// strings are taken by value because the coroutine may suspend.
QCoro::Task<QVariant> readTextPref(QString key, QString fallback)
{
    const std::optional<QString> stored = co_await storage().getPref<QString>(key);
    co_return stored.value_or(fallback);
}

// The reply is true once the store call has finished without throwing. The text is stored as
// given, so rows that pass JSON do not have it checked here.
QCoro::Task<QVariant> writeTextPref(QString key, QString value)
{
    co_await storage().setPref(key, QJsonValue(value));
    co_return true;
}

bool putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

// --- history ---------------------------------------------------------------

QCoro::Task<QVariant> getHistory(PlatformArguments)
{
    co_return co_await storage().scanAndSyncHistory();
}

// Builds a whole record from loose arguments before the store is called, so nothing is written if
// reading an argument throws.
QCoro::Task<QVariant> saveToHistory(PlatformArguments args)
{
    HistoryRecord record;
    record.title = args.textOr(QStringLiteral("title"));
    record.path = args.textOr(QStringLiteral("path"));
    record.size = args.textOr(QStringLiteral("size"));
    record.date = args.textOr(QStringLiteral("date"));
    record.url = args.text(QStringLiteral("url"));
    // The flag may arrive as a boolean or as the text "true". The text comparison is exact, so
    // "TRUE" or "1" does not match it.
    record.isAlbum = args.boolean(QStringLiteral("isAlbum")) || args.text(QStringLiteral("isAlbum")) == QLatin1String("true");
    record.albumDir = args.textOr(QStringLiteral("albumDir"));
    record.audioPath = args.textOr(QStringLiteral("audioPath"));
    record.allPaths = args.textList(QStringLiteral("allPaths"), true);
    record.itemCount = args.integer(QStringLiteral("itemCount"));
    co_await storage().saveToHistory(record);
    co_return true;
}

QCoro::Task<QVariant> deleteHistoryItem(PlatformArguments args)
{
    // The store takes album folder, path and address in this order. All three are texts, so a swap
    // would go unnoticed by the compiler.
    co_return co_await storage().deleteHistoryItem(args.text(QStringLiteral("albumDir")), args.text(QStringLiteral("path")),
                                                   args.text(QStringLiteral("url")));
}

QCoro::Task<QVariant> clearThumbnailsCache(PlatformArguments)
{
    co_return co_await storage().clearThumbnailsCache();
}

// --- preferences -----------------------------------------------------------

QCoro::Task<QVariant> getSavedLinks(PlatformArguments)
{
    // The fallback is an empty JSON array, so a caller can parse the reply even before anything
    // was saved. The key must stay the same as in saveSavedLinks.
    co_return co_await readTextPref(QStringLiteral("saved_links_list"), QStringLiteral("[]"));
}

QCoro::Task<QVariant> saveSavedLinks(PlatformArguments args)
{
    co_return co_await writeTextPref(QStringLiteral("saved_links_list"), args.textOr(QStringLiteral("json"), QStringLiteral("[]")));
}

QCoro::Task<QVariant> getPendingDownloads(PlatformArguments)
{
    co_return co_await readTextPref(QStringLiteral("pending_downloads"), QStringLiteral("[]"));
}

QCoro::Task<QVariant> savePendingDownloads(PlatformArguments args)
{
    // Replaces the whole stored list; nothing is merged with what getPendingDownloads would have
    // returned.
    co_return co_await writeTextPref(QStringLiteral("pending_downloads"), args.textOr(QStringLiteral("json"), QStringLiteral("[]")));
}

QCoro::Task<QVariant> getLocalUpdateLock(PlatformArguments)
{
    co_return co_await storage().getLocalUpdateLock();
}

QCoro::Task<QVariant> setLocalUpdateLock(PlatformArguments args)
{
    // Only the lock flag is a boolean. The texts around it are matched by position, so their order
    // must follow the store's parameters and not the order in which a caller names them.
    co_await storage().setLocalUpdateLock(args.textOr(QStringLiteral("downloadUrl")), args.boolean(QStringLiteral("isLocked")),
                                          args.textOr(QStringLiteral("latestVersion")),
                                          args.textOr(QStringLiteral("minSupportedVersion")),
                                          args.textOr(QStringLiteral("releaseNotes")));
    co_return true;
}

QCoro::Task<QVariant> getLocalBanStatus(PlatformArguments)
{
    co_return co_await storage().getLocalBanStatus();
}

QCoro::Task<QVariant> setLocalBanStatus(PlatformArguments args)
{
    // The reason comes before the flag here.
    co_await storage().setLocalBanStatus(args.textOr(QStringLiteral("banReason")), args.boolean(QStringLiteral("isBanned")));
    co_return true;
}

QCoro::Task<QVariant> getSeenDialogId(PlatformArguments)
{
    // With nothing stored, the reply is an empty text and not an invalid QVariant, so
    // castPlatformReply gives an empty string instead of nullopt.
    co_return co_await readTextPref(QStringLiteral("last_seen_dialog_id"), QString());
}

QCoro::Task<QVariant> setSeenDialogId(PlatformArguments args)
{
    co_return co_await writeTextPref(QStringLiteral("last_seen_dialog_id"), args.textOr(QStringLiteral("dialogId")));
}

QCoro::Task<QVariant> getLastProcessedUrl(PlatformArguments)
{
    co_return co_await readTextPref(QStringLiteral("last_processed_url"), QString());
}

QCoro::Task<QVariant> getSharedText(PlatformArguments)
{
    // An invalid QVariant is the bridge's way of saying null; castPlatformReply turns it into
    // nullopt.
    co_return QVariant(); // the desktop receives no shared text
}

QCoro::Task<QVariant> toggleQuickService(PlatformArguments args)
{
    // Stored as a JSON boolean, unlike the text preferences written through writeTextPref. The
    // reply below says that the value was stored, so it is true even when the service is switched
    // off.
    co_await storage().setPref(QStringLiteral("quick_service_enabled"), QJsonValue(args.boolean(QStringLiteral("enable"))));
    co_return true;
}

QCoro::Task<QVariant> getShareAppsPreferences(PlatformArguments)
{
    co_return co_await storage().getShareAppsPreferences();
}

QCoro::Task<QVariant> updateSelectedShareApps(PlatformArguments args)
{
    // This row and updateInAppShareApps both read the argument "apps" but write different keys, so
    // the two selections stay independent.
    co_return co_await writeTextPref(QStringLiteral("selected_share_apps"), args.textOr(QStringLiteral("apps"), QStringLiteral("[]")));
}

QCoro::Task<QVariant> updateInAppShareApps(PlatformArguments args)
{
    co_return co_await writeTextPref(QStringLiteral("selected_in_app_share_apps"),
                                     args.textOr(QStringLiteral("apps"), QStringLiteral("[]")));
}

// --- device ----------------------------------------------------------------

QCoro::Task<QVariant> getDeviceInfo(PlatformArguments)
{
    co_return co_await DesktopDeviceInfo::collect();
}

QCoro::Task<QVariant> showBroadcastNotification(PlatformArguments args)
{
    // The body goes first and the title second; the service supplies the title used as the
    // default.
    co_return co_await DesktopNotificationService::instance().show(
        args.textOr(QStringLiteral("body")), args.textOr(QStringLiteral("title"), DesktopNotificationService::defaultTitle()));
}

// --- shell -----------------------------------------------------------------

QCoro::Task<QVariant> openUrl(PlatformArguments args)
{
    co_return co_await BridgeShell::openUrlDesktop(args.textOr(QStringLiteral("url")));
}

QCoro::Task<QVariant> openFile(PlatformArguments args)
{
    co_return co_await BridgeShell::openFileDesktop(args.textOr(QStringLiteral("path")));
}

QCoro::Task<QVariant> openFolder(PlatformArguments args)
{
    co_return co_await BridgeShell::openFolderDesktop(args.textOr(QStringLiteral("path")));
}

QCoro::Task<QVariant> shareText(PlatformArguments args)
{
    const QString text = args.textOr(QStringLiteral("text"));
    // The && order matters: an empty text answers false and leaves the clipboard as it was.
    co_return !text.isEmpty() && putOnClipboard(text);
}

QCoro::Task<QVariant> shareFile(PlatformArguments args)
{
    const QString path = args.textOr(QStringLiteral("path"));
    if (path.isEmpty())
        co_return false;
    // The path is copied as plain text, not as a file. Whether that worked is not part of the
    // reply, which comes from revealing the file alone.
    putOnClipboard(path);
    co_return co_await BridgeShell::revealFileInExplorerDesktop(path);
}

QCoro::Task<QVariant> installDesktopUpdate(PlatformArguments args)
{
    co_return co_await DesktopUpdateInstaller::installDesktopUpdate(args.textOr(QStringLiteral("filePath")),
                                                                    args.textOr(QStringLiteral("version")));
}

// --- FFmpeg ----------------------------------------------------------------

DesktopFfmpegService &ffmpeg()
{
    return DesktopFfmpegService::instance();
}

QCoro::Task<QVariant> getVideoDurationMs(PlatformArguments args)
{
    co_return co_await ffmpeg().getVideoDurationMs(args.textOr(QStringLiteral("path")));
}

QCoro::Task<QVariant> getVideoThumbnail(PlatformArguments args)
{
    co_return co_await ffmpeg().getVideoThumbnail(args.textOr(QStringLiteral("path")));
}

QCoro::Task<QVariant> getVideoThumbnails(PlatformArguments args)
{
    const QMap<QString, QString> thumbnails =
        co_await ffmpeg().getVideoThumbnails(args.textList(QStringLiteral("paths"), false));
    // Copied into a QVariantMap because castPlatformReply compares exact types: a QVariant holding
    // a map of QString to QString has another type id and would be refused as "a map".
    QVariantMap reply;
    for (auto it = thumbnails.cbegin(); it != thumbnails.cend(); ++it)
        reply.insert(it.key(), it.value());
    co_return reply;
}

QCoro::Task<QVariant> extractTimelineThumbnails(PlatformArguments args)
{
    const qint64 count = args.integerOr(QStringLiteral("count"), 10);
    // The count arrives as 64 bits but the service takes an int, so it is clamped before the cast:
    // -3 becomes 0 and 5000000000 becomes 2147483647. A bare cast would turn the latter into
    // 705032704.
    const QList<QByteArray> frames = co_await ffmpeg().extractTimelineThumbnails(
        args.textOr(QStringLiteral("path")), int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())));
    // As with the map above, the frames go into a QVariantList, one QByteArray per element, so
    // that the reply passes as "a list".
    QVariantList reply;
    for (const QByteArray &frame : frames)
        reply.append(frame);
    co_return reply;
}

// --- features of other platforms -------------------------------------------

QCoro::Task<QVariant> answerTrue(PlatformArguments)
{
    co_return true;
}

// Shared by several table names; false tells the caller that the action was not carried out.
QCoro::Task<QVariant> answerFalse(PlatformArguments)
{
    co_return false;
}

QCoro::Task<QVariant> getWhatsAppStatuses(PlatformArguments)
{
    // The reply is JSON text holding an empty array, not a QVariantList, so it has to be read as
    // QString.
    co_return QStringLiteral("[]");
}

QCoro::Task<QVariant> saveWhatsAppStatus(PlatformArguments)
{
    // The error also travels as JSON text. The message tells the user that the feature exists on
    // Android only.
    const QJsonObject reply{{QStringLiteral("status"), QStringLiteral("ERROR")},
                            {QStringLiteral("message"), QStringLiteral("ميزة حالات واتساب متاحة على نظام أندرويد فقط")}};
    co_return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// Connects method names to their coroutines. The table is built on first use and never changes
// afterwards. A new method needs a function of type Row and an entry here; without the entry,
// invoke answers null and reports no error. Names are matched exactly, including case, and one
// function may serve several names.
const QHash<QString, Row> &methodTable()
{
    static const QHash<QString, Row> table{
        {QStringLiteral("getHistory"), getHistory},
        {QStringLiteral("saveToHistory"), saveToHistory},
        {QStringLiteral("deleteHistoryItem"), deleteHistoryItem},
        {QStringLiteral("getSavedLinks"), getSavedLinks},
        {QStringLiteral("saveSavedLinks"), saveSavedLinks},
        {QStringLiteral("getPendingDownloads"), getPendingDownloads},
        {QStringLiteral("savePendingDownloads"), savePendingDownloads},
        {QStringLiteral("clearThumbnailsCache"), clearThumbnailsCache},
        {QStringLiteral("getLocalUpdateLock"), getLocalUpdateLock},
        {QStringLiteral("setLocalUpdateLock"), setLocalUpdateLock},
        {QStringLiteral("getLocalBanStatus"), getLocalBanStatus},
        {QStringLiteral("setLocalBanStatus"), setLocalBanStatus},
        {QStringLiteral("getSeenDialogId"), getSeenDialogId},
        {QStringLiteral("setSeenDialogId"), setSeenDialogId},
        {QStringLiteral("getLastProcessedUrl"), getLastProcessedUrl},
        {QStringLiteral("getSharedText"), getSharedText},
        {QStringLiteral("toggleQuickService"), toggleQuickService},
        {QStringLiteral("getShareAppsPreferences"), getShareAppsPreferences},
        {QStringLiteral("updateSelectedShareApps"), updateSelectedShareApps},
        {QStringLiteral("updateInAppShareApps"), updateInAppShareApps},
        {QStringLiteral("getDeviceInfo"), getDeviceInfo},
        {QStringLiteral("openUrl"), openUrl},
        {QStringLiteral("openFile"), openFile},
        {QStringLiteral("openFolder"), openFolder},
        {QStringLiteral("shareText"), shareText},
        {QStringLiteral("shareFile"), shareFile},
        {QStringLiteral("scanMediaFile"), answerTrue},
        {QStringLiteral("getWhatsAppStatuses"), getWhatsAppStatuses},
        {QStringLiteral("saveWhatsAppStatus"), saveWhatsAppStatus},
        {QStringLiteral("showBroadcastNotification"), showBroadcastNotification},
        {QStringLiteral("installDesktopUpdate"), installDesktopUpdate},
        {QStringLiteral("requestIgnoreBatteryOptimizations"), answerFalse},
        {QStringLiteral("requestAddQuickTile"), answerFalse},
        {QStringLiteral("openXiaomiAutostart"), answerFalse},
        {QStringLiteral("installApk"), answerFalse},
        {QStringLiteral("getAppVersionInfo"), answerFalse},
        {QStringLiteral("getVideoInfo"), BridgeEngine::getVideoInfo},
        {QStringLiteral("downloadVideo"), BridgeEngine::downloadVideo},
        {QStringLiteral("downloadTikTokImages"), BridgeEngine::downloadTikTokImages},
        {QStringLiteral("tgCheckAuth"), BridgeEngine::tgCheckAuth},
        {QStringLiteral("tgSendCode"), BridgeEngine::tgSendCode},
        {QStringLiteral("tgSignIn"), BridgeEngine::tgSignIn},
        {QStringLiteral("tgGetDialogs"), BridgeEngine::tgGetDialogs},
        {QStringLiteral("tgGetMediaMessages"), BridgeEngine::tgGetMediaMessages},
        {QStringLiteral("tgDownloadMedia"), BridgeEngine::tgDownloadMedia},
        {QStringLiteral("tgLogout"), BridgeEngine::tgLogout},
        {QStringLiteral("pauseDownload"), BridgeEngine::pauseDownload},
        {QStringLiteral("resumeDownload"), BridgeEngine::resumeDownload},
        {QStringLiteral("cancelDownload"), BridgeEngine::cancelDownload},
        {QStringLiteral("updateEngine"), BridgeEngine::updateEngine},
        {QStringLiteral("getVideoDurationMs"), getVideoDurationMs},
        {QStringLiteral("getVideoThumbnail"), getVideoThumbnail},
        {QStringLiteral("getVideoThumbnails"), getVideoThumbnails},
        {QStringLiteral("extractTimelineThumbnails"), extractTimelineThumbnails},
        {QStringLiteral("nativeTrimVideo"), BridgeEngine::nativeTrimVideo},
    };
    return table;
}

// Ends a cast by throwing, which is why the callers need no return after it. For a text reply
// where a flag was wanted, the message reads: reply of "openUrl" is QString, not a boolean. The
// three parts are filled in by one arg call, so a percent sign in a method name is not expanded
// again.
[[noreturn]] void wrongReplyType(const QVariant &reply, const QString &method, const char *wanted)
{
    throw PlatformCallError(QStringLiteral("reply of \"%1\" is %2, not %3")
                                .arg(method, QString::fromLatin1(reply.typeName()), QString::fromLatin1(wanted)));
}

template<typename T>
std::optional<T> castExactly(const QVariant &reply, const QString &method, QMetaType::Type type, const char *name)
{
    if (!reply.isValid())
        return std::nullopt;
    // Compares the stored type instead of asking whether QVariant could convert it. QVariant would
    // turn the text "1" into true without complaint; here it throws, so a wrong reply shows up at
    // the call that caused it.
    if (reply.typeId() != type)
        wrongReplyType(reply, method, name);
    return reply.value<T>();
}

// Accepts signed and unsigned integers of both widths, since a service may answer with either.
// Booleans are left out on purpose of strictness: QVariant would otherwise convert true to 1.
bool isIntegerReply(const QVariant &reply)
{
    const int type = reply.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
}

} // namespace

PlatformBridge &PlatformBridge::instance()
{
    static PlatformBridge bridge;
    return bridge;
}

QStringList PlatformBridge::methodNames()
{
    QStringList names = methodTable().keys();
    // QHash gives its keys in no fixed order, so sorting makes the list the same on each call.
    names.sort();
    return names;
}

QCoro::Task<QVariant> PlatformBridge::invoke(QString method, QVariantMap arguments)
{
    // For an unknown name, value() gives a null function pointer, and the call answers an invalid
    // QVariant. A caller therefore cannot tell an unknown method from one that answered null.
    const Row row = methodTable().value(method);
    if (!row)
        co_return QVariant();
    // The arguments are moved through to the row, which owns them from here on. Exceptions thrown
    // by the row reach whoever awaits invoke.
    co_return co_await row(PlatformArguments(std::move(arguments)));
}

void PlatformBridge::setMethodCallHandler(MethodCallHandler handler)
{
    m_methodCallHandler = std::move(handler);
    // Replacing the handler keeps the one existing connection; a second would deliver each
    // progress event twice. The lambda goes through sendEvent, which reads the handler when the
    // event arrives, so the new one takes effect without reconnecting.
    if (m_progressSubscription)
        return;
    m_progressSubscription = connect(&DesktopEngineClient::instance(), &DesktopEngineClient::progress, this,
                                     [this](const QVariantMap &event) { sendEvent(QStringLiteral("onProgress"), event); });
}

QCoro::Task<> PlatformBridge::disposeDesktopEngine()
{
    // Cut before the wait, so no progress is passed on while the engine is being disposed of. The
    // handler itself stays set, but progress flows again only after another setMethodCallHandler
    // call, which finds the cleared subscription and reconnects.
    disconnect(m_progressSubscription);
    m_progressSubscription = {};
    co_await DesktopEngineClient::instance().dispose();
}

void PlatformBridge::sendEvent(QString method, QVariantMap arguments)
{
    // Without a handler the event is dropped, not kept for a later one.
    if (!m_methodCallHandler)
        return;
    // The handler's task is not awaited, so a slow receiver does not hold up the code that emitted
    // the progress. The text names the task for startDetached.
    startDetached(m_methodCallHandler(PlatformCall{std::move(method), std::move(arguments)}),
                  "platform event receiver");
}

// Returns the bridge to its state before the first setMethodCallHandler. Unlike
// disposeDesktopEngine, it also drops the handler and leaves the engine client running.
void PlatformBridge::resetForTesting()
{
    disconnect(m_progressSubscription);
    m_progressSubscription = {};
    m_methodCallHandler = nullptr;
}

template<>
std::optional<QString> castPlatformReply<QString>(const QVariant &reply, const QString &method)
{
    return castExactly<QString>(reply, method, QMetaType::QString, "text");
}

template<>
std::optional<bool> castPlatformReply<bool>(const QVariant &reply, const QString &method)
{
    return castExactly<bool>(reply, method, QMetaType::Bool, "a boolean");
}

template<>
std::optional<qint64> castPlatformReply<qint64>(const QVariant &reply, const QString &method)
{
    if (!reply.isValid())
        return std::nullopt;
    // Wider than castExactly, because an int and a 64-bit reply mean the same to the caller. A
    // double is refused even when whole: 5 passes, 5.0 throws.
    if (!isIntegerReply(reply))
        wrongReplyType(reply, method, "an integer");
    return reply.toLongLong();
}

template<>
std::optional<double> castPlatformReply<double>(const QVariant &reply, const QString &method)
{
    if (!reply.isValid())
        return std::nullopt;
    // Integers are welcome here as well, so a reply of 5 is read as 5.0. Text such as "5.0" still
    // throws, although QVariant could convert it.
    if (!isIntegerReply(reply) && reply.typeId() != QMetaType::Double)
        wrongReplyType(reply, method, "a number");
    return reply.toDouble();
}

template<>
std::optional<QVariantMap> castPlatformReply<QVariantMap>(const QVariant &reply, const QString &method)
{
    return castExactly<QVariantMap>(reply, method, QMetaType::QVariantMap, "a map");
}

template<>
std::optional<QVariantList> castPlatformReply<QVariantList>(const QVariant &reply, const QString &method)
{
    return castExactly<QVariantList>(reply, method, QMetaType::QVariantList, "a list");
}
