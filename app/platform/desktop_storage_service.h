#pragma once

#include "platform/json_state_file.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>

#include <memory>
#include <optional>

// The app's key-value store, desktop_prefs.json in the app-data folder.
// Every read is served from memory after the one load; every write rewrites
// the whole file.
class DesktopStorageService
{
public:
    static DesktopStorageService &instance();

    QCoro::Task<> init();

    // The stored value when it has type T (QString, bool or qint64), else none.
    template<typename T>
    QCoro::Task<std::optional<T>> getPref(QString key);

    // A value of none removes the key.
    QCoro::Task<> setPref(QString key, std::optional<QJsonValue> value);
    QCoro::Task<> setMultiplePrefs(QList<QPair<QString, std::optional<QJsonValue>>> values);

    QCoro::Task<> setLocalBanStatus(QString banReason, bool isBanned);
    QCoro::Task<QVariantMap> getLocalBanStatus();
    QCoro::Task<> setLocalUpdateLock(QString downloadUrl, bool isLocked, QString latestVersion,
                                     QString minSupportedVersion, QString releaseNotes);
    QCoro::Task<QVariantMap> getLocalUpdateLock();
    QCoro::Task<QString> getShareAppsPreferences();

    // The synchronous core of the operations above (the load is synchronous).
    const QJsonObject &prefs();
    void apply(const QList<QPair<QString, std::optional<QJsonValue>>> &values);

    static QString prefsFileName() { return QStringLiteral("desktop_prefs.json"); }

    // Forgets the loaded map, so the next use loads the file again.
    void resetForTesting();

private:
    DesktopStorageService() = default;
    void save();

    std::optional<QJsonObject> m_prefsCache;
    std::unique_ptr<JsonStateFile> m_file;
};

// Stored JSON values read "as text": a text as it is, a number in decimal,
// a boolean as true/false; anything else is the empty text.
QString jsonValueAsText(const QJsonValue &value);
