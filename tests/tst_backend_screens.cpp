/*
 * Drives the screens that the backend can impose on the application: the ban page, the notice that
 * a ban was lifted and the operator's message. The ban tests start the whole MyApp, once with a
 * banned row on a local backend and once with only a locally stored ban, and wait for the ban page
 * to reach the top of the navigator. The dialog tests open a dialog in a small test window, let it
 * settle, and check its text and which gestures close it. Screenshots are saved and sampled to
 * show that something was painted.
 */
#include "backend/analytics_screens.h"
#include "backend/ban_screen.h"
#include "backend/device_message_dialogs.h"
#include "home/home_screen.h"
#include "kit/app_navigator.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/analytics_service.h"
#include "services/app_update_service.h"
#include "shell/my_app.h"
#include "dialog_test_window.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

using TestSupport::LocalBackend;

class TestBackendScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Reports whether all sampled pixels equal the top left one. It looks at every third pixel in
    // both directions, so an area 10 pixels wide starting at 0 is read at x = 0, 3 and 6. Detail
    // that falls between the samples can be missed, and the area must lie inside the image.
    static bool isBlank(const QImage &image, const QRect &area)
    {
        const QRgb first = image.pixel(area.topLeft());
        for (int y = area.top(); y < area.bottom(); y += 3) {
            for (int x = area.left(); x < area.right(); x += 3) {
                if (image.pixel(x, y) != first)
                    return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        AppFonts::load();
        // The tests close their windows one after another; otherwise closing the last visible one
        // would make Qt quit the application while later tests still need its event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
    }

    void init() { AnalyticsService::resetForTesting(); }

    void aBannedRowReplacesEveryScreen()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The row must carry the id this device reports about itself, or the ban would belong to
        // another device.
        const QString id =
            QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"))).toMap().value("id").toString();
        // The markup in the reason is there to show that it is displayed literally and not
        // rendered as bold text.
        backend.admin("POST", QStringLiteral("rows/devices"),
                      QJsonObject{{"id", id}, {"is_banned", true}, {"ban_reason", "<b>سبب</b> الحظر"}});
        MyApp app; // installs the heartbeat's screens; its home screen sends the heartbeat after its first frame
        app.navigator()->setDurations({0, 0, 0});
        app.resize(960, 740);
        // A QPointer becomes null when its widget is deleted, which lets the test check later that
        // the home screen is really gone.
        const QPointer<QWidget> home = app.navigator()->topPage();
        QVERIFY(qobject_cast<HomeScreen *>(home));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The ban arrives through the event loop after a network exchange, so this polls for up to
        // 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BanScreen *>(app.navigator()->topPage()), 30000);
        auto *ban = qobject_cast<BanScreen *>(app.navigator()->topPage());
        QTRY_COMPARE(app.navigator()->pages().size(), qsizetype(1));
        // The home screen was disposed, which shut the engine down.
        QTRY_VERIFY(home.isNull());
        // A banned device that already has a row must not be registered again.
        QCOMPARE(backend.requests("POST", "/rest/v1/devices").size(), qsizetype(0));
        QCOMPARE(ban->reasonLabel()->text(), QStringLiteral("<b>سبب</b> الحظر"));
        QCOMPARE(ban->reasonLabel()->textFormat(), Qt::PlainText);
        // Back is refused.
        QTest::keyClick(app.navigator(), Qt::Key_Escape);
        // The mouse's back button is tried as well as Escape, since either could take the user off
        // the ban page.
        QTest::mouseClick(app.navigator(), Qt::BackButton);
        QCOMPARE(app.navigator()->topPage(), ban);

        const QImage shot = app.grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("ban_page"))));
        // The button's position is mapped to the main window because the screenshot covers that
        // whole window.
        const QRect button(ban->closeButton()->mapTo(&app, QPoint(0, 0)), ban->closeButton()->size());
        QVERIFY(!isBlank(shot, button));
        QVERIFY(button.width() > 800); // full width

        QTest::mouseClick(ban->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!app.isVisible());
    }

    void theStoredBanShowsAtStartWithoutABackend()
    {
        // Stores a ban with an empty reason, so the page has to supply its default text.
        QCoro::waitFor(PlatformBridge::instance().invoke(
            QStringLiteral("setLocalBanStatus"), {{QStringLiteral("isBanned"), true}, {QStringLiteral("banReason"), QString()}}));
        // Points the application at a local port where this test starts no backend, so the ban can
        // only come from the stored status.
        const TestSupport::ScopedEnv down("VELMO_BACKEND_URL", QByteArray("http://127.0.0.1:9"));
        MyApp app;
        app.navigator()->setDurations({0, 0, 0});
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BanScreen *>(app.navigator()->topPage()), 30000);
        auto *ban = qobject_cast<BanScreen *>(app.navigator()->topPage());
        QCOMPARE(ban->reasonLabel()->text(), QStringLiteral("تم حظر هذا الجهاز من استخدام التطبيق"));
        // The bridge is one shared instance, so the stored ban is lifted again to keep it from
        // reaching later tests.
        QCoro::waitFor(PlatformBridge::instance().invoke(
            QStringLiteral("setLocalBanStatus"), {{QStringLiteral("isBanned"), false}, {QStringLiteral("banReason"), QString()}}));
    }

    void unbanNoticeClosesOnATapOutside()
    {
        DialogTestWindow window;
        AnalyticsScreens screens;
        screens.showUnbanDialog(window.page, QStringLiteral("تم رفع الحظر عن جهازك، نرجو الالتزام بالشروط."));
        // The dialog is looked up only after the window has settled, so that its route is in place
        // and painted for the screenshot.
        DialogTestWindow::settle();
        auto *dialog = qobject_cast<UnbanDialog *>(window.nav->topRoute()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->messageLabel()->textFormat(), Qt::PlainText);
        const QImage shot = window.window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("unban_dialog"))));
        QVERIFY(!isBlank(shot, QRect(dialog->mapTo(window.window.get(), QPoint(0, 0)), dialog->size())));
        // Simulates a tap on the area around the dialog, which must be enough to close this
        // notice.
        window.dismiss(QStringLiteral("barrier"));
        QTRY_VERIFY(!window.nav->topRoute());
        // Its own button closes it too.
        screens.showUnbanDialog(window.page, QStringLiteral("أهلاً"));
        DialogTestWindow::settle();
        QTest::mouseClick(qobject_cast<UnbanDialog *>(window.nav->topRoute()->content())->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.nav->topRoute());
    }

    void operatorMessageClosesOnlyByDone()
    {
        DialogTestWindow window;
        AnalyticsScreens screens;
        // A title of blanks alone gives way to the default title. The message loses its outer
        // blanks but keeps its tags as visible text.
        const QJsonObject message{{"id", "m1"}, {"title", "  "}, {"message", "  صيانة الخادم الليلة <i>22:00</i>  "},
                                  {"sent_at", "2026-12-31 10:00:00"}};
        // The pending result is kept and not awaited here, because it completes only once the
        // dialog is closed and waiting now would block the test.
        auto shown = screens.showAdminDirectMessageDialog(window.page, message);
        DialogTestWindow::settle();
        auto *dialog = qobject_cast<AdminMessageDialog *>(window.nav->topRoute()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("رسالة من الإدارة"));
        QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("صيانة الخادم الليلة <i>22:00</i>"));
        QCOMPARE(dialog->messageLabel()->textFormat(), Qt::PlainText);
        QVERIFY(dialog->sentAtLabel()->text().contains(QStringLiteral("2026-12-31 10:00:00")));
        // Neither back nor a tap outside closes it.
        QTest::keyClick(window.nav, Qt::Key_Escape);
        window.dismiss(QStringLiteral("barrier"));
        DialogTestWindow::settle();
        // If the dialog had closed, topRoute() would be null; the condition turns that into a
        // failed comparison instead of a crash.
        QCOMPARE(window.nav->topRoute() ? window.nav->topRoute()->content() : nullptr, dialog);
        const QImage shot = window.window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("admin_message_dialog"))));
        QVERIFY(!isBlank(shot, QRect(dialog->doneButton()->mapTo(window.window.get(), QPoint(0, 0)),
                                     dialog->doneButton()->size())));
        QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
        // Done completes the call with true, and the route must then leave the navigator as well.
        QCOMPARE(QCoro::waitFor(shown), true);
        QTRY_VERIFY(!window.nav->topRoute());
    }
};

VELMO_TEST_MAIN(TestBackendScreens)
#include "tst_backend_screens.moc"
