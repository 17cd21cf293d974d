/*
 * Converts between time and pixels on the timeline's track and places segment boxes, cap marker,
 * boundary handle and thumbnail tiles with it. The functions keep no state; those that place
 * something by time take a TrackMapping, whose constructor makes the duration and width fit to
 * calculate with.
 */
#include "splitter/splitter_timeline_geometry.h"

#include "splitter/smart_video_splitter_state.h"

#include <algorithm>
#include <cmath>

namespace SplitterTimelineGeometry {

double effectiveDuration(double durationSeconds)
{
    return std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 1;
}

// A duration above 0 makes the division in xForTime() possible; the width may still be 0, which
// the conversions back to time check for.
TrackMapping::TrackMapping(double duration, double width)
    : durationSeconds(effectiveDuration(duration))
    , trackWidth(std::max(0.0, width))
{
}

double TrackMapping::xForTime(double seconds) const
{
    return seconds / durationSeconds * trackWidth;
}

// With 60 s on 1200 px, offset 300 gives 15 s and offset 1500 is held at 60 s.
double TrackMapping::timeForOffset(double offset) const
{
    if (trackWidth <= 0)
        return 0;
    return std::clamp(offset, 0.0, trackWidth) / trackWidth * durationSeconds;
}

// Not clamped, as a distance may be negative: on the same track -20 px is -1 s.
double TrackMapping::timeForDistance(double dx) const
{
    return trackWidth > 0 ? dx / trackWidth * durationSeconds : 0;
}

QRectF segmentBox(const EditableVideoSegment &segment, const TrackMapping &track)
{
    // On that track 0.1 s would be 2 px wide, so the box is widened to 4.
    const double width = std::max(minBoxWidth, track.xForTime(segment.endSeconds - segment.startSeconds));
    return QRectF(track.xForTime(segment.startSeconds), boxTop, width, boxHeight);
}

bool showsGrips(bool selected, const QRectF &box)
{
    return selected && box.width() > gripMinBoxWidth;
}

std::optional<CapMarker> capMarker(const QList<EditableVideoSegment> &segments, int selectedIndex,
                                   double safetyCapSeconds, const TrackMapping &track)
{
    // Written as a negation so that a cap that is not a number is refused too.
    if (!(safetyCapSeconds > 0) || selectedIndex < 0 || selectedIndex >= segments.size())
        return std::nullopt;
    const EditableVideoSegment &selected = segments.at(selectedIndex);
    const double capEnd = selected.startSeconds + safetyCapSeconds;
    if (capEnd > track.durationSeconds)
        return std::nullopt;
    const double xc = track.xForTime(capEnd);
    const double xe = track.xForTime(selected.endSeconds);
    CapMarker marker;
    marker.left = std::clamp(xc - 1, 0.0, std::max(0.0, track.trackWidth - 2));
    marker.label = SmartVideoSplitterScreenState::capWhole(safetyCapSeconds) + QLatin1Char('s');
    // A segment from 10 to 50 s with a cap of 30 s has xc = 800 and xe = 1000: the marker's left
    // is 799 and the shade is 200 px wide.
    if (xe > xc + 2)
        marker.shade = QRectF(xc, boxTop, xe - xc, boxHeight);
    return marker;
}

QRectF boundaryHandle(const EditableVideoSegment &before, const TrackMapping &track)
{
    const double centre = track.xForTime(before.endSeconds);
    // The inner maximum keeps the upper limit from falling below 0 on a track narrower than the
    // handle, which std::clamp does not allow.
    const double left = std::clamp(centre - handleWidth / 2, 0.0, std::max(0.0, track.trackWidth - handleWidth));
    return QRectF(left, handleTop, handleWidth, handleHeight);
}

int thumbnailTileCount(int imageCount, double trackWidth)
{
    if (imageCount <= 0)
        return 0;
    // 1200 px give 27 tiles for 10 images, but 40 tiles for 40 images.
    return std::max(imageCount, int(std::lround(std::max(0.0, trackWidth) / tilePitch)));
}

int thumbnailImageForTile(int tile, int tileCount, int imageCount)
{
    if (imageCount <= 0 || tileCount <= 0)
        return 0;
    // Spreads the images evenly: of 27 tiles and 10 images, tile 13 shows image 4 (13 / 27 * 10 =
    // 4.8).
    const int index = int(std::floor(double(tile) / tileCount * imageCount));
    return std::clamp(index, 0, imageCount - 1);
}

} // namespace SplitterTimelineGeometry
