#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// The elements of a JSON array text, found without decoding them: each is
// decoded when it is read. A long answer (the history) then costs a scan of
// its bytes, not a tree of values, before its first rows are shown.
class JsonArrayElements
{
public:
    // None unless the text is one array: brackets and braces balanced,
    // strings closed, elements separated by commas, nothing after it.
    static std::optional<JsonArrayElements> split(QByteArray utf8);

    int size() const { return int(m_spans.size()); }
    bool isEmpty() const { return m_spans.isEmpty(); }
    // The element decoded; an element that is no JSON value reads as null.
    QJsonValue at(int index) const;

private:
    struct Span
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    QByteArray m_text;
    QList<Span> m_spans;
};
