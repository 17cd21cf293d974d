/*
 * Scans an array's bytes once, tracking nesting depth and strings, and keeps the offset and length
 * of each top-level element. Reading one element later parses just that slice, so a malformed
 * element can pass the split and shows up when it is read.
 */
#include "services/json_array_elements.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<JsonArrayElements> JsonArrayElements::split(QByteArray utf8)
{
    JsonArrayElements elements;
    const char *text = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size && isBlank(text[i]))
        ++i;
    if (i == size || text[i] != '[')
        return std::nullopt;
    ++i;
    int depth = 0;
    bool inString = false;
    qsizetype start = -1;  // of the element being read
    qsizetype last = -1;   // its last character that is not blank
    bool expectElement = true;
    bool closed = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // A quote after a backslash must not close the string. A backslash as the last byte
            // steps past the end, so the array stays unclosed and the text is refused.
            if (c == '\\')
                ++i; // the escaped character, whatever it is
            else if (c == '"')
                inString = false;
            last = i;
            continue;
        }
        if (isBlank(c))
            continue;
        if (depth == 0 && (c == ',' || c == ']')) {
            if (start < 0) {
                // "[]" is the one place where no element stands before a bracket.
                if (c == ']' && expectElement && elements.m_spans.isEmpty()) {
                    closed = true;
                    ++i;
                    break;
                }
                return std::nullopt;
            }
            // The length ends at the last character that is not blank. In [1, "a"] the spans are
            // start 1 length 1 and start 4 length 3.
            elements.m_spans.append({start, last - start + 1});
            start = -1;
            if (c == ']') {
                closed = true;
                ++i;
                break;
            }
            // A closing bracket right after this comma finds no element and a span already stored,
            // so [1,] is refused.
            expectElement = true;
            continue;
        }
        if (start < 0) {
            if (!expectElement)
                return std::nullopt;
            start = i;
            expectElement = false;
        }
        last = i;
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth < 0)
                return std::nullopt;
        }
    }
    if (!closed || inString)
        return std::nullopt;
    for (; i < size; ++i)
        if (!isBlank(text[i]))
            return std::nullopt;
    // The scan pointer refers to this buffer, so the move comes last; the spans are offsets and
    // stay valid.
    elements.m_text = std::move(utf8);
    return elements;
}

QJsonValue JsonArrayElements::at(int index) const
{
    if (index < 0 || index >= m_spans.size())
        return QJsonValue();
    const Span span = m_spans[index];
    // Inside brackets, so any kind of value decodes.
    QByteArray one;
    one.reserve(span.length + 2);
    one.append('[').append(m_text.constData() + span.start, span.length).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(one);
    return document.isArray() ? document.array().at(0) : QJsonValue();
}
