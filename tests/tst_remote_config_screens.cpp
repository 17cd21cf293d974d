/*
 * Drives the screens that a remote configuration can put over the app. Most tests call
 * RemoteConfigScreens directly on a small DialogTestWindow with hand-written JSON, then read the
 * resulting page or dialog back from the navigator and act on it with real mouse and key events.
 * The last test goes the whole way: a local backend serves the configuration, MyApp evaluates it,
 * and a fake engine records what happens to its process. App folders and storage are set up once
 * and shared by the tests, while each test builds its own window.
 */
#include "backend/remote_config_screens.h"
#include "home/home_screen.h"
#include "kit/app_navigator.h"
#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_storage_service.h"
#include "services/remote_config_manager.h"
#include "shell/my_app.h"
#include "dialog_test_window.h"
#include "fake_engine_scenario.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>

#include <signal.h>

using TestSupport::LocalBackend;

namespace {

// Samples every third pixel in both directions and compares it with the top-left one, so a single
// differing sample makes the area count as drawn. The area must lie inside the image. With an area
// of no size the loops never run and the result is true, so a widget that was given no room fails
// the checks too.
bool isBlank(const QImage &image, const QRect &area)
{
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y < area.bottom(); y += 3)
        for (int x = area.left(); x < area.right(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// The result is in the coordinates of `in`, which must be an ancestor of the widget. It therefore
// fits an image grabbed from that same ancestor.
QRect areaOf(QWidget *widget, QWidget *in)
{
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

} // namespace

class TestRemoteConfigScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        AppFonts::load();
        // Several tests end by closing their window. With Qt's default, closing the last one would
        // ask the application to quit while later tests still need its event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        TestSupport::useAppFolders(m_dir.path());
        // Reset after the folders have moved, so that nothing read from an earlier location is
        // kept.
        DesktopStorageService::instance().resetForTesting();
    }

    void blockingScreens_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("updateButton");
        // The tags in the message give the plain-text check something to catch: rendered as rich
        // text they would vanish into bold type.
        QTest::newRow("maintenance") << QJsonObject{{"app_status", "maintenance"},
                                                    {"dialog", QJsonObject{{"message", "<b>نعود</b> بعد ساعة"}}}}
                                     << "construction" << RemoteConfigManager::kMaintenanceTitle << false;
        // There is no dialog object here, so the title has to come from the built-in default, the
        // same one that maintenance uses.
        QTest::newRow("disabled") << QJsonObject{{"app_status", "disabled"}} << "block"
                                  << RemoteConfigManager::kMaintenanceTitle << false;
        // The configuration comes from the manager itself, so this row also ties its output to
        // what the screen reads. It is the one row that expects an update button.
        QTest::newRow("update_required") << RemoteConfigManager::updateRequiredConfig("https://example.org/get")
                                         << "block" << QStringLiteral("تحديث إجباري متوفر") << true;
    }

    void blockingScreens()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, glyph);
        QFETCH(QString, title);
        QFETCH(bool, updateButton);
        DialogTestWindow window;
        RemoteConfigScreens screens;
        screens.showBlockingScreen(window.page, config);
        DialogTestWindow::settle();
        auto *screen = qobject_cast<RemoteBlockingScreen *>(window.nav->topPage());
        QVERIFY(screen);
        // One page left means that the page below is gone, not merely covered, so there is nothing
        // to go back to. It may leave after the new page arrives, hence the wait.
        QTRY_COMPARE(window.nav->pages().size(), qsizetype(1));
        QCOMPARE(screen->glyph(), glyph);
        QCOMPARE(screen->titleLabel()->text(), title);
        QCOMPARE(screen->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(screen->updateButton() != nullptr, updateButton);
        // Back is refused.
        QTest::keyClick(window.nav, Qt::Key_Escape);
        QTest::mouseClick(window.nav, Qt::BackButton);
        QCOMPARE(window.nav->topPage(), screen);
        // Taken after the refused attempts to go back, so the picture shows the screen that
        // survived them.
        const QImage shot = window.window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("remote_blocking_") + QTest::currentDataTag())));
        QVERIFY(!isBlank(shot, areaOf(screen->closeButton(), window.window.get())));
        QVERIFY(!isBlank(shot, areaOf(screen->titleLabel(), window.window.get())));
        QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.window->isVisible());
    }

    void dialogWithFeaturesShowsNoMessage()
    {
        DialogTestWindow window;
        RemoteConfigScreens screens;
        // The message is there to be ignored, because features take its place. The second feature
        // has an unknown icon name and a number as its title, yet it still counts, which makes
        // two.
        const QJsonObject dialog{
            {"show_dialog", true}, {"icon", "rocket_launch_rounded"}, {"title", "الإصدار الجديد"},
            {"message", "لا يظهر"}, {"border_color", "#10B981"},
            {"features", QJsonArray{QJsonObject{{"icon", "bolt_rounded"}, {"title", "أسرع"}, {"subtitle", "تحميل أسرع"}},
                                    QJsonObject{{"icon", "nothing_known"}, {"title", 3}}}},
            {"buttons", QJsonArray{QJsonObject{{"text", "رائع"}}}}};
        screens.showDynamicDialog(window.page, dialog);
        DialogTestWindow::settle();
        auto *shown = qobject_cast<RemoteDynamicDialog *>(window.nav->topRoute()->content());
        QVERIFY(shown);
        QCOMPARE(shown->featureCount(), 2);
        QVERIFY(!shown->messageLabel());
        QVERIFY(shown->iconDisc());
        const QImage shot = window.window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("remote_dialog_features"))));
        QVERIFY(!isBlank(shot, areaOf(shown, window.window.get())));
        QVERIFY(shown->width() <= 420);
        // "dismiss", the default action, closes it.
        QTest::mouseClick(shown->buttons().first(), Qt::LeftButton);
        QTRY_VERIFY(!window.nav->topRoute());
    }

    void dialogWithMessageAndButtons()
    {
        DialogTestWindow window;
        RemoteConfigScreens screens;
        const QJsonObject dialog{
            {"title", "تنبيه"}, {"message", "<i>رسالة</i> من الخادم"}, {"icon", 7},
            {"buttons", QJsonArray{QJsonObject{{"text", "افتح"}, {"action", "open_url"}, {"url", ""}},
                                   QJsonObject{{"text", "لا شيء"}, {"action", "other"}, {"background_color", "#334155"}},
                                   QJsonObject{{"text", "خروج"}, {"action", "exit"}, {"background_color", "#EF4444"}}}}};
        screens.showDynamicDialog(window.page, dialog);
        DialogTestWindow::settle();
        auto *shown = qobject_cast<RemoteDynamicDialog *>(window.nav->topRoute()->content());
        QVERIFY(shown);
        QVERIFY(!shown->iconDisc()); // an icon that is not text shows none
        QCOMPARE(shown->messageLabel()->text(), QStringLiteral("<i>رسالة</i> من الخادم"));
        QCOMPARE(shown->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(shown->buttons().size(), qsizetype(3));
        const QImage shot = window.window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("remote_dialog_message_buttons"))));
        QVERIFY(!isBlank(shot, areaOf(shown->buttons().last(), window.window.get())));
        // An empty address and an unknown action do nothing.
        QTest::mouseClick(shown->buttons().at(0), Qt::LeftButton);
        QTest::mouseClick(shown->buttons().at(1), Qt::LeftButton);
        DialogTestWindow::settle();
        // The same content pointer, not just some dialog: closing and reopening would fail here.
        QCOMPARE(window.nav->topRoute()->content(), shown);
        // "exit" closes the window with the dialog still open.
        QTest::mouseClick(shown->buttons().at(2), Qt::LeftButton);
        QTRY_VERIFY(!window.window->isVisible());
    }

    void notCancellableWithoutButtonsStaysOpen()
    {
        DialogTestWindow window;
        RemoteConfigScreens screens;
        screens.showDynamicDialog(window.page, QJsonObject{{"title", "ثابت"}, {"is_cancellable", false}});
        DialogTestWindow::settle();
        // Kept to compare identity after the attempts to dismiss it, and to close the dialog from
        // code, which works although the user cannot close it.
        ModalRoute *route = window.nav->topRoute();
        auto *shown = qobject_cast<RemoteDynamicDialog *>(route->content());
        QVERIFY(shown);
        QVERIFY(shown->buttons().isEmpty());
        window.dismiss(QStringLiteral("barrier"));
        window.dismiss(QStringLiteral("escape"));
        QTest::mouseClick(window.nav, Qt::BackButton);
        DialogTestWindow::settle();
        QCOMPARE(window.nav->topRoute(), route);
        // A cancellable one closes on the barrier.
        route->close();
        QTRY_VERIFY(!window.nav->topRoute());
        // Without "is_cancellable" the dialog counts as cancellable.
        screens.showDynamicDialog(window.page, QJsonObject{{"title", "عادي"}});
        DialogTestWindow::settle();
        window.dismiss(QStringLiteral("barrier"));
        QTRY_VERIFY(!window.nav->topRoute());
    }

    // Covers the path from a failing row request, through the fallback file, to the blocking page
    // and the end of the engine process.
    void failedRowWithMaintenanceFallbackBlocksTheApp()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The row request answers 500, so the maintenance status can only come from the file
        // stored next.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/app_remote_config"}, {"status", 500}});
        backend.adminRaw("PUT", QStringLiteral("files/app_config.json"),
                         QJsonDocument(QJsonObject{{"app_status", "maintenance"}, {"dialog", QJsonObject()}}).toJson());
        TestSupport::ScopedEnv engineExe("VELMO_ENGINE_EXE", std::nullopt);
        TestSupport::ScopedEnv scenarioFile("FAKE_ENGINE_SCENARIO", std::nullopt);
        FakeEngineScenario engine(QJsonObject{});
        // Declared last and so destroyed first, while the backend, the environment settings and
        // the engine scenario still exist.
        MyApp app;
        app.navigator()->setDurations({0, 0, 0});
        app.resize(960, 740);
        // A QPointer turns null when its widget is deleted. That is how the test sees further down
        // that the home screen is gone; a plain pointer would dangle.
        const QPointer<QWidget> home = app.navigator()->topPage();
        QVERIFY(qobject_cast<HomeScreen *>(home));
        // The Telegram page's sign-in check has started the engine.
        QTRY_VERIFY_WITH_TIMEOUT(!engine.records("request").isEmpty(), 20000);
        // Noted while the engine runs, because the process must be identified after it has ended.
        const QList<qint64> pids = engine.startedPids();
        QCOMPARE(pids.size(), qsizetype(1));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<RemoteBlockingScreen *>(app.navigator()->topPage()), 30000);
        // One request to each source: the failed row is not asked for again before or after the
        // file is read.
        QCOMPARE(backend.requests("GET", "/rest/v1/app_remote_config").size(), qsizetype(1));
        QCOMPARE(backend.requests("GET", "/app_config.json").size(), qsizetype(1));
        QTRY_COMPARE(app.navigator()->pages().size(), qsizetype(1));
        // The home screen was disposed, which shut the engine down.
        QTRY_VERIFY_WITH_TIMEOUT(home.isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!DesktopEngineClient::instance().hasProcess(), 20000);
        // The last recorded request is the shutdown, so the engine was asked to end and got no
        // further work afterwards.
        QCOMPARE(engine.records("request").last().value("action").toString(), QStringLiteral("shutdown"));
        // Signal 0 delivers nothing and only tests whether the process exists. An ended child that
        // nobody has waited for still exists as a zombie and gives 0, so -1 arrives only after the
        // reaping.
        QTRY_COMPARE(::kill(pid_t(pids.first()), 0), -1); // ended and reaped
        // An unchanged list means that no second engine was started while the first was being shut
        // down.
        QCOMPARE(engine.startedPids(), pids);
    }
};

VELMO_TEST_MAIN(TestRemoteConfigScreens)
#include "tst_remote_config_screens.moc"
