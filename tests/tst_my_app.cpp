/*
 * Checks the main window as a whole: its frame and title bar, the navigator below them, modal
 * routes, the painted background, and that nothing runs unseen while idle. The window tests build
 * a MyApp of their own, show it and wait until it is exposed, because geometry and visibility mean
 * little before that. The navigator is also reached through a static key and banners through an
 * installed presenter, so both must lead back to the window under test. The background test needs
 * no window and works on computed rectangles and a rendered image.
 */
#include "backend/in_app_reminder_banner.h"
#include "kit/app_background.h"
#include "kit/app_navigator.h"
#include "services/alert_banner_presenter.h"
#include "services/app_update_service.h"
#include "shell/my_app.h"
#include "platform/app_fonts.h"
#include "platform/desktop_window_title_bar.h"
#include "test_support.h"

#include "home/home_screen.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

class TestMyApp : public QObject
{
    Q_OBJECT

    static QWidget *dialogPanel()
    {
        auto *panel = new QLabel(QStringLiteral("حوار"));
        panel->setFixedSize(300, 160);
        return panel;
    }

    // Running animations and active timers that belong to a widget nobody sees.
    static QStringList hiddenActivity(QWidget *root)
    {
        // Climbs from the object to its nearest widget and judges by that one alone. isVisible()
        // is also false when a parent is hidden, so a timer deep inside a hidden page is found.
        // The result is null for a visible owner and for an object without a widget above it.
        const auto hiddenOwner = [](QObject *object) -> QWidget * {
            for (QObject *o = object; o; o = o->parent())
                if (auto *widget = qobject_cast<QWidget *>(o))
                    return widget->isVisible() ? nullptr : widget;
            return nullptr;
        };
        // Names the class of the animation or timer and its owner, so that a failure says what to
        // look for.
        const auto name = [](QObject *object, QWidget *owner) {
            return QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" of ")
                + QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char(' ') + owner->objectName();
        };
        QStringList found;
        for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>())
            if (QWidget *owner = hiddenOwner(animation); owner && animation->state() == QAbstractAnimation::Running)
                found << name(animation, owner);
        for (QTimer *timer : root->findChildren<QTimer *>())
            if (QWidget *owner = hiddenOwner(timer); owner && timer->isActive())
                found << name(timer, owner);
        return found;
    }

private slots:
    void initTestCase() { AppFonts::load(); }

    // Idle means idle: after start, with nothing running, no hidden widget
    // keeps an animation or a timer going.
    void nothingHiddenRunsWhileIdle()
    {
        MyApp app;
        auto *home = qobject_cast<HomeScreen *>(app.navigator()->topPage());
        QVERIFY(home);
        // The spy is in place before the window is shown, so a signal sent during showing is not
        // missed.
        QSignalSpy started(home, &HomeScreen::firstFrameWorkStarted);
        app.resize(960, 740);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // wait() only sees signals that come after it starts, so one already counted has to be
        // accepted first.
        QVERIFY(started.count() > 0 || started.wait());
        QCoreApplication::processEvents();
        const QStringList hidden = hiddenActivity(&app);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
    }

    void rootShell()
    {
        MyApp app;
        app.resize(960, 740);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
        QVERIFY(app.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(AppUpdateService::navigatorKey().data(), app.navigator());
        QVERIFY(qobject_cast<AppBackground *>(app.frame()->parentWidget()));
        QCOMPARE(app.frame()->child(), app.navigator());
        QCOMPARE(app.frame()->titleBar()->geometry(), QRect(0, 0, 960, 36));
        // The title bar takes the top 36 pixels and the navigator gets the rest: 740 - 36 = 704.
        QCOMPARE(app.navigator()->geometry(), QRect(0, 36, 960, 704));
        QCOMPARE(app.navigator()->pages().size(), qsizetype(1));
        // Pages are transparent over the background.
        QCOMPARE(app.navigator()->topPage()->palette().color(QPalette::Window).alpha(), 0);
        // An alert through the installed presenter lands on the window's top layer.
        QVERIFY(AlertBannerPresenter::installed());
        AlertBannerPresenter::installed()->showBanner(QStringLiteral("رسالة"), QStringLiteral("تنبيه"));
        QVERIFY(InAppReminderBanner::current());
        // The parent is the navigator and not the page, so the banner does not depend on which
        // page is open.
        QCOMPARE(InAppReminderBanner::current()->parentWidget(), app.navigator());
        // The current banner is reached through a static call, so it is taken down here and not
        // left for a later test.
        InAppReminderBanner::dismiss();
    }

    void routeLiesUnderTheTitleBar()
    {
        TestSupport::TestModeOff off; // the bar's buttons act here
        MyApp app;
        app.resize(960, 740);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        AppNavigator *navigator = AppUpdateService::navigatorKey();
        auto *panel = dialogPanel();
        // The result is kept and awaited only at the end, since the route has to stay open while
        // the title bar is used.
        auto result = navigator->showModal<int>(panel);
        ModalRoute *route = ModalRoute::of(panel);
        QCOMPARE(route->mapTo(&app, QPoint(0, 0)), QPoint(0, 36));
        QCOMPARE(route->height(), 740 - 36);

        DesktopWindowTitleBar *bar = app.frame()->titleBar();
        const QPoint maximizeCentre = bar->maximizeButton()->mapTo(&app, bar->maximizeButton()->rect().center());
        // A simulated click goes straight to the widget it is given, even when another covers it.
        // Only this lookup by position proves that the open route leaves the button free.
        QCOMPARE(app.childAt(maximizeCentre), bar->maximizeButton());
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QVERIFY(app.isMaximized());
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.restore"));
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QVERIFY(!app.isMaximized());
        QVERIFY(navigator->topRoute() == route); // still open

        // Esc that reaches the window closes the route.
        QTest::keyClick(&app, Qt::Key_Escape);
        // An empty result means the route was closed without a value. Waiting for it also proves
        // that the key did close the route.
        QCOMPARE(QCoro::waitFor(std::move(result)), std::nullopt);
    }

    void backgroundGlows()
    {
        const AppBackground::Glows small = AppBackground::glowsFor(QSize(960, 740));
        // The right edge lies 30 pixels outside the window: the glow starts at 960 + 30 - 290 =
        // 700 and ends at 990.
        QCOMPARE(small.violet, QRectF(960 + 30 - 290, -30, 290, 290));
        // The top is 0.35 * 740 = 259, and at a height of 1000 below it becomes 350.
        QCOMPARE(small.blue, QRectF(-40, 0.35 * 740, 240, 240));
        QCOMPARE(small.deepViolet, QRectF(960 - 20 - 300, 740 + 30 - 250, 300, 250));
        // Resizing moves only the blue glow, which stays at 35% of the height.
        const AppBackground::Glows tall = AppBackground::glowsFor(QSize(960, 1000));
        QCOMPARE(tall.violet, small.violet);
        QCOMPARE(tall.blue.top(), 350.0);
        QCOMPARE(tall.deepViolet.right(), small.deepViolet.right());
        // Compared as a distance from the lower edge, which is 30 pixels beyond it at both
        // heights.
        QCOMPARE(tall.deepViolet.bottom() - 1000, small.deepViolet.bottom() - 740);

        const QImage image = AppBackground::render(QSize(960, 740));
        auto colour = [&](int x, int y) { return image.pixelColor(x, y); };
        // Points are compared with others on the same row instead of with fixed colours, so small
        // changes in shade do not break the test.
        QVERIFY(colour(900, 60).red() > colour(60, 60).red());         // violet, top right
        QVERIFY(colour(40, 370).blue() > colour(480, 370).blue());      // blue, left
        QVERIFY(colour(800, 700).red() > colour(200, 700).red());       // deep violet, bottom right
        QVERIFY(colour(480, 370).value() < 40);                          // the middle stays dark
    }
};

VELMO_TEST_MAIN(TestMyApp)
#include "tst_my_app.moc"
