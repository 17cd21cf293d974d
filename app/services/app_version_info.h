#pragma once

#include <QString>

#include <optional>

// One published version of the app.
struct AppVersionInfo
{
    QString latestVersion = QStringLiteral("2.0.0");
    QString minSupportedVersion = QStringLiteral("2.0.0");
    bool isForceUpdate = false;
    QString releaseNotes;
    QString androidDownloadUrl;
    QString windowsDownloadUrl;
    QString linuxDownloadUrl;
    QString updatedAt;
};

// What an update check found: the published version (none when nothing is
// known), whether it is newer than the installed one and whether it is
// mandatory.
struct AppUpdateCheckResult
{
    std::optional<AppVersionInfo> info;
    bool isForced = false;
    bool needsUpdate = false;
};
