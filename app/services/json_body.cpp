/*
 * Turns each member's value into JSON text when it is added, and joins the stored texts in that
 * order when the body is written. Nested bodies go in as finished text, so their key order
 * survives too.
 */
#include "services/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

JsonBody JsonBody::fromObject(const QJsonObject &object)
{
    JsonBody body;
    for (auto it = object.begin(); it != object.end(); ++it)
        body.add(it.key(), it.value());
    return body;
}

QByteArray JsonBody::compact(const QJsonValue &value)
{
    // QJsonDocument holds only arrays and objects: write the value inside a
    // one-element array and take the brackets off.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

JsonBody &JsonBody::add(const QString &key, const QJsonValue &value)
{
    // Keys are not compared with earlier ones, so a key added twice is written twice.
    m_members.append({key, compact(value)});
    return *this;
}

JsonBody &JsonBody::add(const QString &key, const JsonBody &object)
{
    m_members.append({key, object.toJson()});
    return *this;
}

QStringList JsonBody::keys() const
{
    QStringList keys;
    for (const auto &member : m_members)
        keys.append(member.first);
    return keys;
}

QByteArray JsonBody::toJson() const
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        // The key passes through the same writer as a value, which adds the quotes and escapes.
        text += compact(m_members[i].first);
        text += ':';
        text += m_members[i].second;
    }
    text += '}';
    return text;
}
