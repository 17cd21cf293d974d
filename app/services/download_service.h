#pragma once

#include "services/album_info.h"
#include "services/json_array_elements.h"
#include "services/observable.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

struct PlatformCall;

// One progress event of the running download.
struct DownloadProgress
{
    double progress = 0; // 0 to 1
    QString percent;
    QString speed;
    QString eta;
    QString url; // the link of the download the event belongs to
    qint64 downloaded = 0;
    qint64 total = 0; // 0 when unknown

    bool operator==(const DownloadProgress &) const = default;
};

// The download pages' front to the platform bridge: typed operations that
// decode the JSON replies and absorb failures, and the streams through which
// the bridge's events reach the pages. Listeners of the streams connect
// queued: the events are broadcast asynchronously.
class DownloadService : public QObject
{
    Q_OBJECT
public:
    static DownloadService &instance();

    // The in-app share targets that the parts sheet offers.
    Observable<QStringList> inAppSharePackages;
    bool sharePackagesLoaded() const { return m_sharePackagesLoaded; }
    bool initialized() const { return m_initialized; }

    // Registers the bridge's event receiver, on the first call only.
    void initialize();

    // The engine's answer about a link; {} for an empty reply. A reply that is
    // not a JSON object fails the task.
    QCoro::Task<QJsonObject> getVideoInfo(QString url);
    // The engine's final download reply; an empty one becomes an ERROR reply.
    QCoro::Task<QJsonObject> downloadVideo(QString url, QString path, std::optional<QString> formatId,
                                           double startTime, double endTime);
    QCoro::Task<QJsonObject> downloadGalleryImages(QStringList images, std::optional<QString> musicUrl,
                                                   QString title, QString url);
    QCoro::Task<> pauseDownload(QString url);
    QCoro::Task<> cancelDownload(std::optional<QString> url = std::nullopt);
    QCoro::Task<QList<NormalizedHistoryEntry>> getHistory();
    // The history as the bridge answers it, its entries not yet decoded (a
    // long history is read row by row); none for a failure, an empty answer,
    // or one that is not a JSON list.
    QCoro::Task<std::optional<JsonArrayElements>> reloadHistory();
    // Deletes the matching history entries with their files; an empty value
    // is not sent. Failures reach the caller.
    QCoro::Task<> deleteHistoryItem(QString path, QString albumDir, QString url);

    // The stored share-target selections; refreshes inAppSharePackages from
    // their "inAppApps" list.
    QCoro::Task<std::optional<QJsonObject>> getShareAppsPreferences();
    QCoro::Task<> updateSelectedShareApps(QJsonArray entries);
    QCoro::Task<> updateInAppShareApps(QJsonArray entries);
    void updateInAppSharePackagesCache(const QStringList &packageIds);

    QCoro::Task<bool> isQuickServiceEnabled();
    QCoro::Task<std::optional<QString>> getSharedText();
    // The engine hotfix check, not forced; never fails.
    QCoro::Task<> autoUpdateEngine();
    // Failures reach the caller.
    QCoro::Task<> shareFile(QString path, QString packageName);
    // Whether the file could be opened (false for a missing file or one that
    // no program takes).
    QCoro::Task<bool> openMediaFile(QString path);

    static QString noEngineReplyMessage() { return QStringLiteral("لم يتم استلام استجابة من المحرك"); }

    // Tests answer the bridge's calls themselves; an empty function restores the bridge.
    using Invoker = std::function<QCoro::Task<QVariant>(QString, QVariantMap)>;
    void setInvokerForTesting(Invoker invoker);
    void resetForTesting();

signals:
    void onProgress(const DownloadProgress &progress);
    void onSharedTextReceived(const QString &text);
    void onQuickDownloadClicked();
    void onThumbnailsUpdated();
    void onIslamicReminder(const QString &text);

private:
    DownloadService();

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments = {});
    QCoro::Task<QJsonObject> invokeForObject(QString method, QVariantMap arguments, bool emptyIsError);
    // Runs the call and swallows any failure.
    QCoro::Task<> invokeIgnoringFailure(QString method, QVariantMap arguments);
    QCoro::Task<> receiveEvent(PlatformCall call);
    void syncInAppPackagesFromPrefRaw(const QString &raw);

    bool m_initialized = false;
    bool m_sharePackagesLoaded = false;
    Invoker m_invoker;
};

Q_DECLARE_METATYPE(DownloadProgress)
