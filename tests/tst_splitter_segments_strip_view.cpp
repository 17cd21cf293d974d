/*
 * Drives the splitter's segments strip with simulated mouse clicks, first on its own and then
 * inside the open editor screen. StripHarness plays the editor's part: a tap reported by the strip
 * changes the selected index and builds the strip again, so a test can read the result from the
 * taps list and from the chips. The page tests get their screen from openEditor and read scroll
 * offsets from the page's own controller. The strip reaches those offsets by animation, so they
 * are compared with a wait instead of straight after the click.
 */
#include "dialog_test_window.h"
#include "fake_media_player.h"
#include "test_support.h"

#include "kit/app_toggle_buttons.h"
#include "platform/detached_task.h"
#include "splitter/smart_video_splitter_screen.h"
#include "splitter/splitter_scroll_controller.h"
#include "splitter/splitter_segments_strip.h"
#include "splitter/splitter_video_viewport.h"

#include <QBuffer>
#include <QScrollArea>
#include <QTest>
#include <QVariantAnimation>

namespace {
// Makes a PNG in memory. PNG is lossless, so the frame decodes to pure white, and over a black
// background the grey value read back is simply its opacity times 255.
QByteArray whiteFrame()
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The strip on its own in a right-to-left window, rebuilt after each tap as
// the editor does.
struct StripHarness
{
    // The window owns the strip as its child and deletes it, so the harness must not. The
    // callbacks set in rebuild() capture this, so a harness has to stay where it was built; the
    // QWidget member already rules out copying.
    QWidget window;
    SplitterScrollController controller;
    SplitterSegmentsStrip *strip = new SplitterSegmentsStrip(&window);
    QList<EditableVideoSegment> segments;
    int selected = 0;
    QList<int> taps;
    // One answer for every requested time. An empty optional means no frame is available, which is
    // also the state during the constructor's first build.
    std::optional<QByteArray> frame;

    explicit StripHarness(QList<EditableVideoSegment> list, int selectedIndex = 0)
        : segments(std::move(list))
        , selected(selectedIndex)
    {
        AppFonts::load();
        window.setLayoutDirection(Qt::RightToLeft);
        window.setStyleSheet(QStringLiteral("background: #090B12;"));
        window.resize(700, 70);
        // 8 px of margin on both sides of the 700 px window leaves 684 px for the strip.
        strip->setGeometry(8, 8, 684, SplitterSegmentChip::kHeight);
        rebuild();
        window.show();
    }
    void rebuild()
    {
        SplitterSegmentsStrip::Inputs in;
        in.scrollController = &controller;
        in.segments = segments;
        in.selectedIndex = selected;
        in.thumbnailForTime = [this](double) { return frame; };
        // The rebuild runs inside the strip's own tap callback, while the click is still being
        // handled, so build() must cope with being called from there.
        in.onSegmentTap = [this](int index) {
            taps << index;
            selected = index;
            rebuild();
        };
        strip->build(in);
    }
};

// Included segments laid end to end with no gaps: count 3 and length 10 give 0 to 10, 10 to 20 and
// 20 to 30 seconds.
QList<EditableVideoSegment> evenSegments(int count, double length)
{
    QList<EditableVideoSegment> list;
    for (int i = 0; i < count; ++i)
        list.append({i * length, (i + 1) * length, true});
    return list;
}
} // namespace

class TestSplitterSegmentsStripView : public QObject
{
    Q_OBJECT
private slots:
    // The rows cover both ends, the middle and the single segment, where neither button has a
    // neighbour to go to.
    void stepButtonsFollowTheSelection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first of three") << 3 << 0 << false << true;
        QTest::newRow("middle of three") << 3 << 1 << true << true;
        QTest::newRow("last of three") << 3 << 2 << true << false;
        QTest::newRow("only one") << 1 << 0 << false << false;
    }
    void stepButtonsFollowTheSelection()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        StripHarness harness(evenSegments(count, 10), selected);
        QCOMPARE(harness.strip->previousButton()->isTappable(), previous);
        QCOMPARE(harness.strip->nextButton()->isTappable(), next);
        // A disabled button is deaf; an enabled one sends its neighbour's index.
        QTest::mouseClick(harness.strip->previousButton(), Qt::LeftButton);
        // From the middle of three (index 1) the previous button must report 0. At index 0 the
        // click must leave the list empty, not report -1.
        QCOMPARE(harness.taps, previous ? QList<int>{selected - 1} : QList<int>{});
        // A fresh harness is needed because the first click may have moved the selection. From
        // index 1, previous selects 0, and next would then report 1 where the row expects 2.
        StripHarness other(evenSegments(count, 10), selected);
        QTest::mouseClick(other.strip->nextButton(), Qt::LeftButton);
        QCOMPARE(other.taps, next ? QList<int>{selected + 1} : QList<int>{});
        // Left to right on a right-to-left page: previous, chips, next.
        QVERIFY(harness.strip->previousButton()->x() < harness.strip->chipList()->x());
        QVERIFY(harness.strip->chipList()->x() < harness.strip->nextButton()->x());
    }

    void chipsShowTheirSegments()
    {
        // The three lengths are 12.2, 17.8 and 65.5 seconds, so the last label has to carry over
        // into minutes and read 01:05.5. The middle segment is the excluded one and the last is
        // selected.
        StripHarness harness({{0, 12.2, true}, {12.2, 30, false}, {30, 95.5, true}}, 2);
        harness.frame = whiteFrame();
        // The constructor has already built the chips without a frame, so setting one takes effect
        // only after another build.
        harness.rebuild();
        const auto &chips = harness.strip->chips();
        QCOMPARE(chips.size(), qsizetype(3));
        // The first chip stands at 0 and the others follow to the right, one pitch apart, although
        // the window's layout is right to left.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chips[i]->x(), i * SplitterSegmentsStrip::kChipPitch);
        QCOMPARE(chips[0]->numberText(), QStringLiteral("#1"));
        QCOMPARE(chips[0]->lengthText(), QStringLiteral("00:12.2"));
        QCOMPARE(chips[2]->lengthText(), QStringLiteral("01:05.5"));
        QVERIFY(chips[2]->isSelected() && !chips[0]->isSelected());

        // The excluded chip: crossed eye, dimmed number, its frame at 35%.
        QVERIFY(chips[1]->isExcluded() && !chips[0]->isExcluded());
        QVERIFY(chips[1]->numberColor().alpha() < 128);
        QCOMPARE(chips[0]->numberColor().alpha(), 255);
        // Renders the chip over black and reads the middle of its thumbnail. With a white frame,
        // full opacity gives about 255 and 35% gives about 89.
        auto thumbnailGrey = [](SplitterSegmentChip *chip) {
            QImage image(chip->size(), QImage::Format_RGB32);
            image.fill(Qt::black);
            chip->render(&image);
            return qGray(image.pixel(chip->thumbnailRect().center().toPoint()));
        };
        QVERIFY(chips[0]->hasThumbnail() && chips[1]->hasThumbnail());
        // The bound is a little under 255 to leave room for rounding in scaling and blending.
        QVERIFY2(thumbnailGrey(chips[0]) >= 250, qPrintable(QString::number(thumbnailGrey(chips[0]))));
        // 0.35 * 255 is 89.25, so grey values from 80 to 99 pass. A frame drawn at full strength
        // or not drawn at all falls well outside.
        const int dimmed = thumbnailGrey(chips[1]);
        QVERIFY2(std::abs(dimmed - 0.35 * 255) <= 10, qPrintable(QString::number(dimmed)));

        // A tap selects; without a frame (or with one that does not decode) the film icon shows.
        QTest::mouseClick(chips[0], Qt::LeftButton);
        QCOMPARE(harness.taps, QList<int>{0});
        // These bytes are present but are no picture, so the chip has to judge by the decoded
        // result and not by whether the optional holds something.
        harness.frame = QByteArray("not an image");
        harness.rebuild();
        QVERIFY(!chips[0]->hasThumbnail());
        harness.frame.reset();
        harness.rebuild();
        QVERIFY(!chips[0]->hasThumbnail());
    }

    void thePageScrollsTheStripToTheSelection()
    {
        DialogTestWindow window;
        SmartVideoSplitterScreen *page = openEditor(window);
        QVERIFY(page);
        // 600 seconds cut at the 30 second cap from openEditor gives the 20 parts expected next.
        page->applyInitialGridSplits();
        QCOMPARE(page->segmentsStrip()->chips().size(), qsizetype(20));
        SplitterScrollController *controller = page->stripScrollController();
        QVERIFY(controller->isAttached());
        // Parts 5, 6 and 9 are expected at exact multiples of the pitch. That holds only if the
        // scroll range reaches beyond them, otherwise their offsets would be cut off at the
        // maximum.
        QVERIFY(controller->maxOffset() > 12 * SplitterSegmentsStrip::kChipPitch);

        page->selectPartByIndex(5);
        // The scroll may start on a later turn of the event loop, so the running state is waited
        // for. The duration and easing are read from the animation after that.
        QTRY_COMPARE(controller->animation()->state(), QAbstractAnimation::Running);
        QCOMPARE(controller->animation()->duration(), 200);
        QCOMPARE(controller->animation()->easingCurve().type(), QEasingCurve::OutCubic);
        QVERIFY(TestSupport::waitForAnimations(page));
        QCOMPARE(controller->offset(), 5 * SplitterSegmentsStrip::kChipPitch);

        // The next button, then a seek into another part, then the end of the range.
        QTest::mouseClick(page->segmentsStrip()->nextButton(), Qt::LeftButton);
        QCOMPARE(page->state().selectedIndex, 6);
        // Part 6 starts at 6 * 30 = 180 seconds: stepping to a part also moves the playhead to its
        // start.
        QCOMPARE(page->state().playheadSeconds, 180.0);
        QTRY_COMPARE(controller->offset(), 6 * SplitterSegmentsStrip::kChipPitch);
        // 275 seconds lies in the part from 270 to 300, so the selection follows the playhead to
        // index 9.
        page->scrub(275, true);
        QCOMPARE(page->state().selectedIndex, 9);
        QTRY_COMPARE(controller->offset(), 9 * SplitterSegmentsStrip::kChipPitch);
        QTest::mouseClick(page->segmentsStrip()->chips().last(), Qt::LeftButton);
        QCOMPARE(page->state().selectedIndex, 19);
        // The last chip is scrolled only as far as the range allows, so the expected offset is the
        // controller's maximum and not 19 pitches.
        QTRY_COMPARE(controller->offset(), controller->maxOffset());

        // The viewport follows the same state and sends its steps and taps back.
        SplitterVideoViewport *viewport = page->viewport();
        QCOMPARE(viewport->partBadgeShown(), QStringLiteral("الجزء 20 (30.0 ث)"));
        QVERIFY(viewport->isShowingSpinner()); // test mode: no player
        QTest::mouseClick(viewport->backStepButton(), Qt::LeftButton);
        // The playhead stood at 570.0, the start of part 19. One step back of 0.1 seconds crosses
        // into the part from 540 to 570, so the selected index drops to 18.
        QTRY_COMPARE(page->state().playheadSeconds, 569.9);
        QCOMPARE(page->state().selectedIndex, 18);
        QTest::mouseClick(viewport->forwardStepButton(), Qt::LeftButton);
        QTRY_COMPARE(page->state().playheadSeconds, 570.0);
    }

    void playbackIntoTheNextPartScrollsTheStrip()
    {
        DialogTestWindow window;
        FakeMediaPlayer *player = nullptr;
        // The screen takes ownership of the player through the returned pointer. The test keeps
        // only a raw pointer to steer it, which is usable no longer than the screen keeps the
        // player.
        SmartVideoSplitterScreen *page = openEditor(window, [&player]() -> std::unique_ptr<MediaPlayer> {
            auto made = std::make_unique<FakeMediaPlayer>(600000);
            player = made.get();
            return made;
        });
        QVERIFY(page && player);
        // Play is pressed only once the page reports the player ready, so the later check of
        // isPlaying does not depend on timing.
        QTRY_VERIFY(page->state().isPlayerReady);
        page->applyInitialGridSplits();
        // The cap is lifted after the grid is cut, so the 30 second parts already exist and stay
        // in place.
        page->setCap(0); // free cutting: playback runs on past the parts' ends
        QCoro::waitFor(page->togglePlayPause());
        QVERIFY(page->state().isPlaying);
        // The fake player counts in milliseconds: 200000 is 200 seconds, inside the part from 180
        // to 210, hence index 6.
        player->runTo(200000);
        QCOMPARE(page->state().selectedIndex, 6);
        QTRY_COMPARE(page->stripScrollController()->offset(), 6 * SplitterSegmentsStrip::kChipPitch);
    }

private:
    // Opens the editor on the window's page and returns it, or null when no route is on top or its
    // content is another type, so callers check the result first. The clip need not exist because
    // the duration is handed in. With no factory given, the page runs without a player.
    static SmartVideoSplitterScreen *openEditor(DialogTestWindow &window, MediaPlayerFactory factory = {})
    {
        SmartVideoSplitterScreen::Options options;
        options.videoPath = QStringLiteral("/nonexistent/clip.mp4");
        options.initialDurationSeconds = 600;
        options.capSeconds = 30;
        options.playerFactory = std::move(factory);
        // The open task is started without waiting for its result. settle() then gives the route
        // time to appear before topRoute() is read.
        startDetached(SmartVideoSplitterScreen::open(window.page, std::move(options)), "the editor under test");
        DialogTestWindow::settle();
        ModalRoute *route = window.nav->topRoute();
        return route ? qobject_cast<SmartVideoSplitterScreen *>(route->content()) : nullptr;
    }
};

VELMO_TEST_MAIN(TestSplitterSegmentsStripView)
#include "tst_splitter_segments_strip_view.moc"
