#pragma once

#include <QString>

// A left-to-right value (a path, a version, a host name) isolated inside
// right-to-left text, so its own order survives.
inline QString ltrIsolated(const QString &value)
{
    return QChar(0x2066) + value + QChar(0x2069);
}
