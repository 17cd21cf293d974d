/*
 * Drives the frameless window's title bar and frame with synthetic mouse, hover and window-state
 * input, and checks geometry, labels, glyphs and the calls that reach the window manager. Where
 * the calls matter, a RecordingWindowManager stands behind the Window fixture and its ordered list
 * is compared; where the effect on a window matters, the fixture builds a QtDesktopWindowManager
 * instead. Test mode decides whether input does anything: while it is on, clicks, drags and double
 * clicks leave no trace. Cases that expect an action therefore hold a TestModeOff, declared ahead
 * of the Window so that it also outlives it.
 */
#include "platform/app_fonts.h"
#include "platform/desktop_window_manager.h"
#include "platform/desktop_window_title_bar.h"
#include "platform/test_environment.h"
#include "test_support.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Turns each action into one list entry, so a test can compare order and number at once. It
// touches no window and emits no signal by itself; a test that needs a state change sets
// maximizedNow, and emits maximized() if the bar should hear of it.
class RecordingWindowManager : public DesktopWindowManager
{
public:
    QStringList calls;
    // The answer isMaximized() gives. maximize() and unmaximize() leave it alone, so a test flips
    // it by hand between clicks.
    bool maximizedNow = false;

    bool isMaximized() const override { return maximizedNow; }
    void maximize() override { calls << "maximize"; }
    void unmaximize() override { calls << "unmaximize"; }
    void minimize() override { calls << "minimize"; }
    void close() override { calls << "close"; }
    void startDragging() override { calls << "drag"; }
    // Edges are logged as the integer of their flags: the left edge alone gives "resize 2", bottom
    // and right together 8 + 4 = "resize 12".
    void startResizing(Qt::Edges edges) override { calls << QStringLiteral("resize %1").arg(int(edges)); }
};

QString accessibleName(QWidget *widget)
{
    // Goes through the accessibility interface, as a screen reader does, so a name that the
    // interface computes counts too, not just one set on the widget.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Press, one single move and release, all in the widget's own coordinates. The move is one jump,
// so the distance between the two points must be large enough to count as a drag by itself.
void dragFrom(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // No button caused the move, but the left one is listed as held. Handlers tell a drag from a
    // mere hover by that second value, so both are needed.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace

class TestDesktopWindowTitleBar : public QObject
{
    Q_OBJECT

    // A frameless window with the frame and a page under it.
    struct Window
    {
        // Held by value: its destructor deletes the frame, which the layout makes its child. The
        // two pointers below own nothing.
        QWidget window;
        DesktopWindowManager *manager;
        DesktopWindowFrame *frame;

        explicit Window(DesktopWindowManager *fake = nullptr)
        {
            window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            // The opposite of what the bar should use, so the left-to-right check in
            // layoutAndLabels cannot pass through an inherited direction.
            window.setLayoutDirection(Qt::RightToLeft);
            // A fake passed in is not given a parent here; each test that passes one hands it to
            // the window after construction.
            manager = fake ? fake : new QtDesktopWindowManager(&window, &window);
            frame = new DesktopWindowFrame(QStringLiteral("ڤيلمو المَيديا"), new QWidget, manager);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(frame);
            // The expected numbers in the tests derive from this size: 36 for the bar leaves 400 -
            // 36 = 364 for the page.
            window.resize(640, 400);
            window.show();
        }
        DesktopWindowTitleBar *bar() const { return frame->titleBar(); }
    };

private slots:
    void initTestCase() { AppFonts::load(); }

    void layoutAndLabels()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        DesktopWindowTitleBar *bar = w.bar();
        QCOMPARE(bar->geometry(), QRect(0, 0, 640, 36));
        QCOMPARE(bar->layoutDirection(), Qt::LeftToRight); // whatever the app's direction
        QCOMPARE(w.frame->child()->geometry(), QRect(0, 36, 640, 364));
        // Three buttons of 46 are packed against the right end, starting at x = 502, 548 and 594.
        // The drag area is what remains, 0 to 502.
        QCOMPARE(bar->minimizeButton()->geometry(), QRect(640 - 3 * 46, 0, 46, 36));
        QCOMPARE(bar->maximizeButton()->geometry(), QRect(640 - 2 * 46, 0, 46, 36));
        QCOMPARE(bar->closeButton()->geometry(), QRect(640 - 46, 0, 46, 36));
        QCOMPARE(bar->dragArea(), QRect(0, 0, 640 - 3 * 46, 36));

        QAccessibleInterface *close = QAccessible::queryAccessibleInterface(bar->closeButton());
        QCOMPARE(close->role(), QAccessible::Button);
        QCOMPARE(accessibleName(bar->minimizeButton()), QStringLiteral("تصغير"));
        QCOMPARE(accessibleName(bar->maximizeButton()), QStringLiteral("تكبير"));
        QCOMPARE(accessibleName(bar->closeButton()), QStringLiteral("إغلاق"));
        QVERIFY(bar->closeButton()->toolTip().isEmpty());
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.maximize"));
        QVERIFY(bar->hasAppIcon());
    }

    void testModeChangesNothing()
    {
        RecordingWindowManager *fake = new RecordingWindowManager;
        Window w(fake);
        fake->setParent(&w.window);
        // States the premise, so a wrong environment fails here and not as a puzzling entry in the
        // call list.
        QVERIFY(isTestEnvironment());
        DesktopWindowTitleBar *bar = w.bar();
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(bar->minimizeButton()),
                                        static_cast<QAbstractButton *>(bar->maximizeButton()),
                                        static_cast<QAbstractButton *>(bar->closeButton())})
            QTest::mouseClick(button, Qt::LeftButton);
        // (200, 18) is inside the drag area, well left of the buttons at 502 and halfway down the
        // bar.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(200, 18));
        dragFrom(bar, QPoint(200, 18), QPoint(260, 30));
        QTest::mousePress(w.frame->childAt(QPoint(2, 200)), Qt::LeftButton);
        QCOMPARE(fake->calls.join(","), QString());
        // No listener either: an outside maximise is not followed.
        fake->maximizedNow = true;
        // The fake is silent by itself, so the flag and the signal together play the outside
        // change. A bar that listened would now show the restore state.
        emit fake->maximized();
        QVERIFY(!bar->isMaximizedShown());

        // The same with the real component: the window stays as it was.
        Window real;
        QVERIFY(QTest::qWaitForWindowExposed(&real.window));
        QTest::mouseClick(real.bar()->maximizeButton(), Qt::LeftButton);
        QTest::mouseClick(real.bar()->minimizeButton(), Qt::LeftButton);
        QTest::mouseClick(real.bar()->closeButton(), Qt::LeftButton);
        // Closing would hide the window, and maximising or minimising would set a window state, so
        // these two checks cover all three clicks.
        QVERIFY(real.window.isVisible());
        QCOMPARE(real.window.windowState(), Qt::WindowNoState);
    }

    void buttonsAndDragArea()
    {
        TestSupport::TestModeOff off;
        auto *fake = new RecordingWindowManager;
        Window w(fake);
        fake->setParent(&w.window);
        DesktopWindowTitleBar *bar = w.bar();
        QTest::mouseClick(bar->minimizeButton(), Qt::LeftButton);
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        // No signal goes with this change, so the second click can only become "unmaximize"
        // through what isMaximized() answers.
        fake->maximizedNow = true;
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        // The fake still reports a maximised window here, and the drag is passed on all the same.
        dragFrom(bar, QPoint(200, 18), QPoint(260, 30));
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(200, 18)); // a plain click is no drag
        fake->maximizedNow = false; // restored again: the edges resize
        QWidget *content = w.frame->child();
        // The points are chosen in frame coordinates and mapped, because the page starts 36 lower:
        // (2, 200) becomes (2, 164). In the next press (639, 399) is the last pixel of the corner,
        // which must give two edges at once.
        QTest::mousePress(content, Qt::LeftButton, {}, content->mapFrom(w.frame, QPoint(2, 200)));
        QTest::mousePress(content, Qt::LeftButton, {}, content->mapFrom(w.frame, QPoint(639, 399)));
        QCOMPARE(fake->calls, (QStringList{"minimize", "maximize", "unmaximize", "close", "drag",
                                           QStringLiteral("resize %1").arg(int(Qt::LeftEdge)),
                                           QStringLiteral("resize %1").arg(int(Qt::BottomEdge | Qt::RightEdge))}));
        // The close button's own corner is no resize zone.
        QCOMPARE(w.window.childAt(QPoint(630, 8)), bar->closeButton());
    }

    // Controls along an edge keep their presses; the edge resizes elsewhere.
    void edgesGiveWayToTheContent()
    {
        TestSupport::TestModeOff off;
        auto *fake = new RecordingWindowManager;
        Window w(fake);
        fake->setParent(&w.window);
        QWidget *content = w.frame->child();
        auto *bar = new QScrollBar(Qt::Vertical, content);
        // Covers x 0 to 7 of the left edge down to y = 300. Nothing marks it with keepWindowEdge,
        // and it must keep its presses anyway.
        bar->setGeometry(0, 0, 8, 300);
        bar->show();
        auto *bottom = new QWidget(content);
        DesktopWindowFrame::keepWindowEdge(bottom);
        bottom->setGeometry(100, content->height() - 60, 300, 60);
        bottom->show();
        // A plain, unmarked child that fills the marked strip. The press lands on it, so the mark
        // has to hold for descendants as well.
        auto *inBottom = new QWidget(bottom);
        inBottom->setGeometry(0, 0, 300, 60);
        inBottom->show();

        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 100));
        // y = 58 of 60 is 2 from the window's bottom edge, where an uncovered page would start a
        // resize.
        QTest::mousePress(inBottom, Qt::LeftButton, {}, QPoint(150, 58));
        QCOMPARE(fake->calls.join(","), QString());
        // Both presses avoid the controls: y = 350 is below the scroll bar's end at 300, and x =
        // 50 in the next one is left of the strip that starts at 100.
        QTest::mousePress(content, Qt::LeftButton, {}, QPoint(2, 350));
        QTest::mousePress(content, Qt::LeftButton, {}, QPoint(50, content->height() - 2));
        QCOMPARE(fake->calls, (QStringList{QStringLiteral("resize %1").arg(int(Qt::LeftEdge)),
                                           QStringLiteral("resize %1").arg(int(Qt::BottomEdge))}));
    }

    void doubleClickTogglesAndGlyphFollows()
    {
        TestSupport::TestModeOff off;
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        DesktopWindowTitleBar *bar = w.bar();
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(200, 18));
        QVERIFY(w.window.isMaximized());
        QVERIFY(bar->isMaximizedShown());
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.restore"));
        QCOMPARE(accessibleName(bar->maximizeButton()), QStringLiteral("استعادة"));

        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(200, 18));
        QVERIFY(!w.window.isMaximized());
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.maximize"));
        QCOMPARE(accessibleName(bar->maximizeButton()), QStringLiteral("تكبير"));

        // Maximised by other means: the bar follows the window's events.
        w.window.showMaximized();
        // Compared without waiting, so the bar must have followed within showMaximized() itself.
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.restore"));
        QCOMPARE(accessibleName(bar->maximizeButton()), QStringLiteral("استعادة"));
        w.window.showNormal();
        QCOMPARE(toString(bar->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.maximize"));
    }

    void startsMaximized()
    {
        TestSupport::TestModeOff off;
        auto *fake = new RecordingWindowManager;
        // Set before the window is built and never announced by a signal, so the bar has to ask
        // for the state itself to start with the right glyph.
        fake->maximizedNow = true;
        Window w(fake);
        fake->setParent(&w.window);
        QCOMPARE(toString(w.bar()->maximizeButton()->glyph()), QStringLiteral("_WindowGlyphType.restore"));
        // A maximised window has no resize edges.
        QCOMPARE(w.frame->resizeEdgesFor(w.frame->child(), w.frame->mapToGlobal(QPoint(2, 200))), Qt::Edges());
    }

    void pressMoveOutRelease()
    {
        TestSupport::TestModeOff off;
        auto *fake = new RecordingWindowManager;
        Window w(fake);
        fake->setParent(&w.window);
        TitleBarActionButton *close = w.bar()->closeButton();
        // Hover is started by a hand-made event, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(20, 18), QPointF(20, 18), close->mapToGlobal(QPointF(20, 18)));
        QApplication::sendEvent(close, &enter);
        QVERIFY(close->isHovered());
        QTest::mousePress(close, Qt::LeftButton, {}, QPoint(20, 18));
        QVERIFY(close->isPressed());
        // Released at x = -30, outside the button. That must clear both states and must not count
        // as a click, so nothing reaches the manager.
        dragFrom(close, QPoint(20, 18), QPoint(-30, 18));
        QVERIFY(!close->isPressed());
        QVERIFY(!close->isHovered());
        QCOMPARE(fake->calls.join(","), QString());
        // Polled, since the fill may take a while to fade. Only alpha is compared, because the
        // idle colour keeps its red, green and blue.
        QTRY_COMPARE(close->currentBackground().alpha(), 0);
    }

    void stateColours_data()
    {
        QTest::addColumn<bool>("isClose");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("expected");
        // Idle is the hover colour with alpha 0, so a blend between the two changes opacity alone.
        // fromRgba is needed because QColor's constructor from a QRgb ignores alpha.
        QTest::newRow("close idle") << true << false << false << QColor::fromRgba(0x00C42B1C);
        QTest::newRow("close hover") << true << true << false << QColor::fromRgba(0xFFC42B1C);
        QTest::newRow("close pressed") << true << true << true << QColor::fromRgba(0xFFB91C1C);
        QTest::newRow("other idle") << false << false << false << QColor::fromRgba(0x00FFFFFF);
        QTest::newRow("other hover") << false << true << false << QColor::fromRgba(0x14FFFFFF);
        QTest::newRow("other pressed") << false << true << true << QColor::fromRgba(0x24FFFFFF);
    }

    void stateColours()
    {
        QFETCH(bool, isClose);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(QColor, expected);
        QCOMPARE(TitleBarActionButton::backgroundFor(isClose, hovered, pressed), expected);
    }

    void missingIconShowsBolt()
    {
        // Declared before the bar that holds its address, so it is destroyed after it.
        RecordingWindowManager fake;
        DesktopWindowTitleBar bar(QStringLiteral("ڤيلمو المَيديا"), &fake, nullptr,
                                  QStringLiteral(":/assets/icons/no_such_icon.png"));
        bar.resize(500, 36);
        QVERIFY(!bar.hasAppIcon());
        const QImage image = bar.grab().toImage();
        bool lilac = false;
        // Scans a 20 by 20 square, x 12 to 31 and y 8 to 27, centred in the height of 36. One
        // pixel within 12 of the lilac on each channel is enough, which allows for smoothed edges.
        for (int y = 8; y < 28 && !lilac; ++y)
            for (int x = 12; x < 32 && !lilac; ++x) {
                const QColor c = image.pixelColor(x, y);
                lilac = qAbs(c.red() - 0xA7) < 12 && qAbs(c.green() - 0x8B) < 12 && qAbs(c.blue() - 0xFA) < 12;
            }
        QVERIFY(lilac);
    }

    void glyphStrokes()
    {
        // Each glyph leaves ink only where its strokes run.
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            WindowGlyphPainter::paint(p, QSizeF(10, 10), WindowGlyphType::minimize);
        }
        // A line through the middle of 10 rows lies on the border of rows 4 and 5, so ink in
        // either one counts.
        QVERIFY(qAlpha(image.pixel(5, 5)) > 0 || qAlpha(image.pixel(5, 4)) > 0);
        QCOMPARE(qAlpha(image.pixel(5, 0)), 0);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            WindowGlyphPainter::paint(p, QSizeF(10, 10), WindowGlyphType::close);
        }
        QVERIFY(qAlpha(image.pixel(5, 5)) > 0);
        // The top centre lies between the two upper ends of the cross, so it must stay empty.
        QCOMPARE(qAlpha(image.pixel(5, 0)), 0);
    }
};

VELMO_TEST_MAIN(TestDesktopWindowTitleBar)
#include "tst_desktop_window_title_bar.moc"
