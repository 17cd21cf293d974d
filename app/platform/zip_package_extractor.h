#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A damaged or hostile archive. message() is the Arabic text for the user.
class ZipPackageError : public std::runtime_error
{
public:
    explicit ZipPackageError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Caps against decompression bombs: per entry and for all written entries.
struct ZipExtractionLimits
{
    qint64 maxEntryBytes = qint64(256) * 1024 * 1024;
    qint64 maxTotalBytes = qint64(1024) * 1024 * 1024;
};

struct ZipExtractionResult
{
    int filesWritten = 0;
    // Entries skipped for an unsafe name ("..", ":", a leading "/", NUL, or a
    // path outside the target). Folder entries and unselected names are not counted.
    int unsafeNamesSkipped = 0;
};

// Reads a ZIP archive held in memory (stored and raw-deflated entries only)
// and writes the entries whose names begin with one of the allowed prefixes
// into a target folder. Unsafe names ("..", ":", a leading "/", NUL) and
// folder entries are skipped; nothing is ever written outside the target.
// The prefix "" selects every entry, which is how a whole update package is
// unpacked.
class ZipPackageExtractor
{
public:
    // The number of files written. Throws ZipPackageError on a damaged archive
    // or a file that cannot be written; files written before that stay.
    static QCoro::Task<int> extractAllowedPrefixes(QStringList allowedPrefixes, QString targetDir,
                                                   QByteArray archive);

    // The same, on the calling thread, with explicit caps.
    static ZipExtractionResult extract(const QStringList &allowedPrefixes, const QString &targetDir, const QByteArray &archive,
                       const ZipExtractionLimits &limits = {});
};
