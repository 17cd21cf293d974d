/*
 * Tests dialogs, toasts and message bars inside a real window that holds a navigator. Before each
 * test init() builds a fresh right-to-left window with one page and no transition times, and
 * cleanup() destroys it. A dialog test starts a call that returns a task, lets events run with
 * settle(), inspects the open panel, closes it by some route and then collects the answer with
 * QCoro::waitFor(). Toasts overlap and time out independently, while message bars wait in a queue,
 * so their tests watch objects disappear through QPointer.
 */
#include "kit/app_action_bar.h"
#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_message_bar.h"
#include "kit/app_text_block.h"
#include "kit/app_toast.h"
#include "platform/app_fonts.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

namespace {

// The widget has no parent, so whoever receives it has to take ownership. The default height of 50
// is also a term in the height sums of optionalParts().
QWidget *fixedBody(int height = 50)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// Handling one event can post others, such as layout requests, so a single pass may leave geometry
// out of date. Three passes let such follow-up work finish before a test reads sizes.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Returns null when no modal route is open or when its content is not an AppGlassDialog. Call
// settle() first after opening a dialog so that its layout is up to date.
AppGlassDialog *topDialog(AppNavigator *nav)
{
    ModalRoute *route = nav->topRoute();
    return route ? qobject_cast<AppGlassDialog *>(route->content()) : nullptr;
}

} // namespace

class TestAppDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it dies with the window in cleanup() and is set again in
    // init().
    AppNavigator *m_nav = nullptr;

    // No layout manages the navigator, so it is placed by hand 36 px below the window's top. A
    // window height of 640 gives a navigator of 604, and 400 gives 364. Resizing the window
    // directly would leave the navigator at its old size.
    void resizeWindow(int width, int height = 640)
    {
        m_window->resize(width, height);
        m_nav->setGeometry(0, 36, width, height - 36);
        settle();
    }

private slots:
    void initTestCase() { AppFonts::load(); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_nav = new AppNavigator(m_window.get());
        // Set before the first push, so that no route or page in these tests runs a timed
        // transition and settle() is enough to reach the final state.
        m_nav->setDurations({0, 0, 0});
        m_nav->push(new QWidget);
        resizeWindow(600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // QtTest runs this after a failed test too. The toast lifetime is static and outlives the
    // window, so a value changed by one test has to be put back here for the next.
    void cleanup()
    {
        m_window.reset();
        AppToast::setLifetime(std::chrono::milliseconds(2000));
    }

    // Only the confirm button answers true. The four ways of leaving without confirming all count
    // as false, so a caller needs no third case.
    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("barrier") << "barrier" << false;
        QTest::newRow("escape") << "escape" << false;
    }

    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        // The call returns while the dialog is still open. The task is kept in a variable and
        // awaited only after the click, since waiting here would block with nobody to answer.
        QCoro::Task<bool> answer = AppDialogs::showConfirm(m_nav->topPage(), QStringLiteral("حذف"),
                                                           QStringLiteral("delete"), QStringLiteral("هل أنت متأكد؟"),
                                                           QStringLiteral("حذف الملف"));
        settle();
        AppGlassDialog *dialog = topDialog(m_nav);
        QVERIFY(dialog);
        // This reference points into the open route, so it is read before the click below closes
        // that route.
        const ModalRouteOptions &route = m_nav->topRoute()->options();
        QCOMPARE(route.barrierColor, withOpacity(AppPalette::black, 75));
        QCOMPARE(route.backdropBlurSigma, 14.0);
        QVERIFY(route.barrierDismissible);
        QCOMPARE(dialog->palette().accent.rgba(), AppPalette::red); // always the danger look
        auto *cancel = dialog->findChild<AppOutlinedButton *>();
        auto *confirm = dialog->findChild<AppLuxuryButton *>();
        QVERIFY(cancel && confirm);
        QCOMPARE(cancel->options().label, QStringLiteral("إلغاء"));
        QVERIFY(confirm->style().enabled);
        QCOMPARE(confirm->style().mainColor.rgba(), AppPalette::red);
        // Right to left: "إلغاء" first, at the right.
        QVERIFY(cancel->x() > confirm->x());
        // Each branch sends a real input event. For the barrier the click goes to the route widget
        // near its corner, away from the centred panel, and Escape goes to the dialog itself.
        if (how == "confirm")
            QTest::mouseClick(confirm, Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == "close")
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        else if (how == "barrier")
            QTest::mouseClick(m_nav->topRoute(), Qt::LeftButton, {}, QPoint(4, 4));
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        // waitFor() runs an event loop until the task ends, so the closing can finish even if it
        // needs more events.
        QCOMPARE(QCoro::waitFor(std::move(answer)), expected);
        // The page pushed in init() is still there, so routes() counts modal routes and not pages.
        QVERIFY(m_nav->routes().isEmpty());
    }

    void showReturnsTheClosingValue()
    {
        // The button is made empty first because its handler captures the button's own pointer,
        // which AppDialogs::close() uses to find the dialog to close. The real options follow
        // through setOptions().
        auto *pick = new AppLuxuryButton({});
        AppLuxuryButton::Options options;
        options.label = QStringLiteral("اختيار");
        options.onTap = [pick] { AppDialogs::close(pick, QStringLiteral("720p")); };
        pick->setOptions(options);
        AppDialogOptions dialogOptions;
        dialogOptions.actions = {pick};
        dialogOptions.showCloseButton = false;
        auto task = AppDialogs::show<QString>(m_nav->topPage(), fixedBody(), QStringLiteral("video_library"),
                                              QStringLiteral("الجودة"), dialogOptions);
        settle();
        QVERIFY(topDialog(m_nav)->closeButton() == nullptr);
        QTest::mouseClick(pick, Qt::LeftButton);
        // The value given to close() has the type named in show<QString>() and comes back wrapped
        // in an optional, so closing without a value can be told apart from an empty string.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>(QStringLiteral("720p")));

        // Without a close button the barrier still closes the dialog, without a value.
        dialogOptions.actions.clear();
        task = AppDialogs::show<QString>(m_nav->topPage(), fixedBody(), QStringLiteral("info"),
                                         QStringLiteral("معلومة"), dialogOptions);
        settle();
        QTest::mouseClick(m_nav->topRoute(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);

        // Outside any navigator nothing shows and the answer is none at once.
        QWidget loose;
        // QPointer turns null when the widget is deleted. It shows below that show() disposes of
        // the body even when it cannot display it, so the caller must not use or delete the body
        // afterwards.
        QPointer<QWidget> body = fixedBody();
        task = AppDialogs::show<QString>(&loose, body, QStringLiteral("info"), QStringLiteral("x"));
        // Checked before any events run: without a navigator the task must already be complete
        // when show() returns.
        QVERIFY(task.isReady());
        QVERIFY(!body);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // With an onClose handler the close button only calls the handler and leaves the dialog open.
    // The dialog goes away when something else closes it, here back(), which gives no value.
    void onCloseReplacesClosing()
    {
        int closes = 0;
        AppGlassDialog::Options options;
        options.title = QStringLiteral("عنوان");
        options.icon = QStringLiteral("info");
        options.content = fixedBody();
        options.onClose = [&closes] { ++closes; };
        auto *dialog = new AppGlassDialog(options);
        auto task = m_nav->showModal<int>(dialog, AppDialogs::routeOptions());
        settle();
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QCOMPARE(closes, 1);
        QCOMPARE(m_nav->topRoute()->content(), dialog); // the handler decides
        m_nav->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // The title's alignment depends on the application's direction while the dialog is built. The
    // direction is put back right after construction and before the checks, because a failed check
    // returns at once and would leave later tests running right to left.
    void latinTitleStartsAtTheRight()
    {
        AppGlassDialog::Options options;
        options.title = QStringLiteral("Sunset over the harbour");
        options.icon = QStringLiteral("info");
        options.content = fixedBody();
        QApplication::setLayoutDirection(Qt::RightToLeft); // as the app runs
        AppGlassDialog dialog(options);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QVERIFY(dialog.titleLabel()->alignment().testFlag(Qt::AlignRight));
        // In a right-to-left widget Qt mirrors AlignRight to the left edge unless AlignAbsolute is
        // set, so both flags are needed to keep a Latin title at the right.
        QVERIFY(dialog.titleLabel()->alignment().testFlag(Qt::AlignAbsolute));
    }

    void textBlockBreaksAtNewlines()
    {
        const TextStyle style{QColor(Qt::white), 13};
        AppTextBlock one(QStringLiteral("سطر"), style, 1.5);
        AppTextBlock two(QStringLiteral("سطر\nسطر"), style, 1.5);
        // One short word fits easily in 300, so if the newline were treated as a space both blocks
        // would be equally high. The factor 1.5 tells two lines from one without demanding exactly
        // double.
        QVERIFY(two.heightForWidth(300) > 1.5 * one.heightForWidth(300));
    }

    // The panel is as wide as maxWidth allows but keeps 18 px free on both sides: the smaller of
    // maxWidth and window - 36. A window of 400 gives 364, and 476 is the point where 440 just
    // fits.
    void panelWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("wide window") << 600 << 440 << 440;
        QTest::newRow("narrow window") << 400 << 440 << 364;
        QTest::newRow("exactly") << 476 << 440 << 440;
        QTest::newRow("screen width") << 800 << 660 << 660;
    }

    void panelWidth()
    {
        QFETCH(int, window);
        QFETCH(int, maxWidth);
        QFETCH(int, expected);
        resizeWindow(window);
        AppDialogOptions options;
        options.maxWidth = maxWidth;
        auto task = AppDialogs::show<int>(m_nav->topPage(), fixedBody(), QStringLiteral("info"),
                                          QStringLiteral("عنوان"), options);
        settle();
        AppGlassDialog *dialog = topDialog(m_nav);
        QCOMPARE(dialog->width(), expected);
        QCOMPARE(dialog->geometry().center().x(), m_nav->rect().center().x());
        // The dialog is closed and its task awaited so that the task ends before cleanup()
        // destroys the window.
        m_nav->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void optionalParts_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("actions");
        QTest::newRow("bare") << QString() << 0;
        QTest::newRow("subtitle") << QStringLiteral("سطر ثانٍ") << 0;
        QTest::newRow("actions") << QString() << 2;
        QTest::newRow("both") << QStringLiteral("سطر ثانٍ") << 3;
    }

    // Adds up the panel's height from its parts, so a part that is absent must leave no gap
    // behind. From the top: 22, the header, 16 + 1 + 16, the body of 50, the action bar if there
    // is one, and 22. A header of height h therefore gives 127 + h without actions and 187 + h
    // with them.
    void optionalParts()
    {
        QFETCH(QString, subtitle);
        QFETCH(int, actions);
        AppDialogOptions options;
        options.subtitle = subtitle;
        for (int i = 0; i < actions; ++i)
            options.actions.append(new AppOutlinedButton({QString::number(i)}));
        // A title long enough to wrap, so that the title column, not the badge, sets the header's height.
        const QString title = QStringLiteral("عنوان طويل جداً يلتف على أكثر من سطر واحد داخل رأس مربع الحوار هنا");
        auto task = AppDialogs::show<int>(m_nav->topPage(), fixedBody(50), QStringLiteral("info"), title, options);
        settle();
        AppGlassDialog *dialog = topDialog(m_nav);
        QLabel *titleLabel = dialog->titleLabel();
        QCOMPARE(titleLabel->textFormat(), Qt::PlainText);
        // The badge is 42 high. If the title were no taller, the header's height would come from
        // the badge and the sums below would not hold.
        QVERIFY(titleLabel->height() > 42);

        int header = titleLabel->height();
        if (subtitle.isEmpty()) {
            QVERIFY(dialog->subtitleLabel() == nullptr);
        } else {
            QLabel *sub = dialog->subtitleLabel();
            QVERIFY(sub);
            QCOMPARE(sub->textFormat(), Qt::PlainText);
            // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge below it
            // and + 3 is the gap before the subtitle.
            QCOMPARE(sub->y(), titleLabel->geometry().bottom() + 1 + 3);
            header += 3 + sub->height();
        }
        int bar = 0;
        if (actions == 0) {
            QVERIFY(dialog->actionBar() == nullptr);
        } else {
            QVERIFY(dialog->actionBar());
            // A gap of 20 above the bar and one row of buttons 40 high.
            bar = 20 + 40; // 440 wide: one row even for three
        }
        QCOMPARE(titleLabel->y(), 22);
        QCOMPARE(dialog->content()->y(), 22 + header + 16 + 1 + 16);
        QCOMPARE(dialog->height(), 22 + header + 16 + 1 + 16 + 50 + bar + 22);
        // Right to left: the badge at the right, the close button at the left.
        QVERIFY(dialog->closeButton()->x() < 40);
        // The title must end before the right padding of 22 and the badge of 42.
        QVERIFY(titleLabel->geometry().right() < dialog->width() - 22 - 42);
        m_nav->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // When the content is taller than the window allows, the scrolling body gives way and the
    // header and buttons keep their size. The body asks for 900, but the panel can be at most 364
    // - 48 = 316 high.
    void longContentShrinks()
    {
        resizeWindow(600, 400); // the navigator is 364 high
        auto *inner = new QWidget;
        inner->setMinimumHeight(900);
        auto *scroll = new AppScrollBody(inner);
        AppDialogOptions options;
        options.actions = {new AppOutlinedButton({QStringLiteral("إغلاق")})};
        auto task = AppDialogs::show<int>(m_nav->topPage(), scroll, QStringLiteral("list"), QStringLiteral("قائمة"),
                                          options);
        settle();
        AppGlassDialog *dialog = topDialog(m_nav);
        // The panel keeps its insets of 24 from the top and bottom; the body takes what is left.
        QCOMPARE(dialog->geometry(), QRect(80, 24, 440, 364 - 48));
        // Padding, the strip under the header and the action bar use 22 + 33 + 60 + 22 = 137 of
        // the 316, so 179 less the header is left for the body.
        QVERIFY(scroll->height() < 300);
        QCOMPARE(dialog->actionBar()->geometry().bottom(), dialog->height() - 22 - 1);
        m_nav->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);

        // A short body keeps the panel as tall as its content.
        auto *shortBody = new QWidget;
        // Header, body and padding now fit within the limit, so the panel must not stretch to its
        // full height: the body gets the 60 it asks for and no more.
        shortBody->setMinimumHeight(60);
        task = AppDialogs::show<int>(m_nav->topPage(), new AppScrollBody(shortBody), QStringLiteral("list"),
                                     QStringLiteral("قائمة"));
        settle();
        QCOMPARE(topDialog(m_nav)->content()->height(), 60);
        m_nav->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void palettes()
    {
        const AppGlassDialog::Palette normal = AppGlassDialog::paletteFor(false);
        QCOMPARE(normal.accent.rgba(), AppPalette::violet);
        QCOMPARE(normal.outerBorder, withOpacity(AppPalette::white, 18));
        QCOMPARE(normal.lowerGlow, withOpacity(0xFF6366F1, 16));
        QCOMPARE(normal.titleColor.rgba(), AppPalette::white);
        QCOMPARE(normal.iconColor.rgba(), AppPalette::lilac);
        const AppGlassDialog::Palette danger = AppGlassDialog::paletteFor(true);
        QCOMPARE(danger.outerBorder, withOpacity(0xFFEF4444, 45));
        QCOMPARE(danger.upperGlow, withOpacity(AppPalette::red, 32));
        QCOMPARE(danger.titleColor.rgba(), 0xFFFCA5A5u);
        QCOMPARE(danger.iconColor.rgba(), 0xFFFCA5A5u);
        // The order counts: the coloured shadow is first and the black one second.
        const QList<GlassPainting::BoxShadow> shadows = AppGlassDialog::shadowsFor(danger);
        QCOMPARE(shadows.size(), 2);
        QCOMPARE(shadows[0].color, withOpacity(AppPalette::red, 30));
        QCOMPARE(shadows[0].blurRadius, 36.0);
        QCOMPARE(shadows[1].color, withOpacity(AppPalette::black, 55));

        // The glows stick out beyond the top right and the bottom left.
        QCOMPARE(AppGlassDialog::upperGlowRect(QSizeF(440, 300)), QRectF(285, -65, 200, 200));
        // Both rectangles are placed from the panel's size. For 440 x 300 the upper one ends at x
        // = 285 + 200 = 485, 45 past the right edge, and starts 65 above the top. The lower one
        // starts 60 left of the panel and ends at y = 200 + 180 = 380, 80 below it.
        QCOMPARE(AppGlassDialog::lowerGlowRect(QSizeF(440, 300)), QRectF(-60, 200, 180, 180));
    }

    void toastsStackAndLeaveOnTime()
    {
        using namespace std::chrono_literals;
        // The gap stays far below the lifetime: a loaded machine may stretch it.
        constexpr int lifetime = 1500;
        constexpr int gap = 200;
        // Must come before the first show(), so that both toasts run with the same known lifetime.
        AppToast::setLifetime(std::chrono::milliseconds(lifetime));
        auto *page = new QWidget;
        m_nav->push(page);
        QElapsedTimer clock;
        // Started before the first toast is shown, so the measured time can only be longer than
        // the toast's real life and the check against the lifetime stays valid.
        clock.start();
        AppToast::show(page, QStringLiteral("تم النسخ"));
        QList<AppToast *> toasts = m_nav->findChildren<AppToast *>();
        QCOMPARE(toasts.size(), 1);
        QPointer<AppToast> first = toasts[0];
        QTest::qWait(gap);
        const qint64 secondShown = clock.elapsed();
        AppToast::show(page, QStringLiteral("تعذر الحفظ"), {QColor::fromRgba(0xFFFF5252), QStringLiteral("error_outline")});
        // Both toasts must survive this, so they have to be children of the navigator and not of
        // the page that asked for them.
        m_nav->pop(); // the page that showed them goes away
        toasts = m_nav->findChildren<AppToast *>();
        QCOMPARE(toasts.size(), 2);
        QPointer<AppToast> second = toasts[0] == first ? toasts[1] : toasts[0];
        QCOMPARE(second->boxRect(), first->boxRect()); // overlapping at one place
        // Among siblings Qt paints later children over earlier ones, so a higher index means
        // nearer to the viewer.
        QVERIFY(m_nav->children().indexOf(second) > m_nav->children().indexOf(first)); // the latest on top
        QVERIFY(second->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The value -1 stays if the toast is never destroyed, which makes the comparisons below
        // fail.
        qint64 firstGone = -1;
        bool secondAliveThen = false;
        // Whether the second toast lives is recorded at the very moment the first one goes.
        // Checked afterwards it would be too late, since the wait below ends only when the second
        // is gone as well.
        connect(first, &QObject::destroyed, this, [&] {
            firstGone = clock.elapsed();
            secondAliveThen = !second.isNull();
        });
        qint64 secondGone = -1;
        connect(second, &QObject::destroyed, this, [&] { secondGone = clock.elapsed(); });
        // The 10 seconds are only an upper limit. The lifetimes are judged by the recorded times:
        // the first should end near 1500 and the second near 1700.
        QTRY_VERIFY_WITH_TIMEOUT(!second, 10000);
        QVERIFY(firstGone >= lifetime);
        QVERIFY(secondAliveThen);
        QVERIFY(secondGone - secondShown >= lifetime);
        QVERIFY(secondGone > firstGone);
    }

    // The box has a fixed width, the navigator's less 20 on each side, so 500 gives 460. Longer
    // text only makes it grow downwards.
    void toastGeometry()
    {
        resizeWindow(500);
        AppToast::show(m_nav->topPage(), QStringLiteral("قصير"));
        AppToast::show(m_nav->topPage(),
                       QStringLiteral("رسالة طويلة جداً تلتف على عدة أسطر لأن عرض النافذة لا يتسع لها كلها في سطر "
                                      "واحد، فيكبر الصندوق نحو الأسفل ويبقى عرضه كما هو تماماً"),
                       {QColor::fromRgba(AppPalette::lilac), QStringLiteral("info")});
        const QList<AppToast *> toasts = m_nav->findChildren<AppToast *>();
        QCOMPARE(toasts.size(), 2);
        const QRectF shortBox = toasts[0]->boxRect();
        const QRectF longBox = toasts[1]->boxRect();
        // The toast widget covers the whole navigator and paints its box inside. It would swallow
        // clicks everywhere if it were not transparent to the mouse, which is why childAt() at
        // (250, 30), a point inside the box, must find the page.
        QCOMPARE(toasts[0]->geometry(), m_nav->rect());
        QCOMPARE(shortBox, QRectF(20, 16, 460, shortBox.height())); // 16 below the navigator's top
        QCOMPARE(longBox.topLeft(), shortBox.topLeft());
        QCOMPARE(longBox.width(), 460.0);
        QVERIFY(longBox.height() > shortBox.height() + 10);
        QCOMPARE(toasts[0]->options().color.rgba(), AppPalette::green);
        QCOMPARE(toasts[0]->options().icon, QStringLiteral("check_circle"));
        // A toast lets clicks through to the page.
        QCOMPARE(m_nav->childAt(QPoint(250, 30)), m_nav->topPage());
    }

    // Bars are shown one at a time: the first is visible at once, and the second waits until it is
    // gone. pendingCount() counts the waiting bars and leaves out the visible one.
    void messageBarsQueue()
    {
        using namespace std::chrono_literals;
        QWidget *page = m_nav->topPage();
        AppMessageBar::show(page, QStringLiteral("جاري فحص التحديثات السحابية..."), {std::nullopt, 150ms});
        AppMessageBar::show(page, QStringLiteral("أنت تستخدم أحدث إصدار متاح بالفعل"),
                            {QColor::fromRgba(AppPalette::green), 150ms});
        QPointer<AppMessageBar> first = AppMessageBar::current(page);
        QVERIFY(first);
        QCOMPARE(first->message(), QStringLiteral("جاري فحص التحديثات السحابية..."));
        QCOMPARE(first->backgroundColor().rgba(), AppMessageBar::kDefaultColor);
        QCOMPARE(AppMessageBar::pendingCount(page), 1);
        // The bar spans the navigator's full width along its bottom: with a height of 604 it
        // starts at 556.
        QCOMPARE(first->geometry(), QRect(0, m_nav->height() - 48, m_nav->width(), 48));
        QTRY_VERIFY(!first);
        // Read straight after the first bar vanished, so the next one must already be in place by
        // then and not after further events.
        QPointer<AppMessageBar> second = AppMessageBar::current(page);
        QVERIFY(second);
        QCOMPARE(second->backgroundColor().rgba(), AppPalette::green);
        QCOMPARE(AppMessageBar::pendingCount(page), 0);
        QTRY_VERIFY(!second);
        QVERIFY(AppMessageBar::current(page) == nullptr);

        // One line: a long message is cut with an ellipsis.
        AppMessageBar::show(page, QString(300, QChar(0x0628)), {std::nullopt, 10s});
        // The lifetime of 10 seconds keeps this bar on screen during the checks. It goes away with
        // the window in cleanup().
        AppMessageBar *bar = AppMessageBar::current(page);
        QVERIFY(bar->shownText().size() < 300);
        QVERIFY(bar->shownText().endsWith(QChar(0x2026)) || bar->shownText().endsWith(QLatin1String("...")));
        QCOMPARE(bar->height(), 48);
    }
};

// The generated moc code is included below because the test class is defined in this source file
// and not in a header.
VELMO_TEST_MAIN(TestAppDialogs)
#include "tst_app_dialogs.moc"
