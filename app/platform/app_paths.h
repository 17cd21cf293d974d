#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The platform's per-user folders, looked up once. A lookup that fails is none.
struct PlatformFolders
{
    std::optional<QString> documents;
    std::optional<QString> applicationSupport;
    // The user's own cache folder (never the shared system temporary
    // folder): thumbnails and update packages, kept owner-only.
    std::optional<QString> temporary;
    std::optional<QString> downloads;

    static PlatformFolders fromSystem();
};

// A folder that had to be created could not be.
class FolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every folder the app writes to or reads from.
class AppPaths
{
public:
    static QCoro::Task<> init();
    // The lookups themselves; init() hands it the system's folders.
    static void initWith(const PlatformFolders &folders);

    static QCoro::Task<QString> getDocumentsDir();
    static QCoro::Task<QString> getAppDataDir();
    static QCoro::Task<QString> getThumbnailsCacheDir();
    static QCoro::Task<QString> getUpdateTempDir();
    static QCoro::Task<QString> getBaseDownloadsRoot();
    static QString getBaseDownloadsRootSync();
    static void setCustomDownloadsRoot(const std::optional<QString> &path);
    static QString getVideoDownloadDirSync(bool create = true);
    static QString getAudioDownloadDirSync(bool create = true);
    static QString getTelegramDownloadDirSync();
    static QCoro::Task<QStringList> getPartSearchDirs();
    static QString _fallbackDesktopDownloadsRoot();

    // A folder that is there and can be listed.
    static bool isFolderReachable(const QString &path);
    // A folder that is there or could be made in one that is: a folder whose
    // parent is gone (an unplugged drive) is never made again from scratch.
    static bool canBeMade(const QString &path);

    // The synchronous forms of the getters above, for code that cannot wait
    // (all lookups are done by init). They throw FolderError like the tasks.
    static QString documentsDirSync();
    static QString appDataDirSync();
    static QString thumbnailsCacheDirSync();

    static void resetForTesting();
};
