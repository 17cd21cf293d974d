// The road of one download as a user takes it, on a real display, with the
// engine stand-in and a local HTTP server: the app starts on the home screen,
// inspects a link found on the clipboard, asks for confirmation, downloads,
// and shows the clip on the latest download card. Screenshots of the home
// screen go to build/screenshots/ for a person to look at.

#include "shell/app_main.h"
#include "shell/app_navigation_drawer.h"
#include "kit/app_navigator.h"
#include "home/home_download_view.h"
#include "home/home_screen.h"
#include "home/home_screen_chrome.h"
#include "home/latest_download_card.h"
#include "shell/my_app.h"
#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_storage_service.h"
#include "test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

constexpr int kLongWaitMs = 90'000;

QString screenshotPath(const QString &name)
{
    QDir dir(QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots")));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

// The first widget under root that is shown with that accessible name.
QWidget *shownByName(QWidget *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

QList<qint64> childPids(qint64 pid)
{
    QList<qint64> pids;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray &field : children.readAll().split(' '))
            if (!field.trimmed().isEmpty())
                pids.append(field.trimmed().toLongLong());
    return pids;
}

bool isEngine(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("engine_cli.py");
}

bool processAlive(qint64 pid)
{
    // A zombie has no cmdline left to read; a reaped one has no folder.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

} // namespace

class TestHomeRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QProcess m_server;
    QString m_clipUrl;

    QString host() const { return QDir(TestSupport::binaryDir()).filePath(QStringLiteral("corvanta")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        const auto clip = TestSupport::runProgram(
            QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
             m_media.filePath(QStringLiteral("road_clip.mp4"))},
            {}, 60000);
        QCOMPARE(clip.exitCode, 0);

        m_server.setProgram(QStringLiteral("/usr/bin/python3"));
        m_server.setArguments({QDir(TestSupport::sourceDir()).filePath(QStringLiteral("tests/fakes/range_http_server.py")),
                               "--dir", m_media.path(), "--port", "0"});
        m_server.start();
        QVERIFY(m_server.waitForStarted(10000));
        QVERIFY(m_server.waitForReadyRead(10000));
        const int port = m_server.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        m_clipUrl = QStringLiteral("http://127.0.0.1:%1/road_clip.mp4").arg(port);
    }

    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // The host program itself: it opens on the home screen, the clipboard
    // link wakes the engine, and back twice on the home page closes the
    // window, which leaves no engine behind.
    void hostStartsAndLeavesNoEngineBehind()
    {
        QGuiApplication::clipboard()->setText(m_clipUrl);
        QTemporaryDir childHome;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), childHome.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), childHome.filePath(".config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), childHome.filePath(".local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), childHome.filePath(".cache"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProgram(host());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start();
        QVERIFY(app.waitForStarted(10000));

        QString window;
        (void)QTest::qWaitFor([&window] {
            const auto found = TestSupport::runProgram(
                "xdotool", {"search", "--onlyvisible", "--name", QStringLiteral("ڤيلمو المَيديا")});
            if (found.exitCode == 0)
                window = QString::fromUtf8(found.standardOutput).split('\n').first().trimmed();
            return !window.isEmpty();
        }, kLongWaitMs);
        QVERIFY2(!window.isEmpty(), "the host showed no window");

        // The link on the clipboard is inspected by itself: the engine starts.
        qint64 engine = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint64 child : childPids(app.processId()))
                    if (isEngine(child))
                        engine = child;
                return engine != 0;
            }(),
            kLongWaitMs);

        // Back (Alt+Left; Esc never leaves the page) closes the confirmation
        // once it is up, then gives the exit hint, then closes the window.
        // Keys go to the window under the pointer.
        TestSupport::runProgram("xdotool", {"mousemove", "--window", window, "480", "400"});
        for (int press = 0; press < 12 && app.state() == QProcess::Running; ++press) {
            TestSupport::runProgram("xdotool", {"key", "alt+Left"});
            app.waitForFinished(400);
        }
        QVERIFY(app.state() == QProcess::NotRunning || app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(engine), 5000);
    }

    // The whole road inside this process, through the app's own entry point.
    void linkOnTheClipboardIsDownloaded()
    {
        QGuiApplication::clipboard()->setText(m_clipUrl);
        StartupResult started = QCoro::waitFor(velmoMain());
        QVERIFY2(started.window, qPrintable(started.error));
        auto *app = qobject_cast<MyApp *>(started.window.get());
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowExposed(app));
        HomeScreen *home = app->home();
        QVERIFY(home);
        AppNavigator *navigator = app->navigator();
        QCOMPARE(navigator->topPage(), home);
        QCOMPARE(home->currentTab(), 0);
        QVERIFY(home->isWideLayout());

        // The clipboard link is inspected without a touch; the confirmation follows.
        QWidget *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = shownByName(navigator->topRoute(), QStringLiteral("تحميل الآن"))),
                                 kLongWaitMs);
        QVERIFY(TestSupport::waitForAnimations(navigator)); // the sheet's entry
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());

        const QDir videos(AppPaths::getVideoDownloadDirSync());
        QTRY_VERIFY_WITH_TIMEOUT(!videos.entryList({"*.mp4"}, QDir::Files).isEmpty(), kLongWaitMs);
        const QString file = videos.filePath(videos.entryList({"*.mp4"}, QDir::Files).first());
        QCOMPARE(QFileInfo(file).size(), QFileInfo(m_media.filePath("road_clip.mp4")).size());

        // The history gains the clip, and once its thumbnail exists the card shows it.
        QTRY_VERIFY_WITH_TIMEOUT(home->latestEntry() && home->latestEntry()->value("path") == file, kLongWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home->latestEntry()->value("thumb")), kLongWaitMs);
        auto *page = qobject_cast<HomeDownloadView *>(home->pageAt(0));
        QVERIFY(page);
        LatestDownloadCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = page->findChild<LatestDownloadCard *>()) && card->isVisible() &&
                                     card->entry().value("path") == file && card->previewShowsPicture(),
                                 kLongWaitMs);
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Video);

        QFile history(QDir(AppPaths::appDataDirSync()).filePath(DesktopStorageService::historyFileName()));
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QJsonArray entries = QJsonDocument::fromJson(history.readAll()).array();
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.first().toObject().value("path").toString(), file);
        const QString thumb = home->latestEntry()->value("thumb");
        QVERIFY(thumb.startsWith(AppPaths::thumbnailsCacheDirSync()));
        QVERIFY(QFileInfo(thumb).size() > 0);

        // What the user sees.
        QVERIFY(TestSupport::waitForAnimations(app));
        QVERIFY(TestSupport::saveScreenshot(app, screenshotPath(QStringLiteral("home_960x740.png")), card));
        QVERIFY(home->sidebar()->entryFor(0)->isSelected());
        // The card as it shows in the window (its own grab lacks the backdrop it is painted over).
        const qreal ratio = app->devicePixelRatioF();
        const QRect cardBox(card->mapTo(app, QPoint(0, 0)) * ratio, card->size() * ratio);
        QVERIFY(TestSupport::saveScreenshot(app->grab().toImage().copy(cardBox),
                                            screenshotPath(QStringLiteral("latest_download_card.png"))));

        app->resize(879, 740);
        QTRY_VERIFY(!home->isWideLayout());
        QVERIFY(home->bottomBar()->isVisible());
        QVERIFY(!home->sidebar()->isVisible());
        QVERIFY(TestSupport::waitForAnimations(app));
        QVERIFY(TestSupport::saveScreenshot(app, screenshotPath(QStringLiteral("home_879x740.png")), home->bottomBar()));

        QTest::mouseClick(home->appBar()->menuButton(), Qt::LeftButton);
        QTRY_VERIFY(home->openedDrawer());
        QVERIFY(TestSupport::waitForAnimations(navigator)); // the drawer's slide
        QVERIFY(home->openedDrawer()->isHighlighted(0));
        QVERIFY(TestSupport::saveScreenshot(app, screenshotPath(QStringLiteral("home_drawer.png")), home->openedDrawer()));
        navigator->closeDrawer();

        // Closing the window shuts the engine down before the window goes.
        QVERIFY(DesktopEngineClient::instance().hasProcess());
        app->close();
        QTRY_VERIFY_WITH_TIMEOUT(!DesktopEngineClient::instance().hasProcess(), 10000);
    }
};

VELMO_TEST_MAIN(TestHomeRoad)
#include "xtst_home_road.moc"
