// The window's resize zones against real pointer events on a real display:
// a drag on the main page's scroll bar, which lies along the window's edge in
// the right-to-left layout, scrolls the page instead of resizing the window.
#include "home/home_download_view.h"
#include "platform/desktop_window_title_bar.h"
#include "shell/app_main.h"
#include "shell/my_app.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

void xdotool(const QStringList &arguments)
{
    TestSupport::runProgram("xdotool", arguments);
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

class TestWindowEdges : public QObject
{
    Q_OBJECT
private slots:
    void dragOnTheScrollBarHandleScrolls()
    {
        StartupResult started = QCoro::waitFor(velmoMain());
        QVERIFY2(started.window, qPrintable(started.error));
        auto *app = qobject_cast<MyApp *>(started.window.get());
        QVERIFY(app);
        // Short enough for the page to scroll.
        app->resize(640, 620);
        QVERIFY(QTest::qWaitForWindowExposed(app));
        auto *view = app->findChild<HomeDownloadView *>();
        QVERIFY(view);
        // A latest download under the controls makes the page taller than the window.
        view->setLatestEntry(NormalizedHistoryEntry{{"title", "محاضرة"}, {"path", "/nonexistent/a.mp4"},
                                                    {"size", "48.2 MB"}, {"date", "2024-05-01 10:00"}});
        auto *scroll = view->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QVERIFY(!handle.isEmpty());
        // The handle's point nearest the window's edge, inside its resize zone.
        const bool onTheLeft = bar->mapTo(app, QPoint(0, 0)).x() < app->width() / 2;
        const QPoint inHandle(onTheLeft ? handle.left() + 1 : handle.right() - 1, handle.center().y());
        const QPoint press = bar->mapToGlobal(inHandle);
        const QPoint inWindow = app->mapFromGlobal(press);
        QVERIFY2(qMin(inWindow.x(), app->width() - 1 - inWindow.x()) < 8,
                 "the scroll bar's handle should touch the window's edge zone");
        DesktopWindowFrame *frame = app->frame();
        QCOMPARE(frame->resizeEdgesFor(bar, press), Qt::Edges());
        // The same edge still resizes where no control keeps it.
        const QPoint belowTheTitle = app->mapToGlobal(QPoint(onTheLeft ? 1 : app->width() - 2, 60));
        QVERIFY(frame->resizeEdgesFor(app->childAt(app->mapFromGlobal(belowTheTitle)), belowTheTitle) != Qt::Edges());

        const QRect geometry = app->geometry();
        xdotool({"mousemove", number(press.x()), number(press.y())});
        QTRY_VERIFY(bar->underMouse());
        QVERIFY2(!QGuiApplication::overrideCursor(), "a resize cursor over the scroll bar");
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            xdotool({"mousemove", number(press.x()), number(press.y() + 30 * step)});
        xdotool({"mouseup", "1"});
        QTRY_VERIFY(bar->value() > 0);
        QCOMPARE(app->geometry(), geometry);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

VELMO_TEST_MAIN(TestWindowEdges)
#include "xtst_window_edges.moc"
