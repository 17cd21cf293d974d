/*
 * Moves the app from one downloads root to another. switchTo() first rejects the change while a
 * download runs or when the folder cannot be written, then stores the preference, sets the new
 * root in AppPaths and creates the folders. After that the partial files are renamed into the same
 * relative place, the registry learns their new paths, and history listeners are notified. The
 * order matters: both roots are read from AppPaths, one before the change and one after it.
 */
#include "services/downloads_root_switch.h"

#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/active_downloads_service.h"
#include "services/history_refresh.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

const QString kPrefKey = QStringLiteral("custom_downloads_dir");
const QString kTemp = QStringLiteral(".temp");
const QString kVideo = QStringLiteral("VideoDownloader");

std::filesystem::path fsPath(const QString &path)
{
    // Goes through UTF-16, so non-ASCII names do not depend on the platform's narrow character
    // encoding.
    return std::filesystem::path(path.toStdU16String());
}

// A rename within one file system that never replaces a file: no copy
// across disks, so a file that cannot move keeps its place and its task.
bool renameInPlace(const QString &from, const QString &to)
{
    // The existence check is needed because a file system rename may silently replace an existing
    // target. The target's parent folder is created first, since rename does not create it.
    if (QFileInfo(to).exists() || !QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

// path relative to root, none when it does not lie inside root.
std::optional<QString> insideRoot(const QString &root, const QString &path)
{
    // With root /a, the path /a/.temp/x gives .temp/x and is accepted, while /b/x gives ../b/x and
    // is refused. A path on another Windows drive comes back absolute and is refused too.
    const QString relative = QDir(root).relativeFilePath(path);
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QLatin1String("../"))
        || relative == QLatin1String("..") || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return relative;
}

bool sameFolder(const QString &a, const QString &b)
{
    // Canonical paths resolve symbolic links, so two spellings of one folder match. They are empty
    // for a folder that does not exist; the cleaned path texts are compared then.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

bool DownloadsRootSwitch::isWritableFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return false;
    // Creating a real file tests what the file system permits. The probe removes its file when it
    // goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velmo-write-check-XXXXXX")));
    return probe.open();
}

QHash<QString, QString> DownloadsRootSwitch::movePartialFiles(const QString &oldRoot, const QString &newRoot,
                                                              const QStringList &partialFiles)
{
    // Listed first and moved after, so no file moves twice when one root
    // lies inside the other.
    QStringList sources;
    for (const QString &folder : {QDir(QDir(oldRoot).filePath(kVideo)).filePath(kTemp), QDir(oldRoot).filePath(kTemp)}) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &file : files)
            sources.append(file.filePath());
    }
    for (const QString &path : partialFiles) {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.isFile() && !info.isSymLink() && !sources.contains(info.filePath()))
            sources.append(info.filePath());
    }

    QHash<QString, QString> moved;
    for (const QString &source : std::as_const(sources)) {
        const std::optional<QString> relative = insideRoot(oldRoot, source);
        if (!relative)
            continue;
        const QString target = QDir(newRoot).filePath(*relative);
        if (renameInPlace(source, target))
            moved.insert(source, target);
    }
    return moved;
}

QCoro::Task<DownloadsRootSwitch::Outcome> DownloadsRootSwitch::switchTo(std::optional<QString> root)
{
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    // Checked before anything is changed, so a refusal leaves the preference, the root and the
    // files as they were.
    if (registry.currentActiveTask())
        co_return Outcome::downloadRunning;
    const std::optional<QString> chosen = root ? std::optional<QString>(root->trimmed()) : std::nullopt;
    // A blank root is an empty string by now, which isWritableFolder() rejects, so it ends as
    // notWritable and not as a return to the default.
    if (chosen && !isWritableFolder(*chosen))
        co_return Outcome::notWritable;

    co_await AppPaths::init();
    // Must be read before setCustomDownloadsRoot(), after which the same function answers with the
    // new root.
    const QString oldRoot = AppPaths::getBaseDownloadsRootSync();
    // None removes the key.
    const std::optional<QJsonValue> stored = chosen ? std::optional<QJsonValue>(*chosen) : std::nullopt;
    co_await DesktopStorageService::instance().setPref(kPrefKey, stored);
    AppPaths::setCustomDownloadsRoot(chosen);
    if (chosen) {
        // The Telegram folder is made by its first download.
        AppPaths::getVideoDownloadDirSync(true);
        AppPaths::getAudioDownloadDirSync(true);
    }

    const QString newRoot = AppPaths::getBaseDownloadsRootSync();
    if (!sameFolder(oldRoot, newRoot)) {
        QStringList partials;
        for (const ActiveDownloadTaskPtr &task : registry.pausedTasks())
            partials.append(task->partFilePath);
        const QHash<QString, QString> moved = movePartialFiles(oldRoot, newRoot, partials);
        // Only files that were really renamed are in the map; a paused task whose file stayed
        // behind keeps its old path.
        if (!moved.isEmpty())
            co_await registry.recordMovedPartFiles(moved);
    }
    HistoryRefresh::notifyChanged();
    co_return Outcome::changed;
}
