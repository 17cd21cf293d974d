#pragma once

#include "splitter/video_segment_model.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Where the moving timeline's layers lie on its track, as pure functions of
// the editor's values. Time runs left to right: time t lies at t / D × W, and
// the same number is the scroll offset that puts t under the playhead.
namespace SplitterTimelineGeometry {

inline constexpr double stripHeight = 88;
inline constexpr double boxTop = 22;
inline constexpr double boxHeight = 54;
inline constexpr double minBoxWidth = 4;
inline constexpr double gripMinBoxWidth = 28;
inline constexpr double gripWidth = 10;
inline constexpr double handleWidth = 24;
inline constexpr double handleTop = 20;
inline constexpr double handleHeight = 58;
inline constexpr double markerTop = 18;
inline constexpr double markerHeight = 62;
inline constexpr double tilePitch = 44;

// The duration every conversion uses: 1 s for one not above 0 or not a number.
double effectiveDuration(double durationSeconds);

struct TrackMapping
{
    double durationSeconds = 1; // effective
    double trackWidth = 0;

    TrackMapping(double duration, double width);
    double xForTime(double seconds) const;
    double timeForOffset(double offset) const; // clamped to the track
    double timeForDistance(double dx) const;
};

QRectF segmentBox(const EditableVideoSegment &segment, const TrackMapping &track);
bool showsGrips(bool selected, const QRectF &box);

struct CapMarker
{
    double left = 0;   // the marker's left edge (the line runs 1 px right of it)
    QString label;     // the cap in whole seconds and "s"
    std::optional<QRectF> shade; // the selected segment beyond its cap
};
// None in free mode, for an invalid selection and for a cap ending past the video.
std::optional<CapMarker> capMarker(const QList<EditableVideoSegment> &segments, int selectedIndex,
                                   double safetyCapSeconds, const TrackMapping &track);

// The handle on the boundary after segment boundaryIndex, kept on the track.
QRectF boundaryHandle(const EditableVideoSegment &before, const TrackMapping &track);

// Tiles of the thumbnail strip: none without images, else at least one per
// image and about one per 44 px.
int thumbnailTileCount(int imageCount, double trackWidth);
int thumbnailImageForTile(int tile, int tileCount, int imageCount);

} // namespace SplitterTimelineGeometry
