#include "services/app_version_info.h"

#include "platform/build_settings.h"
#include "platform/json_text.h"

namespace {

QString onDownloadHost(const char *path)
{
    QString host = BuildSettings::downloadHost();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1String(path);
}

QString pickNonEmpty(const QJsonObject &map, const QString &key, const QString &alternative, const QString &fallback)
{
    const QString first = jsonValueAsText(map.value(key)).trimmed();
    if (!first.isEmpty())
        return first;
    if (!alternative.isEmpty()) {
        const QString second = jsonValueAsText(map.value(alternative)).trimmed();
        if (!second.isEmpty())
            return second;
    }
    return fallback;
}

} // namespace

QString AppVersionInfo::builtInAndroidUrl() { return onDownloadHost("/velmo_media.apk"); }
QString AppVersionInfo::builtInWindowsUrl() { return onDownloadHost("/velmo_media_windows.exe"); }
QString AppVersionInfo::builtInLinuxUrl() { return onDownloadHost("/velmo_media_linux.tar.gz"); }

AppVersionInfo AppVersionInfo::fromMap(const QJsonObject &map)
{
    AppVersionInfo info;
    info.latestVersion = pickNonEmpty(map, QStringLiteral("latest_version"), QStringLiteral("version"), kDefaultVersion);
    info.minSupportedVersion
        = pickNonEmpty(map, QStringLiteral("min_supported_version"), QStringLiteral("min_version"), kDefaultVersion);
    const QJsonValue forced = map.value(QStringLiteral("is_force_update"));
    info.isForceUpdate = forced.toBool(false) || jsonValueAsText(forced).toLower() == QLatin1String("true");
    info.releaseNotes = pickNonEmpty(map, QStringLiteral("release_notes"), {}, kDefaultReleaseNotes);
    info.androidDownloadUrl = pickNonEmpty(map, QStringLiteral("android_download_url"), QStringLiteral("url"),
                                           builtInAndroidUrl());
    info.windowsDownloadUrl = pickNonEmpty(map, QStringLiteral("windows_download_url"), QStringLiteral("windows_url"),
                                           builtInWindowsUrl());
    info.linuxDownloadUrl = pickNonEmpty(map, QStringLiteral("linux_download_url"), QStringLiteral("linux_url"),
                                         builtInLinuxUrl());
    info.updatedAt = jsonValueAsText(map.value(QStringLiteral("updated_at")));
    return info;
}

JsonBody AppVersionInfo::toMap() const
{
    JsonBody map;
    map.add(QStringLiteral("latest_version"), latestVersion)
        .add(QStringLiteral("min_supported_version"), minSupportedVersion)
        .add(QStringLiteral("is_force_update"), isForceUpdate)
        .add(QStringLiteral("release_notes"), releaseNotes)
        .add(QStringLiteral("android_download_url"), androidDownloadUrl)
        .add(QStringLiteral("windows_download_url"), windowsDownloadUrl)
        .add(QStringLiteral("linux_download_url"), linuxDownloadUrl)
        .add(QStringLiteral("updated_at"), updatedAt);
    return map;
}

AppVersionInfo AppVersionInfo::copyWith(const QString &windowsUrl, const QString &linuxUrl) const
{
    AppVersionInfo copy = *this;
    copy.windowsDownloadUrl = windowsUrl;
    copy.linuxDownloadUrl = linuxUrl;
    return copy;
}

QString AppVersionInfo::desktopDownloadUrl() const
{
#ifdef Q_OS_WIN
    return windowsDownloadUrl;
#else
    return linuxDownloadUrl;
#endif
}

QString AppVersionInfo::desktopPlatformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}
