/*
 * Converts numbers to 64 bits, going through a double only when no exact integer is available.
 */
#include "services/json_number.h"

#include <cmath>
#include <limits>

qint64 truncatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; everything from it on is out of range.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

qint64 jsonTruncatedInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    // The lowest integer doubles as the failure mark. A value that really is -2^63 takes the
    // double path below and still comes out as itself.
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(notWhole);
    if (whole != notWhole)
        return whole;
    return truncatedInteger(value.toDouble());
}
