#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object whose members keep the order they were added in (QJsonObject
// sorts its keys), for request bodies that are written in a fixed key order.
class JsonBody
{
public:
    JsonBody() = default;
    // The members of object, in QJsonObject's order.
    static JsonBody fromObject(const QJsonObject &object);

    JsonBody &add(const QString &key, const QJsonValue &value);
    JsonBody &add(const QString &key, const JsonBody &object);

    bool isEmpty() const { return m_members.isEmpty(); }
    QStringList keys() const;
    // Compact JSON text; a number that is not finite is written as null.
    QByteArray toJson() const;

    static QByteArray compact(const QJsonValue &value);

private:
    QList<QPair<QString, QByteArray>> m_members; // key and its value's JSON text
};
