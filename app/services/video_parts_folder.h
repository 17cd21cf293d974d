#pragma once

#include <QString>
#include <QStringList>

// The parts folder of a split video. Only files named
// "<folder name>_part_<digits>.mp4" or ".mkv" directly inside it are parts:
// a user's own files in a folder that happens to share the video's name are
// never listed, replaced or deleted.
class VideoPartsFolder
{
public:
    // `path` is made absolute and clean.
    explicit VideoPartsFolder(const QString &path);

    const QString &path() const { return m_path; }
    // The folder's own name, which starts every part file name.
    QString name() const;

    QString partPath(int partNumber) const;
    bool isPartFileName(const QString &fileName) const;

    // The part files (links count as what they point to), sorted by their
    // full path as text.
    QStringList partFiles() const;

    // Deletes the part files (never through a link; inside the downloads
    // root only what its deletion guard allows). True when none remains.
    bool removePartFiles() const;

private:
    QString m_path;
};
