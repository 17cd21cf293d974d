#include "services/active_downloads_service.h"

#include "services/download_service.h"
#include "services/json_number.h"
#include "platform/app_paths.h"
#include "platform/deletion_guard.h"
#include "platform/json_text.h"
#include "platform/json_state_file.h"

#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QString kDefaultTitle = QStringLiteral("مقطع فيديو");
const QString kPausedText = QStringLiteral("متوقف مؤقتاً");
const QString kZeroPercent = QStringLiteral("0.0%");
const QLatin1String kPartSuffix(".part");

void log(const QString &text)
{
    qDebug().noquote() << QStringLiteral("[ACTIVE_DOWNLOADS_SERVICE]: ") + text;
}

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

QJsonValue optionalJson(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

double clampedFraction(qint64 part, qint64 whole)
{
    return std::clamp(double(part) / double(whole), 0.0, 1.0);
}

// The length of an existing file, none when it is missing or cannot be read.
std::optional<qint64> fileLength(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

// A partial file is deleted only when it is a ".part" file inside the
// downloads root: the path comes from a file or the engine.
void deletePartFile(const QString &path)
{
    if (!path.endsWith(kPartSuffix) || !QFileInfo(path).isFile())
        return;
    // A file that cannot be deleted stays; its task goes all the same.
    DeletionGuard(AppPaths::getBaseDownloadsRootSync()).removeFile(path);
}

// The key a title without a partial file is matched by, empty when it is too short.
QString titleMatchKey(const QString &title)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|#]+"));
    const QString cleaned = QString(title).remove(unsafe).trimmed();
    if (cleaned.size() < 6)
        return {};
    return cleaned.left(15);
}

QString titleOfStrayPart(const QString &fileName)
{
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]+$"));
    return QString(fileName).remove(kPartSuffix).remove(extension);
}

// The length found for a partial file, or rule R's share of it.
void applyPartLength(ActiveDownloadTask &task, qint64 length)
{
    task.downloadedBytes = length;
    if (task.totalBytes > 0 && length > 0) {
        task.progress = clampedFraction(length, task.totalBytes);
        task.percent = ActiveDownloadTask::fractionText(task.progress);
    } else if (length > 0) {
        task.percent = ActiveDownloadTask::sizeText(length);
    }
}

} // namespace

QJsonObject ActiveDownloadTask::toJson() const
{
    return QJsonObject{
        {QStringLiteral("url"), url},
        {QStringLiteral("title"), title},
        {QStringLiteral("thumbnailUrl"), optionalJson(thumbnailUrl)},
        {QStringLiteral("partFilePath"), partFilePath},
        {QStringLiteral("downloadedBytes"), downloadedBytes},
        {QStringLiteral("totalBytes"), totalBytes},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("percent"), percent},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("eta"), eta},
        {QStringLiteral("isPaused"), isPaused},
        {QStringLiteral("isDownloading"), isDownloading},
        {QStringLiteral("formatId"), optionalJson(formatId)},
        {QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs)},
    };
}

std::optional<ActiveDownloadTask> ActiveDownloadTask::fromJson(const QJsonObject &object, const QDateTime &now)
{
    const auto present = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    for (const char *key : {"downloadedBytes", "totalBytes", "progress"}) {
        if (present(key) && !object.value(QLatin1String(key)).isDouble())
            return std::nullopt;
    }

    ActiveDownloadTask task;
    task.url = jsonValueAsText(object.value(QStringLiteral("url")));
    task.title = optionalText(object.value(QStringLiteral("title"))).value_or(kDefaultTitle);
    task.thumbnailUrl = optionalText(object.value(QStringLiteral("thumbnailUrl")));
    task.partFilePath = jsonValueAsText(object.value(QStringLiteral("partFilePath")));
    task.downloadedBytes = jsonTruncatedInteger(object.value(QStringLiteral("downloadedBytes")));
    task.totalBytes = jsonTruncatedInteger(object.value(QStringLiteral("totalBytes")));
    task.progress = object.value(QStringLiteral("progress")).toDouble(0);
    task.percent = optionalText(object.value(QStringLiteral("percent"))).value_or(kZeroPercent);
    task.speed = jsonValueAsText(object.value(QStringLiteral("speed")));
    task.eta = jsonValueAsText(object.value(QStringLiteral("eta")));
    task.isPaused = true;
    task.isDownloading = false;
    task.formatId = optionalText(object.value(QStringLiteral("formatId")));
    const QDateTime stamp =
        QDateTime::fromString(jsonValueAsText(object.value(QStringLiteral("timestamp"))), Qt::ISODateWithMs);
    task.timestamp = stamp.isValid() ? stamp.toLocalTime() : now;
    return task;
}

QString ActiveDownloadTask::fractionText(double progress)
{
    return QString::number(progress * 100, 'f', 1) + QLatin1Char('%');
}

QString ActiveDownloadTask::sizeText(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

ActiveDownloadsService::ActiveDownloadsService() = default;
ActiveDownloadsService::~ActiveDownloadsService() = default;

ActiveDownloadsService &ActiveDownloadsService::instance()
{
    static ActiveDownloadsService service;
    return service;
}

QCoro::Task<> ActiveDownloadsService::init()
{
    if (m_initialized)
        co_return;
    m_initialized = true;

    co_await AppPaths::init();
    const QStringList searchDirs = co_await AppPaths::getPartSearchDirs();
    loadFromStorage();
    m_loaded = true;
    emit loadFinished();

    QString error;
    if (reconcileWithDiskPartFiles(searchDirs, &error)) {
        saveToStorage();
        emit changed();
    } else {
        log(QStringLiteral("Error reconciling disk parts: ") + error);
    }

    // An event with an empty link lands on the running task.
    m_progressSubscription = connect(
        &DownloadService::instance(), &DownloadService::onProgress, this,
        [this](const DownloadProgress &event) {
            updateProgress(event.url, event.progress, event.percent, event.speed, event.eta, event.downloaded,
                           event.total);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> ActiveDownloadsService::ensureLoaded()
{
    if (m_loaded)
        co_return;
    if (!m_initialized) {
        co_await init();
        co_return;
    }
    co_await qCoro(this, &ActiveDownloadsService::loadFinished);
}

JsonStateFile *ActiveDownloadsService::storageFile()
{
    // Resolved anew for every read and write; the same file keeps its
    // keep-aside mark from the load to the first save.
    const QString path = QDir(AppPaths::documentsDirSync()).filePath(storageFileName());
    if (!m_file || m_file->path() != path)
        m_file = std::make_unique<JsonStateFile>(path);
    return m_file.get();
}

void ActiveDownloadsService::loadFromStorage()
{
    JsonStateFile::LoadResult loaded;
    JsonStateFile *file = nullptr;
    try {
        file = storageFile();
        loaded = file->load();
    } catch (const std::exception &e) {
        log(QStringLiteral("Error loading storage: ") + QString::fromUtf8(e.what()));
        emit changed();
        return;
    }

    if (loaded.status == JsonStateFile::Status::Corrupt) {
        log(QStringLiteral("Error loading storage: the file is not readable JSON"));
    } else if (loaded.status == JsonStateFile::Status::Loaded && !loaded.document.isArray()) {
        log(QStringLiteral("Error loading storage: the file does not hold a list"));
        file->markCorrupt();
    } else if (loaded.status == JsonStateFile::Status::Loaded) {
        const QDateTime now = QDateTime::currentDateTime();
        const QJsonArray records = loaded.document.array();
        for (qsizetype i = 0; i < records.size(); ++i) {
            std::optional<ActiveDownloadTask> task;
            if (records.at(i).isObject())
                task = ActiveDownloadTask::fromJson(records.at(i).toObject(), now);
            if (!task) {
                // Only this record is lost from the list; the file's bytes are kept aside.
                log(QStringLiteral("Error loading storage: record %1 is not a task").arg(i));
                file->markCorrupt();
                continue;
            }
            m_tasks.append(std::make_shared<ActiveDownloadTask>(std::move(*task)));
        }
    }
    emit changed();
}

bool ActiveDownloadsService::reconcileWithDiskPartFiles(const QStringList &searchDirs, QString *error)
{
    // Insertion-ordered: folder order, then name order within a folder.
    QStringList partPaths;
    for (const QString &dirPath : searchDirs) {
        const QFileInfo dirInfo(dirPath);
        if (dirPath.isEmpty() || !dirInfo.isDir())
            continue;
        if (!dirInfo.isReadable()) {
            *error = QStringLiteral("cannot list ") + dirPath;
            return false;
        }
        const QFileInfoList entries =
            QDir(dirPath).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.filePath();
            if (path.endsWith(kPartSuffix) && !partPaths.contains(path))
                partPaths.append(path);
        }
    }

    const auto measure = [&](const QString &path) -> std::optional<qint64> {
        const std::optional<qint64> length = fileLength(path);
        if (!length)
            *error = QStringLiteral("the file vanished: ") + path;
        return length;
    };

    for (const auto &task : std::as_const(m_tasks)) {
        if (!task->partFilePath.isEmpty()) {
            if (!partPaths.contains(task->partFilePath))
                continue;
            const std::optional<qint64> length = measure(task->partFilePath);
            if (!length)
                return false;
            applyPartLength(*task, *length);
            partPaths.removeOne(task->partFilePath);
            continue;
        }
        const QString key = titleMatchKey(task->title);
        if (key.isEmpty())
            continue;
        const auto match = std::find_if(partPaths.cbegin(), partPaths.cend(), [&](const QString &path) {
            return QFileInfo(path).fileName().contains(key);
        });
        if (match == partPaths.cend())
            continue;
        const QString path = *match;
        const std::optional<qint64> length = measure(path);
        if (!length)
            return false;
        task->partFilePath = path;
        applyPartLength(*task, *length);
        partPaths.removeOne(path);
    }

    for (const QString &path : std::as_const(partPaths)) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            *error = QStringLiteral("the file vanished: ") + path;
            return false;
        }
        if (info.size() < minimumAdoptedPartBytes)
            continue;
        const bool known = std::any_of(m_tasks.cbegin(), m_tasks.cend(),
                                       [&](const auto &task) { return task->partFilePath == path; });
        if (known)
            continue;
        auto task = std::make_shared<ActiveDownloadTask>();
        task->title = titleOfStrayPart(info.fileName());
        task->partFilePath = path;
        task->downloadedBytes = info.size();
        task->percent = ActiveDownloadTask::sizeText(info.size());
        task->isPaused = true;
        task->timestamp = info.lastModified().toLocalTime();
        m_tasks.append(task);
    }
    return true;
}

void ActiveDownloadsService::saveToStorage()
{
    QJsonArray records;
    for (const auto &task : std::as_const(m_tasks))
        records.append(task->toJson());
    try {
        JsonStateFile *file = storageFile();
        if (!file->save(QJsonDocument(records)))
            log(QStringLiteral("Error saving storage: cannot write ") + file->path());
    } catch (const std::exception &e) {
        log(QStringLiteral("Error saving storage: ") + QString::fromUtf8(e.what()));
    }
}

std::shared_ptr<ActiveDownloadTask> ActiveDownloadsService::findByUrl(const QString &url) const
{
    if (url.isEmpty())
        return nullptr;
    for (const auto &task : m_tasks) {
        if (task->url == url)
            return task;
    }
    return nullptr;
}

std::shared_ptr<ActiveDownloadTask> ActiveDownloadsService::runningTask() const
{
    for (const auto &task : m_tasks) {
        if (task->isDownloading)
            return task;
    }
    return nullptr;
}

QCoro::Task<> ActiveDownloadsService::markStarted(QString url, QString title, std::optional<QString> thumbnail,
                                                  std::optional<QString> formatId)
{
    co_await ensureLoaded();
    if (const auto task = findByUrl(url)) {
        if (!title.isEmpty())
            task->title = title;
        if (thumbnail)
            task->thumbnailUrl = thumbnail;
        if (formatId)
            task->formatId = formatId;
        task->isDownloading = true;
        task->isPaused = false;
        task->timestamp = QDateTime::currentDateTime();
    } else {
        auto created = std::make_shared<ActiveDownloadTask>();
        created->url = url;
        created->title = title;
        created->thumbnailUrl = thumbnail;
        created->formatId = formatId;
        created->percent = kZeroPercent;
        created->isDownloading = true;
        created->timestamp = QDateTime::currentDateTime();
        m_tasks.prepend(created);
    }
    saveToStorage();
    emit changed();
}

QCoro::Task<> ActiveDownloadsService::markPaused(QString url, QString title, std::optional<qint64> downloaded,
                                                 std::optional<qint64> total, std::optional<QString> percent,
                                                 std::optional<QString> filePath)
{
    co_await ensureLoaded();
    const QString path = filePath.value_or(QString());
    if (const auto task = findByUrl(url)) {
        task->isDownloading = false;
        task->isPaused = true;
        task->speed.clear();
        task->eta.clear();
        if (!title.isEmpty())
            task->title = title;
        if (!path.isEmpty())
            task->partFilePath = path;
        if (downloaded && *downloaded > 0)
            task->downloadedBytes = *downloaded;
        if (total && *total > 0)
            task->totalBytes = *total;
        if (const std::optional<qint64> length = fileLength(task->partFilePath);
            length && *length > task->downloadedBytes)
            task->downloadedBytes = *length;
        if (task->totalBytes > 0 && task->downloadedBytes > 0) {
            task->progress = clampedFraction(task->downloadedBytes, task->totalBytes);
            task->percent = ActiveDownloadTask::fractionText(task->progress);
        } else if (!percent || percent->isEmpty() || percent->contains(QStringLiteral("متوقف")) ||
                   *percent == kZeroPercent) {
            task->percent = task->downloadedBytes < 1 ? kPausedText
                                                      : ActiveDownloadTask::sizeText(task->downloadedBytes);
        } else {
            task->percent = *percent;
        }
        task->timestamp = QDateTime::currentDateTime();
    } else {
        qint64 bytes = downloaded.value_or(0);
        if (bytes == 0)
            bytes = fileLength(path).value_or(0);
        const qint64 size = total.value_or(0);
        auto created = std::make_shared<ActiveDownloadTask>();
        created->url = url;
        created->title = title;
        created->partFilePath = path;
        created->downloadedBytes = bytes;
        created->totalBytes = size;
        if (size >= 1 && bytes >= 1) {
            created->progress = clampedFraction(bytes, size);
            created->percent = ActiveDownloadTask::fractionText(created->progress);
        } else if (bytes > 0) {
            created->percent = ActiveDownloadTask::sizeText(bytes);
        } else {
            created->percent = percent.value_or(kPausedText);
        }
        created->isPaused = true;
        created->timestamp = QDateTime::currentDateTime();
        m_tasks.prepend(created);
    }
    saveToStorage();
    emit changed();
}

QCoro::Task<> ActiveDownloadsService::markCompleted(QString url)
{
    co_await ensureLoaded();
    if (!url.isEmpty())
        m_tasks.removeIf([&](const auto &task) { return task->url == url; });
    saveToStorage();
    emit changed();
}

QCoro::Task<> ActiveDownloadsService::removeTask(ActiveDownloadTaskPtr task)
{
    co_await ensureLoaded();
    if (task)
        deletePartFile(task->partFilePath);
    m_tasks.removeIf([&](const auto &held) { return held == task; });
    saveToStorage();
    emit changed();
}

QCoro::Task<> ActiveDownloadsService::recordMovedPartFiles(QHash<QString, QString> moved)
{
    co_await ensureLoaded();
    bool any = false;
    for (const auto &task : std::as_const(m_tasks)) {
        const auto it = moved.constFind(task->partFilePath);
        if (it == moved.cend())
            continue;
        task->partFilePath = *it;
        any = true;
    }
    if (!any)
        co_return;
    saveToStorage();
    emit changed();
}

void ActiveDownloadsService::updateProgress(const QString &url, double progress, const QString &percent,
                                            const QString &speed, const QString &eta, qint64 downloaded,
                                            qint64 total)
{
    // A line names its own download: one whose link has no task (a replaced
    // or cancelled run's late line) moves nothing. Only a line without a link
    // lands on the running task.
    std::shared_ptr<ActiveDownloadTask> task = findByUrl(url);
    const bool own = task != nullptr;
    if (!own && url.isEmpty())
        task = runningTask();
    if (!task)
        return;

    task->speed = speed;
    task->eta = eta;
    if (own) {
        task->isDownloading = true;
        task->isPaused = false;
    }
    if (downloaded > 0)
        task->downloadedBytes = downloaded;
    if (total > 0)
        task->totalBytes = total;
    if (task->totalBytes >= 1 && task->downloadedBytes >= 1) {
        task->progress = clampedFraction(task->downloadedBytes, task->totalBytes);
        task->percent = ActiveDownloadTask::fractionText(task->progress);
    } else {
        task->progress = progress;
        task->percent = percent;
    }
    if (own) {
        if (task->totalBytes > 0 && progress > 0 && downloaded == 0)
            task->downloadedBytes = truncatedInteger(std::round(double(task->totalBytes) * progress));
        else if (!task->partFilePath.isEmpty() && task->downloadedBytes == 0)
            task->downloadedBytes = fileLength(task->partFilePath).value_or(0);
    }
    emit changed();
}

ActiveDownloadTaskPtr ActiveDownloadsService::currentActiveTask() const
{
    return runningTask();
}

QList<ActiveDownloadTaskPtr> ActiveDownloadsService::tasks() const
{
    return {m_tasks.cbegin(), m_tasks.cend()};
}

QList<ActiveDownloadTaskPtr> ActiveDownloadsService::pausedTasks() const
{
    QList<ActiveDownloadTaskPtr> paused;
    for (const auto &task : m_tasks) {
        if (task->isPaused && !task->isDownloading)
            paused.append(task);
    }
    return paused;
}

void ActiveDownloadsService::resetForTesting()
{
    disconnect(m_progressSubscription);
    m_tasks.clear();
    m_initialized = false;
    m_loaded = false;
    m_file.reset();
}
