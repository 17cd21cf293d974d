/*
 * Checks a path against the downloads root by its text first and then for links on the disk, and
 * deletes only what passes. Both remove methods treat a missing path as success before asking
 * allows().
 */
#include "platform/deletion_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool isKindFolderName(const QString &name)
{
    for (const char *kind : {"VideoDownloader", "AudioDownloader", "TelegramDownloader"}) {
        if (name.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool existsOrIsLink(const QFileInfo &info)
{
    // exists() follows links and is false for a dangling one, which still has to count as present.
    return info.exists() || info.isSymLink();
}

} // namespace

DeletionGuard::DeletionGuard(QString root) : m_root(std::move(root)) {}

bool DeletionGuard::allows(const QString &path) const
{
    if (path.isEmpty() || m_root.isEmpty())
        return false;
    // Cleaning resolves ".." before the comparison: with the root /dl, "/dl/../x" becomes "/x" and
    // is refused.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString lexicalRoot = QDir::cleanPath(QFileInfo(m_root).absoluteFilePath());
    QStringList roots{lexicalRoot};
    // A root that itself lies behind a link is accepted under both its spellings.
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    if (!canonicalRoot.isEmpty() && canonicalRoot != lexicalRoot)
        roots << canonicalRoot;

    for (const QString &root : std::as_const(roots)) {
        // The closing slash keeps /dl from matching /dl2/x. The size check refuses the root when
        // it is a bare "/".
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (!target.startsWith(prefix, kPathCase) || target.size() == prefix.size())
            continue;
        const QStringList parts = target.mid(prefix.size()).split(QLatin1Char('/'));
        // /dl/VideoDownloader is refused, while /dl/VideoDownloader/a.mp4 goes on to the link
        // check.
        if (parts.size() == 1 && isKindFolderName(parts.first()))
            return false;
        // Each level below the root is tested, the target included, since a link in the middle
        // could lead outside.
        QString walked = root;
        for (const QString &part : parts) {
            walked = QDir(walked).filePath(part);
            if (QFileInfo(walked).isSymLink())
                return false;
        }
        return true;
    }
    return false;
}

bool DeletionGuard::removeFile(const QString &path) const
{
    const QFileInfo info(path);
    if (!existsOrIsLink(info))
        return true;
    return allows(path) && !info.isDir() && QFile::remove(path);
}

bool DeletionGuard::removeFolder(const QString &path) const
{
    const QFileInfo info(path);
    if (!existsOrIsLink(info))
        return true;
    // removeRecursively does not follow links below the folder itself.
    return allows(path) && info.isDir() && QDir(path).removeRecursively();
}
