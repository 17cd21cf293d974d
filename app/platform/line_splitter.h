#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Splits a byte stream into lines: a line feed, a carriage return, or both
// together end a line. A line longer than the cap is dropped whole and the
// text after its end is read on, so one runaway line cannot eat the memory.
class LineSplitter
{
public:
    explicit LineSplitter(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    // The lines completed by this chunk.
    QByteArrayList feed(const QByteArray &chunk);
    // The unterminated rest at the end of the stream, as a last line (when any).
    QByteArrayList finish();

private:
    void append(const char *data, qsizetype size);

    qsizetype m_maxLineBytes;
    QByteArray m_partial;
    bool m_dropping = false;     // inside a line past the cap
    bool m_afterCarriageReturn = false;
};
