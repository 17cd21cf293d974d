/*
 * Checks what the splitter's video viewport shows and reports, through its badges, buttons, tap
 * layer, spinner and video surface. ViewportHarness keeps a single Inputs value; a test changes a
 * field in it and calls build() again to hand the new state to the viewport. The callbacks only
 * record what arrives, so nothing on screen changes in answer to a click until the test itself
 * passes new inputs.
 */
#include "test_support.h"

#include "kit/app_toggle_buttons.h"
#include "platform/app_fonts.h"
#include "splitter/splitter_video_viewport.h"

#include <QTest>

namespace {
// The viewport on a right-to-left page, with what its callbacks received.
struct ViewportHarness
{
    // The window owns the viewport as its child. The callbacks stored in the inputs capture this,
    // so the harness must not move once built.
    QWidget window;
    SplitterVideoViewport *viewport = new SplitterVideoViewport(&window);
    QWidget *surface = nullptr;
    int toggles = 0;
    QList<double> steps;
    SplitterVideoViewport::Inputs in;

    ViewportHarness()
    {
        AppFonts::load();
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(640, 400);
        viewport->setGeometry(10, 10, 620, 380);
        // The segment is 42.2 - 30 = 12.2 seconds long and has index 2, which the badge shows as
        // part 3 because it counts from one.
        in.segment = {30, 42.2, true};
        in.selectedIndex = 2;
        in.playheadSeconds = 33.4;
        in.durationSeconds = 125;
        in.onTogglePlay = [this] { ++toggles; };
        in.onStepPlayhead = [this](double delta) { steps << delta; };
        viewport->build(in);
        window.show();
    }
    // The player's surface, made as the viewport's child the way a player makes it.
    void addSurface()
    {
        // The surface is created after the viewport's own children, so at first it is the topmost
        // of them. The build() that follows has to move it below the overlays.
        surface = new QWidget(viewport);
        in.videoSurface = surface;
        viewport->build(in);
    }
};
} // namespace

class TestSplitterVideoViewportView : public QObject
{
    Q_OBJECT
private slots:
    void badgesAndTimes()
    {
        ViewportHarness harness;
        SplitterVideoViewport *viewport = harness.viewport;
        QCOMPARE(viewport->partBadgeShown(), QStringLiteral("الجزء 3 (12.2 ث)"));
        // Top right, inside the box.
        const QRect badge = viewport->partBadge()->geometry();
        // The right edge may lie at most 20 px inside the box, which also shows that the badge did
        // not drift to the other side.
        QVERIFY(badge.right() < viewport->width() && badge.right() > viewport->width() - 20);
        QVERIFY(badge.top() < 20);
        QCOMPARE(viewport->playheadText(), QStringLiteral("00:33.4"));
        QCOMPARE(viewport->durationText(), QStringLiteral("02:05.0"));
        // A segment ending before its start reads 0 seconds long.
        QCOMPARE(SplitterVideoViewport::partBadgeText({10, 5, true}, 0), QStringLiteral("الجزء 1 (0.0 ث)"));

        // The tail badge only while the tail preview runs, at the top left.
        QVERIFY(!viewport->tailBadge()->isVisibleTo(viewport));
        harness.in.isPreviewingTail = true;
        viewport->build(harness.in);
        // isVisibleTo asks whether the badge would show if the viewport were shown, so the answer
        // does not depend on when the window really appears.
        QVERIFY(viewport->tailBadge()->isVisibleTo(viewport));
        QVERIFY(viewport->tailBadge()->x() < 20);
        QCOMPARE(SplitterVideoViewport::tailBadgeText(), QStringLiteral("فحص آخر 3 ثوانٍ من الجزء"));
        // The same viewport is built again with the flag off, so the badge has to be hidden
        // actively and not merely left out at first.
        harness.in.isPreviewingTail = false;
        viewport->build(harness.in);
        QVERIFY(!viewport->tailBadge()->isVisibleTo(viewport));
    }

    void stepsStandEitherSideOfPlay()
    {
        ViewportHarness harness;
        SplitterVideoViewport *viewport = harness.viewport;
        const QRect play = viewport->playButton()->geometry();
        // Forward stands on the right and back on the left, like a time axis, even though the page
        // runs right to left.
        const QRect forward = viewport->forwardStepButton()->geometry();
        const QRect back = viewport->backStepButton()->geometry();
        QVERIFY(forward.left() > play.right());
        QVERIFY(back.right() < play.left());
        // One pixel of tolerance covers the halving of odd widths.
        QVERIFY(std::abs(play.x() + play.width() / 2 - viewport->width() / 2) <= 1);
        QVERIFY(play.top() >= viewport->videoArea().bottom());

        QTest::mouseClick(viewport->forwardStepButton(), Qt::LeftButton);
        QTest::mouseClick(viewport->backStepButton(), Qt::LeftButton);
        // The steps are in seconds and arrive in click order. The extra parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(harness.steps, (QList<double>{0.1, -0.1}));

        // Play and a tap on the video both toggle, player or not.
        QTest::mouseClick(viewport->playButton(), Qt::LeftButton);
        QTest::mouseClick(viewport->tapLayer(), Qt::LeftButton, {}, viewport->videoArea().center());
        QCOMPARE(harness.toggles, 2);
        // The clicks were only counted and isPlaying is still false in the inputs. The icon
        // follows that field, as the next build shows.
        QVERIFY(!viewport->playButton()->showsPause());
        harness.in.isPlaying = true;
        viewport->build(harness.in);
        QVERIFY(viewport->playButton()->showsPause());
    }

    void spinnerUntilThePlayerIsReady()
    {
        ViewportHarness harness;
        SplitterVideoViewport *viewport = harness.viewport;
        // Without a player the spinner stays, ready or not.
        QVERIFY(viewport->isShowingSpinner());
        // Readiness alone does not end the wait: the spinner goes only when there is a surface and
        // the player is ready too.
        harness.in.isPlayerReady = true;
        viewport->build(harness.in);
        QVERIFY(viewport->isShowingSpinner());

        harness.in.isPlayerReady = false;
        harness.addSurface();
        QVERIFY(harness.surface->isVisibleTo(viewport)); // shown from the start, under the spinner
        QVERIFY(viewport->isShowingSpinner());
        harness.in.isPlayerReady = true;
        viewport->build(harness.in);
        QVERIFY(!viewport->isShowingSpinner());
        QCOMPARE(harness.surface->geometry(), viewport->videoArea());
        // The overlays stay above the surface.
        const QObjectList children = viewport->children();
        // Qt paints sibling widgets in the order of the children list, later ones on top. A
        // surface with a higher index would cover the badge and take the taps meant for the tap
        // layer.
        QVERIFY(children.indexOf(harness.surface) < children.indexOf(viewport->tapLayer()));
        QVERIFY(children.indexOf(harness.surface) < children.indexOf(viewport->partBadge()));
        // No build() follows the resize, so the viewport must refit the surface by itself.
        viewport->resize(500, 300);
        QCOMPARE(harness.surface->geometry(), viewport->videoArea());
    }
};

VELMO_TEST_MAIN(TestSplitterVideoViewportView)
#include "tst_splitter_video_viewport_view.moc"
