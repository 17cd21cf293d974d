#pragma once

#include <QtGlobal>

#include <cmath>

// One editable time range of the splitter editor; the editor changes it in place.
struct EditableVideoSegment
{
    double startSeconds = 0;
    double endSeconds = 0;
    bool included = true;

    bool operator==(const EditableVideoSegment &) const = default;
};

// The editor's time arithmetic. Boundaries live on a grid of tenths, and the
// thresholds compare whole milliseconds: on doubles, 0.7 - 0.2 is
// 0.49999999999999994, which would refuse a split 0.5 s after a start.
namespace SplitterTime {

// To the nearest tenth, halves away from zero.
inline double roundToTenth(double seconds)
{
    return std::round(seconds * 10) / 10;
}

inline qint64 ms(double seconds)
{
    return std::llround(seconds * 1000);
}

} // namespace SplitterTime
