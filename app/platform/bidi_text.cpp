#include "platform/bidi_text.h"

QString isolatedLeftToRight(const QString &value)
{
    if (value.isEmpty())
        return value;
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + value + QChar(0x2069);
}
