#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// One call to the platform bridge, or one event sent back to its handler.
struct PlatformCall
{
    QString method;
    QVariantMap arguments;
};

// A platform call that cannot be carried out as asked: an argument of the
// wrong kind, or a reply of another type than the caller asked for.
class PlatformCallError : public std::runtime_error
{
public:
    explicit PlatformCallError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The argument map of one call, read the ways the method table names.
// A key whose value is null counts as missing.
class PlatformArguments
{
public:
    explicit PlatformArguments(QVariantMap arguments) : m_arguments(std::move(arguments)) {}

    bool has(const QString &key) const;

    // The value's text form (a text as it is, a number in decimal, a boolean
    // as true/false), or none when missing.
    std::optional<QString> text(const QString &key) const;
    QString textOr(const QString &key, const QString &fallback = QString()) const;
    // True only for the boolean true.
    bool boolean(const QString &key) const;
    // Compact JSON text of any value: "null", "3", "\"x\"", "{…}".
QString platformJsonText(const QJsonValue &value);
// A number truncated to an integer; none when missing. Another kind of
    // value throws PlatformCallError.
    std::optional<qint64> integer(const QString &key) const;
    qint64 integerOr(const QString &key, qint64 fallback) const;
    // A number as a real number, 0 when missing; another kind throws.
    double real(const QString &key) const;
    // The value as the caller gave it, for passing on to the engine.
    QJsonValue unchanged(const QString &key) const;
    // When the value is a list, each element as text (empty ones dropped when
    // asked); otherwise an empty list.
    QStringList textList(const QString &key, bool dropEmpty) const;

private:
    QVariant value(const QString &key) const;

    QVariantMap m_arguments;
};

// The text form of any argument or reply value (see PlatformArguments::text).
QString platformValueAsText(const QVariant &value);
// Compact JSON text of any value: "null", "3", "\"x\"", "{…}".
QString platformJsonText(const QJsonValue &value);
// A number truncated to an integer; anything else (or a number beyond the
// 64-bit range) throws PlatformCallError naming `key`.
qint64 platformValueAsInteger(const QVariant &value, const QString &key);
