#include "platform/desktop_storage_service.h"

#include "platform/json_text.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QLocale>

#include <limits>

DesktopStorageService &DesktopStorageService::instance()
{
    static DesktopStorageService service;
    return service;
}


const QJsonObject &DesktopStorageService::prefs()
{
    if (m_prefsCache)
        return *m_prefsCache;

    m_prefsCache = QJsonObject();
    QString path;
    try {
        path = QDir(AppPaths::appDataDirSync()).filePath(prefsFileName());
    } catch (const FolderError &) {
        return *m_prefsCache;
    }
    m_file = std::make_unique<JsonStateFile>(path);
    const JsonStateFile::LoadResult loaded = m_file->load();
    if (loaded.status != JsonStateFile::Status::Loaded)
        return *m_prefsCache;
    if (!loaded.document.isObject()) {
        m_file->markCorrupt();
        return *m_prefsCache;
    }
    m_prefsCache = loaded.document.object();
    const QString customRoot = jsonValueAsText(m_prefsCache->value(QStringLiteral("custom_downloads_dir")));
    if (!customRoot.isEmpty())
        AppPaths::setCustomDownloadsRoot(customRoot);
    return *m_prefsCache;
}

bool DesktopStorageService::apply(const QList<QPair<QString, std::optional<QJsonValue>>> &values)
{
    prefs();
    for (const auto &[key, value] : values) {
        if (value)
            m_prefsCache->insert(key, *value);
        else
            m_prefsCache->remove(key);
    }
    return save();
}

bool DesktopStorageService::save()
{
    if (!m_file)
        return false; // the app-data folder could not be created
    return m_file->save(QJsonDocument(*m_prefsCache));
}

QCoro::Task<> DesktopStorageService::init()
{
    prefs();
    co_return;
}

template<>
std::optional<QString> DesktopStorageService::readPref<QString>(const QString &key)
{
    const QJsonValue value = prefs().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

template<>
std::optional<bool> DesktopStorageService::readPref<bool>(const QString &key)
{
    const QJsonValue value = prefs().value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

template<>
std::optional<qint64> DesktopStorageService::readPref<qint64>(const QString &key)
{
    const QJsonValue value = prefs().value(key);
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(notWhole);
    if (whole == notWhole)
        return std::nullopt;
    return whole;
}

template<>
QCoro::Task<std::optional<QString>> DesktopStorageService::getPref<QString>(QString key)
{
    co_return readPref<QString>(key);
}

template<>
QCoro::Task<std::optional<bool>> DesktopStorageService::getPref<bool>(QString key)
{
    co_return readPref<bool>(key);
}

template<>
QCoro::Task<std::optional<qint64>> DesktopStorageService::getPref<qint64>(QString key)
{
    co_return readPref<qint64>(key);
}

QCoro::Task<bool> DesktopStorageService::setPref(QString key, std::optional<QJsonValue> value)
{
    co_return apply({{key, value}});
}

QCoro::Task<bool> DesktopStorageService::setMultiplePrefs(QList<QPair<QString, std::optional<QJsonValue>>> values)
{
    co_return apply(values);
}

QCoro::Task<> DesktopStorageService::setLocalBanStatus(QString banReason, bool isBanned)
{
    apply({{QStringLiteral("local_is_banned"), QJsonValue(isBanned)},
           {QStringLiteral("local_ban_reason"), QJsonValue(banReason)}});
    co_return;
}

QCoro::Task<QVariantMap> DesktopStorageService::getLocalBanStatus()
{
    const QJsonObject &p = prefs();
    QVariantMap status;
    status.insert(QStringLiteral("isBanned"), p.value(QStringLiteral("local_is_banned")) == QJsonValue(true));
    status.insert(QStringLiteral("banReason"), jsonValueAsText(p.value(QStringLiteral("local_ban_reason"))));
    co_return status;
}

QCoro::Task<> DesktopStorageService::setLocalUpdateLock(QString downloadUrl, bool isLocked, QString latestVersion,
                                                        QString minSupportedVersion, QString releaseNotes)
{
    apply({{QStringLiteral("local_force_update_locked"), QJsonValue(isLocked)},
           {QStringLiteral("local_force_update_latest_version"), QJsonValue(latestVersion)},
           {QStringLiteral("local_force_update_min_version"), QJsonValue(minSupportedVersion)},
           {QStringLiteral("local_force_update_notes"), QJsonValue(releaseNotes)},
           {QStringLiteral("local_force_update_url"), QJsonValue(downloadUrl)}});
    co_return;
}

QCoro::Task<QVariantMap> DesktopStorageService::getLocalUpdateLock()
{
    const QJsonObject &p = prefs();
    QVariantMap lock;
    lock.insert(QStringLiteral("isLocked"), p.value(QStringLiteral("local_force_update_locked")) == QJsonValue(true));
    lock.insert(QStringLiteral("latestVersion"), jsonValueAsText(p.value(QStringLiteral("local_force_update_latest_version"))));
    lock.insert(QStringLiteral("minSupportedVersion"), jsonValueAsText(p.value(QStringLiteral("local_force_update_min_version"))));
    lock.insert(QStringLiteral("releaseNotes"), jsonValueAsText(p.value(QStringLiteral("local_force_update_notes"))));
    lock.insert(QStringLiteral("downloadUrl"), jsonValueAsText(p.value(QStringLiteral("local_force_update_url"))));
    co_return lock;
}

QCoro::Task<QString> DesktopStorageService::getShareAppsPreferences()
{
    const QJsonObject &p = prefs();
    QJsonObject record;
    record.insert(QStringLiteral("notifApps"), jsonValueAsText(p.value(QStringLiteral("selected_share_apps"))));
    record.insert(QStringLiteral("inAppApps"), jsonValueAsText(p.value(QStringLiteral("selected_in_app_share_apps"))));
    co_return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

void DesktopStorageService::resetForTesting()
{
    m_prefsCache.reset();
    m_file.reset();
}
