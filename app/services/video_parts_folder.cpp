/*
 * Finds and deletes the numbered part files of a split video inside one folder. The constructor
 * fixes an absolute, clean path, and one name test built on that folder's name decides for both
 * listing and deletion which files count. Deletion then takes one of two routes, depending on
 * whether the folder lies under the downloads root.
 */
#include "services/video_parts_folder.h"

#include "platform/app_paths.h"
#include "platform/deletion_guard.h"
#include "platform/media_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isUnder(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    // The closing slash makes the match end at a folder boundary: /a/bc is not under /a/b, and a
    // root is not under itself.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Under the downloads root, or under what its path resolves to.
bool isUnderDownloadsRoot(const QString &path)
{
    const QString root = AppPaths::getBaseDownloadsRootSync();
    if (root.isEmpty())
        return false;
    // canonicalFilePath() is empty for a root that does not exist, and isUnder() then answers
    // false.
    return isUnder(path, cleanAbsolute(root)) || isUnder(path, QFileInfo(root).canonicalFilePath());
}

} // namespace

VideoPartsFolder::VideoPartsFolder(const QString &path) : m_path(cleanAbsolute(path)) {}

QString VideoPartsFolder::name() const
{
    return QFileInfo(m_path).fileName();
}

QString VideoPartsFolder::partPath(int partNumber) const
{
    return QDir(m_path).filePath(MediaFiles::splitPartFileName(name(), partNumber));
}

bool VideoPartsFolder::isPartFileName(const QString &fileName) const
{
    static const QRegularExpression numberAndExtension(QStringLiteral("^[0-9]+\\.(mp4|mkv)$"));
    const QString prefix = name() + QStringLiteral("_part_");
    // In a folder named clip, clip_part_3.mp4 leaves 3.mp4 for the pattern.
    return !name().isEmpty() && fileName.startsWith(prefix)
        && numberAndExtension.match(fileName.mid(prefix.size())).hasMatch();
}

QStringList VideoPartsFolder::partFiles() const
{
    QStringList paths;
    QDirIterator it(m_path, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (isPartFileName(it.fileName()) && it.fileInfo().isFile())
            paths << it.filePath();
    }
    // This is text order, not number order: _part_10 comes before _part_2.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool VideoPartsFolder::removePartFiles() const
{
    const DeletionGuard guard(AppPaths::getBaseDownloadsRootSync());
    const bool insideRoot = isUnderDownloadsRoot(m_path);
    bool allGone = true;
    QDirIterator it(m_path, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!isPartFileName(it.fileName()))
            continue;
        const QString path = it.filePath();
        // Outside the root the folder itself must not be a link either.
        const bool removed = insideRoot
            ? guard.removeFile(path)
            : !QFileInfo(m_path).isSymLink() && !QFileInfo(path).isSymLink() && QFile::remove(path);
        // A failed deletion does not stop the loop, and a folder without part files gives true.
        allGone = allGone && removed;
    }
    return allGone;
}
