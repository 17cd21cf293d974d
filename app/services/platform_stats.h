#pragma once

#include "services/json_body.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Downloads per platform, in a fixed order: the nine names first, names met
// in a server row after them.
class PlatformStats
{
public:
    PlatformStats();

    static const QStringList &names();

    qint64 count(const QString &name) const;
    void add(const QString &name, qint64 by);
    const QList<QPair<QString, qint64>> &entries() const { return m_entries; }

    // A stored value (an object, or the JSON text of one) as name and count;
    // a count that is not a number is skipped, a missing one counts 0.
    static QList<QPair<QString, qint64>> parseStored(const QJsonValue &stored);
    // Raises each count to the stored one when that is larger.
    void mergeMaximum(const QJsonValue &stored);
    // Adds the stored counts to these.
    void mergeSum(const QJsonValue &stored);

    // The first platform with the highest count, starting from `detected` at 0,
    // as "Name ( n )".
    QString favouriteText(const QString &detected) const;

    JsonBody toJson() const;

private:
    QList<QPair<QString, qint64>> m_entries;
};
