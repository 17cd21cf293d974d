/*
 * Converts between whole seconds and clock fields, and judges whether a trim range is usable. The
 * verdict text and the yes-or-no answer share one end-of-video test, so they accept the same
 * ranges. Nothing here keeps state, so calls may come in any order.
 */
#include "services/youtube_trim_rules.h"

namespace YouTubeTrimRules {

namespace {
QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString formatDuration(qint64 seconds)
{
    const qint64 s = qMax<qint64>(0, seconds);
    const qint64 hours = s / 3600;
    // 3725 seconds give 01:02:05. From 100 hours on the hours take three digits, since padding
    // does not cut.
    const QString minutesAndSeconds = twoDigits((s % 3600) / 60) + QLatin1Char(':') + twoDigits(s % 60);
    if (hours == 0)
        return minutesAndSeconds;
    return twoDigits(hours) + QLatin1Char(':') + minutesAndSeconds;
}

qint64 totalSeconds(qint64 hours, qint64 minutes, qint64 seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

bool hasHours(qint64 total)
{
    return total >= 3600;
}

bool isRangeOrderValid(qint64 start, qint64 end)
{
    return end - start > 0;
}

bool isBeyondTotal(qint64 end, qint64 total)
{
    return total > 0 && end > total;
}

bool isSelectionValid(qint64 start, qint64 end, qint64 total)
{
    return end - start >= 1 && !isBeyondTotal(end, total);
}

QString verdictText(qint64 start, qint64 end, qint64 total)
{
    if (!isRangeOrderValid(start, end))
        return QStringLiteral("تنبيه: يجب أن يكون وقت النهاية بعد وقت البداية!");
    if (isBeyondTotal(end, total))
        return QStringLiteral("تنبيه: وقت النهاية يتجاوز المدة الإجمالية للفيديو (") + formatDuration(total)
            + QStringLiteral(")!");
    return QStringLiteral("مدة المقطع بعد الاقتطاف: ") + formatDuration(end - start);
}

std::array<qint64, 3> fullRangeEnd(qint64 total)
{
    // A total of 0 becomes 180 seconds, which is returned as 0, 3, 0.
    const qint64 n = total > 0 ? total : defaultSpanSeconds;
    return {n / 3600, (n % 3600) / 60, n % 60};
}

} // namespace YouTubeTrimRules
