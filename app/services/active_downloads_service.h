#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class JsonStateFile;

// One running or paused download.
struct ActiveDownloadTask
{
    QString url; // empty for a task adopted from a stray partial file
    QString title;
    std::optional<QString> thumbnailUrl;
    QString partFilePath;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0; // 0 when the size is not reported
    double progress = 0;   // 0 to 1
    QString percent;
    QString speed;
    QString eta;
    bool isPaused = false;
    bool isDownloading = false;
    std::optional<QString> formatId;
    QDateTime timestamp;

    QJsonObject toJson() const;
    // None when a byte count or the progress is present but not a number.
    // A read task is always paused.
    static std::optional<ActiveDownloadTask> fromJson(const QJsonObject &object, const QDateTime &now);

    // "45.7%" for 0.4567.
    static QString fractionText(double progress);
    // "5.0 MB" for 5,242,880 bytes.
    static QString sizeText(qint64 bytes);
};

// Readers get the registry's own task objects, read-only: only the registry changes them.
using ActiveDownloadTaskPtr = std::shared_ptr<const ActiveDownloadTask>;

// The registry of running and paused downloads, kept in
// active_paused_downloads.json in the documents folder. It starts, pauses and
// cancels nothing itself: the download road reports each step here.
class ActiveDownloadsService : public QObject
{
    Q_OBJECT
public:
    static ActiveDownloadsService &instance();

    // Loads the stored tasks (all paused), adopts stray partial files and
    // follows the download progress. Runs once per process.
    QCoro::Task<> init();

    QCoro::Task<> markStarted(QString url, QString title, std::optional<QString> thumbnail,
                              std::optional<QString> formatId);
    QCoro::Task<> markPaused(QString url, QString title, std::optional<qint64> downloaded,
                             std::optional<qint64> total, std::optional<QString> percent,
                             std::optional<QString> filePath = std::nullopt);
    QCoro::Task<> markCompleted(QString url);
    QCoro::Task<> removeTask(ActiveDownloadTaskPtr task);
    // Partial files renamed elsewhere (old path -> new path): the tasks that
    // kept them follow.
    QCoro::Task<> recordMovedPartFiles(QHash<QString, QString> moved);
    // Memory only: progress never writes the file.
    void updateProgress(const QString &url, double progress, const QString &percent, const QString &speed,
                        const QString &eta, qint64 downloaded, qint64 total);

    ActiveDownloadTaskPtr currentActiveTask() const;
    QList<ActiveDownloadTaskPtr> tasks() const;
    QList<ActiveDownloadTaskPtr> pausedTasks() const;

    static QString storageFileName() { return QStringLiteral("active_paused_downloads.json"); }
    // Stray partial files smaller than this are not adopted.
    static constexpr qint64 minimumAdoptedPartBytes = 20480;

    // Forgets everything, so the next use loads the file again.
    void resetForTesting();

signals:
    void changed();
    void loadFinished();

private:
    using TaskList = QList<std::shared_ptr<ActiveDownloadTask>>;

    ActiveDownloadsService();
    ~ActiveDownloadsService() override;

    // Changes wait for the load, so an early one can neither be wiped by the
    // load nor save a near-empty list over the stored one.
    QCoro::Task<> ensureLoaded();
    JsonStateFile *storageFile();
    void loadFromStorage();
    bool reconcileWithDiskPartFiles(const QStringList &searchDirs, QString *error);
    void saveToStorage();
    std::shared_ptr<ActiveDownloadTask> findByUrl(const QString &url) const;
    std::shared_ptr<ActiveDownloadTask> runningTask() const;

    TaskList m_tasks;
    bool m_initialized = false;
    bool m_loaded = false;
    std::unique_ptr<JsonStateFile> m_file;
    QMetaObject::Connection m_progressSubscription;
};
