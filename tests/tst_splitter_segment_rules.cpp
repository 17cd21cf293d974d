/*
 * Checks the splitter's cutting rules directly on SmartVideoSplitterScreenState, with no widgets.
 * Most tests build a state through stateWith(), run one operation and compare the resulting
 * segments as plain start and end pairs made by bounds(). Two limits recur: a part shorter than
 * half a second is refused, joined to its neighbour or skipped, and a cap above 0 limits how long
 * a part may become. The operations also move the selection, the playhead and the play flag, so
 * several tests set these beforehand to see them change.
 */
#include "splitter/smart_video_splitter_state.h"

#include <QTest>

using Segments = QList<EditableVideoSegment>;
using Ranges = QList<std::pair<double, double>>;

namespace {
// An empty list keeps the single segment made by opening(). A given list is stored as it is,
// without rounding or a check against the duration, so a test can set up lists that opening()
// would not produce.
SmartVideoSplitterScreenState stateWith(double duration, double cap, Segments segments = {})
{
    auto state = SmartVideoSplitterScreenState::opening(duration, 90);
    state.setCap(cap);
    if (!segments.isEmpty())
        state.segments = segments;
    return state;
}

// Drops the included flag so that a test can compare times alone. The pairs inside a list must
// match exactly, whereas QCOMPARE on two single doubles allows a tiny difference.
Ranges bounds(const Segments &segments)
{
    Ranges out;
    for (const auto &s : segments)
        out.append({s.startSeconds, s.endSeconds});
    return out;
}

Ranges bounds(const QList<TimeRange> &ranges)
{
    Ranges out;
    for (const auto &r : ranges)
        out.append({r.startSeconds, r.endSeconds});
    return out;
}
} // namespace

class TestSplitterSegmentRules : public QObject
{
    Q_OBJECT
private slots:
    void opening_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("cap");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("safety");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("field");
        QTest::newRow("an opener's 0 gives one second") << 0.0 << 90 << 1.0 << 90.0 << false << QStringLiteral("60");
        // 100.04 rounds to 100.0. A cap other than 90 counts as custom and fills the text field;
        // with the preset the field starts at "60".
        QTest::newRow("duration on tenths, cap 30 is custom") << 100.04 << 30 << 100.0 << 30.0 << true << QStringLiteral("30");
        QTest::newRow("cap below 1 is 90") << 12.35 << 0 << 12.4 << 90.0 << false << QStringLiteral("60");
    }
    void opening()
    {
        QFETCH(double, duration);
        QFETCH(int, cap);
        QFETCH(double, end);
        QFETCH(double, safety);
        QFETCH(bool, custom);
        QFETCH(QString, field);
        const auto state = SmartVideoSplitterScreenState::opening(duration, cap);
        QCOMPARE(bounds(state.segments), (Ranges{{0, end}}));
        QCOMPARE(state.durationSeconds, end);
        QCOMPARE(state.safetyCapSeconds, safety);
        QCOMPARE(state.isCustomCap, custom);
        QCOMPARE(state.customSafetyText, field);
        // Depends on the duration passed in, not on the stored one: an input of 0 is stored as 1 s
        // but stays unknown.
        QCOMPARE(state.isDurationKnown, duration > 0);
    }

    void gridSplit_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("cap");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("200 s at 90") << 200.0 << 90.0 << Ranges{{0, 90}, {90, 180}, {180, 200}};
        // A free cut still needs a step for the grid, so 0 falls back to 90 and does not leave one
        // long segment.
        QTest::newRow("200 s free: step 90") << 200.0 << 0.0 << Ranges{{0, 90}, {90, 180}, {180, 200}};
        // Cuts at 90 and 180 would leave 0.2 s, too short for a part of its own, so the second
        // segment runs on to 180.2.
        QTest::newRow("180.2 s: the 0.2 s tail joins") << 180.2 << 90.0 << Ranges{{0, 90}, {90, 180.2}};
        QTest::newRow("0.2 s: one segment") << 0.2 << 90.0 << Ranges{{0, 0.2}};
    }
    void gridSplit()
    {
        QFETCH(double, duration);
        QFETCH(double, cap);
        QFETCH(Ranges, expected);
        auto state = stateWith(duration, cap, {{0, duration, false}});
        // Points past the only segment on purpose; the grid split must bring the selection back to
        // 0.
        state.selectedIndex = 2;
        state.applyInitialGridSplits();
        QCOMPARE(bounds(state.segments), expected);
        // The source segment was excluded, so this shows that the new pieces start out included.
        QCOMPARE(state.includedCount(), int(expected.size()));
        QCOMPARE(state.selectedIndex, 0);
    }

    void split_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<double>("cap");
        QTest::addColumn<bool>("splits");
        QTest::addColumn<double>("at");
        QTest::newRow("0.4 s after 0 refused") << 0.0 << 0.4 << 90.0 << false << 0.0;
        QTest::newRow("0.4 s after 7.7 refused") << 7.7 << 8.1 << 90.0 << false << 0.0;
        // Exactly 0.5 s is enough. The starts vary because (start + 0.5) - start does not always
        // give back exactly 0.5 in floating point, and such a split must still go through.
        for (double start : {0.0, 0.2, 1.8, 7.7})
            QTest::addRow("0.5 s after %g", start) << start << start + 0.5 << 90.0 << true << start + 0.5;
        // The playhead is 120 s into the segment, beyond the cap, so the cut falls at 0 + 90 and
        // not under the playhead.
        QTest::newRow("120 s into 200 at cap 90") << 0.0 << 120.0 << 90.0 << true << 90.0;
        QTest::newRow("120 s into 200 free") << 0.0 << 120.0 << 0.0 << true << 120.0;
        QTest::newRow("0.4 s before the end refused") << 0.0 << 199.6 << 0.0 << false << 0.0;
    }
    void split()
    {
        QFETCH(double, start);
        QFETCH(double, playhead);
        QFETCH(double, cap);
        QFETCH(bool, splits);
        QFETCH(double, at);
        Segments segments;
        // The segment to split is always the last one. A start above 0 needs an included one
        // before it, which also shows that the split finds the right index.
        if (start > 0)
            segments.append({0, start, true});
        segments.append({start, 200, false});
        auto state = stateWith(200, cap, segments);
        state.playheadSeconds = playhead;
        state.isPlaying = true;
        const Segments before = state.segments;
        QCOMPARE(state.splitAtPlayhead(), splits);
        if (!splits) {
            // A refused split must leave the list as it was.
            QCOMPARE(state.segments, before);
            return;
        }
        const int i = int(before.size()) - 1;
        QCOMPARE(state.segments.size(), before.size() + 1);
        // Both halves keep the excluded flag of the segment they came from.
        QCOMPARE(state.segments.at(i), (EditableVideoSegment{start, at, false}));
        QCOMPARE(state.segments.at(i + 1), (EditableVideoSegment{at, 200, false}));
        QCOMPARE(state.selectedIndex, i);
        // The playhead moves to the cut: with the cap at 90 it jumps back from 120 to 90. The
        // first half stays selected and playback stops.
        QCOMPARE(state.playheadSeconds, at);
        QVERIFY(!state.isPlaying);
    }

    void merge_data()
    {
        QTest::addColumn<double>("cap");
        QTest::addColumn<bool>("firstIncluded");
        QTest::addColumn<Ranges>("expected");
        QTest::addColumn<double>("remainder");
        QTest::addColumn<QString>("toast");
        QTest::newRow("cap 90 cuts, the rest stays")
            << 90.0 << false << Ranges{{0, 90}, {90, 150}} << 60.0
            << QStringLiteral("تم الدمج والاقتطاع عند سقف الأمان (90 ث) • الباقي 01:00.0 أصبح الجزء #2");
        QTest::newRow("free mode merges whole")
            << 0.0 << true << Ranges{{0, 150}} << 0.0 << QStringLiteral("تم دمج الجزأين في الجزء #1");
    }
    void merge()
    {
        QFETCH(double, cap);
        QFETCH(bool, firstIncluded);
        QFETCH(Ranges, expected);
        QFETCH(double, remainder);
        QFETCH(QString, toast);
        // Exactly one of the two is included, a different one in each row, so the check below
        // proves that the merged segment is included whichever side had the flag.
        auto state = stateWith(150, cap, {{0, 60, firstIncluded}, {60, 150, !firstIncluded}});
        // The pair holds the merged length and what is left over. Together the segments last 150
        // s; a cap of 90 leaves 60, and free mode leaves 0.
        const auto preview = state.previewMergeResult(0, 1);
        QCOMPARE(preview.second, remainder);
        QCOMPARE(preview.first, cap > 0 ? 90.0 : 150.0);
        // The indexes must be neighbours in rising order. The refused calls must not disturb the
        // state, as the real merge below works on the same one.
        QVERIFY(!state.mergeAdjacentPair(1, 0));
        QVERIFY(!state.mergeAdjacentPair(0, 2));
        const auto outcome = state.mergeAdjacentPair(0, 1);
        QVERIFY(outcome);
        QCOMPARE(bounds(state.segments), expected);
        QVERIFY(state.segments.first().included);
        // Index 0 appears as #1 in the toast, and the remainder as #2.
        QCOMPARE(state.mergeToast(0, *outcome), toast);
        QCOMPARE(MediaConverterService::formatPreciseTime(preview.second), QString(cap > 0 ? "01:00.0" : "00:00.0"));
    }

    void drag_data()
    {
        QTest::addColumn<double>("cap");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("boundary");
        QTest::newRow("+50 capped at 90") << 90.0 << 50.0 << 90.0;
        // 60 + 50 = 110 lies past the end at 100, and half a second must remain for the right
        // segment, hence 99.5.
        QTest::newRow("+50 free stops at 99.5") << 0.0 << 50.0 << 99.5;
        // 60 - 59.8 = 0.2 is raised to 0.5. The right segment then lasts 99.5 s, so the cap of 90
        // limits only the left one.
        QTest::newRow("-59.8 stops at 0.5") << 90.0 << -59.8 << 0.5;
    }
    void drag()
    {
        QFETCH(double, cap);
        QFETCH(double, delta);
        QFETCH(double, boundary);
        auto state = stateWith(100, cap, {{0, 60, true}, {60, 100, true}});
        state.selectedIndex = 1;
        QCOMPARE(state.dragBoundary(0, delta), std::optional<double>(boundary));
        QCOMPARE(bounds(state.segments), (Ranges{{0, boundary}, {boundary, 100}}));
        // A drag selects the segment left of the boundary.
        QCOMPARE(state.selectedIndex, 0);
        // Segment 1 is the last and has no right neighbour, so there is no boundary to move.
        QVERIFY(!state.dragBoundary(1, 1));
    }

    void exportRanges_data()
    {
        QTest::addColumn<Segments>("segments");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("95.2 s in chunks") << Segments{{0, 95.2, true}} << Ranges{{0, 90}, {90, 95.2}};
        // Cutting at 90 would leave 0.2 s, so the range is exported whole although it is a little
        // over the cap. The 5.2 s in the row above is long enough for its own chunk.
        QTest::newRow("90.2 s whole") << Segments{{0, 90.2, true}} << Ranges{{0, 90.2}};
        QTest::newRow("excluded and short skipped")
            << Segments{{0, 10, false}, {10, 10.2, true}, {10.2, 20, true}} << Ranges{{10.2, 20}};
        QTest::newRow("nothing left") << Segments{{0, 10, false}, {10, 10.2, true}} << Ranges{};
    }
    void exportRanges()
    {
        QFETCH(Segments, segments);
        QFETCH(Ranges, expected);
        QCOMPARE(bounds(stateWith(100, 90, segments).exportRanges()), expected);
    }

    void findSegmentAndSeekClamp()
    {
        auto state = stateWith(200, 90, {{0, 100, true}, {100, 200, true}});
        QCOMPARE(state.findSegmentIndexForTime(99.999), 0);
        // A time past the end belongs to the last segment.
        QCOMPARE(state.findSegmentIndexForTime(250), 1);
        // With true the seek stops at the cap, 90 s into the segment; with false only the ends of
        // the video limit it.
        QCOMPARE(state.clampedSeekTarget(95, true), 90.0);
        QCOMPARE(state.clampedSeekTarget(95, false), 95.0);
        QCOMPARE(state.clampedSeekTarget(-3, false), 0.0);
        QCOMPARE(state.capStopLimit(0), std::optional<double>(90));
        state.segments = {{0, 90.08, true}};
        // The segment is only 0.08 s longer than the cap, too little for a stop, so there is no
        // limit.
        QCOMPARE(state.capStopLimit(0), std::nullopt);
    }

    void caps()
    {
        auto state = SmartVideoSplitterScreenState::opening(100, 90);
        state.customSafetyText = QStringLiteral("abc");
        state.selectCustomCap();
        // Unreadable text falls back to 60. Choosing the custom cap must always give a usable
        // value, so "2" is raised to 5 here, whereas capFromCustomText() ignores it during typing.
        QCOMPARE(state.safetyCapSeconds, 60.0);
        state.customSafetyText = QStringLiteral("2");
        state.selectCustomCap();
        QCOMPARE(state.safetyCapSeconds, 5.0);
        state.customSafetyText = QStringLiteral("9999");
        state.selectCustomCap();
        QCOMPARE(state.safetyCapSeconds, 3600.0);
        state.capStopSuppressed = true;
        state.setCap(0);
        // Setting 0 keeps the custom flag, which is how the mode toggle knows which cap to bring
        // back.
        QVERIFY(state.isCustomCap);
        QVERIFY(!state.capStopSuppressed);
        state.selectPresetCap();
        QVERIFY(!state.isCustomCap);
        QCOMPARE(state.safetyCapSeconds, 90.0);
    }

    void durationReports()
    {
        auto state = SmartVideoSplitterScreenState::opening(0, 90);
        QVERIFY(!state.isDurationKnown);
        // Reports come in milliseconds: 200040 is 200.04 s, rounded to 200.0.
        QVERIFY(state.adoptReportedDuration(200040));
        QVERIFY(state.isDurationKnown);
        QCOMPARE(bounds(state.segments), (Ranges{{0, 200}}));
        // 200030 also rounds to 200.0, so nothing changes and the result is false.
        QVERIFY(!state.adoptReportedDuration(200030));
        state.playheadSeconds = 50;
        QVERIFY(state.splitAtPlayhead());
        // The new duration is accepted, but once the user has split the video the segments are
        // left alone.
        QVERIFY(state.adoptReportedDuration(300000));
        QCOMPARE(state.segments.last().endSeconds, 200.0); // a split list keeps its end
    }
};

// No widget is used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestSplitterSegmentRules)
#include "tst_splitter_segment_rules.moc"
