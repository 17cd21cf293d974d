/*
 * Checks how the installed version is read from manifest.yaml, how two versions are compared and
 * how the update dialog is reached. The tests write a manifest into the current directory, run
 * initInstalledVersion and look at the service's static fields. Those fields are filled only once
 * until a reset, so init resets the service before each test and cleanup removes the manifest.
 * Version comparison and manifest parsing are also called directly, without that state.
 */
#include "services/app_update_service.h"
#include "services/update_dialog_presenter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <tuple>

class TestAppUpdateService : public QObject
{
    Q_OBJECT

    static void writeManifest(const QByteArray &content)
    {
        // The file is closed when this object leaves scope, so the content is on disk before the
        // service reads it.
        QFile file(QDir::current().filePath("manifest.yaml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void init() { AppUpdateService::resetForTesting(); }
    // Also runs after each data row, so the "missing file" row finds no manifest left by an
    // earlier one.
    void cleanup() { QFile::remove(QDir::current().filePath("manifest.yaml")); }

    void installedVersion_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("build");
        QTest::newRow("version and build") << QByteArray("name: x\nversion: 2.1.0+7\n") << "2.1.0" << 7;
        // A build of 0 is not accepted and the default 2 stays, while the version is still taken.
        QTest::newRow("build zero keeps default build") << QByteArray("version: 2.1.0+0") << "2.1.0" << 2;
        // A version without a build part gives build 1, not the default 2, and the trailing
        // comment is cut off.
        QTest::newRow("no build is build 1") << QByteArray("version: 3.0.1 # comment") << "3.0.1" << 1;
        // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647.
        QTest::newRow("overflowing build keeps default build")
            << QByteArray("version: 3.0.1+99999999999") << "3.0.1" << 2;
        // An indented version line does not count, so both defaults remain.
        QTest::newRow("no version line") << QByteArray("name: x\n  version: 9.9.9") << "2.0.0" << 2;
        QTest::newRow("missing file") << QByteArray() << "2.0.0" << 2;
    }

    void installedVersion()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, version);
        QFETCH(int, build);
        // An empty manifest stands for a missing file, so nothing is written.
        if (!manifest.isEmpty())
            writeManifest(manifest);
        QCoro::waitFor(AppUpdateService::initInstalledVersion());
        QCOMPARE(AppUpdateService::_installedPackageVersion, version);
        QCOMPARE(AppUpdateService::_installedBuildNumber, build);
        QCOMPARE(AppUpdateService::versionNotifier().value(), version);
    }

    void readsOnce()
    {
        writeManifest("version: 2.5.0+3");
        QCoro::waitFor(AppUpdateService::initInstalledVersion());
        // The second manifest must go unnoticed, as the version is kept after the first read.
        writeManifest("version: 9.0.0+3");
        QCoro::waitFor(AppUpdateService::initInstalledVersion());
        QCOMPARE(AppUpdateService::_installedPackageVersion, QString("2.5.0"));
    }

    void repositoryManifestIsReadable()
    {
        QFile file(QDir(TestSupport::sourceDir()).filePath("manifest.yaml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto parsed = AppUpdateService::parseManifest(QString::fromUtf8(file.readAll()));
        // The expected values equal the service's defaults, so only this check shows that they
        // were really parsed. Raising the version in the repository's manifest means changing the
        // two comparisons below.
        QVERIFY(parsed);
        QCOMPARE(parsed->version, QString("2.0.0"));
        QCOMPARE(parsed->buildNumber, 2);
    }

    void isVersionLower_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("lower");
        // Missing parts count as 0, so 2.0 equals 2.0.0 and is not lower.
        QTest::newRow("equal with missing part") << "2.0" << "2.0.0" << false;
        QTest::newRow("patch") << "2.0.0" << "2.0.1" << true;
        QTest::newRow("higher") << "2.1.0" << "2.0.9" << false;
        QTest::newRow("build ignored") << "2.0.0+9" << "2.0.0+1" << false;
        // Becomes 2.0.0 once the letters and the dash are gone, which is lower than 2.0.1.
        QTest::newRow("non digits removed") << "v2.0.0-beta" << "2.0.1" << true;
        // Parts are compared as numbers: 10 is above 9, whereas a text comparison would put "10"
        // first.
        QTest::newRow("minor decides") << "1.10.0" << "1.9.99" << false;
        QTest::newRow("fourth part ignored") << "2.0.0.9" << "2.0.0.1" << false;
        QTest::newRow("garbage") << "abc" << "def" << false;
        QTest::newRow("empty vs one") << "" << "1" << true;
        // A part too large to hold gives false on either side. Counting it as 0 would make this
        // row true, and comparing by size would make the next one true.
        QTest::newRow("overflow") << "99999999999999999999999.0.0" << "1.0.0" << false;
        QTest::newRow("overflow right") << "1.0.0" << "99999999999999999999999.0.0" << false;
        QTest::newRow("yt-dlp dates") << "2023.03.04" << "2024.12.13" << true;
    }

    void isVersionLower()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, lower);
        QCOMPARE(AppUpdateService::isVersionLower(a, b), lower);
    }

    // Until the update checks are connected the check knows no version; the
    // update dialog is reached only through an installed presenter.
    void checkFindsNothingAndTheDialogGoesThroughThePresenter()
    {
        const AppUpdateCheckResult result = QCoro::waitFor(AppUpdateService::instance().checkForUpdate());
        QVERIFY(!result.info);
        QVERIFY(!result.needsUpdate);
        QVERIFY(!result.isForced);

        struct Presenter : UpdateDialogPresenter
        {
            void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced) override
            {
                shown.append({context, info.latestVersion, forced});
            }
            QList<std::tuple<QWidget *, QString, bool>> shown;
        } presenter;
        AppVersionInfo info;
        info.latestVersion = QStringLiteral("3.0.0");
        QWidget context;
        // Nothing may be recorded for this call; the size of 1 checked below proves it.
        AppUpdateService::instance().showUpdateDialog(&context, info, true); // no presenter: nothing
        AppUpdateService::setUpdateDialogPresenter(&presenter);
        AppUpdateService::instance().showUpdateDialog(&context, info, true);
        // Uninstalled before the comparisons, because a failing one returns at once and the
        // service would keep a pointer to a local object.
        AppUpdateService::setUpdateDialogPresenter(nullptr);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first(), std::make_tuple(&context, QStringLiteral("3.0.0"), true));
    }
};

VELMO_TEST_MAIN(TestAppUpdateService)
#include "tst_app_update_service.moc"
