/*
 * Keeps unfinished output under a hidden folder beside its target and renames it into place when
 * done. A job first holds a claim on its output, writes to the work path, then commits or
 * discards. The claims form one set shared by the whole process, and the cleanup functions consult
 * it before deleting, so a running job keeps its work file and folder.
 */
#include "services/media_work_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

const QString kWorkFolderName = QStringLiteral(".velmo-work");

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

QString MediaWorkFiles::workPathFor(const QString &targetPath)
{
    // For "/v/a.mp3" this gives "/v/.velmo-work/a.mp3"; the path is only computed, and no folder
    // is created here.
    const QFileInfo target(cleanAbsolute(targetPath));
    return QDir(target.path()).filePath(kWorkFolderName + QLatin1Char('/') + target.fileName());
}

bool MediaWorkFiles::isUsable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

bool MediaWorkFiles::commit(const QString &workPath, const QString &targetPath)
{
    // The rename replaces an existing target. On failure the work file is dropped and the target
    // stays as it was.
    std::error_code error;
    std::filesystem::rename(nativePath(workPath), nativePath(targetPath), error);
    if (error) {
        discard(workPath);
        return false;
    }
    return true;
}

void MediaWorkFiles::discard(const QString &workPath)
{
    if (QFileInfo(workPath).isFile())
        QFile::remove(workPath);
}

void MediaWorkFiles::clearLeftovers(const QString &targetFolder)
{
    const QString folder = cleanAbsolute(targetFolder);
    const QString workFolder = QDir(folder).filePath(kWorkFolderName);
    // A linked work folder is skipped, since clearing it would delete files somewhere else.
    if (QFileInfo(workFolder).isSymLink() || !QFileInfo(workFolder).isDir())
        return;
    QDirIterator it(workFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (!MediaJobClaim::coversTarget(QDir(folder).filePath(it.fileName())))
            QFile::remove(it.filePath());
    }
    removeWorkFolderIfUnused(folder);
}

void MediaWorkFiles::removeWorkFolderIfUnused(const QString &targetFolder)
{
    const QString folder = cleanAbsolute(targetFolder);
    if (!MediaJobClaim::coversFolder(folder))
        QDir().rmdir(QDir(folder).filePath(kWorkFolderName)); // only when empty
}

QSet<QString> &MediaJobClaim::claimed()
{
    static QSet<QString> outputs;
    return outputs;
}

MediaJobClaim::MediaJobClaim(const QString &outputPath, const QString &targetFolder)
    : m_output(cleanAbsolute(outputPath)), m_targetFolder(cleanAbsolute(targetFolder))
{
    m_acquired = !claimed().contains(m_output);
    if (m_acquired)
        claimed().insert(m_output);
}

MediaJobClaim::~MediaJobClaim()
{
    if (!m_acquired)
        return;
    // The claim goes first; otherwise coversFolder would still find this output and keep the work
    // folder.
    claimed().remove(m_output);
    MediaWorkFiles::removeWorkFolderIfUnused(m_targetFolder);
}

bool MediaJobClaim::coversTarget(const QString &targetPath)
{
    const QString target = cleanAbsolute(targetPath);
    // The second test serves claims on a folder: a claim on "/v/parts" also covers
    // "/v/parts/1.mp4".
    return claimed().contains(target) || claimed().contains(QFileInfo(target).path());
}

bool MediaJobClaim::coversFolder(const QString &targetFolder)
{
    const QString folder = cleanAbsolute(targetFolder);
    for (const QString &output : std::as_const(claimed())) {
        if (output == folder || QFileInfo(output).path() == folder)
            return true;
    }
    return false;
}
