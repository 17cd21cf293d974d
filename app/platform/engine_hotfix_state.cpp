#include "platform/engine_hotfix_state.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace HotfixJson {

std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers parsed from JSON are kept exact; only fractions go through a double.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double truncated = std::trunc(value.toDouble());
    if (std::isnan(truncated))
        return 0;
    if (truncated >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (truncated <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(truncated);
}

std::optional<qint64> numberField(const QJsonObject &object, const QString &key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return integerOf(value);
}

QString textField(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

QString anyAsText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QJsonValue timeToJson(const std::optional<QDateTime> &time)
{
    if (!time)
        return QJsonValue::Null;
    return time->toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> timeFromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace HotfixJson

using namespace HotfixJson;

QJsonObject EngineHotfixState::toJson() const
{
    return {{"rules_version", rulesVersion},
            {"downloader_version", downloaderVersion},
            {"hotfix_rules_version", hotfixRulesVersion},
            {"ytdlp_version", ytdlpVersion},
            {"manifest_etag", manifestEtag},
            {"last_check_utc", timeToJson(lastCheckUtc)},
            {"last_ytdlp_check_utc", timeToJson(lastYtdlpCheckUtc)},
            {"last_self_heal_utc", timeToJson(lastSelfHealUtc)}};
}

std::optional<EngineHotfixState> EngineHotfixState::fromJson(const QJsonObject &json)
{
    const EngineHotfixState defaults;
    const auto rules = numberField(json, "rules_version", defaults.rulesVersion);
    const auto downloader = numberField(json, "downloader_version", defaults.downloaderVersion);
    const auto hotfixRules = numberField(json, "hotfix_rules_version", defaults.hotfixRulesVersion);
    if (!rules || !downloader || !hotfixRules)
        return std::nullopt;
    EngineHotfixState state;
    state.rulesVersion = *rules;
    state.downloaderVersion = *downloader;
    state.hotfixRulesVersion = *hotfixRules;
    state.ytdlpVersion = textField(json, "ytdlp_version");
    state.manifestEtag = textField(json, "manifest_etag");
    state.lastCheckUtc = timeFromJson(json.value("last_check_utc"));
    state.lastYtdlpCheckUtc = timeFromJson(json.value("last_ytdlp_check_utc"));
    state.lastSelfHealUtc = timeFromJson(json.value("last_self_heal_utc"));
    return state;
}
