#pragma once

#include <QString>

#include <array>

// The trimmer's arithmetic on whole seconds. A total of 0 means the
// inspection gave no duration: then no end lies beyond it.
namespace YouTubeTrimRules {

// The range the card starts with when the video has no known duration.
inline constexpr qint64 defaultSpanSeconds = 180;
inline constexpr int maxHours = 99;
inline constexpr int maxMinutesOrSeconds = 59;

// "mm:ss", or "hh:mm:ss" from one hour on; negative counts as 0.
QString formatDuration(qint64 seconds);

qint64 totalSeconds(qint64 hours, qint64 minutes, qint64 seconds);

// The hour fields are shown only for videos of an hour or more.
bool hasHours(qint64 total);
bool isRangeOrderValid(qint64 start, qint64 end);
bool isBeyondTotal(qint64 end, qint64 total);
// At least one second long and not past the end of the video.
bool isSelectionValid(qint64 start, qint64 end, qint64 total);

// The verdict line under the fields; the first failing test speaks.
QString verdictText(qint64 start, qint64 end, qint64 total);

// Hours, minutes and seconds of the end after a reset: the whole video, or
// the default span when its length is unknown. The hours are not clamped.
std::array<qint64, 3> fullRangeEnd(qint64 total);

} // namespace YouTubeTrimRules
