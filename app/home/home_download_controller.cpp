/*
 * Runs a download from request to final result and keeps the list of active downloads in step with
 * it. executeDownload registers the start, fetches, may retry once after a self-heal, turns the
 * JSON reply into a result and leaves the registry update to a detached task. That task awaits the
 * registration first, so a quick finish cannot overtake its own start. Gallery downloads take a
 * shorter path with neither registry nor retry. Exceptions from the download steps become error
 * results.
 */
#include "home/home_download_controller.h"

#include "platform/detached_task.h"

#include "services/active_downloads_service.h"
#include "services/download_pipeline_services.h"
#include "services/download_service.h"
#include "services/json_number.h"
#include "services/size_text.h"
#include "platform/app_paths.h"
#include "platform/json_text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSuccess = QStringLiteral("SUCCESS");
const QString kPaused = QStringLiteral("PAUSED");
const QString kCancelled = QStringLiteral("CANCELLED");
const QString kPrivate = QStringLiteral("PRIVATE_OR_UNAVAILABLE");

QString statusOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")).toString();
}

bool isCancelledReply(const QJsonObject &reply)
{
    // Either sign is enough. The flag must be a JSON true; the text "true" does not count.
    return statusOf(reply) == kCancelled || reply.value(QStringLiteral("cancelled")) == QJsonValue(true);
}

// A failure that may come from outdated extraction rules.
bool deservesRetry(const QJsonObject &reply)
{
    // A reply without a status gives an empty text here, so it counts as a failure worth retrying.
    const QString status = statusOf(reply);
    return status != kSuccess && status != kPaused && status != kCancelled &&
           reply.value(QStringLiteral("cancelled")) != QJsonValue(true) &&
           reply.value(QStringLiteral("error_code")).toString() != kPrivate;
}

// A value "as text" when the reply has it, else none.
std::optional<QString> presentText(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

std::optional<qint64> presentInteger(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // Only JSON numbers count: 1024 is taken, while the text "1024" gives none.
    if (!value.isDouble())
        return std::nullopt;
    return jsonTruncatedInteger(value);
}

// The first of the values that is not blank, as text.
QString firstNonBlank(const QJsonObject &reply, const QStringList &keys, const QString &fallback)
{
    for (const QString &key : keys) {
        const QString text = presentText(reply, key).value_or(QString());
        // Trimming serves the test only; the text is returned with its blanks.
        if (!text.trimmed().isEmpty())
            return text;
    }
    return fallback;
}

DownloadExecutionResult errorResult(QString message)
{
    DownloadExecutionResult result;
    result.status = DownloadResultStatus::error;
    result.message = std::move(message);
    result.isError = true;
    return result;
}

// What the registry is told once the download has ended. Each step first
// waits for the start to be registered, so it always finds its task.
struct RegistryOutcome
{
    enum Kind { complete, pause, remove, failed } kind = failed;
    QString title;
    std::optional<qint64> downloaded;
    std::optional<qint64> total;
    std::optional<QString> percent;
    std::optional<QString> filePath;
};

// The first task with exactly this address, or null when the registry holds none.
ActiveDownloadTaskPtr taskOf(const QString &url)
{
    for (const ActiveDownloadTaskPtr &task : ActiveDownloadsService::instance().tasks()) {
        if (task->url == url)
            return task;
    }
    return nullptr;
}

// The parameters are taken by value because this coroutine can outlive the executeDownload call
// that started it; references to that call's locals would dangle.
QCoro::Task<> settleRegistry(QCoro::Task<> started, QString url, RegistryOutcome outcome)
{
    try {
        co_await std::move(started);
    } catch (...) {
        // The settling below still applies to whatever the registry holds.
        logDetachedTaskFailure("registering a download");
    }
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    switch (outcome.kind) {
    case RegistryOutcome::complete:
        co_await registry.markCompleted(url);
        break;
    case RegistryOutcome::pause:
        co_await registry.markPaused(url, outcome.title, outcome.downloaded, outcome.total, outcome.percent,
                                     outcome.filePath);
        break;
    case RegistryOutcome::remove:
        // The cancelled link's own task: by now another download may be the current one.
        if (const ActiveDownloadTaskPtr task = taskOf(url))
            co_await registry.removeTask(task);
        break;
    case RegistryOutcome::failed: {
        // A failed download is never left running: it can be resumed
        // from its partial file, or it goes.
        const ActiveDownloadTaskPtr task = taskOf(url);
        if (!task)
            break;
        // Either sign of a partial file will do. With 0 bytes counted but a part file on disk the
        // task is paused; with 0 bytes and no such file it is removed.
        const bool hasPartial = task->downloadedBytes > 0 ||
                                (!task->partFilePath.isEmpty() && QFileInfo(task->partFilePath).isFile());
        if (hasPartial)
            co_await registry.markPaused(url, outcome.title, std::nullopt, std::nullopt, std::nullopt);
        else
            co_await registry.removeTask(task);
        break;
    }
    }
}

// The result's status alone picks the outcome; the reply only adds details for a pause. After an
// exception the reply is empty, which is harmless because the error branch does not read it.
RegistryOutcome registryOutcomeFor(const QJsonObject &reply, const DownloadExecutionResult &result,
                                   const QString &title)
{
    RegistryOutcome outcome;
    outcome.title = title;
    switch (result.status) {
    case DownloadResultStatus::success:
        outcome.kind = RegistryOutcome::complete;
        break;
    case DownloadResultStatus::paused:
        outcome.kind = RegistryOutcome::pause;
        // The fallback applies only when the reply's title is missing or null; an empty title is
        // kept.
        outcome.title = presentText(reply, QStringLiteral("title")).value_or(title);
        outcome.downloaded = presentInteger(reply, QStringLiteral("downloaded"));
        outcome.total = presentInteger(reply, QStringLiteral("total"));
        outcome.percent = presentText(reply, QStringLiteral("percent"));
        outcome.filePath = presentText(reply, QStringLiteral("filePath"));
        break;
    case DownloadResultStatus::cancelled:
        outcome.kind = RegistryOutcome::remove;
        break;
    case DownloadResultStatus::error:
        outcome.kind = RegistryOutcome::failed;
        break;
    }
    return outcome;
}

} // namespace

QString toString(DownloadResultStatus status)
{
    switch (status) {
    case DownloadResultStatus::success:
        return QStringLiteral("DownloadResultStatus.success");
    case DownloadResultStatus::paused:
        return QStringLiteral("DownloadResultStatus.paused");
    case DownloadResultStatus::cancelled:
        return QStringLiteral("DownloadResultStatus.cancelled");
    case DownloadResultStatus::error:
        break;
    }
    return QStringLiteral("DownloadResultStatus.error");
}

// Megabytes per second for the finished file: 30 MB in 12 s gives 2.5. At 0.3 s or less, or
// without a size, the quotient would be meaningless, so the last displayed speed is parsed
// instead, and with no such text the result is 8.5.
double HomeDownloadController::averageSpeed(double sizeMb, double elapsedSeconds, const QString &currentSpeed)
{
    constexpr double defaultSpeed = 8.5;
    if (elapsedSeconds > 0.3 && sizeMb > 0)
        return sizeMb / elapsedSeconds;
    if (currentSpeed.isEmpty())
        return defaultSpeed;
    return SizeText::megabytesFromText(currentSpeed, defaultSpeed);
}

QString HomeDownloadController::speedLabel(double megabytesPerSecond)
{
    return QString::number(megabytesPerSecond, 'f', 1) + QStringLiteral(" MB/s");
}

// The order of the tests matters: SUCCESS and PAUSED are checked before the cancelled flag, so a
// reply with status SUCCESS and that flag set still counts as a success. Whatever matches none of
// the three is an error.
DownloadExecutionResult HomeDownloadController::resultForReply(const QJsonObject &reply, bool trimming,
                                                               double elapsedSeconds, const QString &currentSpeed)
{
    DownloadExecutionResult result;
    const QString status = statusOf(reply);
    if (status == kSuccess) {
        result.status = DownloadResultStatus::success;
        // Nothing was fetched for an existing file, so size and speed stay unset, and
        // executeDownload uses isExisting to skip the statistics.
        if (reply.value(QStringLiteral("isExisting")) == QJsonValue(true)) {
            result.message = QStringLiteral("هذا الفيديو محمل مسبقاً وموجود في جهازك");
            result.isExisting = true;
            result.isTrimmed = trimming;
            return result;
        }
        result.message = trimming ? QStringLiteral("تم تحميل واقتطاف المقطع بنجاح في VideoDownloader")
                                  : QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader");
        result.isTrimmed = trimming;
        const QString sizeText = presentText(reply, QStringLiteral("fileSize")).value_or(QStringLiteral("0 MB"));
        result.sizeMb = SizeText::megabytesFromText(sizeText, 5);
        result.speedLabel = speedLabel(averageSpeed(result.sizeMb, elapsedSeconds, currentSpeed));
        return result;
    }
    if (status == kPaused) {
        result.status = DownloadResultStatus::paused;
        result.message = QStringLiteral("تم الإيقاف المؤقت للتحميل");
        return result;
    }
    if (isCancelledReply(reply)) {
        result.status = DownloadResultStatus::cancelled;
        result.message = QStringLiteral("تم إلغاء التحميل بنجاح");
        return result;
    }
    // The "message" text wins over "error"; the fixed text is used only when both are blank or
    // missing.
    return errorResult(firstNonBlank(reply, {QStringLiteral("message"), QStringLiteral("error")},
                                     QStringLiteral("تعذر تنزيل الفيديو من الرابط المحدد")));
}

// Arguments are taken by value so that they stay valid across each co_await, whatever the caller
// does with its own copies meanwhile.
QCoro::Task<DownloadExecutionResult> HomeDownloadController::executeDownload(
    QString currentSpeed, std::optional<QString> formatId, std::optional<QString> thumbnailUrl, QString title,
    std::optional<YouTubeTrimSettings> trimSettings, QString url)
{
    const DownloadPipelineServices services = DownloadPipelineServices::current();
    const qint64 startedAt = services.monotonicMs();
    const bool trimming = trimSettings && trimSettings->enabled;
    // With trimming off both bounds are 0, even if the settings still hold seconds from an earlier
    // choice.
    const double startTime = trimming ? double(trimSettings->startSeconds) : 0;
    const double endTime = trimming ? double(trimSettings->endSeconds) : 0;
    const QString taskTitle = title.isEmpty() ? QStringLiteral("مقطع فيديو") : title;

    // Not awaited here, so the download does not wait for the registration. The task is kept and
    // handed to settleRegistry below.
    QCoro::Task<> started = ActiveDownloadsService::instance().markStarted(url, taskTitle, thumbnailUrl, formatId);

    QJsonObject reply;
    DownloadExecutionResult result;
    try {
        const QString root = co_await AppPaths::getBaseDownloadsRoot();
        reply = co_await DownloadService::instance().downloadVideo(url, root, formatId, startTime, endTime);
        if (deservesRetry(reply)) {
            // One retry at most, with the same arguments. Without a successful heal the first
            // reply stands; after one, the second reply is final even if it failed too.
            const bool healed = co_await services.attemptSelfHeal();
            if (healed)
                reply = co_await DownloadService::instance().downloadVideo(url, root, formatId, startTime, endTime);
        }
        // The clock started before the first attempt, so a failed try and the heal count as well:
        // 8 s lost plus 12 s of download for 40 MB gives 2.0 MB/s.
        const double elapsedSeconds = double(services.monotonicMs() - startedAt) / 1000.0;
        result = resultForReply(reply, trimming, elapsedSeconds, currentSpeed);
    } catch (...) {
        // Drops a reply that may belong to a first attempt, so the registry outcome rests on the
        // error alone.
        reply = {};
        result = errorResult(QStringLiteral("حدث خطأ غير متوقع أثناء التحميل"));
    }

    // Placed after the try block so that failures and exceptions settle the registry too. It is
    // not awaited, so the caller gets the result without waiting for the registry. The started
    // task is moved away and must not be used after this.
    startDetached(settleRegistry(std::move(started), url, registryOutcomeFor(reply, result, taskTitle)),
                  "settling the download registry");
    // Only files fetched by this call are counted, not existing ones.
    if (result.status == DownloadResultStatus::success && !result.isExisting)
        services.recordDownloadEvent(result.speedLabel, url, result.sizeMb);
    co_return result;
}

QCoro::Task<DownloadExecutionResult> HomeDownloadController::executeGalleryDownload(
    std::optional<QString> musicUrl, QString platformName, QStringList selectedUrls, QString title, QString url)
{
    const DownloadPipelineServices services = DownloadPipelineServices::current();
    try {
        const QJsonObject reply =
            co_await DownloadService::instance().downloadGalleryImages(selectedUrls, musicUrl, title, url);
        // Any status other than SUCCESS ends as an error here, paused and cancelled included.
        if (statusOf(reply) != kSuccess) {
            co_return errorResult(
                firstNonBlank(reply, {QStringLiteral("error")}, QStringLiteral("تعذر تنزيل صور ") + platformName));
        }
        DownloadExecutionResult result;
        result.status = DownloadResultStatus::success;
        result.message = QStringLiteral("تم تنزيل العناصر بنجاح وحفظها في VideoDownloader");
        result.sizeMb =
            SizeText::megabytesFromText(presentText(reply, QStringLiteral("fileSize")).value_or(QStringLiteral("0 MB")), 2);
        // The first argument holds a label with the platform's name, where executeDownload passes
        // the speed.
        services.recordDownloadEvent(QStringLiteral("صور ") + platformName, url, result.sizeMb);
        co_return result;
    } catch (...) {
    }
    // Reached only after an exception, since both paths inside the try block return.
    co_return errorResult(QStringLiteral("حدث خطأ أثناء تنزيل الصور"));
}
