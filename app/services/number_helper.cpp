/*
 * Turns numbers into short display texts by formatting the magnitude, trimming it, grouping its
 * whole part and putting the sign back last.
 */
#include "services/number_helper.h"

#include <cmath>

namespace {

QString groupThousands(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // 1234567 gets them at i = 1 and i = 4, giving 1,234,567.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(digits.at(i));
    }
    return grouped;
}

} // namespace

QString NumberHelper::format(double number)
{
    if (!std::isfinite(number))
        return QStringLiteral("0");
    // The sign is taken before rounding, so -0.004 reads "-0".
    const bool negative = number < 0;
    const double magnitude = std::fabs(number);

    QString text;
    if (magnitude == std::floor(magnitude)) {
        // Never through an integer type: 1e20 must still print every digit.
        text = QString::number(magnitude, 'f', 0);
    } else {
        // Qt rounds the exact stored binary value (2.675 -> 2.67, 0.125 -> 0.13).
        text = QString::number(magnitude, 'f', 2);
        // The point stops this loop, so zeros of the whole part survive: 99.999 becomes "100.00",
        // then "100.", then "100".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString result = groupThousands(point < 0 ? text : text.left(point));
    if (point >= 0)
        result += text.mid(point);
    return negative ? QLatin1Char('-') + result : result;
}

QString NumberHelper::formatWhole(const QString &digits)
{
    // The sign must not be counted as a digit, or -123456 would read "-,123,456".
    if (digits.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + groupThousands(digits.mid(1));
    return groupThousands(digits);
}

QString NumberHelper::formatMb(double megabytes)
{
    return format(megabytes) + QStringLiteral(" MB");
}
