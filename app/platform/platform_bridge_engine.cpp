/*
 * Turns bridge calls into commands for the engine process and its replies into QVariants. Most
 * rows read their arguments, build a JSON params object and pass it to callEngineAsJson, directly
 * or through telegramCall, which adds the session folder. Pause, resume, cancel and update go
 * through controlRunningEngine, and the trim talks to the client itself because it answers a bool.
 * Downloads also hand over a success step that writes a HistoryRecord and may then ask for a
 * thumbnail refresh. A numeric argument of the wrong kind throws before any command is sent.
 */
#include "platform/platform_bridge_engine.h"
#include "platform/json_text.h"

#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/desktop_storage_service.h"
#include "platform/media_file_kind.h"
#include "platform/media_files.h"
#include "platform/platform_bridge.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace std::chrono_literals;

namespace BridgeEngine {

namespace {

// Used when the engine refuses a command without giving an error text.
const QString kDefaultFailure = QStringLiteral("فشل تنفيذ العملية");

QString textOf(const QJsonObject &object, const QString &key)
{
    return jsonValueAsText(object.value(key));
}

QJsonObject errorObject(const ErrorForm &fallbackOnError, const QString &message)
{
    // An empty std::function tests false, so a caller that passed no form gets the plain status
    // and message pair.
    if (fallbackOnError)
        return fallbackOnError(message);
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("ERROR")}, {QStringLiteral("message"), message}};
}

QJsonObject videoInfoError(const QString &message)
{
    // "status" lets the download page tell a failed inspection from a link
    // that simply has no formats.
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("ERROR")},
                       {QStringLiteral("error"), message},
                       {QStringLiteral("title"), QStringLiteral("رابط وسائط")},
                       {QStringLiteral("thumbnail"), QString()}};
}

bool isSuccessWithFile(const QJsonObject &result)
{
    // Both parts are needed before anything is recorded: a SUCCESS without a filePath leaves the
    // history nothing to point at. The comparison is exact, so "success" in lower case does not
    // count.
    return textOf(result, QStringLiteral("status")) == QLatin1String("SUCCESS")
        && !textOf(result, QStringLiteral("filePath")).isEmpty();
}

// The value when present and not null.
std::optional<QString> presentText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An absent key gives undefined and an explicit null gives null; both let value_or in the
    // callers choose its fallback. A value that is present, even an empty string, is not replaced.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

std::optional<qint64> itemCountOf(const QJsonObject &result)
{
    const QJsonValue value = result.value(QStringLiteral("itemCount"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A count of 3 gives 3, but the text "3" throws PlatformCallError. The throw comes before the
    // record is saved, so callEngineAsJson logs it and still answers the success, with no history
    // entry written.
    return platformValueAsInteger(value.toVariant(), QStringLiteral("itemCount"));
}

QCoro::Task<QString> downloadsRoot()
{
    co_return co_await AppPaths::getBaseDownloadsRoot();
}

void putWhenPresent(QJsonObject &params, const PlatformArguments &args, const QString &key)
{
    // The key is left out altogether when the argument is missing or null, so the engine sees no
    // key instead of an empty value.
    if (args.has(key))
        params.insert(key, args.unchanged(key));
}

QCoro::Task<QVariant> telegramCall(QString action, QJsonObject params)
{
    // The folder is settled before the command goes out, so it exists by the time the engine is
    // given its path. The rows that use this helper therefore never mention sessionDir.
    const QString sessionDir = co_await getTelegramSessionDir();
    params.insert(QStringLiteral("sessionDir"), sessionDir);
    co_return co_await callEngineAsJson(action, params, kLongCommandTimeout);
}

// Pause, resume, cancel and engine updates go only to an engine that runs;
// they never start one and never fail the call.
QCoro::Task<QVariant> controlRunningEngine(QString action, QJsonObject params, std::chrono::milliseconds timeout)
{
    DesktopEngineClient &client = DesktopEngineClient::instance();
    if (client.hasProcess())
        co_await client.sendCommand(action, params, timeout);
    // The engine's reply is dropped, so true means the request was dealt with, not that a download
    // was really paused, resumed or cancelled.
    co_return true;
}

QJsonObject urlWhenPresent(const PlatformArguments &args)
{
    // Without a url the object stays empty and the command names no particular download.
    QJsonObject params;
    putWhenPresent(params, args, QStringLiteral("url"));
    return params;
}

// Nobody awaits this job, so an exception leaving it would reach no caller; it is logged here
// instead. The path is taken by value because the job can outlive the function that started it.
QCoro::Task<> thumbnailJob(QString filePath)
{
    try {
        co_await DesktopFfmpegService::instance().getVideoThumbnail(filePath);
    } catch (const std::exception &error) {
        qWarning().noquote() << "thumbnail job failed:" << error.what();
    }
    // Placed after the try block so that receivers are told in both cases, also when no thumbnail
    // could be made.
    PlatformBridge::instance().sendEvent(QStringLiteral("onThumbnailsUpdated"));
}

} // namespace

// Works through the outcomes in order: no reply at all, a reply that is not ok, a result that is
// not an object, and last a result object. Only the last one runs the success step, so a bare
// value is answered but never recorded.
QCoro::Task<QString> callEngineAsJson(QString action, QJsonObject params, std::chrono::milliseconds timeout,
                                      ErrorForm fallbackOnError, SuccessStep onSuccessMap)
{
    const EngineCommandResult outcome = co_await DesktopEngineClient::instance().sendCommand(action, params, timeout);
    // Must come before the reply is dereferenced below, since a failed outcome carries its message
    // in failure instead.
    if (outcome.failed())
        co_return platformJsonText(errorObject(fallbackOnError, outcome.failure));

    const QJsonObject &reply = *outcome.reply;
    // Compared with the boolean itself, so a missing ok, the number 1 and the text "true" all
    // count as a refusal.
    if (reply.value(QStringLiteral("ok")) != QJsonValue(true)) {
        const std::optional<QString> error = presentText(reply, QStringLiteral("error"));
        co_return platformJsonText(errorObject(fallbackOnError, error.value_or(kDefaultFailure)));
    }

    const QJsonValue result = reply.value(QStringLiteral("result"));
    // A missing result is undefined, which JSON cannot express, so it is answered as the text
    // null. A bare value such as 5 is answered as "5".
    if (!result.isObject())
        co_return platformJsonText(result.isUndefined() ? QJsonValue(QJsonValue::Null) : result);

    const QJsonObject map = result.toObject();
    if (onSuccessMap) {
        try {
            // Awaited before the answer is returned, so by the time the caller sees the success
            // the history has been updated or the failure logged.
            co_await onSuccessMap(map);
        } catch (const std::exception &error) {
            qWarning().noquote() << "recording the result of" << action << "failed:" << error.what();
        }
    }
    co_return platformJsonText(map);
}

// Copies the engine's reply into a history record. The url comes from the request, not from the
// reply, which is why the callers pass it in.
QCoro::Task<> saveEngineResultToHistory(QJsonObject result, QString url)
{
    if (!isSuccessWithFile(result))
        co_return;
    const QString filePath = textOf(result, QStringLiteral("filePath"));

    HistoryRecord record;
    // Only a missing or null title falls back to the file's own name; an empty title sent by the
    // engine is kept.
    record.title = presentText(result, QStringLiteral("title"))
                       .value_or(MediaFiles::nameWithoutExtension(QFileInfo(filePath).fileName()));
    record.path = filePath;
    record.size = textOf(result, QStringLiteral("fileSize"));
    record.date = textOf(result, QStringLiteral("date"));
    // An image serves as its own thumbnail; any other file is recorded with none.
    record.thumb = MediaFileKind::isImage(filePath) ? filePath : QString();
    record.url = url;
    record.albumDir = textOf(result, QStringLiteral("albumDir"));
    const QJsonValue allPaths = result.value(QStringLiteral("allPaths"));
    if (allPaths.isArray()) {
        for (const QJsonValue &element : allPaths.toArray()) {
            const QString path = jsonValueAsText(element);
            // Empty paths are dropped here so that they do not count in the album test below.
            if (!path.isEmpty())
                record.allPaths.append(path);
        }
    }
    record.audioPath = textOf(result, QStringLiteral("audioPath"));
    record.itemCount = itemCountOf(result);
    // Any one sign makes an album. With no flag and no albumDir, an allPaths of "a.jpg", "" and
    // "b.jpg" keeps two paths, and 2 > 1 makes it an album; with only "a.jpg" it stays a single
    // file.
    record.isAlbum = result.value(QStringLiteral("isAlbum")) == QJsonValue(true) || !record.albumDir.isEmpty()
        || record.allPaths.size() > 1;

    const bool isAlbum = record.isAlbum;
    co_await DesktopStorageService::instance().saveToHistory(record);
    // Comes after the awaited save, so a receiver of the refresh event can already find the new
    // entry. Images, audio files and albums ask for no refresh here.
    if (!MediaFileKind::isImage(filePath) && !MediaFileKind::isAudio(filePath) && !isAlbum)
        scheduleDesktopThumbnailRefresh(filePath);
}

// Differs from saveEngineResultToHistory in three ways: url and album fields are not filled, the
// fallback title keeps the file extension, and the refresh is asked for whatever the kind of file,
// so an image or audio file sends the event at once.
QCoro::Task<> saveTelegramResultToHistory(QJsonObject result)
{
    if (!isSuccessWithFile(result))
        co_return;
    const QString filePath = textOf(result, QStringLiteral("filePath"));

    HistoryRecord record;
    record.title = presentText(result, QStringLiteral("title")).value_or(QFileInfo(filePath).fileName());
    record.path = filePath;
    record.size = textOf(result, QStringLiteral("fileSize"));
    record.date = textOf(result, QStringLiteral("date"));
    co_await DesktopStorageService::instance().saveToHistory(record);
    scheduleDesktopThumbnailRefresh(filePath);
}

void scheduleDesktopThumbnailRefresh(QString filePath)
{
    // The job's task is not awaited. A QCoro task starts running when it is called and goes on
    // after its Task object is gone, so this function returns while the thumbnail is still being
    // made.
    if (MediaFileKind::isVideo(filePath))
        thumbnailJob(filePath);
    else
        PlatformBridge::instance().sendEvent(QStringLiteral("onThumbnailsUpdated"));
}

QCoro::Task<QString> getTelegramSessionDir()
{
    const QString folder = QDir(co_await AppPaths::getAppDataDir()).filePath(QStringLiteral("telegram"));
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw FolderError("cannot create folder " + folder.toStdString());
        // Reached only when the folder has just been made; a folder that already exists keeps the
        // permissions it has.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    co_return folder;
}

QCoro::Task<QVariant> getVideoInfo(PlatformArguments args)
{
    const QJsonObject params{{QStringLiteral("url"), args.textOr(QStringLiteral("url"))}};
    // Waits 60 seconds instead of the 1800 of the long commands, and answers a failure in the form
    // videoInfoError builds, with error, title and thumbnail beside the status.
    co_return co_await callEngineAsJson(QStringLiteral("getVideoInfo"), params, 60s, videoInfoError);
}

QCoro::Task<QVariant> downloadVideo(PlatformArguments args)
{
    const QString url = args.textOr(QStringLiteral("url"));
    // A missing time is read as 0, so both keys are sent to the engine as numbers in every call; a
    // text such as "12" throws.
    const double startTime = args.real(QStringLiteral("startTime"));
    const double endTime = args.real(QStringLiteral("endTime"));
    QString outputPath = args.textOr(QStringLiteral("path"));
    // An empty path is treated like a missing one, and the root is looked up only then.
    if (outputPath.isEmpty())
        outputPath = co_await downloadsRoot();

    QJsonObject params{{QStringLiteral("url"), url},
                       {QStringLiteral("outputPath"), outputPath},
                       {QStringLiteral("startTime"), startTime},
                       {QStringLiteral("endTime"), endTime}};
    putWhenPresent(params, args, QStringLiteral("formatId"));
    // This lambda is a plain function that returns a task, not a coroutine. The captured url is
    // copied into the parameters of saveEngineResultToHistory, so no suspended coroutine depends
    // on the lambda staying alive.
    const SuccessStep record = [url](QJsonObject result) { return saveEngineResultToHistory(result, url); };
    const ErrorForm plainError;
    co_return co_await callEngineAsJson(QStringLiteral("downloadVideo"), params, kLongCommandTimeout, plainError,
                                        record);
}

QCoro::Task<QVariant> downloadTikTokImages(PlatformArguments args)
{
    // Unlike downloadVideo, this reads no path argument: galleries go to the downloads root.
    const QString outputPath = co_await downloadsRoot();
    QJsonObject params{{QStringLiteral("images"), args.unchanged(QStringLiteral("images"))},
                       {QStringLiteral("outputPath"), outputPath},
                       {QStringLiteral("title"), args.textOr(QStringLiteral("title"), QStringLiteral("gallery_photos"))}};
    putWhenPresent(params, args, QStringLiteral("musicUrl"));
    putWhenPresent(params, args, QStringLiteral("url"));
    // The engine gets the url only when there is one, while the history record gets a text in
    // either case, empty when it is missing.
    const QString url = args.textOr(QStringLiteral("url"));
    const SuccessStep record = [url](QJsonObject result) { return saveEngineResultToHistory(result, url); };
    const ErrorForm plainError;
    co_return co_await callEngineAsJson(QStringLiteral("downloadTikTokImages"), params, kLongCommandTimeout,
                                        plainError, record);
}

QCoro::Task<QVariant> tgCheckAuth(PlatformArguments)
{
    co_return co_await telegramCall(QStringLiteral("tgCheckAuth"), QJsonObject());
}

QCoro::Task<QVariant> tgSendCode(PlatformArguments args)
{
    const QJsonObject params{{QStringLiteral("phone"), args.textOr(QStringLiteral("phone"))}};
    co_return co_await telegramCall(QStringLiteral("tgSendCode"), params);
}

QCoro::Task<QVariant> tgSignIn(PlatformArguments args)
{
    QJsonObject params{{QStringLiteral("phone"), args.textOr(QStringLiteral("phone"))},
                       {QStringLiteral("phoneCodeHash"), args.textOr(QStringLiteral("phoneCodeHash"))},
                       {QStringLiteral("code"), args.textOr(QStringLiteral("code"))}};
    // Sent only when given, so a sign-in with the code alone carries no password key at all.
    putWhenPresent(params, args, QStringLiteral("password"));
    co_return co_await telegramCall(QStringLiteral("tgSignIn"), params);
}

QCoro::Task<QVariant> tgGetDialogs(PlatformArguments args)
{
    const QJsonObject params{{QStringLiteral("limit"), args.integerOr(QStringLiteral("limit"), 100)}};
    co_return co_await telegramCall(QStringLiteral("tgGetDialogs"), params);
}

QCoro::Task<QVariant> tgGetMediaMessages(PlatformArguments args)
{
    // entityId is passed on in the type the caller used, while offsetId and limit must be numbers:
    // missing they become 0 and 50, and a text throws.
    const QJsonObject params{{QStringLiteral("entityId"), args.unchanged(QStringLiteral("entityId"))},
                             {QStringLiteral("offsetId"), args.integerOr(QStringLiteral("offsetId"), 0)},
                             {QStringLiteral("limit"), args.integerOr(QStringLiteral("limit"), 50)}};
    co_return co_await telegramCall(QStringLiteral("tgGetMediaMessages"), params);
}

QCoro::Task<QVariant> tgDownloadMedia(PlatformArguments args)
{
    const QString outputPath = co_await downloadsRoot();
    // The session folder is added by hand because telegramCall has no parameter for a success
    // step, which this download needs for the history.
    const QString sessionDir = co_await getTelegramSessionDir();
    const QJsonObject params{{QStringLiteral("sessionDir"), sessionDir},
                             {QStringLiteral("entityId"), args.unchanged(QStringLiteral("entityId"))},
                             {QStringLiteral("messageId"), args.unchanged(QStringLiteral("messageId"))},
                             {QStringLiteral("outputPath"), outputPath}};
    const ErrorForm plainError;
    const SuccessStep record = saveTelegramResultToHistory;
    co_return co_await callEngineAsJson(QStringLiteral("tgDownloadMedia"), params, kLongCommandTimeout, plainError,
                                        record);
}

QCoro::Task<QVariant> tgLogout(PlatformArguments)
{
    co_return co_await telegramCall(QStringLiteral("tgLogout"), QJsonObject());
}

QCoro::Task<QVariant> pauseDownload(PlatformArguments args)
{
    co_return co_await controlRunningEngine(QStringLiteral("pauseDownload"), urlWhenPresent(args), 5s);
}

QCoro::Task<QVariant> resumeDownload(PlatformArguments args)
{
    co_return co_await controlRunningEngine(QStringLiteral("resumeDownload"), urlWhenPresent(args), 5s);
}

QCoro::Task<QVariant> cancelDownload(PlatformArguments args)
{
    co_return co_await controlRunningEngine(QStringLiteral("cancelDownload"), urlWhenPresent(args), 5s);
}

QCoro::Task<QVariant> updateEngine(PlatformArguments)
{
    // True is answered whether or not an update took place.
    co_return co_await controlRunningEngine(QStringLiteral("updateEngine"), QJsonObject(), 10s);
}

QCoro::Task<QVariant> nativeTrimVideo(PlatformArguments args)
{
    // The caller's input and output are renamed to the engine's inputPath and outputPath; a
    // missing time is sent as 0.
    const QJsonObject params{{QStringLiteral("inputPath"), args.textOr(QStringLiteral("input"))},
                             {QStringLiteral("outputPath"), args.textOr(QStringLiteral("output"))},
                             {QStringLiteral("startMs"), args.integerOr(QStringLiteral("startMs"), 0)},
                             {QStringLiteral("endMs"), args.integerOr(QStringLiteral("endMs"), 0)}};
    // An engine that cannot be started answers the trim false, like an engine that refused it.
    const EngineCommandResult outcome =
        co_await DesktopEngineClient::instance().sendCommand(QStringLiteral("trimVideo"), params, 300s);
    if (outcome.failed())
        co_return false;
    const QJsonObject &reply = *outcome.reply;
    const QJsonValue result = reply.value(QStringLiteral("result"));
    // All three must hold, so a reply with ok true but no result object, or with another status,
    // still answers false.
    co_return reply.value(QStringLiteral("ok")) == QJsonValue(true) && result.isObject()
        && result.toObject().value(QStringLiteral("status")) == QJsonValue(QStringLiteral("SUCCESS"));
}

} // namespace BridgeEngine
