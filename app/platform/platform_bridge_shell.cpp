/*
 * Checks addresses and paths before handing them to DesktopShell, and answers false when a check
 * fails. Paths go through normalisedPath first, so the checks and the shell see the same absolute
 * string. Only openFolderDesktop creates anything on disk, and revealFileInExplorerDesktop falls
 * back to it when the file is missing.
 */
#include "platform/platform_bridge_shell.h"

#include "platform/app_paths.h"
#include "platform/desktop_shell.h"
#include "platform/media_file_kind.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace BridgeShell {

QString normalisedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

QCoro::Task<bool> openUrlDesktop(QString url)
{
    // Strict parsing rejects a malformed address, where the tolerant mode would try to repair it.
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty())
        co_return false;
    co_return DesktopShell::instance().openUrl(address);
}

QCoro::Task<bool> openFileDesktop(QString path)
{
    if (path.isEmpty())
        co_return false;
    const QString file = normalisedPath(path);
    if (!QFileInfo(file).isFile())
        co_return false;
    if (!MediaFileKind::isMediaOrImage(file))
        co_return DesktopShell::instance().revealFile(file);
    co_return DesktopShell::instance().openPath(file);
}

namespace {
// A downloads root on a drive that is gone (its parent missing) is not made
// again from scratch, nor anything inside it.
bool mayBeMade(const QString &folder)
{
    const QString root = normalisedPath(AppPaths::getBaseDownloadsRootSync());
    // The added slash keeps neighbours out: with the root /d/Media, /d/Media/a is inside but
    // /d/Media2 is not.
    const bool inRoot = folder == root || folder.startsWith(root + QLatin1Char('/'));
    return !inRoot || AppPaths::canBeMade(root);
}
} // namespace

QCoro::Task<bool> openFolderDesktop(QString path)
{
    if (path.isEmpty())
        co_return false;
    const QString folder = normalisedPath(path);
    // A path that names a file is not opened: that would start the file.
    if (!QFileInfo(folder).isDir() && !mayBeMade(folder))
        co_return false;
    // mkpath also succeeds for a folder that already exists, so this one line serves both cases.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        co_return false;
    co_return DesktopShell::instance().openPath(folder);
}

QCoro::Task<bool> revealFileInExplorerDesktop(QString path)
{
    if (path.isEmpty())
        co_return false;
    const QString file = normalisedPath(path);
    if (QFileInfo(file).isFile())
        co_return DesktopShell::instance().revealFile(file);
    // For a missing /d/x/clip.mp4 this opens /d/x.
    co_return co_await openFolderDesktop(QFileInfo(file).absolutePath());
}

} // namespace BridgeShell
