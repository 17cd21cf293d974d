#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// How the backend services read the values of a row: null counts as missing,
// texts are taken "as text" (a number in decimal, a boolean as true/false).
namespace BackendValues {

bool isMissing(const QJsonValue &value);
// The value's text form; none when missing, an object or a list.
std::optional<QString> text(const QJsonValue &value);
QString textOr(const QJsonValue &value, const QString &fallback = {});
// A number truncated to an integer; none when missing or not a number.
std::optional<qint64> truncatedInteger(const QJsonValue &value);
std::optional<double> real(const QJsonValue &value);
// The boolean true or the text "true".
bool isTrueOrTrueText(const QJsonValue &value);
// An object as it is, or the object that a text holds as JSON.
std::optional<QJsonObject> objectOrJsonText(const QJsonValue &value);

} // namespace BackendValues
