#pragma once

#include "services/observable.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Completion;

// One reminder of the list.
struct ReminderItem
{
    QString id;
    QString text;
    qint64 displayOrder = 0;

    // A backend row or a cache entry; none when display_order is present but
    // not a number.
    static std::optional<ReminderItem> fromMap(const QJsonObject &map);
    QJsonObject toMap() const;

    bool operator==(const ReminderItem &) const = default;
};

// The reminders shown on the download page: a versioned list from the
// backend, cached in reminders_cache.json, five built-in texts until one was
// fetched, and a no-repeat rotation kept in reminders_rotation_state.json.
class RemindersService
{
public:
    static RemindersService &instance();

    // The first call loads both files (or the built-in list), publishes the
    // list and starts the synchronisation without waiting; later calls
    // return at once.
    QCoro::Task<> initialize();
    // The next text of the rotation, once the rotation state has been saved.
    // A pick made while the first load runs waits for it.
    QCoro::Task<QString> getNextReminderForNewDownload();
    QCoro::Task<> syncIfNeeded();

    Observable<QList<ReminderItem>> &remindersNotifier() { return m_notifier; }
    const QList<ReminderItem> &items() const { return m_items; }
    const QStringList &shownIds() const { return m_shownIds; }
    qint64 listVersion() const { return m_listVersion; }

    static const QList<ReminderItem> &builtInReminders();

    // A fresh service, as at the start of a process.
    void resetForTesting();

private:
    RemindersService();
    QCoro::Task<> _loadFromLocalStorage();
    QCoro::Task<> _fetchFullListFromServer(qint64 version);
    QCoro::Task<> _saveToLocalStorage();
    QCoro::Task<> _saveRotationState();
    static QCoro::Task<QString> _getCacheFile();
    static QCoro::Task<QString> _getStateFile();

    QList<ReminderItem> m_items;
    QStringList m_shownIds;
    qint64 m_listVersion = 0;
    bool m_isInitialized = false;
    std::shared_ptr<Completion> m_loaded;
    Observable<QList<ReminderItem>> m_notifier;
};

// The text to show at once: the first published reminder, else the first
// built-in one.
QString getNextIslamicReminder();
