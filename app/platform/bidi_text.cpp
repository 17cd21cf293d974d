/*
 * Wraps left-to-right values in Unicode isolate characters, either a whole value or the runs that
 * one regular expression finds in a text.
 */
#include "platform/bidi_text.h"

#include <QRegularExpression>

QString isolatedLeftToRight(const QString &value)
{
    if (value.isEmpty())
        return value;
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + value + QChar(0x2069);
}

QString isolateLeftToRightRuns(const QString &text)
{
    // Alternatives are tried in order at each position. Links come first and run to the next
    // blank, so a date or version inside a link stays part of it.
    static const QRegularExpression runs(QStringLiteral(
        R"((?:https?|wss?|ftp)://[^\s\x{2066}-\x{2069}]*)"                 // links
        R"(|\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}(?::\d{2})?)?)"                 // dates
        R"(|\d+(?:[.,]\d+)?\s?(?:[KMGT]i?B|B)(?:/s)?(?![A-Za-z]))"        // sizes and speeds
        R"(|(?<![\w.])v?\d+(?:\.\d+)+(?:\+\d+)?(?![\w.]))"               // versions
        R"(|(?<![\w/:.])(?:[A-Za-z]:\\|/)[^\s/\\]+(?:[/\\][^\s/\\]*)+)")); // paths
    QString out;
    qsizetype last = 0;
    for (auto it = runs.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        // `last` is not moved here, so the skipped run is copied unchanged with the next stretch
        // of plain text.
        if (start > 0 && text.at(start - 1) == QChar(0x2066))
            continue;
        out += QStringView(text).mid(last, start - last);
        out += isolatedLeftToRight(match.captured());
        last = match.capturedEnd();
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}
