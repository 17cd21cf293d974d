/*
 * Checks the arithmetic behind the splitter's timeline: ruler ticks and labels, the cap marker,
 * segment boxes, thumbnail tiles, boundary handles and the conversion between seconds and pixels.
 * Nearly all of it compares returned values with worked numbers; a single test paints into an
 * image and reads pixels. TrackMapping ties a duration to a track width, and the box, marker and
 * handle functions take it as an argument. Every mapping here is 459 px wide, so on a 100 second
 * video one second is 4.59 px.
 */
#include "splitter/splitter_timeline_geometry.h"
#include "splitter/timeline_ruler_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace SplitterTimelineGeometry;
using Tick = TimelineRulerPainter::Tick;

class TstSplitterTimelineGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table for rulerSteps by the _data suffix, so the two names must change
    // together.
    void rulerSteps_data();
    void rulerSteps();
    void rulerSixtySecondsTicks();
    void rulerPaintsNothingWithoutDurationOrWidth();
    void rulerRepaintsOnlyOnChange();
    void rulerLabelStaysInside();
    void capMarkerAndShade();
    void capMarkerAbsent();
    void boxesAndGrips();
    void thumbnailTiles();
    void handlesStayOnTrack();
    void mappingWithoutDuration();
};

// The tick count is the duration divided by step / subdivisions, plus one for the tick at zero.
// For 60 s the small step is 15 / 10 = 1.5 s, giving 40 gaps and 41 ticks; for one hour it is 600
// / 5 = 120 s, giving 31.
void TstSplitterTimelineGeometry::rulerSteps_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("subdivisions");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("lastLabel");
    QTest::newRow("60 s") << 60.0 << 459.0 << 15.0 << 10 << 41 << QStringLiteral("01:00");
    QTest::newRow("one hour") << 3600.0 << 459.0 << 600.0 << 5 << 31 << QStringLiteral("01:00:00");
    QTest::newRow("10 s") << 10.0 << 459.0 << 5.0 << 10 << 21 << QStringLiteral("00:10");
    // Beyond the largest step the ruler stays at 600 s.
    QTest::newRow("ten hours") << 36000.0 << 459.0 << 600.0 << 5 << 301 << QStringLiteral("10:00:00");
}

void TstSplitterTimelineGeometry::rulerSteps()
{
    QFETCH(double, duration);
    QFETCH(double, width);
    QFETCH(double, step);
    QFETCH(int, subdivisions);
    QFETCH(int, ticks);
    QFETCH(QString, lastLabel);
    const auto layout = TimelineRulerPainter::layout(duration, width);
    QCOMPARE(layout.majorStepSeconds, step);
    QCOMPARE(layout.subdivisions, subdivisions);
    QCOMPARE(layout.ticks.size(), ticks);
    // Each duration in the table is a whole number of major steps, so the last tick is a labelled
    // major one and lands exactly on the right edge.
    QCOMPARE(layout.ticks.last().kind, Tick::Major);
    QCOMPARE(layout.ticks.last().label, lastLabel);
    QCOMPARE(layout.ticks.last().x, width);
    // Ticks are evenly spaced, tick i at i * minor seconds. Both sides get 1 added because
    // qFuzzyCompare compares relative to size and is of no use when a value is 0, as at the first
    // tick.
    const double minor = step / subdivisions;
    for (int i = 0; i < layout.ticks.size(); ++i)
        QVERIFY(qFuzzyCompare(1 + layout.ticks.at(i).seconds, 1 + i * minor));
}

// With ticks 1.5 s apart and ten to a major step, the fifth after each major tick is the half
// tick: 5 * 1.5 = 7.5 s, then one every 15 s. Only major ticks carry a label.
void TstSplitterTimelineGeometry::rulerSixtySecondsTicks()
{
    const auto layout = TimelineRulerPainter::layout(60, 459);
    QStringList labels;
    QList<double> majors, halves;
    for (const Tick &tick : layout.ticks) {
        if (tick.kind == Tick::Major) {
            labels << tick.label;
            majors << tick.seconds;
        } else {
            QVERIFY(tick.label.isEmpty());
        }
        if (tick.kind == Tick::Half)
            halves << tick.seconds;
    }
    QCOMPARE(labels, QStringList({"00:00", "00:15", "00:30", "00:45", "01:00"}));
    QCOMPARE(majors, QList<double>({0, 15, 30, 45, 60}));
    QCOMPARE(halves, QList<double>({7.5, 22.5, 37.5, 52.5}));
    // Tick 10 is the major one at 15 s, a quarter of the way along: 459 / 4 = 114.75.
    QCOMPARE(layout.ticks.at(10).x, 114.75);
}

void TstSplitterTimelineGeometry::rulerPaintsNothingWithoutDurationOrWidth()
{
    // A zero or negative duration, or a track without width, gives an empty layout, so no division
    // by them can reach the ticks.
    QVERIFY(TimelineRulerPainter::layout(0, 459).ticks.isEmpty());
    QVERIFY(TimelineRulerPainter::layout(-3, 459).ticks.isEmpty());
    QVERIFY(TimelineRulerPainter::layout(60, 0).ticks.isEmpty());

    QImage image(459, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        TimelineRulerPainter(60, 1).paint(painter, image.size());
    }
    // The major tick at 15 s (x 114.75) is painted at the bottom, nothing between ticks.
    QVERIFY(qAlpha(image.pixel(115, 15)) > 0);
    // The tick before 15 s is at 13.5 s, about x 103.3, so x 110 falls in the gap between two
    // ticks and must stay transparent.
    QCOMPARE(qAlpha(image.pixel(110, 15)), 0);
}

// A change in either constructor argument alone is enough for a repaint; two painters with equal
// arguments need none.
void TstSplitterTimelineGeometry::rulerRepaintsOnlyOnChange()
{
    const TimelineRulerPainter base(60, 1);
    QVERIFY(!TimelineRulerPainter(60, 1).shouldRepaint(base));
    QVERIFY(TimelineRulerPainter(60, 1.2).shouldRepaint(base));
    QVERIFY(TimelineRulerPainter(61, 1).shouldRepaint(base));
}

// A label is centred on its tick and then kept on the track: 114.75 - 30 / 2 = 99.75, while at 459
// it is held at 459 - 30 = 429. When the label is wider than the track, 30 on 20, the right limit
// would be -10, so the left limit of 0 has to win.
void TstSplitterTimelineGeometry::rulerLabelStaysInside()
{
    QCOMPARE(TimelineRulerPainter::labelLeft(0, 30, 459), 0.0);
    QCOMPARE(TimelineRulerPainter::labelLeft(114.75, 30, 459), 99.75);
    QCOMPARE(TimelineRulerPainter::labelLeft(459, 30, 459), 429.0);
    QCOMPARE(TimelineRulerPainter::labelLeft(10, 30, 20), 0.0);
}

void TstSplitterTimelineGeometry::capMarkerAndShade()
{
    // At 459 / 300 = 1.53 px per second the 90 s cap falls at 137.7. The marker starts 1 px before
    // that, and the shade covers the part of the segment beyond the cap, from 137.7 to 183.6.
    const TrackMapping track(300, 459);
    const QList<EditableVideoSegment> segments{{0, 120, true}, {120, 300, true}};
    const auto marker = capMarker(segments, 0, 90, track);
    QVERIFY(marker);
    QCOMPARE(marker->label, QStringLiteral("90s"));
    QCOMPARE(marker->left, track.xForTime(90) - 1);
    QVERIFY(marker->shade);
    QCOMPARE(marker->shade->left(), track.xForTime(90));
    QCOMPARE(marker->shade->right(), track.xForTime(120));
    QCOMPARE(marker->shade->top(), boxTop);
    QCOMPARE(marker->shade->height(), boxHeight);

    // A fraction is dropped from the label.
    QCOMPARE(capMarker(segments, 0, 45.9, track)->label, QStringLiteral("45s"));
    // A cap ending within 2 px of the segment's end: the marker without a shade.
    const double nearEnd = 120 - track.timeForDistance(1.5);
    // 1.5 px is about 0.98 s here, so the cap is about 119.02 s, just short of the segment's end.
    // The marker is still returned, only its optional shade is empty.
    const auto close = capMarker(segments, 0, nearEnd, track);
    QVERIFY(close);
    QVERIFY(!close->shade);
    // The second segment's cap counts from its own start.
    QCOMPARE(capMarker(segments, 1, 90, track)->left, track.xForTime(210) - 1);
    // A cap at the very start or end keeps the marker on the track.
    QCOMPARE(capMarker({{0, 300, true}}, 0, 300, track)->left, 459.0 - 2);
}

// Each call must give an empty optional: a cap of 0, an index past the end, a negative index, a
// cap time beyond the video and an empty list. A cap ending exactly at the video's end is not
// among them, as the previous test shows.
void TstSplitterTimelineGeometry::capMarkerAbsent()
{
    const TrackMapping track(100, 459);
    const QList<EditableVideoSegment> segments{{0, 100, true}};
    QVERIFY(!capMarker(segments, 0, 0, track));
    QVERIFY(!capMarker(segments, 1, 90, track));
    QVERIFY(!capMarker(segments, -1, 90, track));
    QVERIFY(!capMarker({{50, 100, true}}, 0, 60, track)); // ends at 110 s, past the video
    QVERIFY(!capMarker({}, 0, 90, track));
}

void TstSplitterTimelineGeometry::boxesAndGrips()
{
    const TrackMapping track(100, 459);
    // 20 s * 4.59 = 91.8 for the left edge and 40 s * 4.59 = 183.6 for the width.
    const QRectF box = segmentBox({20, 60, true}, track);
    QCOMPARE(box, QRectF(91.8, 22, 183.6, 54));
    QVERIFY(showsGrips(true, box));
    QVERIFY(!showsGrips(false, box));

    // A box is never narrower than 4 px. The extra width goes to the right, so the left edge still
    // marks the true start, 50 * 4.59 = 229.5.
    const QRectF tiny = segmentBox({50, 50.2, true}, track); // 0.918 px
    QCOMPARE(tiny.width(), 4.0);
    QCOMPARE(tiny.left(), 229.5);
    QCOMPARE(segmentBox({50, 40, true}, track).width(), 4.0); // an end before the start

    // Grips need room: 27.9 px is too narrow and 28.5 px is enough. timeForDistance turns the
    // wanted pixel width into the segment length that produces it.
    const double justUnder = track.timeForDistance(27.9);
    QVERIFY(!showsGrips(true, segmentBox({0, justUnder, true}, track)));
    QVERIFY(showsGrips(true, segmentBox({0, track.timeForDistance(28.5), true}, track)));
}

void TstSplitterTimelineGeometry::thumbnailTiles()
{
    // Three cases of the same count: a narrow track shows one tile per image even when there are
    // 64, a wide track repeats images to fill the space, and no images means no tiles.
    QCOMPARE(thumbnailTileCount(12, 459), 12);
    QCOMPARE(thumbnailTileCount(12, 4590), 104);
    QCOMPARE(thumbnailTileCount(64, 459), 64);
    QCOMPARE(thumbnailTileCount(0, 4590), 0);

    // At 104 tiles each of 12 images covers neighbouring tiles, in order.
    QList<int> images;
    // 104 / 12 is about 8.67, so an image spans 8 or 9 tiles. Tile 8 gives 8 * 12 / 104 = 0.92,
    // still image 0, and tile 9 gives 1.04, image 1.
    for (int tile = 0; tile < 104; ++tile)
        images << thumbnailImageForTile(tile, 104, 12);
    QCOMPARE(images.first(), 0);
    QCOMPARE(images.last(), 11);
    QCOMPARE(images.at(8), 0);
    QCOMPARE(images.at(9), 1);
    QVERIFY(std::is_sorted(images.begin(), images.end()));
    for (int image = 0; image < 12; ++image) {
        const auto tiles = std::count(images.begin(), images.end(), image);
        QVERIFY2(tiles == 8 || tiles == 9, qPrintable(QString::number(image)));
    }
    QCOMPARE(thumbnailImageForTile(200, 104, 12), 11); // clamped into the list
}

// The handle is 24 px wide, centred on the segment's end and 2 px taller than the box above and
// below. At 1 s the centred left edge would be 4.59 - 12 = -7.41, so it is held at 0; at 99 s it
// would be 442.41 and is held at 435.
void TstSplitterTimelineGeometry::handlesStayOnTrack()
{
    const TrackMapping track(100, 459);
    QCOMPARE(boundaryHandle({0, 50, true}, track), QRectF(229.5 - 12, 20, 24, 58));
    QCOMPARE(boundaryHandle({0, 1, true}, track).left(), 0.0);   // 4.59 px from the start
    QCOMPARE(boundaryHandle({0, 99, true}, track).left(), 459.0 - 24); // 4.59 px from the end
}

void TstSplitterTimelineGeometry::mappingWithoutDuration()
{
    // A duration that is zero, negative or not a number is replaced by 1 second, so conversions
    // never divide by it. NaN fails every ordering comparison, so a test written as "duration <=
    // 0" alone would let it through.
    for (double duration : {0.0, -5.0, std::nan("")}) {
        const TrackMapping track(duration, 459);
        QCOMPARE(track.durationSeconds, 1.0);
        QCOMPARE(track.xForTime(0.5), 229.5);
    }
    const TrackMapping track(100, 459);
    // A position on the track is held between 0 and the duration, so a drag past either edge gives
    // the edge's time. timeForDistance converts a length: 45.9 / 4.59 = 10 s.
    QCOMPARE(track.timeForOffset(-10), 0.0);
    QCOMPARE(track.timeForOffset(229.5), 50.0);
    QCOMPARE(track.timeForOffset(900), 100.0);
    QCOMPARE(track.timeForDistance(45.9), 10.0);
}

QTEST_MAIN(TstSplitterTimelineGeometry)
#include "tst_splitter_timeline_geometry.moc"
