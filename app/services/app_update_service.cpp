#include "services/app_update_service.h"

#include "kit/app_navigator.h"
#include "platform/app_paths.h"
#include "platform/build_settings.h"
#include "platform/completion.h"
#include "platform/detached_task.h"
#include "platform/json_text.h"
#include "platform/platform_bridge.h"
#include "platform/test_environment.h"
#include "services/backend_http.h"
#include "services/fcm_notification_service.h"
#include "services/realtime_channel.h"
#include "services/supabase_service.h"
#include "services/update_dialog_presenter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

#include <exception>

using namespace std::chrono_literals;

namespace {

const QString kCacheFile = QStringLiteral("app_version_cache.json");
const QString kLockFile = QStringLiteral("app_force_update_lock.json");
const QString kLockReleaseNotes = QStringLiteral("تحديث إجباري ملزم لضمان استمرار عمل التطبيق بأمان واستقرار.");

AppUpdateService *&replacement()
{
    static AppUpdateService *service = nullptr;
    return service;
}

UpdateDialogPresenter *&presenter()
{
    static UpdateDialogPresenter *installed = nullptr;
    return installed;
}

QCoro::Task<QString> documentsFile(QString name)
{
    const QString folder = co_await AppPaths::getDocumentsDir();
    co_return QDir(folder).filePath(name);
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

std::optional<QJsonObject> readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString textOr(const QJsonObject &map, const QString &key, const QString &fallback)
{
    return map.contains(key) ? jsonValueAsText(map.value(key)) : fallback;
}

} // namespace

AppUpdateService::AppUpdateService() = default;

AppUpdateService::~AppUpdateService()
{
    delete m_lifecycle;
    delete m_realtime.data();
}

AppUpdateService &AppUpdateService::instance()
{
    if (AppUpdateService *service = replacement())
        return *service;
    static AppUpdateService *service = [] {
        // Lives until the process ends; its channel and observer are children
        // of the application, so they go with the event loop.
        auto *created = new AppUpdateService;
        created->start();
        return created;
    }();
    return *service;
}

std::unique_ptr<AppUpdateService> AppUpdateService::createForTesting()
{
    std::unique_ptr<AppUpdateService> service(new AppUpdateService);
    service->start();
    return service;
}

void AppUpdateService::setInstanceForTesting(AppUpdateService *service)
{
    replacement() = service;
}

void AppUpdateService::start()
{
    m_realtime = new RealtimeChannel(this, QCoreApplication::instance());
    m_lifecycle = new QObject(QCoreApplication::instance());
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, m_lifecycle, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !isTestEnvironment())
                startDetached(runCheckAndShow(nullptr), "the update check on resume");
        });
    }
    startDetached(initUnifiedVersionSync(), "the version sync");
}

QCoro::Task<> AppUpdateService::initUnifiedVersionSync()
{
    co_await _loadCachedVersion();
    if (m_realtime)
        co_await m_realtime->_connectRealtimeVersionStream();
}

Observable<QString> &AppUpdateService::versionNotifier()
{
    static Observable<QString> notifier(InstalledVersion::kDefaultVersion);
    return notifier;
}

Observable<QString> &AppUpdateService::latestCloudVersionNotifier()
{
    static Observable<QString> notifier(InstalledVersion::kDefaultVersion);
    return notifier;
}

QPointer<AppNavigator> &AppUpdateService::navigatorKey()
{
    static QPointer<AppNavigator> navigator;
    return navigator;
}

QCoro::Task<> AppUpdateService::initInstalledVersion()
{
    if (InstalledVersion::readOnce())
        versionNotifier().set(_installedPackageVersion);
    co_return;
}

void AppUpdateService::resetForTesting()
{
    InstalledVersion::resetForTesting();
    versionNotifier().set(InstalledVersion::kDefaultVersion);
    latestCloudVersionNotifier().set(InstalledVersion::kDefaultVersion);
}

// ------------------------------------------------------------ the cache

QCoro::Task<> AppUpdateService::_loadCachedVersion()
{
    if (!m_cacheLoad) {
        m_cacheLoad = Completion::create();
        startDetached(readCachedVersion(m_cacheLoad), "reading the cached version");
    }
    co_await Completion::wait(m_cacheLoad);
}

QCoro::Task<> AppUpdateService::readCachedVersion(std::shared_ptr<Completion> load)
{
    try {
        const QString path = co_await documentsFile(kCacheFile);
        if (const std::optional<QJsonObject> map = readObject(path)) {
            const AppVersionInfo info = AppVersionInfo::fromMap(*map);
            // A check that cached a newer version meanwhile keeps it.
            if (!m_cachedVersion) {
                m_cachedVersion = info;
                m_cachedUpdatedAt = info.updatedAt;
                if (!info.latestVersion.isEmpty())
                    latestCloudVersionNotifier().set(info.latestVersion);
            }
        }
    } catch (const std::exception &) {
        // No documents folder: no cache.
    }
    load->succeed();
}

QCoro::Task<> AppUpdateService::_saveCachedVersion(AppVersionInfo info)
{
    m_cachedVersion = info;
    if (!info.updatedAt.isEmpty())
        m_cachedUpdatedAt = info.updatedAt;
    if (!info.latestVersion.isEmpty())
        latestCloudVersionNotifier().set(info.latestVersion);
    try {
        const QString path = co_await documentsFile(kCacheFile);
        writeWhole(path, info.toMap().toJson());
    } catch (const std::exception &) {
    }
}

// ------------------------------------------------------------ the sources

QCoro::Task<std::optional<AppVersionInfo>> AppUpdateService::_fetchR2VersionJson()
{
    QString host = BuildSettings::updateHost();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    BackendHttpRequest request;
    request.url = QUrl(host + QStringLiteral("/version.json?nocache=")
                       + QString::number(QDateTime::currentMSecsSinceEpoch()));
    request.headers = {{"Cache-Control", "no-cache, no-store, must-revalidate"}, {"Pragma", "no-cache"}, {"Expires", "0"}};
    request.connectLimit = 4s;
    const BackendHttpReply reply = co_await BackendHttp::send(std::move(request));
    if (reply.status != 200)
        co_return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(reply.body);
    if (decoder.hasError() || text.trimmed().isEmpty())
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        co_return std::nullopt;
    co_return AppVersionInfo::fromMap(document.object());
}

bool AppUpdateService::_recordHasDesktopUrls(const QJsonObject &row)
{
    return !jsonValueAsText(row.value(QStringLiteral("windows_download_url"))).trimmed().isEmpty()
        || !jsonValueAsText(row.value(QStringLiteral("linux_download_url"))).trimmed().isEmpty();
}

QCoro::Task<AppVersionInfo> AppUpdateService::_enrichWithR2VersionJson(AppVersionInfo info, QJsonObject row)
{
    if (_recordHasDesktopUrls(row))
        co_return info;
    const std::optional<AppVersionInfo> published = co_await _fetchR2VersionJson();
    if (!published)
        co_return info;
    co_return info.copyWith(published->windowsDownloadUrl, published->linuxDownloadUrl);
}

AppUpdateCheckResult AppUpdateService::compare(const AppVersionInfo &info) const
{
    const bool needsUpdate = isVersionLower(_installedPackageVersion, info.latestVersion);
    const bool forced = needsUpdate && (info.isForceUpdate || isVersionLower(_installedPackageVersion, info.minSupportedVersion));
    return AppUpdateCheckResult{info, forced, needsUpdate};
}

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdate()
{
    co_await initInstalledVersion();
    co_await _loadCachedVersion();

    QString url = SupabaseService::appVersionEndpoint();
    if (m_cachedVersion && !m_cachedUpdatedAt.isEmpty()) {
        url += QStringLiteral("?id=eq.app_version&or=(latest_version.neq.")
            + SupabaseService::encodeComponent(m_cachedVersion->latestVersion) + QStringLiteral(",updated_at.gt.")
            + SupabaseService::encodeComponent(m_cachedUpdatedAt) + QStringLiteral(")&select=*");
    } else {
        url += QStringLiteral("?id=eq.app_version&select=*");
    }
    const std::optional<QJsonValue> reply = co_await SupabaseService::get(url);
    if (reply && reply->isArray()) {
        const QJsonArray rows = reply->toArray();
        std::optional<AppVersionInfo> version;
        if (!rows.isEmpty() && rows.first().isObject()) {
            const QJsonObject row = rows.first().toObject();
            AppVersionInfo info = co_await _enrichWithR2VersionJson(AppVersionInfo::fromMap(row), row);
            co_await _saveCachedVersion(info);
            version = info;
        } else if (rows.isEmpty()) {
            version = m_cachedVersion;
        }
        if (version)
            co_return compare(*version);
    }

    const std::optional<AppVersionInfo> published = co_await _fetchR2VersionJson();
    if (!published) {
        AppUpdateCheckResult unreachable{m_cachedVersion, false, false};
        unreachable.unreachable = true;
        co_return unreachable;
    }
    co_await _saveCachedVersion(*published);
    co_return compare(*published);
}

// ------------------------------------------------------------ the lock

QCoro::Task<> AppUpdateService::saveForceUpdateLock(AppVersionInfo info)
{
    try {
        QVariantMap lock{{QStringLiteral("isLocked"), true},
                         {QStringLiteral("latestVersion"), info.latestVersion},
                         {QStringLiteral("minSupportedVersion"), info.minSupportedVersion},
                         {QStringLiteral("releaseNotes"), info.releaseNotes},
                         {QStringLiteral("downloadUrl"), info.windowsDownloadUrl}};
        co_await PlatformBridge::instance().invoke(QStringLiteral("setLocalUpdateLock"), std::move(lock));
    } catch (const std::exception &) {
    }
    try {
        JsonBody file;
        file.add(QStringLiteral("isLocked"), true)
            .add(QStringLiteral("latestVersion"), info.latestVersion)
            .add(QStringLiteral("minSupportedVersion"), info.minSupportedVersion)
            .add(QStringLiteral("releaseNotes"), info.releaseNotes)
            .add(QStringLiteral("downloadUrl"), info.windowsDownloadUrl)
            .add(QStringLiteral("androidDownloadUrl"), info.androidDownloadUrl)
            .add(QStringLiteral("windowsDownloadUrl"), info.windowsDownloadUrl)
            .add(QStringLiteral("linuxDownloadUrl"), info.linuxDownloadUrl)
            .add(QStringLiteral("lockedAt"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        const QString path = co_await documentsFile(kLockFile);
        writeWhole(path, file.toJson());
    } catch (const std::exception &) {
    }
}

QCoro::Task<> AppUpdateService::clearForceUpdateLock()
{
    try {
        QVariantMap lock{{QStringLiteral("isLocked"), false},
                         {QStringLiteral("latestVersion"), QString()},
                         {QStringLiteral("minSupportedVersion"), QString()},
                         {QStringLiteral("releaseNotes"), QString()},
                         {QStringLiteral("downloadUrl"), QString()}};
        co_await PlatformBridge::instance().invoke(QStringLiteral("setLocalUpdateLock"), std::move(lock));
    } catch (const std::exception &) {
    }
    try {
        const QString path = co_await documentsFile(kLockFile);
        QFile::remove(path);
    } catch (const std::exception &) {
    }
}

QCoro::Task<std::optional<AppVersionInfo>> AppUpdateService::getOfflineForceUpdateLock()
{
    co_await initInstalledVersion();
    try {
        const QVariant answer = co_await PlatformBridge::instance().invoke(QStringLiteral("getLocalUpdateLock"), {});
        const QJsonObject lock = QJsonObject::fromVariantMap(answer.toMap());
        const QString latest = jsonValueAsText(lock.value(QStringLiteral("latestVersion")));
        if (lock.value(QStringLiteral("isLocked")) == QJsonValue(true) && !latest.isEmpty()) {
            if (!isVersionLower(_installedPackageVersion, latest)) {
                co_await clearForceUpdateLock();
                co_return std::nullopt;
            }
            AppVersionInfo info;
            info.latestVersion = latest;
            info.minSupportedVersion = textOr(lock, QStringLiteral("minSupportedVersion"), latest);
            info.isForceUpdate = true;
            info.releaseNotes = textOr(lock, QStringLiteral("releaseNotes"), kLockReleaseNotes);
            const QString url = jsonValueAsText(lock.value(QStringLiteral("downloadUrl"))).trimmed();
            if (!url.isEmpty())
                info.windowsDownloadUrl = url;
            co_return info;
        }
    } catch (const std::exception &) {
    }
    try {
        const QString path = co_await documentsFile(kLockFile);
        const std::optional<QJsonObject> file = readObject(path);
        if (!file)
            co_return std::nullopt;
        const QString latest = jsonValueAsText(file->value(QStringLiteral("latestVersion")));
        if (file->value(QStringLiteral("isLocked")) != QJsonValue(true) || latest.isEmpty())
            co_return std::nullopt;
        if (!isVersionLower(_installedPackageVersion, latest)) {
            co_await clearForceUpdateLock();
            co_return std::nullopt;
        }
        const auto urlOr = [&file](const QString &key) {
            const QString own = jsonValueAsText(file->value(key));
            return own.isEmpty() ? file->value(QStringLiteral("downloadUrl")) : QJsonValue(own);
        };
        QJsonObject map{{QStringLiteral("latest_version"), latest},
                        {QStringLiteral("min_supported_version"), textOr(*file, QStringLiteral("minSupportedVersion"), latest)},
                        {QStringLiteral("is_force_update"), true},
                        {QStringLiteral("release_notes"), textOr(*file, QStringLiteral("releaseNotes"), kLockReleaseNotes)},
                        {QStringLiteral("android_download_url"), urlOr(QStringLiteral("androidDownloadUrl"))},
                        {QStringLiteral("windows_download_url"), urlOr(QStringLiteral("windowsDownloadUrl"))}};
        const QString linux = jsonValueAsText(file->value(QStringLiteral("linuxDownloadUrl")));
        if (!linux.isEmpty())
            map.insert(QStringLiteral("linux_download_url"), linux);
        co_return AppVersionInfo::fromMap(map);
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// ------------------------------------------------------------ check and show

QCoro::Task<> AppUpdateService::checkAndShowUpdate(QWidget *context)
{
    co_await instance().runCheckAndShow(context);
}

QCoro::Task<> AppUpdateService::runCheckAndShow(QPointer<QWidget> context)
{
    const bool givenContext = !context.isNull();
    bool failed = false;
    try {
        const AppUpdateCheckResult result = co_await checkForUpdate();
        if (result.unreachable) {
            failed = true; // the lock and an open dialog stay
        } else if (!result.needsUpdate || !result.info) {
            co_await clearForceUpdateLock();
            dismissUpdateDialog();
        } else {
            if (result.isForced)
                co_await saveForceUpdateLock(*result.info);
            else
                co_await clearForceUpdateLock();
            showOn(givenContext ? context : QPointer<QWidget>(navigatorKey().data()), *result.info, result.isForced);
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (!failed || m_isDialogShowing)
        co_return;
    const std::optional<AppVersionInfo> locked = co_await getOfflineForceUpdateLock();
    if (locked)
        showOn(givenContext ? context : QPointer<QWidget>(navigatorKey().data()), *locked, true);
}

void AppUpdateService::showOn(QPointer<QWidget> context, const AppVersionInfo &info, bool forced)
{
    if (context)
        showUpdateDialog(context, info, forced);
}

void AppUpdateService::showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced)
{
    UpdateDialogPresenter *shown = presenter();
    if (m_isDialogShowing || !shown)
        return;
    m_isDialogShowing = true;
    shown->showUpdateDialog(context, info, forced);
}

void AppUpdateService::setUpdateDialogPresenter(UpdateDialogPresenter *installed)
{
    presenter() = installed;
}

void AppUpdateService::updateDialogClosed(bool forced)
{
    m_isDialogShowing = false;
    if (!forced || !m_lifecycle)
        return;
    QTimer::singleShot(m_reshowDelay, m_lifecycle, [this] {
        if (navigatorKey())
            startDetached(runCheckAndShow(nullptr), "the check after a forced update dialog closed");
    });
}

void AppUpdateService::dismissUpdateDialog()
{
    if (!m_isDialogShowing)
        return;
    if (UpdateDialogPresenter *shown = presenter())
        shown->closeUpdateDialog();
    m_isDialogShowing = false;
}

void AppUpdateService::handleUpdateFromNotification(const QJsonObject &data)
{
    Q_UNUSED(data);
    if (m_isDialogShowing)
        return;
    startDetached(runCheckAndShow(nullptr), "the check after an update alert");
}

QCoro::Task<> AppUpdateService::handleVersionRecord(QJsonObject record)
{
    AppVersionInfo info = co_await _enrichWithR2VersionJson(AppVersionInfo::fromMap(record), record);
    co_await _saveCachedVersion(info);
    co_await initInstalledVersion();
    const AppUpdateCheckResult result = compare(info);
    if (!result.needsUpdate) {
        co_await clearForceUpdateLock();
        dismissUpdateDialog();
        co_return;
    }
    if (result.isForced)
        co_await saveForceUpdateLock(info);
    else
        co_await clearForceUpdateLock();
    const QString title = (result.isForced ? QStringLiteral("تحديث إجباري متوفر: v") : QStringLiteral("تحديث جديد متوفر: v"))
        + info.latestVersion;
    co_await FcmNotificationService::instance().showSystemNotification(info.releaseNotes, title);
    showOn(QPointer<QWidget>(navigatorKey().data()), info, result.isForced);
}

void AppUpdateService::setRealtimeDeviceId(const QString &id)
{
    if (m_realtime)
        m_realtime->setRealtimeDeviceId(id);
}

QString AppUpdateService::realtimeDeviceId() const
{
    return m_realtime ? m_realtime->realtimeDeviceId() : QString();
}

RealtimeChannel *AppUpdateService::realtimeChannel() const
{
    return m_realtime.data();
}

QWidget *AppUpdateService::rootContext()
{
    return navigatorKey().data();
}
