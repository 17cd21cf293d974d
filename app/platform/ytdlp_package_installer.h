#pragma once

#include <QByteArray>
#include <QString>

// Puts the yt_dlp package of a wheel into the hotfix folder: unpacked into
// ".staging_yt_dlp", the live "yt_dlp" moved aside to ".backup_yt_dlp", the
// new one moved in, the backup deleted. A failed swap puts the backup back,
// and the staging folder is always removed.
class YtdlpPackageInstaller
{
public:
    static const QString kExtractFailedMessage;

    // Throws (HotfixError, ZipPackageError) when the wheel holds no usable
    // package or the swap failed; the installed package then stays.
    static void install(const QString &hotfixDir, const QByteArray &wheel);
};
