/*
 * Resolves the app's folders from one shared State, which initWith() fills from the platform's
 * lookups and setCustomDownloadsRoot() adjusts. The task getters mostly await init() and then hand
 * over to the synchronous forms, which create a folder on demand and throw FolderError when that
 * fails. The downloads getters build on getBaseDownloadsRootSync(), so a change of the custom root
 * takes effect at the next call. State has no lock of its own.
 */
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// initWith() leaves customDownloadsRoot alone, so a root chosen before init() survives it.
struct State
{
    bool initialized = false;
    std::optional<QString> documentsDir;
    std::optional<QString> appDataDir;
    std::optional<QString> tempDir;
    QString systemDownloadsRoot;
    std::optional<QString> customDownloadsRoot;
};

State &state()
{
    static State s;
    return s;
}

// Qt reports an unknown location as an empty string; none lets the callers fall back.
std::optional<QString> lookup(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Creates the folder (with its parents) or throws.
QString ensureFolder(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        throw FolderError("cannot create folder " + path.toStdString());
    return path;
}

// Creates the folder like ensureFolder, then keeps it to its owner: what lies
// there (thumbnails, update packages) is the user's alone.
QString ensureOwnerOnlyFolder(const QString &path)
{
    ensureFolder(path);
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw FolderError("cannot restrict folder " + path.toStdString());
    return path;
}

// With create false this only names the folder. With create true it returns a folder that can be
// written into: the named one if it exists or can be made, otherwise the root itself, for instance
// when a plain file already has that name.
QString kindFolder(const QString &name, bool create)
{
    const QString root = AppPaths::getBaseDownloadsRootSync();
    const QString folder = QDir(root).filePath(name);
    if (!create)
        return folder;
    const QFileInfo info(folder);
    if (info.isDir())
        return folder;
    // mkpath would also create missing parents. If the root is /mnt/usb/Downloads and /mnt/usb is
    // gone, canBeMade() refuses, so no look-alike of the drive appears on the system disk.
    if (!info.exists() && AppPaths::canBeMade(root) && QDir().mkpath(folder))
        return folder;
    return root;
}

} // namespace

PlatformFolders PlatformFolders::fromSystem()
{
    // Positional: the order must follow the fields of PlatformFolders.
    return {lookup(QStandardPaths::DocumentsLocation), lookup(QStandardPaths::AppDataLocation),
            lookup(QStandardPaths::CacheLocation), lookup(QStandardPaths::DownloadLocation)};
}

QCoro::Task<> AppPaths::init()
{
    if (!state().initialized)
        initWith(PlatformFolders::fromSystem());
    co_return;
}

void AppPaths::initWith(const PlatformFolders &folders)
{
    State &s = state();
    s.initialized = true;
    s.documentsDir = folders.documents;
    // With neither folder known this stays none, and appDataDirSync() falls back to a folder under
    // the system's temporary one.
    s.appDataDir = folders.applicationSupport ? folders.applicationSupport : folders.documents;
    s.tempDir = folders.temporary;
    s.systemDownloadsRoot = folders.downloads.value_or(QString());
    if (s.systemDownloadsRoot.isEmpty())
        s.systemDownloadsRoot = _fallbackDesktopDownloadsRoot();
}

QString AppPaths::documentsDirSync()
{
    const State &s = state();
    if (s.documentsDir)
        return ensureFolder(*s.documentsDir);
    return appDataDirSync();
}

QString AppPaths::appDataDirSync()
{
    const State &s = state();
    if (s.appDataDir)
        return ensureFolder(*s.appDataDir);
    return ensureFolder(QDir(QDir::tempPath()).filePath(QStringLiteral("velmo_media")));
}

QString AppPaths::thumbnailsCacheDirSync()
{
    const State &s = state();
    // Without a cache folder the thumbnails go under the app data, where only their own subfolder
    // is restricted.
    if (!s.tempDir)
        return ensureOwnerOnlyFolder(QDir(appDataDirSync()).filePath(QStringLiteral("velmo_thumbnails")));
    ensureOwnerOnlyFolder(*s.tempDir);
    return ensureOwnerOnlyFolder(QDir(*s.tempDir).filePath(QStringLiteral("velmo_thumbnails")));
}

QCoro::Task<QString> AppPaths::getDocumentsDir()
{
    co_await init();
    co_return documentsDirSync();
}

QCoro::Task<QString> AppPaths::getAppDataDir()
{
    co_await init();
    co_return appDataDirSync();
}

QCoro::Task<QString> AppPaths::getThumbnailsCacheDir()
{
    co_return thumbnailsCacheDirSync();
}

QCoro::Task<QString> AppPaths::getUpdateTempDir()
{
    co_await init();
    // A copy: QCoro moves out of an lvalue given to co_return, which would
    // empty the stored folder for every later caller.
    if (state().tempDir)
        co_return ensureOwnerOnlyFolder(QString(*state().tempDir));
    co_return appDataDirSync();
}

QCoro::Task<QString> AppPaths::getBaseDownloadsRoot()
{
    co_await init();
    co_return getBaseDownloadsRootSync();
}

QString AppPaths::getBaseDownloadsRootSync()
{
    const State &s = state();
    // The custom root wins over the system's folder. The last fallback serves calls made before
    // init(), when both are still empty.
    if (s.customDownloadsRoot && !s.customDownloadsRoot->isEmpty())
        return *s.customDownloadsRoot;
    if (!s.systemDownloadsRoot.isEmpty())
        return s.systemDownloadsRoot;
    return _fallbackDesktopDownloadsRoot();
}

void AppPaths::setCustomDownloadsRoot(const std::optional<QString> &path)
{
    // A blank path counts as no choice: "  " clears the custom root.
    const QString trimmed = path ? path->trimmed() : QString();
    if (trimmed.isEmpty())
        state().customDownloadsRoot.reset();
    else
        state().customDownloadsRoot = trimmed;
}

QString AppPaths::getVideoDownloadDirSync(bool create)
{
    return kindFolder(QStringLiteral("VideoDownloader"), create);
}

QString AppPaths::getAudioDownloadDirSync(bool create)
{
    return kindFolder(QStringLiteral("AudioDownloader"), create);
}

QString AppPaths::getTelegramDownloadDirSync()
{
    // Names the folder without creating it.
    return QDir(getBaseDownloadsRootSync()).filePath(QStringLiteral("TelegramDownloader"));
}

QCoro::Task<QStringList> AppPaths::getPartSearchDirs()
{
    co_await init();
    const QString root = getBaseDownloadsRootSync();
    // Asked with create false, so a search makes no folders. For the root /d the order is
    // /d/VideoDownloader/.temp, /d/VideoDownloader, /d/.temp, /d.
    const QString video = getVideoDownloadDirSync(false);
    co_return QStringList{QDir(video).filePath(QStringLiteral(".temp")), video,
                          QDir(root).filePath(QStringLiteral(".temp")), root};
}

bool AppPaths::isFolderReachable(const QString &path)
{
    const QFileInfo info(path);
    // On Unix a folder needs the execute permission before its entries can be reached.
    return !path.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

bool AppPaths::canBeMade(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // At most the last level may be missing; a plain file at the path gives false.
    return info.isDir() || (!info.exists() && QFileInfo(info.absolutePath()).isDir());
}

QString AppPaths::_fallbackDesktopDownloadsRoot()
{
    QString base = qEnvironmentVariable("USERPROFILE");
    if (base.isEmpty())
        base = qEnvironmentVariable("HOME");
    if (base.isEmpty())
        base = QDir::currentPath();
    return QDir(base).filePath(QStringLiteral("Downloads"));
}

void AppPaths::resetForTesting()
{
    state() = State{};
}
