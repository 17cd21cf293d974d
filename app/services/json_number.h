#pragma once

#include <QJsonValue>

// A real number truncated towards zero into 64 bits; NaN gives 0 and values
// beyond the range are clamped (a plain cast would be undefined).
qint64 truncatedInteger(double value);

// A JSON number truncated to an integer. Whole numbers stay exact (never
// through a double); anything that is not a number gives 0.
qint64 jsonTruncatedInteger(const QJsonValue &value);
