/*
 * Checks the app's start from two sides: inside this process through velmoMain(), where the
 * window's properties can be read directly, and as the built host program, seen only through
 * xdotool, its exit code and its error output. The host is run once normally and once with no
 * libmpv to be found.
 */
#include "shell/app_main.h"
#include "platform/app_paths.h"
#include "test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

class TestStartup : public QObject
{
    Q_OBJECT

    QString host() const { return QDir(TestSupport::binaryDir()).filePath("corvanta"); }

private slots:
    void windowOptions()
    {
        StartupResult started = QCoro::waitFor(velmoMain());
        QVERIFY2(started.window, qPrintable(started.error));
        QWidget &window = *started.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("ڤيلمو المَيديا"));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.size(), QSize(960, 740));
        QCOMPARE(window.minimumSize(), QSize(380, 620));
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        const QRect available = window.screen()->availableGeometry();
        // One pixel of play for rounding: an odd amount of spare width, say 405, splits into 202
        // and 203.
        QVERIFY(qAbs(window.geometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - available.center().y()) <= 1);
        // A size below the minimum is raised to it.
        window.resize(200, 200);
        QCOMPARE(window.size(), QSize(380, 620));
        // The folders were looked up before the window.
        QVERIFY(!AppPaths::getBaseDownloadsRootSync().isEmpty());
    }

    void hostOpensOneWindow()
    {
        QProcess process;
        process.start(host(), {});
        QVERIFY(process.waitForStarted(5000));
        QByteArray geometry;
        (void)QTest::qWaitFor([&geometry] {
            const auto found = TestSupport::runProgram(
                "xdotool", {"search", "--onlyvisible", "--name", QStringLiteral("ڤيلمو المَيديا"), "getwindowgeometry"});
            // Until a window matches, the search fails and the text stays empty, which keeps the
            // wait going.
            if (found.exitCode == 0)
                geometry = found.standardOutput;
            return !geometry.isEmpty();
        }, 30000);
        // The host is ended before anything is checked, so a failed check does not leave it
        // running. A wait that timed out shows up below as an empty text.
        process.kill();
        process.waitForFinished(5000);
        QVERIFY2(geometry.contains("Geometry: 960x740"), geometry.constData());
        // Each matching window prints one such line, so a second visible one would make this 2.
        QCOMPARE(geometry.count("Window "), 1);
    }

    void unloadableMpvEndsWithCode1()
    {
        // Both the path and the library names lead nowhere, so that an installed libmpv is not
        // loaded instead.
        const auto result = TestSupport::runProgram(host(), {},
                                                    {"LIBMPV_LIBRARY_PATH=/nonexistent/libmpv.so.2",
                                                     "VELMO_TEST_LIBMPV_NAMES=libvelmo-no-such-mpv.so"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.standardError.contains("libmpv"));
        QVERIFY(result.standardError.contains("/nonexistent/libmpv.so.2"));
    }
};

VELMO_TEST_MAIN(TestStartup)
#include "xtst_startup.moc"
