#pragma once

#include "platform/installed_version.h"
#include "services/app_version_info.h"
#include "services/observable.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class AppNavigator;
class QWidget;
class UpdateDialogPresenter;

// The installed version and the root navigator handle, and the update checks
// of the backend services.
class AppUpdateService
{
public:
    // The process-wide service, created on first use.
    static AppUpdateService &instance();
    // Puts service in place of the process-wide one (none restores it).
    static void setInstanceForTesting(AppUpdateService *service);

    virtual ~AppUpdateService() = default;

    // The published version and whether the installed one must or may be
    // updated. Never fails; until the backend and the update host are
    // connected nothing is known.
    virtual QCoro::Task<AppUpdateCheckResult> checkForUpdate();
    // Opens the update dialog for info above context through the installed
    // presenter and returns at once; nothing without a presenter.
    void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced);
    // The shell's update dialog; none removes it.
    static void setUpdateDialogPresenter(UpdateDialogPresenter *presenter);

    // Reads the build manifest once per process; never fails.
    static QCoro::Task<> initInstalledVersion();

    static inline QString &_installedPackageVersion = InstalledVersion::packageVersion;
    static inline int &_installedBuildNumber = InstalledVersion::buildNumber;

    static Observable<QString> &versionNotifier();

    // True when version text a is lower than b (see the manifest's form X.Y.Z+N).
    static bool isVersionLower(const QString &a, const QString &b) { return InstalledVersion::isVersionLower(a, b); }

    // Checks for a published update and shows the update dialog on context
    // (else on the root navigator) when one is due. Never fails. Until the
    // backend and the update host are connected there is nothing to offer.
    static QCoro::Task<> checkAndShowUpdate(QWidget *context = nullptr);

    // The root navigator, set by the application root.
    static QPointer<AppNavigator> &navigatorKey();

    // The version and build number in a manifest's text; none when it holds no
    // usable version line.
    using ParsedVersion = InstalledVersion::ParsedVersion;
    static std::optional<ParsedVersion> parseManifest(const QString &text) { return InstalledVersion::parseManifest(text); }

    static void resetForTesting();

    // This device's id for the realtime channel's devices join, trimmed; an
    // empty id is ignored.
    void setRealtimeDeviceId(const QString &id);
    QString realtimeDeviceId() const { return m_realtimeDeviceId; }

protected:
    AppUpdateService() = default;

private:
    QString m_realtimeDeviceId;
};
