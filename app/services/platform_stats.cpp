/*
 * Holds download counts as an ordered list of name and count pairs, each name once. The
 * constructor enters the fixed names at 0, and both merges go through parseStored and add, which
 * appends unknown names at the end. That order also decides ties for the favourite.
 */
#include "services/platform_stats.h"

#include "services/backend_values.h"

#include <QJsonDocument>
#include <QJsonObject>

PlatformStats::PlatformStats()
{
    for (const QString &name : names())
        m_entries.append({name, 0});
}

const QStringList &PlatformStats::names()
{
    static const QStringList list{
        QStringLiteral("TikTok"),   QStringLiteral("Instagram"),   QStringLiteral("YouTube"),
        QStringLiteral("Facebook"), QStringLiteral("X / Twitter"), QStringLiteral("Pinterest"),
        QStringLiteral("Telegram"), QStringLiteral("Snapchat"),    QStringLiteral("Other"),
    };
    return list;
}

qint64 PlatformStats::count(const QString &name) const
{
    for (const auto &[key, value] : m_entries) {
        if (key == name)
            return value;
    }
    return 0;
}

void PlatformStats::add(const QString &name, qint64 by)
{
    for (auto &entry : m_entries) {
        if (entry.first == name) {
            entry.second += by;
            return;
        }
    }
    m_entries.append({name, by});
}

QList<QPair<QString, qint64>> PlatformStats::parseStored(const QJsonValue &stored)
{
    const std::optional<QJsonObject> object = BackendValues::objectOrJsonText(stored);
    QList<QPair<QString, qint64>> counts;
    if (!object)
        return counts;
    // QJsonObject iterates in key order, so names new to the list are appended sorted by key, not
    // in the order of the stored text.
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (BackendValues::isMissing(it.value())) {
            counts.append({it.key(), 0});
        } else if (const std::optional<qint64> n = BackendValues::truncatedInteger(it.value())) {
            counts.append({it.key(), *n});
        }
    }
    return counts;
}

void PlatformStats::mergeMaximum(const QJsonValue &stored)
{
    // Only the difference is added: stored 7 against local 5 adds 2 and gives 7. Merging the same
    // row again therefore changes nothing, whereas mergeSum would count it twice.
    for (const auto &[name, stored_count] : parseStored(stored)) {
        const qint64 local = count(name);
        if (stored_count > local)
            add(name, stored_count - local);
        else if (local == 0)
            add(name, 0); // a new key keeps its place
    }
}

void PlatformStats::mergeSum(const QJsonValue &stored)
{
    for (const auto &[name, stored_count] : parseStored(stored))
        add(name, stored_count);
}

QString PlatformStats::favouriteText(const QString &detected) const
{
    QString best = detected;
    qint64 bestCount = 0;
    for (const auto &[name, value] : m_entries) {
        // The strict comparison keeps the earliest of equal counts, and leaves `detected` in place
        // when no count is above 0, as in "TikTok ( 0 )".
        if (value > bestCount) {
            best = name;
            bestCount = value;
        }
    }
    return best + QStringLiteral(" ( ") + QString::number(bestCount) + QStringLiteral(" )");
}

JsonBody PlatformStats::toJson() const
{
    JsonBody body;
    for (const auto &[name, value] : m_entries)
        body.add(name, QJsonValue(value));
    return body;
}
