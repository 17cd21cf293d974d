#pragma once

#include "platform/installed_version.h"
#include "services/app_version_info.h"
#include "services/observable.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppNavigator;
class Completion;
class QObject;
class QWidget;
class RealtimeChannel;
class UpdateDialogPresenter;

// What downloadAndInstallUpdate ended with: the installer's status and, for
// an unpacked package, its folder.
struct UpdateDownloadResult
{
    QString status;
    std::optional<QString> extractedDir;
};

// The installed version, the published one (backend row, else the update
// host's version.json), the forced-update lock in its two forms, the update
// dialog's gate and the realtime channel that pushes version changes.
class AppUpdateService
{
public:
    // The process-wide service, created on first use (which loads the cached
    // version, then opens the realtime channel).
    static AppUpdateService &instance();
    // Puts service in place of the process-wide one (none restores it).
    static void setInstanceForTesting(AppUpdateService *service);
    // A service of its own, started as the process-wide one is.
    static std::unique_ptr<AppUpdateService> createForTesting();

    virtual ~AppUpdateService();

    // The published version and whether the installed one must or may be
    // updated. Never fails.
    virtual QCoro::Task<AppUpdateCheckResult> checkForUpdate();
    // The single-dialog gate: opens the update dialog for info above context
    // through the installed presenter unless one is showing; returns at once.
    void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced);
    // The shell's update dialog; none removes it.
    static void setUpdateDialogPresenter(UpdateDialogPresenter *presenter);
    // Called by the presenter when the dialog it opened has gone, by
    // whatever means: a forced one is checked for again 300 ms later.
    void updateDialogClosed(bool forced);
    // Closes the update dialog (only it) if one is showing.
    void dismissUpdateDialog();
    bool isDialogShowing() const { return m_isDialogShowing; }

    // Reads the build manifest once per process; never fails.
    static QCoro::Task<> initInstalledVersion();

    static inline QString &_installedPackageVersion = InstalledVersion::packageVersion;
    static inline int &_installedBuildNumber = InstalledVersion::buildNumber;

    static Observable<QString> &versionNotifier();
    // The latest published version seen (cached or loaded from the cache).
    static Observable<QString> &latestCloudVersionNotifier();

    // True when version text a is lower than b (see the manifest's form X.Y.Z+N).
    static bool isVersionLower(const QString &a, const QString &b) { return InstalledVersion::isVersionLower(a, b); }

    // Checks for a published update, keeps the lock and shows the update
    // dialog on context (else on the root navigator) when one is due; a check
    // that reached no source shows the stored lock as a forced update. Never fails.
    static QCoro::Task<> checkAndShowUpdate(QWidget *context = nullptr);
    QCoro::Task<> runCheckAndShow(QPointer<QWidget> context);

    // The stored lock as a forced version while the installed one is still
    // lower, else none (a lock that has been reached is removed).
    QCoro::Task<std::optional<AppVersionInfo>> getOfflineForceUpdateLock();
    // Both forms of the lock, bridge first; never fail.
    QCoro::Task<> saveForceUpdateLock(AppVersionInfo info);
    QCoro::Task<> clearForceUpdateLock();

    // The cached version: read once, one wait shared by every caller.
    QCoro::Task<> _loadCachedVersion();
    QCoro::Task<> _saveCachedVersion(AppVersionInfo info);
    std::optional<AppVersionInfo> cachedVersion() const { return m_cachedVersion; }
    QString cachedUpdatedAt() const { return m_cachedUpdatedAt; }

    // version.json on the update host; none on any failure.
    static QCoro::Task<std::optional<AppVersionInfo>> _fetchR2VersionJson();
    // The desktop addresses from version.json when row has none of its own.
    static QCoro::Task<AppVersionInfo> _enrichWithR2VersionJson(AppVersionInfo info, QJsonObject row);
    static bool _recordHasDesktopUrls(const QJsonObject &row);

    // An update announced by an operator's alert: its contents are not
    // trusted (anyone holding the shipped key can broadcast one), so it only
    // starts a check of the published version.
    void handleUpdateFromNotification(const QJsonObject &data);
    // A pushed change of the published version's row.
    QCoro::Task<> handleVersionRecord(QJsonObject record);

    // The package download of the update dialog; exactly one of onCompleted
    // and onError is called. One download at a time: a call while one runs
    // fails at once.
    using ProgressCallback = std::function<void(qint64 received, qint64 total, double fraction, QString speedText,
                                                QString etaText)>;
    QCoro::Task<> downloadAndInstallUpdate(QString url, QString version, ProgressCallback onProgress,
                                           std::function<void(UpdateDownloadResult)> onCompleted,
                                           std::function<void(QString)> onError);
    static QString resolveUpdateFileName(const QString &url);

    // The root navigator, set by the application root.
    static QPointer<AppNavigator> &navigatorKey();
    // The root navigator's current context, null when there is none.
    static QWidget *rootContext();

    // The version and build number in a manifest's text; none when it holds no
    // usable version line.
    using ParsedVersion = InstalledVersion::ParsedVersion;
    static std::optional<ParsedVersion> parseManifest(const QString &text) { return InstalledVersion::parseManifest(text); }

    static void resetForTesting();

    // This device's id for the realtime channel's devices join, trimmed; an
    // empty id is ignored.
    void setRealtimeDeviceId(const QString &id);
    QString realtimeDeviceId() const;
    RealtimeChannel *realtimeChannel() const;

    // The 300 ms pause before a closed forced dialog is checked for again.
    void setReshowDelayForTesting(std::chrono::milliseconds delay) { m_reshowDelay = delay; }

protected:
    AppUpdateService();

private:
    void start();
    QCoro::Task<> initUnifiedVersionSync();
    QCoro::Task<> readCachedVersion(std::shared_ptr<Completion> load);
    void showOn(QPointer<QWidget> context, const AppVersionInfo &info, bool forced);
    AppUpdateCheckResult compare(const AppVersionInfo &info) const;

    bool m_isDialogShowing = false;
    QString m_cachedUpdatedAt;
    std::optional<AppVersionInfo> m_cachedVersion;
    std::shared_ptr<Completion> m_cacheLoad;
    QPointer<RealtimeChannel> m_realtime;
    QObject *m_lifecycle = nullptr;
    std::chrono::milliseconds m_reshowDelay{300};
};
