/*
 * Checks the reminder banner's placement, replacement, timed removal, taps, drags and text cutting
 * in a real window. Each case gets a new window from init, and the banner finds it through
 * AppUpdateService::navigatorKey(), so that pointer must be set before show. The two setTiming
 * values are the lifetime and the animation length in milliseconds; cases make one of them very
 * long to keep it from interfering with what they measure. QPointers tell when a banner has been
 * deleted, while current() tells which one is in charge.
 */
#include "backend/in_app_reminder_banner.h"
#include "kit/app_text_block.h"
#include "services/app_update_service.h"
#include "dialog_test_window.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Delivers the event directly and synchronously, so its effect can be checked on the next line.
// The position is local to target and may lie outside it, as in a long drag; buttons is the state
// after the event, hence NoButton on release.
void sendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Proves that at least ms have passed on the event loop.
bool passEventLoopTime(int ms)
{
    // An animation rather than a sleep, so other animations, timers and deferred deletions run
    // meanwhile. The result is false if it has not finished 10 seconds after its due time.
    QVariantAnimation probe;
    probe.setDuration(ms);
    probe.setStartValue(0.0);
    probe.setEndValue(1.0);
    QSignalSpy finished(&probe, &QAbstractAnimation::finished);
    probe.start();
    return finished.wait(ms + 10000);
}

// The window's backdrop painted by the window alone, as in the app: a style
// sheet would also paint behind every label.
void plainBackdrop(QWidget *window)
{
    // The style sheet goes first, because a background set there would win over the palette.
    window->setStyleSheet({});
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0x0F, 0x17, 0x2A));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    DialogTestWindow::settle();
}
} // namespace

class TestInAppReminderBanner : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestWindow> w;

    // Returns null when no window is available. The pointer dangles once the banner is removed, so
    // cases that expect removal keep it in a QPointer.
    InAppTopBannerWidget *showOne(const QString &message = QStringLiteral("رسالة"),
                                  const QString &title = QStringLiteral("تنبيه"))
    {
        InAppReminderBanner::show(message, title);
        return InAppReminderBanner::current();
    }

private slots:
    void init()
    {
        w = std::make_unique<DialogTestWindow>();
        AppUpdateService::navigatorKey() = w->nav;
        // Timing is static and would carry over from the previous case. A minute of lifetime keeps
        // the timer out of cases that do not choose their own.
        InAppReminderBanner::setTiming({60000, 0});
    }

    void cleanup()
    {
        // The banner goes while its window still exists, and the key is cleared before the
        // navigator it points to is destroyed with the window.
        InAppReminderBanner::dismiss();
        AppUpdateService::navigatorKey() = nullptr;
        w.reset();
    }

    void showBeforeTheWindowExists()
    {
        AppUpdateService::navigatorKey() = nullptr;
        InAppReminderBanner::show(QStringLiteral("m"), QStringLiteral("t"));
        QVERIFY(!InAppReminderBanner::current());

        // A banner already shown stays when a later alert finds no window.
        AppUpdateService::navigatorKey() = w->nav;
        QPointer<InAppTopBannerWidget> first = showOne();
        QVERIFY(first);
        AppUpdateService::navigatorKey() = nullptr;
        InAppReminderBanner::show(QStringLiteral("m2"), QStringLiteral("t2"));
        QCOMPARE(InAppReminderBanner::current(), first.data());
        QVERIFY(first->isVisible());
    }

    // The top layer takes the mouse and sits over pages, routes and toasts, at
    // its place 14 px from the sides and 10 below the top.
    void liesOnTopTakingClicks()
    {
        auto *toast = new QWidget;
        w->nav->addToast(toast);
        w->nav->openRoute(new QLabel(QStringLiteral("dialog")));
        InAppTopBannerWidget *banner = showOne();
        QVERIFY(banner);
        QTRY_COMPARE(banner->progress(), 1.0);
        // The widget reaches 12 px beyond the visible card on each side, so a card at left 14 and
        // top 10 means a widget at 2 and -2. QRect::right() is the last pixel inside, hence the
        // extra -1 below.
        const QRect card = banner->geometry().adjusted(12, 12, -12, -12);
        QCOMPARE(card.left(), 14);
        QCOMPARE(card.right(), w->nav->width() - 14 - 1);
        QCOMPARE(card.top(), 10);
        QWidget *hit = w->nav->childAt(card.center());
        // childAt returns the deepest child, so a label inside the banner counts as a hit too; the
        // toast or the route would not.
        QVERIFY(hit == banner || banner->isAncestorOf(hit));
        QVERIFY(!banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The first vanishes at once without animation; the second counts its own
    // lifetime from its own insertion.
    void twoWithinTheLifetime()
    {
        InAppReminderBanner::setTiming({600, 380});
        QPointer<InAppTopBannerWidget> first = showOne(QStringLiteral("أول"));
        QTRY_COMPARE(first->progress(), 1.0);
        // Started just before the second banner is shown. By then the first has used up about 380
        // ms of its 600, so a second banner living on the first one's timer would be gone after
        // some 220 ms and fail the elapsed check.
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        QPointer<InAppTopBannerWidget> second = showOne(QStringLiteral("ثان"));
        // Checked before the event loop runs again: the first banner is already hidden, though its
        // object may be deleted a little later.
        QVERIFY(first->isHidden());
        QVERIFY(!first->isClosing());
        QCOMPARE(InAppReminderBanner::current(), second.data());
        QTRY_VERIFY(!first);
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(!second, 20000);
        QVERIFY(sinceSecond.elapsed() >= 600);
        QVERIFY(!InAppReminderBanner::current());
    }

    // A tap near the end (4.8 s of 5) starts the closing animation; the timer
    // still removes the banner at its time, and nothing else goes with it.
    void tapJustBeforeTheTimer()
    {
        // An animation of 60 seconds cannot end within this case, so the removal seen below has to
        // come from the 1500 ms timer.
        InAppReminderBanner::setTiming({1500, 60000});
        QPointer<QWidget> toast = new QWidget;
        w->nav->addToast(toast);
        QElapsedTimer shown;
        shown.start();
        QPointer<InAppTopBannerWidget> banner = showOne();
        // The timer is found as a child of the banner and goes with it; the wait below also ends
        // on a null timer, so a tap that comes too late is reported by the next check instead of
        // crashing.
        QPointer<QTimer> timer = banner->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        // The last 4 % of the lifetime, with room for a loaded machine's late polls.
        QTRY_VERIFY(!timer || timer->remainingTime() <= 300);
        QVERIFY2(banner, "the timer fired before the tap");
        QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
        QVERIFY(banner->isClosing());
        QTRY_VERIFY_WITH_TIMEOUT(!banner, 20000);
        QVERIFY(shown.elapsed() >= 1500);
        QVERIFY(!InAppReminderBanner::current());
        QVERIFY(toast);
        QCOMPARE(w->nav->pages().size(), 1);
    }

    // A closing animation whose banner was replaced never removes the new one.
    void closingCannotRemoveItsReplacement()
    {
        InAppReminderBanner::setTiming({60000, 80});
        QPointer<InAppTopBannerWidget> first = showOne();
        QTRY_COMPARE(first->progress(), 1.0);
        QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
        QVERIFY(first->isClosing());
        QPointer<InAppTopBannerWidget> second = showOne();
        // 300 ms is well past the 80 ms closing animation, so an animation still running for the
        // first banner would have ended by now and shown its effect on the second.
        QVERIFY(passEventLoopTime(300));
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(InAppReminderBanner::current(), second.data());
    }

    void closedByTheUser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("tap") << "tap";
        QTest::newRow("close glyph") << "close";
    }

    void closedByTheUser()
    {
        QFETCH(QString, how);
        InAppReminderBanner::setTiming({60000, 40});
        QPointer<InAppTopBannerWidget> banner = showOne();
        QTRY_COMPARE(banner->progress(), 1.0);
        // Both rows must end the same way: the tap lands on the banner itself, the other click on
        // its close child. The cast gives the two branches a common type.
        QWidget *target = how == QLatin1String("close")
                              ? banner->findChild<QWidget *>(QStringLiteral("bannerClose"))
                              : static_cast<QWidget *>(banner);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QVERIFY(banner->isClosing());
        QTRY_VERIFY(!banner);
        QVERIFY(!InAppReminderBanner::current());
    }

    void drags_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("dismisses");
        // With five moves, -4 ends 20 px up and leaves the banner open, while -5 ends 25 px up and
        // closes it.
        QTest::newRow("4 px up per update") << -4 << false;
        QTest::newRow("5 px up per update") << -5 << true;
        QTest::newRow("down") << 12 << false;
    }

    void drags()
    {
        QFETCH(int, step);
        QFETCH(bool, dismisses);
        // The long animation keeps a dismissed banner alive, so isClosing() can still be read
        // through a plain pointer after the release.
        InAppReminderBanner::setTiming({60000, 60000});
        InAppTopBannerWidget *banner = showOne();
        QPointF pos = banner->rect().center();
        sendMouse(banner, QEvent::MouseButtonPress, pos, Qt::LeftButton);
        for (int i = 0; i < 5; ++i) {
            pos.ry() += step;
            sendMouse(banner, QEvent::MouseMove, pos, Qt::LeftButton);
        }
        // The release must not pass for a tap: the 4 px and downward rows expect the banner to
        // stay open after it.
        sendMouse(banner, QEvent::MouseButtonRelease, pos, Qt::NoButton);
        QCOMPARE(banner->isClosing(), dismisses);
    }

    void cutTextAndScreenshot()
    {
        const QString title = QStringLiteral("عنوان تنبيه طويل جداً ").repeated(8);
        const QString message = QStringLiteral("هذه رسالة من الإدارة تمتد على أسطر كثيرة حتى تقطع. ").repeated(12);
        InAppTopBannerWidget *banner = showOne(message, title);
        QTRY_COMPARE(banner->progress(), 1.0);
        DialogTestWindow::settle();
        auto *titleBlock = banner->findChild<AppTextBlock *>(QStringLiteral("bannerTitle"));
        auto *messageBlock = banner->findChild<AppTextBlock *>(QStringLiteral("bannerMessage"));
        QVERIFY(titleBlock && messageBlock);
        // QFontInfo reports the font really in use, so a family that failed to load and was
        // substituted is caught here.
        QCOMPARE(QFontInfo(titleBlock->style().font()).family(), QStringLiteral("Cairo"));
        QCOMPARE(QFontInfo(messageBlock->style().font()).family(), QStringLiteral("Readex Pro"));
        // U+2026 is the ellipsis, which ends the shown text when it was cut to fit.
        QVERIFY(titleBlock->shownText(titleBlock->width()).endsWith(QChar(0x2026)));
        const QString shown = messageBlock->shownText(messageBlock->width());
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(messageBlock->height(), messageBlock->heightForWidth(messageBlock->width()));
        // Limits the message to less than four lines at 1.45 line spacing; a font height of 20 px
        // would give a bound of 116 px.
        QVERIFY(messageBlock->height() < 4 * QFontMetrics(messageBlock->style().font()).height() * 1.45);

        plainBackdrop(w->window.get());
        // The banner's rectangle in window coordinates, because the grabbed image covers the whole
        // window.
        const QRect region(banner->mapTo(w->window.get(), QPoint(0, 0)), banner->size());
        QVERIFY(TestSupport::saveScreenshot(w->window->grab().toImage(),
                                            DialogTestWindow::screenshotPath(QStringLiteral("in_app_top_banner")),
                                            region));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(TestInAppReminderBanner)
#include "tst_in_app_reminder_banner.moc"
