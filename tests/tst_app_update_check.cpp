/*
 * Runs the update check against a local backend and verifies what it reports, stores and shows. A
 * check asks for a backend row first and can fall back to version.json; the version found goes to
 * a cache file, and a forced update also to a lock file and the platform bridge. Tests seed these
 * sources or inject a fault, then read back the recorded requests, the JSON files and the dialogs
 * noted by the presenter. Backend, presenter and folders are shared by the tests, so init clears
 * their state and builds a fresh service each time.
 */
#include "local_backend.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/app_update_service.h"
#include "services/update_dialog_presenter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

using TestSupport::LocalBackend;

namespace {

// Takes the place of the real dialog: it notes the offered version and the forced flag, ignores
// the parent widget and opens nothing.
struct RecordingPresenter : UpdateDialogPresenter
{
    void showUpdateDialog(QWidget *, const AppVersionInfo &info, bool forced) override
    {
        shown.append({info.latestVersion, forced});
    }
    void closeUpdateDialog() override { ++closed; }
    QList<std::pair<QString, bool>> shown;
    int closed = 0;
};

} // namespace

class TestAppUpdateCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<AppUpdateService> m_service;
    RecordingPresenter m_presenter;
    QWidget m_context;

    // The service's files are looked for in the docs subfolder of the directory handed to
    // useAppFolders.
    QString docs(const QString &name) const { return QDir(m_dir.filePath("docs")).filePath(name); }

    // Sets the id to the value the service filters on, so the seeded row is the one a check asks
    // for. A failing QCOMPARE returns only from this helper; the calling test is marked as failed
    // but runs on.
    void seedRow(const QJsonObject &row)
    {
        QJsonObject full = row;
        full.insert("id", "app_version");
        QCOMPARE(m_backend->admin("POST", "rows/app_version_control", full).status, 201);
    }

    void putVersionJson(const QJsonObject &document)
    {
        QCOMPARE(m_backend->adminRaw("PUT", "files/version.json", QJsonDocument(document).toJson()).status, 201);
    }

    void restartService()
    {
        // The static instance is cleared first, because the assignment below destroys the old
        // service and would leave that pointer dangling.
        AppUpdateService::setInstanceForTesting(nullptr);
        m_service = AppUpdateService::createForTesting();
        AppUpdateService::setInstanceForTesting(m_service.get());
    }

    AppUpdateCheckResult check() { return TestSupport::waitForOrThrow(m_service->checkForUpdate()); }

    // A file that is missing or does not hold a JSON object gives an empty object, whose lookups
    // yield false or an empty string. Callers therefore compare with a real value or check the
    // file's existence separately.
    QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Reads the bridge's view of the lock, which has to agree with the lock file.
    QVariantMap bridgeLock()
    {
        return TestSupport::waitForOrThrow(PlatformBridge::instance().invoke("getLocalUpdateLock", {})).toMap();
    }

private slots:
    void initTestCase()
    {
        TestSupport::useAppFolders(m_dir.path());
        QDir().mkpath(m_dir.filePath("docs"));
        DesktopStorageService::instance().resetForTesting();
        AppUpdateService::setUpdateDialogPresenter(&m_presenter);
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY(m_backend->isRunning());
        // Fixes the installed version at 2.0.0, build 2, against which the seeded versions are
        // judged: 2.1.0 needs an update, 2.0.0 does not.
        QFile manifest(QDir::current().filePath("manifest.yaml"));
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write("version: 2.0.0+2\n");
    }

    void init()
    {
        AppUpdateService::resetForTesting();
        m_backend->admin("POST", "reset", QJsonObject{{"rows", true}});
        // The status is ignored, since a test may not have stored this file.
        m_backend->admin("DELETE", "files/version.json");
        // Both files must be gone before createForTesting below, because the service reads the
        // cache when it starts.
        QFile::remove(docs("app_version_cache.json"));
        QFile::remove(docs("app_force_update_lock.json"));
        // The bridge's lock is overwritten through its own method with an unlocked, empty state,
        // so a forced update in one test cannot lock the next.
        TestSupport::waitForOrThrow(PlatformBridge::instance().invoke(
            "setLocalUpdateLock", QVariantMap{{"isLocked", false}, {"latestVersion", ""}, {"minSupportedVersion", ""},
                                              {"releaseNotes", ""}, {"downloadUrl", ""}}));
        m_presenter.shown.clear();
        m_presenter.closed = 0;
        m_service = AppUpdateService::createForTesting();
        AppUpdateService::setInstanceForTesting(m_service.get());
    }

    void cleanup()
    {
        // Uninstalled before the service is destroyed, so the static pointer never refers to a
        // dead object.
        AppUpdateService::setInstanceForTesting(nullptr);
        m_service.reset();
    }

    void cleanupTestCase()
    {
        // The presenter is a member of this test object, so it must not stay installed after the
        // object ends.
        AppUpdateService::setUpdateDialogPresenter(nullptr);
        QFile::remove(QDir::current().filePath("manifest.yaml"));
    }

    // A cached version asks only for a change since it; an empty answer keeps
    // the cache, and the cached time's "+" reaches the backend intact.
    void cachedVersionUsesTheConditionalQuery()
    {
        AppVersionInfo cached;
        cached.latestVersion = "2.1.0";
        cached.updatedAt = "2024-05-01T10:00:00.000000+00:00";
        QFile file(docs("app_version_cache.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cached.toMap().toJson());
        file.close();
        restartService(); // it reads the cache when it starts
        // Same version and same time as the cache, so neither half of the query's "or" matches
        // this row.
        seedRow({{"latest_version", "2.1.0"}, {"updated_at", "2024-05-01T10:00:00.000000+00:00"},
                 {"windows_download_url", "https://dl.example/a.exe"}});

        const AppUpdateCheckResult result = check();
        QVERIFY(result.info);
        QCOMPARE(result.info->latestVersion, QString("2.1.0"));
        // The update is still offered although the backend returned nothing new, because the
        // cached 2.1.0 is above the installed 2.0.0.
        QVERIFY(result.needsUpdate);
        QVERIFY(!result.isForced);
        QCOMPARE(AppUpdateService::latestCloudVersionNotifier().value(), QString("2.1.0"));
        const QJsonArray gets = m_backend->requests("GET", "/rest/v1/app_version_control");
        QCOMPARE(gets.size(), 1);
        // The colons of the time appear as %3A and its plus sign as %2B; a bare plus in a query is
        // commonly read as a space, which would spoil the time.
        QCOMPARE(gets.first()["query"].toString(),
                 QString("id=eq.app_version&or=(latest_version.neq.2.1.0,updated_at.gt.2024-05-01T10%3A00%3A00.000000%2B00%3A00)&select=*"));
        // The row is not newer than the cache: the backend answered "[]".
        QCOMPARE(m_backend->requests("GET", "/version.json").size(), 0);
    }

    void noRowFallsBackToVersionJson()
    {
        // There is neither a cache nor a row here. version.json may name its fields "version" and
        // "linux_url", unlike the row's latest_version.
        putVersionJson({{"version", "2.2.0"}, {"linux_url", "https://dl.example/v.tar.gz"}});
        const AppUpdateCheckResult result = check();
        QVERIFY(result.info);
        QCOMPARE(result.info->latestVersion, QString("2.2.0"));
        QCOMPARE(result.info->linuxDownloadUrl, QString("https://dl.example/v.tar.gz"));
        QVERIFY(result.needsUpdate);
        QVERIFY(!result.unreachable);
        // With an empty cache the query carries no "or" condition and asks for the row outright.
        QCOMPARE(m_backend->requests("GET", "/rest/v1/app_version_control").first()["query"].toString(),
                 QString("id=eq.app_version&select=*"));
        const QJsonObject cache = readJson(docs("app_version_cache.json"));
        // A version found through the fallback is cached too, with all eight keys, although its
        // source had only two.
        QCOMPARE(cache.keys().size(), 8);
        QCOMPARE(cache["latest_version"].toString(), QString("2.2.0"));
    }

    void bothSourcesDownIsAFailedCheck()
    {
        // init has already removed version.json, so this fault leaves the check without either
        // source. The unreachable flag tells that apart from simply having no update.
        m_backend->fault({{"path", "/rest/v1/app_version_control"}, {"status", 503}});
        const AppUpdateCheckResult result = check();
        QVERIFY(result.unreachable);
        QVERIFY(!result.needsUpdate);
        QVERIFY(!result.info);
    }

    // Only the first-choice desktop keys count: a row with windows_url alone
    // takes the addresses of version.json.
    void rowWithoutDesktopKeysIsEnriched()
    {
        seedRow({{"latest_version", "2.3.0"}, {"windows_url", "https://row.example/w.exe"}});
        // The version 9.9.9 shows that only addresses are taken from this file: the result must
        // keep the row's 2.3.0.
        putVersionJson({{"version", "9.9.9"}, {"windows_download_url", "https://json.example/w.exe"},
                        {"linux_download_url", "https://json.example/l.tar.gz"}});
        const AppUpdateCheckResult result = check();
        QVERIFY(result.info);
        QCOMPARE(result.info->latestVersion, QString("2.3.0"));
        QCOMPARE(result.info->windowsDownloadUrl, QString("https://json.example/w.exe"));
        QCOMPARE(result.info->linuxDownloadUrl, QString("https://json.example/l.tar.gz"));
    }

    void forcedThenCurrentClearsBothLocks()
    {
        // The flag is given as the text "TRUE" and must count as true, just like a JSON boolean.
        seedRow({{"latest_version", "2.4.0"}, {"is_force_update", "TRUE"},
                 {"windows_download_url", "https://dl.example/w.exe"}, {"updated_at", "2024-06-01T00:00:00+00:00"}});
        QCoro::waitFor(AppUpdateService::checkAndShowUpdate(&m_context));
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(m_presenter.shown.first(), std::make_pair(QString("2.4.0"), true));
        const QJsonObject lock = readJson(docs("app_force_update_lock.json"));
        QCOMPARE(lock["isLocked"].toBool(), true);
        // The lock takes the row's Windows address, the only one the row offers.
        QCOMPARE(lock["downloadUrl"].toString(), QString("https://dl.example/w.exe"));
        QVERIFY(bridgeLock()["isLocked"].toBool());
        QFile raw(docs("app_force_update_lock.json"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Compares raw bytes because QJsonObject sorts its keys and would hide the order in which
        // they were written.
        QVERIFY(raw.readAll().startsWith("{\"isLocked\":true,\"latestVersion\":\"2.4.0\",\"minSupportedVersion\""));

        // Version 2.0.0 equals the installed one, so the lock no longer applies. The row differs
        // from the cached 2.4.0 and is also newer, so the conditional query returns it.
        seedRow({{"latest_version", "2.0.0"}, {"is_force_update", false}, {"updated_at", "2024-07-01T00:00:00+00:00"}});
        QCoro::waitFor(AppUpdateService::checkAndShowUpdate(&m_context));
        QVERIFY(!QFile::exists(docs("app_force_update_lock.json")));
        QVERIFY(!bridgeLock()["isLocked"].toBool());
        // The forced dialog from the first check must be closed exactly once.
        QCOMPARE(m_presenter.closed, 1);
        QVERIFY(!m_service->isDialogShowing());
    }

    void lockAtTheInstalledVersionIsDeleted()
    {
        QFile file(docs("app_force_update_lock.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The locked version equals the installed 2.0.0, so the update has already happened: the
        // getter must return nothing and delete the file.
        file.write("{\"isLocked\":true,\"latestVersion\":\"2.0.0\",\"downloadUrl\":\"https://dl.example/w.exe\"}");
        file.close();
        QVERIFY(!TestSupport::waitForOrThrow(m_service->getOfflineForceUpdateLock()));
        QVERIFY(!QFile::exists(docs("app_force_update_lock.json")));
    }

    // Offline with a stored lock: the lock stays and is shown forced.
    void offlineWithStoredLockShowsTheForcedDialog()
    {
        QFile file(docs("app_force_update_lock.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Version 3.0.0 is above the installed 2.0.0, so this lock still applies.
        file.write("{\"isLocked\":true,\"latestVersion\":\"3.0.0\",\"downloadUrl\":\"https://dl.example/w.exe\"}");
        file.close();
        // With version.json absent as well, the check fails, and only the stored lock can lead to
        // a dialog.
        m_backend->fault({{"path", "/rest/v1/app_version_control"}, {"status", 503}});
        QCoro::waitFor(AppUpdateService::checkAndShowUpdate(&m_context));
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(m_presenter.shown.first(), std::make_pair(QString("3.0.0"), true));
        QVERIFY(QFile::exists(docs("app_force_update_lock.json")));
        QCOMPARE(m_presenter.closed, 0);
    }
};

VELMO_TEST_MAIN(TestAppUpdateCheck)
#include "tst_app_update_check.moc"
