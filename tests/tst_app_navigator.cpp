/*
 * Runs AppNavigator in a real window and checks its pages, modal routes, drawer, toasts and
 * message bars. Each test starts with one page and zero durations; those that look at a running
 * animation raise the durations themselves. A modal test starts showModal, which returns a task,
 * finds the route through its content, closes it in some way and only then awaits the task, since
 * awaiting blocks until the route has ended. An empty result means that the route closed without a
 * usable value.
 */
#include "kit/app_navigator.h"
#include "test_support.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain panel of fixed size.
QWidget *panel(QSize size = QSize(200, 120))
{
    auto *w = new QWidget;
    // The fixed size makes positions predictable: centred in the 600 by 464 navigator, the default
    // panel starts at (200, 172).
    w->setFixedSize(size);
    return w;
}

// Spins the event loop until the task finishes, so whatever closes the route must already have
// happened or the wait does not end. The task is taken by value, so callers move it in.
template<typename T>
std::optional<T> await(QCoro::Task<std::optional<T>> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestAppNavigator : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it in cleanup; it must not be deleted separately.
    AppNavigator *m_nav = nullptr;

    // The first value times page changes and the second the entry of routes, as fadeTransition and
    // routeClosedAfterItsEntryEnded use them.
    AppNavigator::Durations instant() const { return {0, 0, 0}; }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_window->resize(600, 500);
        m_nav = new AppNavigator(m_window.get());
        // Leaves 36 pixels above the navigator, so its height is 500 - 36 = 464. The positions
        // expected in the tests are in navigator coordinates and therefore start at 0, not 36.
        m_nav->setGeometry(0, 36, 600, 464);
        m_nav->setDurations(instant());
        m_nav->push(new QWidget);
        m_window->show();
        // Visibility, focus and key checks need a window that is really on screen, so no test body
        // starts before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void pageStack()
    {
        QWidget *home = m_nav->topPage();
        QPointer<QWidget> second = new QWidget;
        m_nav->push(second);
        QCOMPARE(m_nav->pages(), (QList<QWidget *>{home, second}));
        QVERIFY(second->isVisible());
        QVERIFY(!home->isVisible()); // pages below are kept but hidden
        QCOMPARE(second->geometry(), QRect(0, 0, 600, 464));

        QPointer<QWidget> third = new QWidget;
        m_nav->replace(third);
        // The replaced page may be deleted only after control returns to the event loop, so the
        // check retries until the QPointer turns null.
        QTRY_VERIFY(!second);
        QCOMPARE(m_nav->pages(), (QList<QWidget *>{home, third}));

        QVERIFY(m_nav->pop());
        QTRY_VERIFY(!third);
        QVERIFY(home->isVisible());
        QVERIFY(!m_nav->pop()); // the first page stays
        QCOMPARE(m_nav->pages(), QList<QWidget *>{home});
    }

    void replaceAllClosesEverything()
    {
        QPointer<QWidget> home = m_nav->topPage();
        m_nav->push(new QWidget);
        m_nav->openDrawer(panel());
        auto dialog = m_nav->showModal<int>(panel());
        QPointer<QWidget> blocking = new QWidget;
        m_nav->replaceAll(blocking);
        // The dialog was never closed by hand: replaceAll has to finish its task with no value, or
        // this wait would hang.
        QCOMPARE(await(std::move(dialog)), std::nullopt);
        QTRY_VERIFY(!home);
        QCOMPARE(m_nav->pages(), QList<QWidget *>{blocking});
        QVERIFY(!m_nav->isDrawerOpen());
        QVERIFY(m_nav->routes().isEmpty());
    }

    void fadeTransition()
    {
        m_nav->setPageTransitionsBuilder(std::make_shared<SeamlessPageTransitionsBuilder>());
        // 200 ms leaves time to look at the fade halfway; with zero durations there would be no
        // effect left to inspect.
        m_nav->setDurations({200, 0, 0});
        QWidget *home = m_nav->topPage();
        auto *next = new QWidget;
        m_nav->push(next);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(next->graphicsEffect());
        QVERIFY(effect);
        // Read right after push, when the fade in has barely begun. The bound of 0.5 leaves room
        // for a little elapsed time.
        QVERIFY(effect->opacity() < 0.5);
        QVERIFY(home->isVisible()); // the covered page stays still underneath
        QVERIFY(home->graphicsEffect() == nullptr);
        // The effect disappears when the fade ends, and only then is the covered page hidden.
        QTRY_VERIFY(next->graphicsEffect() == nullptr);
        QVERIFY(!home->isVisible());

        // A change while a transition runs lands that transition first.
        QPointer<QWidget> leaving = next;
        m_nav->pop();
        // The popped page stays visible while it fades out, so the page below has to be shown
        // already at the start of the pop.
        QVERIFY(leaving->isVisible());
        QVERIFY(home->isVisible());
        QPointer<QWidget> other = new QWidget;
        m_nav->push(other);
        QTRY_VERIFY(!leaving);
        QTRY_VERIFY(other->graphicsEffect() == nullptr);
        QCOMPARE(m_nav->pages(), (QList<QWidget *>{home, other}));
    }

    void routeClosedAfterItsEntryEnded()
    {
        // The entry animation deletes itself when it ends; closing later must not touch it.
        m_nav->setDurations({0, 30, 0});
        QPointer<ModalRoute> route = m_nav->openRoute(new QWidget);
        // Proves that the entry animation really started; otherwise the wait below could pass
        // without having waited for anything.
        QVERIFY(TestSupport::runningAnimations(route) > 0);
        QVERIFY(TestSupport::waitForAnimations(route));
        route->close(42);
        QTRY_VERIFY(route.isNull());
    }

    void routeResults_data()
    {
        QTest::addColumn<QString>("how");
        // Packs an optional bool into an int: 1 is true, 0 is false and -1 is no value, so closing
        // with false stays distinct from closing with nothing.
        QTest::addColumn<int>("expected"); // -1: no value
        QTest::newRow("value") << "value" << 1;
        QTest::newRow("false value") << "false" << 0;
        // close(1) on a bool route gives no value; the int is not converted to true.
        QTest::newRow("other type") << "int" << -1;
        QTest::newRow("escape") << "escape" << -1;
        QTest::newRow("alt+left") << "altleft" << -1;
        QTest::newRow("barrier click") << "barrier" << -1;
        QTest::newRow("back button") << "backbutton" << -1;
        QTest::newRow("pop") << "pop" << -1;
        QTest::newRow("deleted") << "delete" << -1;
    }

    void routeResults()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        auto *content = panel();
        auto task = m_nav->showModal<bool>(content);
        // The route can be looked up at once because showModal has opened it by the time it
        // returns the task.
        ModalRoute *route = ModalRoute::of(content);
        QVERIFY(route);
        QCOMPARE(m_nav->topRoute(), route);
        // The route covers the whole navigator, and its area outside the content is the barrier.
        // The point (5, 5) used below is thus on the barrier, as the panel starts at (200, 172).
        QCOMPARE(route->geometry(), m_nav->rect());
        QCOMPARE(content->geometry().center(), m_nav->rect().center());
        if (how == "value")
            route->close(true);
        else if (how == "false")
            route->close(false);
        else if (how == "int")
            route->close(1);
        else if (how == "escape")
            QTest::keyClick(content, Qt::Key_Escape);
        else if (how == "altleft")
            QTest::keyClick(route, Qt::Key_Left, Qt::AltModifier);
        else if (how == "barrier")
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == "backbutton")
            QTest::mouseClick(route, Qt::BackButton, {}, QPoint(5, 5));
        else if (how == "pop")
            QVERIFY(m_nav->pop());
        else if (how == "delete")
            delete route;
        // Deleting the route also has to complete the task, so this wait ends for that row too.
        const std::optional<bool> result = await(std::move(task));
        QCOMPARE(result.has_value() ? int(*result) : -1, expected);
        QVERIFY(m_nav->routes().isEmpty());
        QCOMPARE(m_nav->pages().size(), 1); // back closed the route, not the page
    }

    void routeStaysOpen()
    {
        ModalRouteOptions options;
        // This option governs the barrier click alone; Escape below still closes the route.
        options.barrierDismissible = false;
        auto *content = panel();
        auto task = m_nav->showModal<QString>(content, options);
        ModalRoute *route = ModalRoute::of(content);
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5)); // barrier, not dismissible
        // Lets a close that was merely queued take effect, so that isReady() does not report a
        // pending task too early.
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        QTest::keyClick(content, Qt::Key_Escape); // Esc closes it all the same
        QCOMPARE(await(std::move(task)), std::nullopt);

        // A dismissible barrier: a press in the content released on the barrier is no tap.
        content = panel();
        task = m_nav->showModal<QString>(content);
        route = ModalRoute::of(content);
        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(10, 10));
        // Sent to the route itself, at the spot where the content lies. The barrier counts as
        // tapped only if the press was on it too, so the release at (5, 5) closes nothing.
        QTest::mousePress(route, Qt::LeftButton, {}, content->geometry().center());
        QTest::mouseRelease(route, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        QCOMPARE(m_nav->topRoute(), route);
        route->close(QStringLiteral("done"));
        QCOMPARE(await(std::move(task)), std::optional<QString>(QStringLiteral("done")));
    }

    void stackedRoutesAndLayers()
    {
        auto *toast = new QLabel("toast");
        m_nav->addToast(toast);
        auto *bar = new QLabel("bar");
        bar->setFixedHeight(40);
        m_nav->addMessageBar(bar);
        auto *first = panel();
        auto firstTask = m_nav->showModal<int>(first);
        auto *second = panel(QSize(100, 60));
        auto secondTask = m_nav->showModal<int>(second);
        // Routes are listed from the bottom up, with the newest last.
        QCOMPARE(m_nav->routes(), (QList<ModalRoute *>{ModalRoute::of(first), ModalRoute::of(second)}));

        // Toasts let the mouse through to what lies below; message bars sit on the bottom edge.
        QCOMPARE(toast->geometry(), m_nav->rect());
        QCOMPARE(bar->geometry(), QRect(0, 464 - 40, 600, 40));
        // (300, 232) is the centre, where both panels and the full-size toast overlap. The upper
        // panel must be found, since the toast is skipped for mouse input.
        QCOMPARE(m_nav->childAt(QPoint(300, 232)), second);
        // The bar covers y from 424 to 463. It is found although two routes span the whole
        // navigator, so message bars lie above routes.
        QCOMPARE(m_nav->childAt(QPoint(300, 450)), bar);

        QTest::keyClick(second, Qt::Key_Escape); // only the top route closes
        QCOMPARE(await(std::move(secondTask)), std::nullopt);
        QCOMPARE(m_nav->topRoute(), ModalRoute::of(first));
        ModalRoute::of(first)->close(7);
        QCOMPARE(await(std::move(firstTask)), std::optional<int>(7));

        delete bar;
        QVERIFY(m_nav->childAt(QPoint(300, 450)) != nullptr); // the page again
    }

    void contentPlacement()
    {
        auto *sheet = new QWidget;
        sheet->setMinimumHeight(150);
        ModalRouteOptions options;
        options.alignment = Qt::AlignBottom | Qt::AlignHCenter;
        options.transition = RouteTransition::SlideFromBottom;
        options.margins = QMargins(18, 24, 18, 0);
        auto task = m_nav->showModal<int>(sheet, options);
        // Left and right margins of 18 leave a width of 564. With no bottom margin the sheet sits
        // on the lower edge, so its top is at 464 - 150 = 314.
        QCOMPARE(sheet->geometry(), QRect(18, 464 - 150, 600 - 36, 150));

        auto *wide = new QWidget;
        wide->setMaximumWidth(440);
        wide->setFixedHeight(100);
        ModalRouteOptions dialog;
        dialog.margins = QMargins(18, 24, 18, 24);
        auto wideTask = m_nav->showModal<int>(wide, dialog);
        // 600 - 36 = 564 would be available, but the maximum width of 440 wins.
        QCOMPARE(wide->width(), 440);
        // Resizing must lay out an open route again: now only 400 - 36 = 364 is available, which
        // is less than the maximum.
        m_nav->resize(400, 464);
        QCOMPARE(wide->width(), 400 - 36);
        // Each call closes one route, the top one first, so wide goes before sheet.
        m_nav->back();
        m_nav->back();
        QCOMPARE(await(std::move(wideTask)), std::nullopt);
        QCOMPARE(await(std::move(task)), std::nullopt);
    }

    void tabStaysInRoute()
    {
        // A focusable field on the page below, the place where Tab would land if focus could leave
        // the route.
        auto *pageEdit = new QLineEdit(m_nav->topPage());
        pageEdit->show();
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *a = new QLineEdit;
        auto *b = new QLineEdit;
        layout->addWidget(a);
        layout->addWidget(b);
        auto task = m_nav->showModal<int>(content);
        a->setFocus();
        // Six presses exceed the two fields, so focus has to wrap round, which is the moment it
        // could escape to the page.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != pageEdit);
            QVERIFY(ModalRoute::of(QApplication::focusWidget()) != nullptr);
        }
        m_nav->back();
        QCOMPARE(await(std::move(task)), std::nullopt);
    }

    void drawer()
    {
        QPointer<QWidget> drawer = new QWidget;
        drawer->setFixedWidth(280);
        m_nav->openDrawer(drawer);
        QVERIFY(m_nav->isDrawerOpen());
        // Right to left: the drawer comes in on the right.
        QCOMPARE(drawer->mapTo(m_nav, QPoint(0, 0)), QPoint(600 - 280, 0));
        // The drawer fixes only its width; the navigator stretches it to the full height.
        QCOMPARE(drawer->height(), 464);
        // Pushing a page leaves the drawer open, so two things can now be closed and the order of
        // back() can be seen.
        m_nav->push(new QWidget);
        QVERIFY(m_nav->back()); // the drawer first
        QVERIFY(!m_nav->isDrawerOpen());
        QTRY_VERIFY(!drawer);
        QCOMPARE(m_nav->pages().size(), 2);
        QVERIFY(m_nav->back()); // then the page
        QCOMPARE(m_nav->pages().size(), 1);
        QVERIFY(!m_nav->back());

        // A click on the scrim closes it; a click in it does not.
        drawer = new QWidget;
        drawer->setFixedWidth(280);
        m_nav->openDrawer(drawer);
        // The drawer occupies x from 320 on, so (10, 10) hits the scrim, which childAt finds
        // without the test knowing its type.
        QTest::mouseClick(m_nav->childAt(QPoint(10, 10)), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!m_nav->isDrawerOpen());
    }

    void blurredBackdrop()
    {
        auto *page = m_nav->topPage();
        // A plain child widget does not paint its window colour by default, so the page needs this
        // to be red at all.
        page->setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::red);
        page->setPalette(palette);
        ModalRouteOptions options;
        options.backdropBlurSigma = 14;
        // A transparent barrier adds no tint, so the red value can be compared exactly.
        options.barrierColor = Qt::transparent;
        auto *content = panel(QSize(50, 50));
        auto task = m_nav->showModal<int>(content, options);
        // grab() renders the route and its children, not the page beneath, so any red in the image
        // comes from the backdrop the route paints itself. The pixel (5, 5) lies well outside the
        // 50 by 50 panel.
        const QImage shown = ModalRoute::of(content)->grab().toImage();
        // The frosted page shows through the barrier.
        QCOMPARE(QColor(shown.pixel(5, 5)).red(), 255);
        m_nav->back();
        QCOMPARE(await(std::move(task)), std::nullopt);
    }
};

VELMO_TEST_MAIN(TestAppNavigator)
#include "tst_app_navigator.moc"
