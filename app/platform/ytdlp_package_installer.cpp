#include "platform/ytdlp_package_installer.h"

#include "platform/engine_hotfix_state.h"
#include "platform/zip_package_extractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString YtdlpPackageInstaller::kExtractFailedMessage = QStringLiteral("فشل استخراج حزمة yt_dlp من ملف العجلة.");

namespace {

// Deletes a file or folder tree without following symbolic links; true when
// nothing is left at the path.
bool removePath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

void unpackIntoStaging(const QString &staging, const QByteArray &wheel)
{
    const ZipExtractionResult result = ZipPackageExtractor::extract({QStringLiteral("yt_dlp/")}, staging, wheel);
    // A published wheel never holds an unsafe name; installing the rest of a
    // crafted one would leave a package with files missing.
    if (result.filesWritten == 0 || result.unsafeNamesSkipped > 0
        || !QFileInfo(QDir(staging).filePath(QStringLiteral("yt_dlp/__init__.py"))).isFile())
        throw HotfixError(YtdlpPackageInstaller::kExtractFailedMessage);
}

void swapIn(const QString &hotfixDir, const QString &staging)
{
    const QDir dir(hotfixDir);
    const QString live = dir.filePath(QStringLiteral("yt_dlp"));
    const QString backup = dir.filePath(QStringLiteral(".backup_yt_dlp"));
    if (!removePath(backup) || (exists(live) && !QDir().rename(live, backup)))
        throw HotfixError(QStringLiteral("cannot move the installed yt_dlp aside"));
    const bool swapped = QDir().rename(QDir(staging).filePath(QStringLiteral("yt_dlp")), live)
        && removePath(backup);
    if (swapped)
        return;
    if (!exists(live) && exists(backup))
        QDir().rename(backup, live);
    throw HotfixError(QStringLiteral("cannot move the new yt_dlp into place"));
}

} // namespace

void YtdlpPackageInstaller::install(const QString &hotfixDir, const QByteArray &wheel)
{
    const QString staging = QDir(hotfixDir).filePath(QStringLiteral(".staging_yt_dlp"));
    if (!removePath(staging) || !QDir().mkpath(staging))
        throw HotfixError(QStringLiteral("cannot prepare ") + staging);
    try {
        unpackIntoStaging(staging, wheel);
        swapIn(hotfixDir, staging);
    } catch (...) {
        removePath(staging);
        throw;
    }
    removePath(staging);
}
