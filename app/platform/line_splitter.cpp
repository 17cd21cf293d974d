#include "platform/line_splitter.h"

void LineSplitter::append(const char *data, qsizetype size)
{
    if (m_dropping || size == 0)
        return;
    if (m_partial.size() + size > m_maxLineBytes) {
        m_partial.clear();
        m_dropping = true;
        return;
    }
    m_partial.append(data, size);
}

QByteArrayList LineSplitter::feed(const QByteArray &chunk)
{
    QByteArrayList lines;
    const char *data = chunk.constData();
    const qsizetype size = chunk.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        const bool secondHalfOfCrLf = c == '\n' && m_afterCarriageReturn && i == start;
        m_afterCarriageReturn = c == '\r';
        if (secondHalfOfCrLf) {
            start = i + 1;
            continue;
        }
        append(data + start, i - start);
        if (!m_dropping)
            lines.append(m_partial);
        m_partial.clear();
        m_dropping = false;
        start = i + 1;
    }
    if (start < size) {
        m_afterCarriageReturn = false;
        append(data + start, size - start);
    }
    return lines;
}

QByteArrayList LineSplitter::finish()
{
    QByteArrayList lines;
    if (!m_partial.isEmpty() && !m_dropping)
        lines.append(m_partial);
    m_partial.clear();
    m_dropping = false;
    m_afterCarriageReturn = false;
    return lines;
}
