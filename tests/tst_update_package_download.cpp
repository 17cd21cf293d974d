#include "local_backend.h"
#include "recording_shell.h"
#include "platform/app_paths.h"
#include "services/app_update_service.h"
#include "services/update_package_download.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

class TestUpdatePackageDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Run
    {
        QString outcome; // "completed" or the error message
        int progressCalls = 0;
        bool partWhileRunning = false; // the .part file was there at every progress call
    };

    Run download(const QString &url)
    {
        Run run;
        run.partWhileRunning = true;
        const QString part = QDir(QCoro::waitFor(AppPaths::getUpdateTempDir())).filePath(
            AppUpdateService::resolveUpdateFileName(url) + ".part");
        QCoro::waitFor(AppUpdateService::instance().downloadAndInstallUpdate(
            url, "2.5.0",
            [&run, part](qint64, qint64, double, QString, QString) {
                ++run.progressCalls;
                run.partWhileRunning = run.partWhileRunning && QFile::exists(part);
            },
            [&run](UpdateDownloadResult) { run.outcome = QStringLiteral("completed"); },
            [&run](QString message) { run.outcome = message; }));
        return run;
    }

    QString runDownload(const QString &url) { return download(url).outcome; }

    static bool updateFolderIsEmpty()
    {
        return QDir(QCoro::waitFor(AppPaths::getUpdateTempDir())).entryList(QDir::Files).isEmpty();
    }

private slots:
    void initTestCase()
    {
        TestSupport::useAppFolders(m_dir.path());
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("query and case") << "https://h.example/d/Setup.EXE?x=1.zip" << "velmo_media_update.exe";
        QTest::newRow("tar.gz before zip default") << "https://h.example/p.tar.gz" << "velmo_media_update.tar.gz";
        QTest::newRow("appimage") << "https://h.example/p.AppImage" << "velmo_media_update.AppImage";
        QTest::newRow("tgz") << "https://h.example/p.tgz" << "velmo_media_update.tgz";
        QTest::newRow("msi") << "https://h.example/p.MSI" << "velmo_media_update.msi";
        QTest::newRow("deb") << "https://h.example/p.deb" << "velmo_media_update.deb";
        QTest::newRow("apk") << "https://h.example/p.apk" << "velmo_media_update.apk";
        QTest::newRow("no path") << "https://h.example" << "velmo_media_update.zip";
        QTest::newRow("other") << "https://h.example/p.bin" << "velmo_media_update.zip";
    }

    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(AppUpdateService::resolveUpdateFileName(url), name);
    }

    // One chunk's progress line: speed since the first chunk, the fraction
    // and the remaining time.
    void progressLine_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("eta");
        QTest::addColumn<double>("fraction");
        const qint64 mib = 1048576;
        QTest::newRow("first chunk") << 65536LL << 10 * mib << 0.0 << "0.0 MB/s" << "" << 0.00625;
        QTest::newRow("59 s left") << mib << qint64(60.2 * mib) << 1.0 << "1.0 MB/s" << "متبقي 59 ث" << 1 / 60.2;
        QTest::newRow("90 s left") << mib << 91 * mib << 1.0 << "1.0 MB/s" << "متبقي 1.5 د" << 1 / 91.0;
        QTest::newRow("speed rounded") << qint64(2.25 * mib) << 4 * mib << 1.0 << "2.3 MB/s" << "متبقي 1 ث" << 2.25 / 4;
        QTest::newRow("no length") << 5 * mib << -1LL << 2.0 << "2.5 MB/s" << "" << 0.0;
        QTest::newRow("all received") << 4 * mib << 4 * mib << 2.0 << "2.0 MB/s" << "" << 1.0;
    }

    void progressLine()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, elapsed);
        QFETCH(QString, speed);
        QFETCH(QString, eta);
        QFETCH(double, fraction);
        const UpdateDownloadMonitor::Progress progress = UpdateDownloadTexts::progressAt(received, total, elapsed);
        QCOMPARE(progress.speedText, speed);
        QCOMPARE(progress.etaText, eta);
        QVERIFY(qAbs(progress.fraction - fraction) < 1e-9);
    }

    void failuresReachTheErrorCallback()
    {
        TestSupport::LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QString prefix = QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ");
        QCOMPARE(runDownload(backend.baseUrl() + "/files/missing.zip"), prefix + "فشل الاتصال برابط التحديث (كود 404)");
        QCOMPARE(runDownload("http://localhost:1/p.zip"), prefix + "رابط التحديث لا يستخدم اتصالاً آمناً (HTTPS)");
        backend.fault({{"path", "/files/empty.zip"}, {"status", 200}, {"body_kind", "empty"}});
        QCOMPARE(runDownload(backend.baseUrl() + "/files/empty.zip"), prefix + "تم تنزيل ملف تحديث فارغ (0 بايت)");
        QCOMPARE(backend.adminRaw("PUT", "files/files/setup.exe", QByteArray(4096, 'x')).status, 201);
        QVERIFY(runDownload(backend.baseUrl() + "/files/setup.exe").startsWith(prefix));
        QVERIFY(updateFolderIsEmpty());
    }

    // The stand-in, like many servers, labels a .tar.gz as gzip-encoded: the
    // package still arrives as stored, not unpacked, and is handed on.
    void aGzipLabelledPackageArrivesAsStored()
    {
        RecordingShell shell;
        TestSupport::LocalBackend backend;
        QVERIFY(backend.isRunning());
        QByteArray package(300000, Qt::Uninitialized);
        for (qsizetype i = 0; i < package.size(); ++i)
            package[i] = char((i * 7919) >> 3);
        QCOMPARE(backend.adminRaw("PUT", "files/files/p.tar.gz", package).status, 201);
        QCOMPARE(runDownload(backend.baseUrl() + "/files/p.tar.gz"), QString("completed"));
        QFile file(QDir(QCoro::waitFor(AppPaths::getUpdateTempDir())).filePath("velmo_media_update.tar.gz"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == package);
        QCOMPARE(shell.calls.size(), 1);
        QFile::remove(file.fileName());
    }

    // Every hop must be safe: a redirect to plain http off this machine is
    // refused before anything is fetched from it; one that stays safe is followed.
    void redirectsAreFollowedOnlyWhenSafe()
    {
        RecordingShell shell;
        TestSupport::LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QJsonArray entries{QJsonObject{{"name", "p/f"}, {"text", "x"}}};
        QCOMPARE(backend.adminRaw("PUT", "files/files/p.zip", TestSupport::makeZipArchive(entries)).status, 201);
        backend.fault({{"path", "/files/away.zip"}, {"status", 302},
                       {"headers", QJsonObject{{"Location", "http://updates.example/p.zip"}}}});
        QCOMPARE(runDownload(backend.baseUrl() + "/files/away.zip"),
                 QString("حدث خطأ أثناء تنزيل التحديث: تمت إعادة التوجيه إلى رابط غير آمن"));
        backend.fault({{"path", "/files/moved.zip"}, {"status", 302},
                       {"headers", QJsonObject{{"Location", backend.baseUrl() + "/files/p.zip"}}}});
        QCOMPARE(runDownload(backend.baseUrl() + "/files/moved.zip"), QString("completed"));
        QCOMPARE(backend.requests("GET", "/files/p.zip").size(), 1);
        QFile::remove(QDir(QCoro::waitFor(AppPaths::getUpdateTempDir())).filePath("velmo_media_update.zip"));
    }

    // A body that ends early or stops coming fails after some of it was
    // written, and leaves no file behind.
    void interruptedBodiesFailAndLeaveNothing_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("description");
        QTest::newRow("cut short") << QJsonObject{{"cut", true}} << "انقطع";
        QTest::newRow("stalled") << QJsonObject{{"stall_ms", 30000}} << "توقف تنزيل التحديث دون استلام بيانات";
    }

    void interruptedBodiesFailAndLeaveNothing()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, description);
        TestSupport::LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QJsonArray entries{QJsonObject{{"name", "p/f"}, {"text", "package "}, {"repeat", 40000}, {"method", "stored"}}};
        QCOMPARE(backend.adminRaw("PUT", "files/files/p.zip", TestSupport::makeZipArchive(entries)).status, 201);
        fault["path"] = "/files/p.zip";
        QDir(m_dir.filePath("dl/VelmoMedia_Update_v2.5.0")).removeRecursively(); // an earlier test's
        backend.fault(fault);
        UpdateDownloadMonitor::setStallLimitForTesting(std::chrono::milliseconds(300));
        const Run run = download(backend.baseUrl() + "/files/p.zip");
        UpdateDownloadMonitor::setStallLimitForTesting(std::chrono::seconds(60));
        QVERIFY2(run.outcome.startsWith(QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ") + description),
                 qPrintable(run.outcome));
        QVERIFY(run.progressCalls > 0);
        QVERIFY(run.partWhileRunning);
        QVERIFY(updateFolderIsEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("dl/VelmoMedia_Update_v2.5.0")));
    }
};

VELMO_TEST_MAIN(TestUpdatePackageDownload)
#include "tst_update_package_download.moc"
