/*
 * Applies the editing rules to the splitter's segment list, which split, merge, drag, reset and
 * grid operations change in place. Times are kept in seconds and rounded to tenths, but compared
 * as integer milliseconds with small tolerances, so floating-point noise does not decide a case. A
 * cap above 0 limits what splitting, merging, dragging, seeking and exporting yield, and a cap of
 * 0 or less lifts those limits. The list is expected to hold at least one segment, which opening()
 * sets up.
 */
#include "splitter/smart_video_splitter_state.h"

#include <algorithm>
#include <cmath>

using SplitterTime::ms;
using SplitterTime::roundToTenth;

SmartVideoSplitterScreenState SmartVideoSplitterScreenState::opening(double initialDurationSeconds, int capSeconds)
{
    SmartVideoSplitterScreenState state;
    state.isDurationKnown = initialDurationSeconds > 0;
    // Without a duration the single segment gets a placeholder length of 1.0 s;
    // adoptOpenedDuration or adoptReportedDuration stretches it once the player knows more.
    state.durationSeconds = state.isDurationKnown ? roundToTenth(initialDurationSeconds) : 1.0;
    // 0 and negative caps become 90 as well, so the editor never opens in free cutting; setCap can
    // switch to it later.
    const int cap = capSeconds < 1 ? 90 : capSeconds;
    state.safetyCapSeconds = cap;
    state.isCustomCap = cap != 90;
    state.customSafetyText = state.isCustomCap ? QString::number(cap) : QStringLiteral("60");
    state.segments = {{0, state.durationSeconds, true}};
    return state;
}

int SmartVideoSplitterScreenState::selectedSegmentIndex() const
{
    // The inner max keeps the bounds of std::clamp in order when the list is empty. The result is
    // then 0, which is no valid index.
    return std::clamp(selectedIndex, 0, std::max(0, int(segments.size()) - 1));
}

int SmartVideoSplitterScreenState::includedCount() const
{
    return int(std::count_if(segments.begin(), segments.end(), [](const auto &s) { return s.included; }));
}

double SmartVideoSplitterScreenState::timelineTrackWidth() const
{
    // The width depends on the zoom alone, not on the duration: zoom 1 gives 459 pixels, and the
    // floor of 240 holds below a zoom of about 0.52.
    return std::max(240.0, 340 * zoom * 1.35);
}

int SmartVideoSplitterScreenState::findSegmentIndexForTime(double seconds) const
{
    const qint64 t = ms(seconds);
    for (int i = 0; i < segments.size(); ++i) {
        const auto &s = segments.at(i);
        // Ends are exclusive, so a time on a boundary belongs to the right-hand segment: with 0-5
        // and 5-10, 5.0 gives index 1. The last segment also takes times past its end.
        if (t >= ms(s.startSeconds) - 10 && (t < ms(s.endSeconds) || i == segments.size() - 1))
            return i;
    }
    return selectedSegmentIndex();
}

void SmartVideoSplitterScreenState::adoptOpenedDuration(qint64 durationMs)
{
    if (durationMs < 1)
        return;
    durationSeconds = roundToTenth(durationMs / 1000.0);
    isDurationKnown = true;
    // Only an uncut list follows the new duration. Once there are several segments, their
    // boundaries stay where the user put them.
    if (segments.size() == 1 && segments.first().startSeconds == 0)
        segments.first().endSeconds = durationSeconds;
}

bool SmartVideoSplitterScreenState::adoptReportedDuration(qint64 durationMs)
{
    if (durationMs <= 0)
        return false;
    const double d = roundToTenth(durationMs / 1000.0);
    const bool wasKnown = isDurationKnown;
    isDurationKnown = true;
    // Both values lie on tenths, so this means they are equal. The first report still returns
    // true, because the duration has become known even if its value matches.
    if (std::abs(ms(d) - ms(durationSeconds)) < 50)
        return !wasKnown;
    durationSeconds = d;
    if (segments.size() == 1 && segments.first().startSeconds == 0)
        segments.first().endSeconds = d;
    return true;
}

bool SmartVideoSplitterScreenState::splitAtPlayhead()
{
    double t = roundToTenth(playheadSeconds);
    const int i = findSegmentIndexForTime(t);
    EditableVideoSegment &s = segments[i];
    // A cut beyond the cap is pulled back to it: in a segment 0-200 with a cap of 90, a playhead
    // at 120 cuts at 90.
    if (hasCap() && ms(t) - ms(s.startSeconds) > ms(safetyCapSeconds) + 50)
        t = roundToTenth(s.startSeconds + safetyCapSeconds);
    // Checked after the pull, since the cap limit may itself lie too close to the end: in 0-90.3 a
    // playhead at 90.2 moves to 90.0, leaves 0.3 s and is refused. Nothing has been changed by
    // then.
    if (ms(t) - ms(s.startSeconds) < 500 || ms(s.endSeconds) - ms(t) < 500)
        return false;
    // Taken before the left part's end is overwritten. The insert below may move the list's
    // storage, so the reference s must not be used after it.
    const EditableVideoSegment second{t, s.endSeconds, s.included};
    s.endSeconds = t;
    segments.insert(i + 1, second);
    selectedIndex = i;
    playheadSeconds = t;
    isPlaying = false;
    capStopSuppressed = false;
    return true;
}

// Works out what mergeAdjacentPair would do without changing the list. The indexes are not checked
// here, so they must be valid. With a cap of 90, merging 0-60 and 60-130 gives a length of 90 and
// a remainder of 40.
std::pair<double, double> SmartVideoSplitterScreenState::previewMergeResult(int i, int j) const
{
    const double a = segments.at(i).startSeconds;
    const double b = segments.at(j).endSeconds;
    if (hasCap() && ms(b) - ms(a) > ms(safetyCapSeconds) + 50) {
        const double d = roundToTenth(a + safetyCapSeconds);
        return {d - a, roundToTenth(b - d)};
    }
    return {b - a, 0};
}

std::optional<SmartVideoSplitterScreenState::MergeOutcome> SmartVideoSplitterScreenState::mergeAdjacentPair(int i, int j)
{
    if (i < 0 || j >= segments.size() || j != i + 1)
        return std::nullopt;
    const double a = segments.at(i).startSeconds;
    const double b = segments.at(j).endSeconds;
    // d is where the merged segment ends: the cap limit if the pair is longer than the cap by over
    // 50 ms, otherwise the end of the second segment.
    const double d = hasCap() && ms(b) - ms(a) > ms(safetyCapSeconds) + 50 ? roundToTenth(a + safetyCapSeconds) : b;
    const double r = roundToTenth(b - d);
    segments[i].endSeconds = d;
    segments[i].included = segments.at(i).included || segments.at(j).included;
    // A real remainder stays in the list as segment j with its own included flag, only starting
    // later. Otherwise j is swallowed whole and removed.
    if (ms(r) > 50)
        segments[j].startSeconds = d;
    else
        segments.removeAt(j);
    selectedIndex = i;
    isPlaying = false;
    capStopSuppressed = false;
    return MergeOutcome{a, ms(r) > 50 ? r : 0};
}

std::optional<double> SmartVideoSplitterScreenState::dragBoundary(int boundaryIndex, double deltaSeconds)
{
    if (boundaryIndex < 0 || boundaryIndex + 1 >= segments.size())
        return std::nullopt;
    EditableVideoSegment &left = segments[boundaryIndex];
    EditableVideoSegment &right = segments[boundaryIndex + 1];
    const double lower = left.startSeconds + 0.5;
    double upper = right.endSeconds - 0.5;
    if (hasCap())
        upper = std::min(upper, left.startSeconds + safetyCapSeconds);
    // When the two segments together are shorter than 1 s the bounds would cross, which std::clamp
    // does not allow. With left starting at 10 and right ending at 10.8, both bounds become 10.5.
    upper = std::max(lower, upper);
    const double boundary = roundToTenth(std::clamp(left.endSeconds + deltaSeconds, lower, upper));
    selectedIndex = boundaryIndex;
    left.endSeconds = boundary;
    right.startSeconds = boundary;
    return boundary;
}

void SmartVideoSplitterScreenState::toggleIncluded()
{
    EditableVideoSegment &s = segments[selectedSegmentIndex()];
    s.included = !s.included;
}

void SmartVideoSplitterScreenState::resetAllSplits()
{
    segments = {{0, roundToTenth(durationSeconds), true}};
    selectedIndex = 0;
    isPlaying = false;
}

void SmartVideoSplitterScreenState::applyInitialGridSplits()
{
    const double step = hasCap() ? safetyCapSeconds : 90;
    const qint64 duration = ms(durationSeconds);
    QList<EditableVideoSegment> grid;
    // Trace for 180.3 s and a step of 90: the first segment is 0-90; the next would end at 180,
    // but only 0.3 s would remain, so it runs to 180.3 and the loop stops.
    for (double b = 0; ms(b) < duration - 200;) {
        double e = roundToTenth(b + step);
        if (ms(e) > duration || duration - ms(e) < 400)
            e = roundToTenth(durationSeconds);
        grid.append({b, e, true});
        b = e;
    }
    // A video of 0.2 s or less never enters the loop, yet the list must not stay empty.
    if (grid.isEmpty())
        grid.append({0, roundToTenth(durationSeconds), true});
    segments = grid;
    selectedIndex = 0;
    isPlaying = false;
}

void SmartVideoSplitterScreenState::selectPresetCap()
{
    isCustomCap = false;
    safetyCapSeconds = 90;
    capStopSuppressed = false;
}

void SmartVideoSplitterScreenState::selectCustomCap()
{
    bool ok = false;
    const int value = customSafetyText.trimmed().toInt(&ok, 10);
    isCustomCap = true;
    // Text that is no whole number counts as 60, and numbers are held to 5-3600, so "3" gives 5.
    // The text itself is left as typed.
    safetyCapSeconds = std::clamp(ok ? value : 60, 5, 3600);
    capStopSuppressed = false;
}

void SmartVideoSplitterScreenState::setCap(double seconds)
{
    // Taken as it is, without the limits of selectCustomCap; 0 or less switches to free cutting.
    safetyCapSeconds = seconds;
    capStopSuppressed = false;
}

QList<TimeRange> SmartVideoSplitterScreenState::exportRanges() const
{
    QList<TimeRange> ranges;
    for (const EditableVideoSegment &s : segments) {
        if (!s.included)
            continue;
        const double length = std::clamp(s.endSeconds - s.startSeconds, 0.0, 999999.0);
        if (ms(length) < 300)
            continue;
        // With the slack of 100 ms, a 90.1 s segment is still exported in one piece under a cap of
        // 90.
        if (hasCap() && ms(length) > ms(safetyCapSeconds) + 100) {
            const qint64 end = ms(s.endSeconds);
            for (double e = s.startSeconds; ms(e) < end - 200;) {
                const double h = roundToTenth(e + safetyCapSeconds);
                // A tail under 0.3 s joins the chunk before it, so the last chunk may slightly
                // exceed the cap: 0-180.2 with a cap of 90 gives 0-90 and 90-180.2.
                const double chunkEnd = ms(h) <= end && end - ms(h) >= 300 ? h : s.endSeconds;
                ranges.append({e, chunkEnd});
                e = chunkEnd;
            }
        } else {
            ranges.append({s.startSeconds, s.endSeconds});
        }
    }
    return ranges;
}

double SmartVideoSplitterScreenState::clampedSeekTarget(double seconds, bool enforceSafetyClamp) const
{
    double t = roundToTenth(std::clamp(seconds, 0.0, durationSeconds));
    if (enforceSafetyClamp && hasCap()) {
        const EditableVideoSegment &s = selectedSegment();
        // The limit counts from the start of the selected segment, whichever segment the target
        // lies in. With 0-200 selected and a cap of 90, a seek to 120 lands on 90.
        const double limit = std::min(durationSeconds, s.startSeconds + safetyCapSeconds);
        if (ms(s.endSeconds) > ms(limit) + 90 && ms(t) > ms(limit))
            t = roundToTenth(limit);
    }
    return t;
}

std::optional<double> SmartVideoSplitterScreenState::capStopLimit(int index) const
{
    if (!hasCap() || index < 0 || index >= segments.size())
        return std::nullopt;
    const EditableVideoSegment &s = segments.at(index);
    const double limit = roundToTenth(s.startSeconds + safetyCapSeconds);
    if (ms(s.endSeconds) > ms(limit) + 80)
        return limit;
    return std::nullopt;
}

std::pair<double, double> SmartVideoSplitterScreenState::previewRange(bool tail) const
{
    const EditableVideoSegment &s = segments.at(std::clamp(selectedIndex, 0, int(segments.size()) - 1));
    // The preview ends at the cap, and its tail is the last 3 s before that end: 0-200 with a cap
    // of 90 gives 87-90. A segment shorter than 3 s plays from its start.
    const double end = hasCap() ? std::min(s.endSeconds, s.startSeconds + safetyCapSeconds) : s.endSeconds;
    const double start = tail ? roundToTenth(std::max(s.startSeconds, end - 3)) : s.startSeconds;
    return {start, end};
}

QString SmartVideoSplitterScreenState::capWhole(double capSeconds)
{
    // Cuts the fraction off instead of rounding, so 90.9 shows as 90.
    return QString::number(qint64(std::trunc(capSeconds)));
}

QString SmartVideoSplitterScreenState::mergeToast(int i, const MergeOutcome &outcome) const
{
    // Parts are numbered from 1 and the remainder follows the merged segment, so merging into
    // index 0 names it part 2.
    if (outcome.remainderSeconds > 0)
        return QStringLiteral("تم الدمج والاقتطاع عند سقف الأمان (") + capWhole(safetyCapSeconds)
            + QStringLiteral(" ث) • الباقي ") + MediaConverterService::formatPreciseTime(outcome.remainderSeconds)
            + QStringLiteral(" أصبح الجزء #") + QString::number(i + 2);
    return QStringLiteral("تم دمج الجزأين في الجزء #") + QString::number(i + 1);
}

QString SmartVideoSplitterScreenState::capStopToast() const
{
    return QStringLiteral("توقف عند سقف الأمان (") + capWhole(safetyCapSeconds)
        + QStringLiteral(" ث) • اضغط \"قص\" أو ارجع 0.1 ث لنهاية الجملة");
}

QString SmartVideoSplitterScreenState::playRefusedToast() const
{
    return QStringLiteral("وصلت لسقف الأمان (") + capWhole(safetyCapSeconds)
        + QStringLiteral(" ث) لهذا الجزء • اضغط \"قص\" لبدء الجزء التالي");
}
