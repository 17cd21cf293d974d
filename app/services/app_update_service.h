#pragma once

#include "platform/installed_version.h"
#include "services/observable.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class AppNavigator;
class QWidget;

// The installed version and the root navigator handle. The update checks
// themselves belong to the backend services.
class AppUpdateService
{
public:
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
};
