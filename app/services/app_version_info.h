#pragma once

#include "services/json_body.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One published version of the app. Every field has a value: a missing or
// blank one in a published map takes its default.
struct AppVersionInfo
{
    static inline const QString kDefaultVersion = QStringLiteral("2.0.0");
    static inline const QString kDefaultReleaseNotes = QStringLiteral("تحسينات عامة وإصلاحات في الأداء ومحرك التحميل.");

    QString latestVersion = kDefaultVersion;
    QString minSupportedVersion = kDefaultVersion;
    bool isForceUpdate = false;
    QString releaseNotes = kDefaultReleaseNotes;
    QString androidDownloadUrl = builtInAndroidUrl();
    QString windowsDownloadUrl = builtInWindowsUrl();
    QString linuxDownloadUrl = builtInLinuxUrl();
    QString updatedAt;

    // The packages' built-in addresses on the product's download host.
    static QString builtInAndroidUrl();
    static QString builtInWindowsUrl();
    static QString builtInLinuxUrl();

    // Each text from its first-choice key, else its alternative key, trimmed;
    // the default when both are blank. updatedAt is taken as it is.
    static AppVersionInfo fromMap(const QJsonObject &map);
    // The eight first-choice keys in the published order.
    JsonBody toMap() const;
    AppVersionInfo copyWith(const QString &windowsUrl, const QString &linuxUrl) const;

    // The address this computer's package is downloaded from: Linux here (a
    // Windows package cannot be installed off Windows).
    QString desktopDownloadUrl() const;
    // The platform named on the dialog's main button.
    static QString desktopPlatformName();
};

// What an update check found: the published version (none when nothing is
// known), whether it is newer than the installed one and whether it is
// mandatory. unreachable: neither the backend nor the update host answered.
struct AppUpdateCheckResult
{
    std::optional<AppVersionInfo> info;
    bool isForced = false;
    bool needsUpdate = false;
    bool unreachable = false;
};
