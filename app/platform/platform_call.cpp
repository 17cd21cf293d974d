/*
 * Reads call arguments out of a QVariantMap and converts values to text, integers or JSON. The
 * readers all go through value(), which makes a null and a missing key look the same. The text
 * readers accept any kind of value, the number readers throw PlatformCallError for a wrong kind,
 * and boolean and textList answer false or an empty list instead.
 */
#include "platform/platform_call.h"

#include "platform/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

bool isNumber(const QVariant &value)
{
    // Tests the stored type, not whether a conversion would work, so neither the text "12" nor a
    // boolean counts as a number.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void notANumber(const QString &key, const QVariant &value)
{
    throw PlatformCallError(QStringLiteral("argument \"%1\" is not a number (%2)")
                                .arg(key, QString::fromLatin1(value.typeName())));
}

} // namespace

QString platformJsonText(const QJsonValue &value)
{
    // QJsonDocument holds only objects and arrays; any other value is written
    // inside a one-element array and taken back out.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: for 3 the array text is "[3]", three bytes long, and mid(1, 1)
    // leaves "3".
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString platformValueAsText(const QVariant &value)
{
    return jsonValueAsText(QJsonValue::fromVariant(value));
}

qint64 platformValueAsInteger(const QVariant &v, const QString &key)
{
    if (!isNumber(v))
        notANumber(key, v);
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        // An unsigned value above 9223372036854775807 would turn negative in the cast, so it is
        // refused first.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            notANumber(key, v);
        return qint64(v.toULongLong());
    }
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return v.toLongLong();
    // Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. Infinity and NaN pass through trunc and
    // must be stopped before the cast, which is undefined for them and for values out of range.
    const double number = std::trunc(v.toDouble());
    // 2^63 is exactly representable; anything at or beyond it is out of range.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        notANumber(key, v);
    return static_cast<qint64>(number);
}

QVariant PlatformArguments::value(const QString &key) const
{
    const QVariant v = m_arguments.value(key);
    // Null becomes invalid here, so the readers need to test only isValid().
    return v.isNull() ? QVariant() : v;
}

bool PlatformArguments::has(const QString &key) const
{
    return value(key).isValid();
}

std::optional<QString> PlatformArguments::text(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return platformValueAsText(v);
}

QString PlatformArguments::textOr(const QString &key, const QString &fallback) const
{
    return text(key).value_or(fallback);
}

bool PlatformArguments::boolean(const QString &key) const
{
    const QVariant v = value(key);
    // The type is tested first because toBool alone would also turn the number 1 into true.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

std::optional<qint64> PlatformArguments::integer(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    return platformValueAsInteger(v, key);
}

qint64 PlatformArguments::integerOr(const QString &key, qint64 fallback) const
{
    return integer(key).value_or(fallback);
}

double PlatformArguments::real(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return 0.0;
    if (!isNumber(v))
        notANumber(key, v);
    return v.toDouble();
}

QJsonValue PlatformArguments::unchanged(const QString &key) const
{
    return QJsonValue::fromVariant(value(key));
}

QStringList PlatformArguments::textList(const QString &key, bool dropEmpty) const
{
    const QVariant v = value(key);
    QStringList texts;
    // A single text is not taken as a list of one: it gives an empty list.
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return texts;
    for (const QVariant &element : v.toList()) {
        const QString elementText = platformValueAsText(element);
        // With dropEmpty, "a", "" and "b" give two texts; without it all three stay and keep their
        // positions.
        if (!dropEmpty || !elementText.isEmpty())
            texts.append(elementText);
    }
    return texts;
}
