#include "local_backend.h"
#include "platform/app_paths.h"
#include "services/app_update_service.h"
#include "services/update_package_download.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

class TestUpdatePackageDownload : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString runDownload(const QString &url)
    {
        QString error;
        bool completed = false;
        QCoro::waitFor(AppUpdateService::instance().downloadAndInstallUpdate(
            url, "2.5.0", {}, [&completed](UpdateDownloadResult) { completed = true; },
            [&error](QString message) { error = message; }));
        return completed ? QStringLiteral("completed") : error;
    }

private slots:
    void initTestCase()
    {
        AppPaths::resetForTesting();
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"),
                            m_dir.filePath("dl")});
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("query and case") << "https://h.example/d/Setup.EXE?x=1.zip" << "velmo_media_update.exe";
        QTest::newRow("tar.gz before zip default") << "https://h.example/p.tar.gz" << "velmo_media_update.tar.gz";
        QTest::newRow("appimage") << "https://h.example/p.AppImage" << "velmo_media_update.AppImage";
        QTest::newRow("no path") << "https://h.example" << "velmo_media_update.zip";
        QTest::newRow("other") << "https://h.example/p.bin" << "velmo_media_update.zip";
    }

    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(AppUpdateService::resolveUpdateFileName(url), name);
    }

    void remainingTimes()
    {
        QCOMPARE(UpdateDownloadTexts::remainingText(59.2), QString("متبقي 59 ث"));
        QCOMPARE(UpdateDownloadTexts::remainingText(90), QString("متبقي 1.5 د"));
        QCOMPARE(UpdateDownloadTexts::speedText(2.25), QString("2.3 MB/s"));
    }

    void failuresReachTheErrorCallback()
    {
        TestSupport::LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QString prefix = QStringLiteral("حدث خطأ أثناء تنزيل التحديث: ");
        QCOMPARE(runDownload(backend.baseUrl() + "/files/missing.zip"), prefix + "فشل الاتصال برابط التحديث (كود 404)");
        QVERIFY(runDownload("http://localhost:1/p.zip").startsWith(prefix));
        backend.fault({{"path", "/files/empty.zip"}, {"status", 200}, {"body_kind", "empty"}});
        QCOMPARE(runDownload(backend.baseUrl() + "/files/empty.zip"), prefix + "تم تنزيل ملف تحديث فارغ (0 بايت)");
        QCOMPARE(backend.adminRaw("PUT", "files/files/setup.exe", QByteArray(4096, 'x')).status, 201);
        QVERIFY(runDownload(backend.baseUrl() + "/files/setup.exe").startsWith(prefix));
        const QString temp = QCoro::waitFor(AppPaths::getUpdateTempDir());
        QVERIFY(QDir(temp).entryList(QDir::Files).isEmpty());
    }
};

VELMO_TEST_MAIN(TestUpdatePackageDownload)
#include "tst_update_package_download.moc"
