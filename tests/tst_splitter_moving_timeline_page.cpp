/*
 * Sends touch, touchpad, wheel and mouse events to the splitter's moving timeline and checks the
 * scrolling, zooming, scrubbing and painting that result. Strip holds the timeline alone: its
 * callbacks record what was reported and rebuild the widget with the new values, and its clock is
 * a plain number that tests move forward. Editor opens the whole screen, for cases where scrubs
 * must reach the player, the segments or the picture on screen. The track slides under a fixed
 * playhead in the middle of the widget, so a scroll offset divided by the track width gives the
 * share of the duration under the playhead.
 */
#include "dialog_test_window.h"
#include "fake_media_player.h"
#include "media_studio_fixture.h"
#include "test_support.h"

#include "kit/app_theme.h"
#include "platform/detached_task.h"
#include "splitter/smart_video_splitter_screen.h"
#include "splitter/splitter_moving_timeline.h"
#include "splitter/splitter_timeline_geometry.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Follows the editor's own widths, which the tests below compare as plain numbers: 340 * 1.35 =
// 459 px at zoom 1 and 4590 px at zoom 10. The lower limit of 240 px only matters below a zoom of
// about 0.52.
double trackWidthFor(double zoom)
{
    return std::max(240.0, 340 * zoom * 1.35);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // Qt reports no button for a move, because none changed; the held ones are in "buttons". For
    // the same reason a release is sent with an empty "buttons".
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press, moves of step px along x, a release.
void mouseDrag(QWidget *widget, QPointF from, int moves, double step)
{
    // With moves set to 0 this is a plain tap at "from".
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QPointF at = from;
    for (int i = 0; i < moves; ++i) {
        at.rx() += step;
        sendMouse(widget, QEvent::MouseMove, at, Qt::LeftButton);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void sendGesture(QWidget *widget, Qt::NativeGestureType type, double value)
{
    // Events keep a pointer to their device, so it must outlive them. Being static inside the
    // function, it is created at the first gesture, when the application already exists.
    static const QPointingDevice touchpad(QStringLiteral("touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
                                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position,
                                          5, 3);
    const QPointF at(widget->width() / 2.0, 40);
    QNativeGestureEvent event(type, &touchpad, 2, at, at, widget->mapToGlobal(at), value, {});
    QApplication::sendEvent(widget, &event);
}

// The timeline takes its thumbnails as encoded bytes. The same colour gives the same bytes again,
// which picturesOutliveSelectionChanges uses to pass equal frames in a new list.
QByteArray jpegOf(QColor colour)
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// One timeline on its own, rebuilt the way the editor rebuilds it: a zoom
// report changes the zoom and the width, a scrub moves the playhead.
struct Strip
{
    // The default segment ends at 60 s to fit the default duration; a different duration needs its
    // own segments.
    explicit Strip(double duration = 60, QList<EditableVideoSegment> segments = {{0, 60, true}})
    {
        host.resize(600, SplitterMovingTimeline::stripHeight);
        timeline = new SplitterMovingTimeline(&host);
        timeline->setGeometry(0, 0, 600, SplitterMovingTimeline::stripHeight);
        // The guard against scrubs after a zoom is measured in milliseconds, so the tests step
        // this clock instead of sleeping.
        timeline->state().setClock([this] { return now; });
        inputs.scrollController = &scroll;
        inputs.durationSeconds = duration;
        inputs.trackWidth = trackWidthFor(1);
        inputs.segments = std::move(segments);
        // Zoom and width are changed together before the rebuild. A build with the new zoom and
        // the old width would place the track wrongly and move the time held under the playhead.
        inputs.onZoomChanged = [this](double zoom) {
            zooms << zoom;
            inputs.zoom = zoom;
            inputs.trackWidth = trackWidthFor(zoom);
            build();
        };
        // Stores the time as the new playhead and rebuilds, as the owner of the timeline does, so
        // the timeline must cope with being rebuilt in the middle of reporting a scrub.
        inputs.onScrub = [this](double seconds, bool syncTimeline) {
            scrubs << seconds;
            syncs << syncTimeline;
            inputs.playheadSeconds = seconds;
            build();
        };
        inputs.onSegmentTap = [this](int index) { taps << index; };
        inputs.onBoundaryDrag = [this](int boundary, double delta) { drags << qMakePair(boundary, delta); };
        inputs.onUserScrollStart = [this] { ++scrollStarts; };
        build();
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("the timeline's window was not exposed");
    }

    void build() { timeline->build(inputs); }
    // Turns the offset back into seconds: 60 px on a 459 px track of 60 s is about 7.84 s.
    double timeUnderPlayhead() const { return scroll.offset() / inputs.trackWidth * inputs.durationSeconds; }
    // Gives the point on the widget where a time is drawn at the current offset. The default
    // height lies on the segment boxes; a small y such as 8 lands on the ruler.
    QPoint atTime(double seconds, int y = 50) const
    {
        return QPoint(int(std::lround(timeline->screenXForTrackX(seconds / inputs.durationSeconds * inputs.trackWidth))),
                      y);
    }

    qint64 now = 100000;
    QWidget host;
    SplitterMovingTimeline *timeline = nullptr;
    TimelineScrollController scroll;
    SplitterMovingTimeline::Inputs inputs;
    QList<double> scrubs;
    QList<bool> syncs;
    QList<double> zooms;
    QList<int> taps;
    QList<QPair<int, double>> drags;
    int scrollStarts = 0;
};

// The editor opened on the dialog test window's page.
struct Editor
{
    // Works without a player unless playerOut is given. The fake then gets the same length as the
    // page, in milliseconds.
    explicit Editor(double duration, int cap, FakeMediaPlayer **playerOut = nullptr,
                    QString videoPath = QStringLiteral("/nonexistent/clip.mp4"))
    {
        SmartVideoSplitterScreen::Options options;
        options.videoPath = std::move(videoPath);
        options.initialDurationSeconds = duration;
        options.capSeconds = cap;
        if (playerOut)
            options.playerFactory = [playerOut, duration]() -> std::unique_ptr<MediaPlayer> {
                auto player = std::make_unique<FakeMediaPlayer>(qint64(duration * 1000));
                *playerOut = player.get();
                return player;
            };
        startDetached(SmartVideoSplitterScreen::open(window->page, std::move(options)), "the editor under test");
        DialogTestWindow::settle();
        page = qobject_cast<SmartVideoSplitterScreen *>(window->nav->topRoute()->content());
    }

    const SmartVideoSplitterScreenState &state() const { return page->state(); }
    SplitterMovingTimeline *timeline() const { return page->timeline(); }
    QPointF centre() const { return QPointF(timeline()->width() / 2.0, 50); }

    // Initialised before the constructor's body runs, which already needs the window to open the
    // page on.
    std::unique_ptr<DialogTestWindow> window = MediaStudioTest::studioWindow();
    SmartVideoSplitterScreen *page = nullptr;
};

// How much of a region of the picture is the cap marker's lilac.
int lilacPixels(const QImage &image, const QRect &region)
{
    // Allows a difference of up to 23 in each colour channel, so pixels slightly blended with what
    // lies behind the marker still count.
    const QColor lilac = QColor::fromRgba(AppPalette::lilac);
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - lilac.red()) < 24 && std::abs(c.green() - lilac.green()) < 24
                && std::abs(c.blue() - lilac.blue()) < 24)
                ++count;
        }
    return count;
}

// Averages the grey value, 0 to 255, over the region. The region must not be empty: the division
// would give NaN, and the comparisons made with the result would then be false.
double meanBrightness(const QImage &image, const QRect &region)
{
    double sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (region.width() * region.height());
}

} // namespace

class TestSplitterMovingTimelinePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }

    // The second finger lands 12 px from the first, too close to start a pinch. That is decided
    // when it is pressed: spreading the fingers to 220 px afterwards still does not start one.
    void closeFingersStartNoPinch()
    {
        Strip strip;
        QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(strip.timeline, touch).press(0, {200, 40}).press(1, {212, 40});
        QVERIFY(!strip.timeline->state().isPinching);
        QTest::touchEvent(strip.timeline, touch).stationary(0).move(1, {320, 40});
        QTest::touchEvent(strip.timeline, touch).stationary(0).move(1, {420, 40});
        QVERIFY(!strip.timeline->state().isPinching);
        QVERIFY(strip.zooms.isEmpty());
        QTest::touchEvent(strip.timeline, touch).release(0, {200, 40}).release(1, {420, 40});
        QVERIFY(strip.timeline->state().activePointers.isEmpty());
        QVERIFY(strip.scrubs.isEmpty()); // two fingers down: the guard held

        // One finger drags the track as the mouse does.
        QTest::touchEvent(strip.timeline, touch).press(0, {300, 40});
        // Six moves of 10 px to the left add up to 60 px, and the offset must show all of them,
        // including those made before the movement counted as a drag.
        for (int x = 290; x >= 240; x -= 10)
            QTest::touchEvent(strip.timeline, touch).move(0, {x, 40});
        QTest::touchEvent(strip.timeline, touch).release(0, {240, 40});
        QCOMPARE(strip.scroll.offset(), 60.0);
        QCOMPARE(strip.scrollStarts, 1);
        QCOMPARE(strip.scrubs.last(), 60.0 / strip.inputs.trackWidth * 60);
    }

    // The pinch picks up the time under the playhead, here 20 s at an offset of 153 px, and keeps
    // it there at whatever width the track gets.
    void pinchHoldsTheAnchorAndGuardsScrubs()
    {
        Strip strip;
        strip.inputs.playheadSeconds = 20;
        strip.build();
        strip.scroll.jumpTo(20.0 / 60 * strip.inputs.trackWidth);
        // The jump above reported scrubs of its own; they are dropped so that a later entry can
        // only come from the pinch.
        strip.scrubs.clear();
        strip.syncs.clear();

        QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(strip.timeline, touch).press(0, {250, 40}).press(1, {350, 40});
        QVERIFY(strip.timeline->state().isPinching);
        QCOMPARE(strip.timeline->state().pinchAnchorSeconds, 20.0);
        int left = 250, right = 350;
        for (int step = 0; step < 12; ++step) {
            // Both fingers also travel sideways: that drags nothing.
            left -= 8;
            right += 14;
            QTest::touchEvent(strip.timeline, touch).move(0, {left, 40}).move(1, {right, 40});
            QCOMPARE(strip.inputs.zoom, strip.zooms.isEmpty() ? 1.0 : strip.zooms.last());
            // The tolerance is a tenth of a pixel expressed in seconds, about 0.013 s at a width
            // of 459 px, and it shrinks as the track grows.
            QVERIFY2(std::abs(strip.timeUnderPlayhead() - 20) < 0.1 / strip.inputs.trackWidth * 60 + 1e-9,
                     qPrintable(QString::number(strip.timeUnderPlayhead())));
        }
        // Not every move has to be reported as a new zoom, so only a minimum is asked for; the
        // reports must not go down while the fingers spread.
        QVERIFY(strip.zooms.size() >= 5);
        QVERIFY(strip.zooms.last() > 1.5);
        QVERIFY(std::is_sorted(strip.zooms.begin(), strip.zooms.end()));
        QCOMPARE(strip.inputs.trackWidth, trackWidthFor(strip.zooms.last()));
        // The editor's jump while pinching sends no scrub either.
        strip.scroll.jumpTo(0);
        QVERIFY(strip.scrubs.isEmpty());
        // The jump to 0 moved the track away from the anchor. The next build puts 20 s back under
        // the playhead because the pinch is still on.
        strip.build();
        QVERIFY(std::abs(strip.timeUnderPlayhead() - 20) < 0.01);

        // Lifting one finger ends the pinch even though the other still rests on the track.
        QTest::touchEvent(strip.timeline, touch).release(0, {left, 40}).stationary(1);
        QVERIFY(!strip.timeline->state().isPinching);
        QCOMPARE(strip.timeline->state().pinchStartDistance, 0.0);
        QTest::touchEvent(strip.timeline, touch).release(1, {right, 40});

        // The scroll guard after the pinch's end, on the injected clock.
        strip.now += 159;
        strip.scroll.jumpTo(strip.scroll.offset() + 30);
        QVERIFY(strip.scrubs.isEmpty());
        strip.now += 1;
        strip.scroll.jumpTo(strip.scroll.offset() + 30);
        QCOMPARE(strip.scrubs.size(), 1);
        // False because the time came from the track itself, so the receiver must not scroll the
        // track in answer.
        QCOMPARE(strip.syncs, QList<bool>{false});
    }

    // Two zooms 100 ms apart. A jump 159 ms after the second is still swallowed, although the
    // first is 259 ms old by then, so the time is counted anew from the later one.
    void zoomReportGuardsScrubs()
    {
        Strip strip;
        sendGesture(strip.timeline, Qt::BeginNativeGesture, 0);
        sendGesture(strip.timeline, Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(strip.zooms.size(), 1);
        sendGesture(strip.timeline, Qt::EndNativeGesture, 0);
        strip.now += 100;
        sendGesture(strip.timeline, Qt::ZoomNativeGesture, 0.5); // a report starts the guard again
        sendGesture(strip.timeline, Qt::EndNativeGesture, 0);
        strip.now += 159;
        strip.scroll.jumpTo(40);
        QVERIFY(strip.scrubs.isEmpty());
        strip.now += 1;
        strip.scroll.jumpTo(80);
        QCOMPARE(strip.scrubs.size(), 1);
    }

    // Touchpad steps are added up, not multiplied: twenty steps of 0.1 give 1 + 2 = 3 times the
    // size, where compounding 1.1 twenty times would give about 6.7. The last reported zoom may
    // stay a little short of 3.
    void touchpadPinchZooms()
    {
        Strip strip;
        strip.inputs.playheadSeconds = 30;
        strip.build();
        strip.scroll.jumpTo(strip.inputs.trackWidth / 2);
        sendGesture(strip.timeline, Qt::BeginNativeGesture, 0);
        for (int i = 0; i < 20; ++i)
            sendGesture(strip.timeline, Qt::ZoomNativeGesture, 0.1); // summed: 3 times the size
        QVERIFY(strip.timeline->state().isPinching);
        QVERIFY(strip.zooms.last() > 2.5 && strip.zooms.last() < 3);
        QVERIFY(std::abs(strip.timeUnderPlayhead() - 30) < 0.01);
        for (int i = 0; i < 40; ++i)
            sendGesture(strip.timeline, Qt::ZoomNativeGesture, 1); // clamped at 10
        QVERIFY(strip.zooms.last() <= 10);
        // Together with the upper limit this shows that the zoom really reaches the end of its
        // range and does not stall below it.
        QVERIFY(strip.zooms.last() > 9.9);
        sendGesture(strip.timeline, Qt::EndNativeGesture, 0);
        QVERIFY(!strip.timeline->state().isPinching);
    }

    // One wheel notch down moves the track forward and sends one scrub. Holding Ctrl makes no
    // difference, though many programs zoom on it.
    void wheelScrollsAndNeverZooms()
    {
        Strip strip;
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            // Read again for each notch, so the second has to move the track on from where the
            // first left it.
            const double before = strip.scroll.offset();
            const QPointF at(300, 40);
            QWheelEvent wheel(at, strip.timeline->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip.timeline, &wheel);
            QVERIFY(strip.scroll.offset() > before);
        }
        QCOMPARE(strip.inputs.zoom, 1.0);
        QVERIFY(strip.zooms.isEmpty());
        QCOMPARE(strip.scrubs.size(), 2);
        QCOMPARE(strip.scrubs.last(), strip.timeUnderPlayhead());
    }

    // Sixty moves of one pixel end at an offset of exactly 60. Fewer scrubs than moves are
    // allowed, because the first pixels pass before the movement counts as a drag, but their
    // distance must not be lost.
    void mouseDragScrubsUnlessPlaying()
    {
        Strip strip;
        // Dragging left moves the track left: later times come under the playhead.
        mouseDrag(strip.timeline, {400, 30}, 60, -1);
        QCOMPARE(strip.scroll.offset(), 60.0);
        QCOMPARE(strip.scrollStarts, 1);
        QVERIFY(strip.scrubs.size() >= 40);
        QCOMPARE(strip.scrubs.last(), 60.0 / strip.inputs.trackWidth * 60);
        QVERIFY(!strip.syncs.contains(true));
        QVERIFY(strip.taps.isEmpty());

        strip.scrubs.clear();
        // While playing, the track is moved to follow the player. Reporting that as scrubs would
        // send the player seeking to where it already is, so only the start of a user's drag gets
        // through.
        strip.inputs.isPlaying = true;
        strip.build();
        mouseDrag(strip.timeline, {400, 30}, 30, 1);
        strip.scroll.jumpTo(10);
        QVERIFY(strip.scrubs.isEmpty());
        QCOMPARE(strip.scrollStarts, 2); // the editor pauses on it
    }

    // A movement of 3 px between press and release is still a tap. 50 s lies in the third box, so
    // index 2 is reported, and nothing is scrubbed.
    void tapSelectsABox()
    {
        Strip strip(60, {{0, 20, true}, {20, 40, true}, {40, 60, true}});
        const QPoint onThird = strip.atTime(50);
        sendMouse(strip.timeline, QEvent::MouseButtonPress, onThird, Qt::LeftButton);
        sendMouse(strip.timeline, QEvent::MouseMove, onThird + QPoint(3, 0), Qt::LeftButton);
        sendMouse(strip.timeline, QEvent::MouseButtonRelease, onThird + QPoint(3, 0), Qt::NoButton);
        QCOMPARE(strip.taps, QList<int>{2});
        QVERIFY(strip.scrubs.isEmpty());
        // Off the boxes (the ruler) nothing is tapped.
        mouseDrag(strip.timeline, strip.atTime(10, 8), 0, 0);
        QCOMPARE(strip.taps, QList<int>{2});
    }

    // An unchanged cacheKey means the picture was reused and not painted again. Selection, cap,
    // playhead and boundaries may change without touching the frames or the ruler; new frames
    // renew only the thumbnail strip, and a new zoom renews both.
    void picturesOutliveSelectionChanges()
    {
        Strip strip(60, {{0, 20, true}, {20, 40, true}, {40, 60, true}});
        strip.inputs.thumbnails = {jpegOf(Qt::red), jpegOf(Qt::green), jpegOf(Qt::blue)};
        strip.build();
        const qint64 frames = strip.timeline->thumbnailPicture().cacheKey();
        const qint64 ruler = strip.timeline->rulerPicture().cacheKey();
        strip.inputs.selectedIndex = 2;
        strip.inputs.safetyCapSeconds = 10;
        strip.inputs.playheadSeconds = 45;
        strip.inputs.segments[1].endSeconds = 25;
        strip.inputs.segments[2].startSeconds = 25;
        strip.build();
        QCOMPARE(strip.timeline->thumbnailPicture().cacheKey(), frames);
        QCOMPARE(strip.timeline->rulerPicture().cacheKey(), ruler);
        // A copy of the same frames is the same strip.
        strip.inputs.thumbnails = QList<QByteArray>{jpegOf(Qt::red), jpegOf(Qt::green), jpegOf(Qt::blue)};
        strip.build();
        QCOMPARE(strip.timeline->thumbnailPicture().cacheKey(), frames);

        // One more frame is a real change of content, so this time the strip has to be painted
        // again, while the ruler stays as it is.
        strip.inputs.thumbnails.append(jpegOf(Qt::white));
        strip.build();
        QVERIFY(strip.timeline->thumbnailPicture().cacheKey() != frames);
        QCOMPARE(strip.timeline->rulerPicture().cacheKey(), ruler);
        const qint64 finer = strip.timeline->thumbnailPicture().cacheKey();
        strip.inputs.zoom = 2;
        strip.inputs.trackWidth = trackWidthFor(2);
        strip.build();
        QVERIFY(strip.timeline->thumbnailPicture().cacheKey() != finer);
        QVERIFY(strip.timeline->rulerPicture().cacheKey() != ruler);
        // The picture is as wide as the track in device pixels: 918 for zoom 2 on a normal screen,
        // 1836 at a ratio of 2.
        QCOMPARE(strip.timeline->rulerPicture().width(), int(std::ceil(trackWidthFor(2) * strip.timeline->devicePixelRatioF())));
    }

    // One drag causes one pause, not one for each move, and leaves the player standing on the time
    // under the playhead.
    void dragOnTheEditorPausesAndScrubs()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(60, 90, &player);
        QVERIFY(editor.state().isPlayerReady);
        QCoro::waitFor(editor.page->togglePlayPause());
        QVERIFY(editor.state().isPlaying);
        const int pauses = player->pauses;
        mouseDrag(editor.timeline(), editor.centre(), 46, -1);
        DialogTestWindow::settle();
        QCOMPARE(player->pauses, pauses + 1);
        QVERIFY(!editor.state().isPlaying);
        // 46 px of 459 is 6.013 s, which becomes 6.0 on tenths, and the player is sent to 6000 ms.
        // The track stays at 46 px and is not pulled to the 45.9 px that belong to 6.0 s, which
        // would tug it from under the pointer.
        const double expected = SplitterTime::roundToTenth(46.0 / 459 * 60);
        QCOMPARE(editor.state().playheadSeconds, expected);
        QCOMPARE(player->seeks.last(), SplitterTime::ms(expected));
        QCOMPARE(editor.page->timelineScrollController()->offset(), 46.0);
    }

    // Moving the track from code sends a scrub back only while paused. During playback the track
    // follows the player, and a scrub for each position would turn into a seek for each position.
    void editorJumpsScrubOnlyWhilePaused()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(60, 90, &player);
        TimelineScrollController *scroll = editor.page->timelineScrollController();
        QCoro::waitFor(editor.page->seekTo(30));
        QCOMPARE(scroll->offset(), 229.5); // 30 s under the playhead
        // While paused the jump came back as a scrub: one more seek to the same time.
        QCOMPARE(player->seeks.mid(player->seeks.size() - 2), (QList<qint64>{30000, 30000}));
        QCoro::waitFor(editor.page->togglePlayPause());
        const int seeks = int(player->seeks.size());
        player->runTo(32000);
        QCOMPARE(editor.state().playheadSeconds, 32.0);
        // 32 s of 60 on a 459 px track is 244.8 px; half a pixel of difference is accepted.
        QVERIFY(std::abs(scroll->offset() - 32.0 / 60 * 459) < 0.5);
        QCOMPARE(player->seeks.size(), seeks); // the playing track sent no scrub
    }

    // At zoom 10 the 100 s take 4590 px, so one pixel is about 0.02 s, less than the tenth that
    // boundaries are kept on. Rounding each move by itself would leave the boundary where it was.
    // Measured from the start of the drag, 46 px are 1.002 s and the boundary goes from 50 to 51.
    void handleMovesTheBoundaryByTheWholeMovement()
    {
        Editor editor(100, 90);
        editor.page->setCap(0);
        editor.page->changeZoom(10);
        // The zoom reaches the timeline with a later rebuild, so the width is waited for before
        // anything relies on it.
        QTRY_COMPARE(editor.timeline()->inputs().trackWidth, 4590.0);
        editor.page->scrub(50, true);
        editor.page->splitAtPlayhead();
        QCOMPARE(editor.state().segments.size(), 2);
        QTRY_COMPARE(editor.page->timelineScrollController()->offset(), 2295.0);
        // The boundary lies under the playhead: 46 moves of one pixel each.
        mouseDrag(editor.timeline(), editor.centre(), 46, 1);
        QCOMPARE(editor.state().segments.at(0).endSeconds, 51.0);
        QCOMPARE(editor.state().segments.at(1).startSeconds, 51.0);
        QCOMPARE(editor.state().segments.at(1).endSeconds, 100.0);
    }

    // Checks the painting by measuring colour and brightness in regions of the grabbed page, and
    // saves the pictures along the way. The thumbnails have to be loaded first, since the
    // brightness comparisons are made on them.
    void screenshots()
    {
        MediaStudioTest::Folders folders;
        const QString clip = folders.video(QStringLiteral("clip.mp4"));
        QVERIFY(MediaStudioTest::makeClip(clip, 60, false));
        Editor editor(60, 30, nullptr, clip);
        QTRY_COMPARE_WITH_TIMEOUT(editor.state().thumbnails.size(), 28, 60000);
        DialogTestWindow::settle();
        SplitterMovingTimeline *timeline = editor.timeline();
        QCOMPARE(timeline->height(), 88);

        // Grabs the whole page, saves it under the given name and returns just the timeline's
        // part, so the regions below can use the timeline's own coordinates.
        auto shot = [&](const QString &name) {
            DialogTestWindow::settle();
            const QImage image = editor.page->grab().toImage();
            const QRect strip(timeline->mapTo(editor.page, QPoint(0, 0)), timeline->size());
            // QVERIFY contains a return without a value, which does not fit a lambda that returns
            // an image, so it sits in a small lambda of its own. A failed save is still recorded,
            // and the shot goes on.
            [&] { QVERIFY(TestSupport::saveScreenshot(image, DialogTestWindow::screenshotPath(name), strip)); }();
            return image.copy(strip);
        };
        // 30 s of the 60 s track lies 229.5 px right of the playhead at offset 0.
        const int capX = int(std::lround(timeline->screenXForTrackX(229.5)));
        // 459 px is the full track at zoom 1, so this is where 60 s is drawn.
        const int endX = int(std::lround(timeline->screenXForTrackX(459)));
        // Three columns around the marker, each 30 px high, so one fully painted column already
        // gives the 30 pixels asked for below even if rounding shifts it by one.
        const QRect line(capX - 1, 40, 3, 30);

        const QImage capped = shot(QStringLiteral("splitter_timeline_cap30"));
        QVERIFY(lilacPixels(capped, line) >= 30); // the line, one column at least
        QVERIFY(lilacPixels(capped, QRect(capX - 12, 18, 24, 12)) > 60); // the "30s" label
        // The part beyond the cap, with 20 px left out at both ends to keep the marker and the
        // track's edge out of the average. The region before the cap stays 40 px away from the
        // playhead and the marker.
        const double shaded = meanBrightness(capped, QRect(capX + 20, 30, endX - capX - 40, 40));
        const double open = meanBrightness(capped, QRect(timeline->width() / 2 + 40, 30, capX - timeline->width() / 2 - 80, 40));
        QVERIFY2(shaded < open * 0.7, qPrintable(QStringLiteral("%1 %2").arg(shaded).arg(open)));
        // The tick layout is asked directly, because labels can't be read back from the picture.
        // At 459 px the 60 s get a label every 15 s.
        const auto ticks = TimelineRulerPainter::layout(60, 459);
        QStringList labels;
        for (const auto &tick : ticks.ticks)
            if (!tick.label.isEmpty())
                labels << tick.label;
        QCOMPARE(labels, (QStringList{"00:00", "00:15", "00:30", "00:45", "01:00"}));

        // Switching the cap off must remove both the marker and the shading: the same region that
        // was dark before gets at least 1.3 times as bright.
        editor.page->setCap(0);
        const QImage free = shot(QStringLiteral("splitter_timeline_free"));
        QCOMPARE(lilacPixels(free, line), 0);
        QVERIFY(meanBrightness(free, QRect(capX + 20, 30, endX - capX - 40, 40)) > shaded * 1.3);

        // Cuts the clip into three parts of 20 s and excludes the middle one. The third is
        // selected afterwards, so neither measured region carries the look of the selected part.
        editor.page->scrub(20, true);
        editor.page->splitAtPlayhead();
        editor.page->scrub(40, true);
        editor.page->splitAtPlayhead();
        editor.page->selectPartByIndex(1);
        editor.page->toggleIncluded();
        editor.page->selectPartByIndex(2);
        // Brings the track back to offset 0, so that the first two parts lie to the right of the
        // playhead and inside the widget. 20 s and 40 s are then 153 and 306 px along the track.
        QCoro::waitFor(editor.page->seekTo(0));
        const QImage excluded = shot(QStringLiteral("splitter_timeline_excluded"));
        const int x20 = int(std::lround(timeline->screenXForTrackX(153)));
        const int x40 = int(std::lround(timeline->screenXForTrackX(306)));
        const double inExcluded = meanBrightness(excluded, QRect(x20 + 10, 30, x40 - x20 - 20, 40));
        // Starts 13 px into the first part, which is 153 px wide, and stops 20 px before the cut,
        // so the playhead's line and the boundary are left out.
        const double inIncluded = meanBrightness(excluded, QRect(x20 - 140, 30, 120, 40));
        QVERIFY2(inExcluded < inIncluded * 0.6, qPrintable(QStringLiteral("%1 %2").arg(inExcluded).arg(inIncluded)));

        // The ruler has to be painted at its full width of 4590 px and not stretched from the
        // smaller one. 30 s lies in the middle of the track, at 2295 px.
        editor.page->changeZoom(10);
        QTRY_COMPARE(timeline->inputs().trackWidth, 4590.0);
        QCoro::waitFor(editor.page->seekTo(30));
        QCOMPARE(editor.page->timelineScrollController()->offset(), 2295.0);
        const QImage zoomed = shot(QStringLiteral("splitter_timeline_zoom10"));
        QCOMPARE(timeline->rulerPicture().width(), int(std::ceil(4590 * timeline->devicePixelRatioF())));
        // At zoom 10 the ruler's major ticks lie 2 s (153 px) apart.
        QCOMPARE(TimelineRulerPainter::layout(60, 4590).majorStepSeconds, 2.0);
        Q_UNUSED(zoomed)
    }
};

QTEST_MAIN(TestSplitterMovingTimelinePage)
#include "tst_splitter_moving_timeline_page.moc"
