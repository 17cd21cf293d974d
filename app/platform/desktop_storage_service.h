#pragma once

#include "platform/json_state_file.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QJsonValue>
#include <QVariantMap>

#include <memory>
#include <optional>

// One finished download or produced file for saveToHistory. title, path,
// size and date are required; the rest is optional.
struct HistoryRecord
{
    QString title;
    QString path;
    QString size;
    QString date;
    QString albumDir;
    QStringList allPaths;
    QString audioPath;
    bool isAlbum = false;
    std::optional<qint64> itemCount;
    QString thumb;
    std::optional<QString> url;
};

// The app's key-value store, desktop_prefs.json in the app-data folder.
// Every read is served from memory after the one load; every write rewrites
// the whole file.
// It also keeps the download history, desktop_history.json beside it: the
// download folders are the truth, the file caches what was learnt about
// each file (title, link, thumbnail).
class DesktopStorageService
{
public:
    static DesktopStorageService &instance();

    QCoro::Task<> init();

    // The stored value when it has type T (QString, bool or qint64), else none.
    template<typename T>
    QCoro::Task<std::optional<T>> getPref(QString key);

    // A value of none removes the key.
    // Both answer whether the file was written; the value in memory changes either way.
    QCoro::Task<bool> setPref(QString key, std::optional<QJsonValue> value);
    QCoro::Task<bool> setMultiplePrefs(QList<QPair<QString, std::optional<QJsonValue>>> values);

    QCoro::Task<> setLocalBanStatus(QString banReason, bool isBanned);
    QCoro::Task<QVariantMap> getLocalBanStatus();
    QCoro::Task<> setLocalUpdateLock(QString downloadUrl, bool isLocked, QString latestVersion,
                                     QString minSupportedVersion, QString releaseNotes);
    QCoro::Task<QVariantMap> getLocalUpdateLock();
    QCoro::Task<QString> getShareAppsPreferences();

    // The synchronous core of the operations above (the load is synchronous).
    const QJsonObject &prefs();
    bool apply(const QList<QPair<QString, std::optional<QJsonValue>>> &values);

    static QString prefsFileName() { return QStringLiteral("desktop_prefs.json"); }

    // The stored value when it has type T (QString, bool or qint64), else none;
    // the synchronous form of getPref.
    template<typename T>
    std::optional<T> readPref(const QString &key);

    // History. Each operation reads, changes and rewrites the file with no
    // wait in between, so overlapping calls cannot interleave.
    // false when the file could not be written (the old one stays as it was).
    QCoro::Task<bool> saveToHistory(HistoryRecord record);
    // Forgets the matching entries and deletes their files, but only inside the
    // current downloads root. False when the history could not be written.
    QCoro::Task<bool> deleteHistoryItem(std::optional<QString> albumDir, std::optional<QString> path,
                                        std::optional<QString> url);
    // Lists the download folders, rebuilds the history from them and writes it;
    // returns the JSON text of the new list.
    QCoro::Task<QString> scanAndSyncHistory();
    QCoro::Task<bool> clearThumbnailsCache();

    static QString historyFileName() { return QStringLiteral("desktop_history.json"); }
    // "12.3 MB": bytes in mebibytes with one decimal.
    static QString formatSizeMb(qint64 bytes);
    // "2024-05-01 09:07" in local time.
    static QString formatHistoryDate(const QDateTime &time);

    // Forgets the loaded map, so the next use loads the file again.
    void resetForTesting();

private:
    DesktopStorageService() = default;
    bool save();
    std::optional<QString> historyFilePath();
    QJsonArray readHistory(JsonStateFile &file);

    std::optional<QJsonObject> m_prefsCache;
    std::unique_ptr<JsonStateFile> m_file;
};

template<>
std::optional<QString> DesktopStorageService::readPref<QString>(const QString &key);
template<>
std::optional<bool> DesktopStorageService::readPref<bool>(const QString &key);
template<>
std::optional<qint64> DesktopStorageService::readPref<qint64>(const QString &key);
