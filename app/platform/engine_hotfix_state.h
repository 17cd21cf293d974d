#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// A failure that ends a whole hotfix check (its message may be shown in logs).
class HotfixError : public std::runtime_error
{
public:
    explicit HotfixError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// What the hotfix folder holds and when it was last checked, as kept in
// hotfix_state.json. A value: every change makes a new one.
struct EngineHotfixState
{
    qint64 rulesVersion = 1;
    qint64 downloaderVersion = 0;
    qint64 hotfixRulesVersion = 0;  // only carried over
    QString ytdlpVersion;
    QString manifestEtag;
    std::optional<QDateTime> lastCheckUtc;
    std::optional<QDateTime> lastYtdlpCheckUtc;
    std::optional<QDateTime> lastSelfHealUtc;

    QJsonObject toJson() const;
    // None when a number field holds another JSON type: the whole file is
    // then unusable. Missing keys take their defaults.
    static std::optional<EngineHotfixState> fromJson(const QJsonObject &json);

    bool operator==(const EngineHotfixState &) const = default;
};

// The outcome of one check. The versions are set only with their flag.
struct EngineHotfixCheckResult
{
    bool rulesUpdated = false;
    bool downloaderUpdated = false;
    bool ytdlpUpdated = false;
    std::optional<QString> newYtdlpVersion;
    std::optional<qint64> newRulesVersion;
    std::optional<qint64> newDownloaderVersion;

    bool anyUpdated() const { return rulesUpdated || downloaderUpdated || ytdlpUpdated; }
    static EngineHotfixCheckResult failure() { return {}; }

    bool operator==(const EngineHotfixCheckResult &) const = default;
};

namespace HotfixJson {
// A JSON number as an integer (a fraction cut off); none for any other type.
std::optional<qint64> integerOf(const QJsonValue &value);
// A number field: its default when missing or null, none for another type.
std::optional<qint64> numberField(const QJsonObject &object, const QString &key, qint64 fallback);
// A text field: the string, or empty for anything else.
QString textField(const QJsonObject &object, const QString &key);
// Any JSON value as text: a string as it is, a number in decimal, a boolean
// as true/false, null as empty, a list or object as compact JSON.
QString anyAsText(const QJsonValue &value);
// ISO-8601 UTC with milliseconds and "Z"; null for none.
QJsonValue timeToJson(const std::optional<QDateTime> &time);
// A valid ISO-8601 time turned into UTC; none for anything else.
std::optional<QDateTime> timeFromJson(const QJsonValue &value);
}
