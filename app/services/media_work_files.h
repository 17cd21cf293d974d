#pragma once

#include <QSet>
#include <QString>

// Output that replaces its target only once it is complete. FFmpeg writes a
// work file of the target's own name (so its extension still picks the
// format) in a hidden folder beside the target: the same file system, and a
// folder that neither the history scan nor the parts listing looks into.
// After a good run the work file is moved over the target; a failed run
// leaves neither a work file nor a touched target.
class MediaWorkFiles
{
public:
    MediaWorkFiles() = delete;

    static QString workPathFor(const QString &targetPath);
    // The file exists and is not empty.
    static bool isUsable(const QString &path);
    // Moves the work file over the target in one step; false when it cannot.
    static bool commit(const QString &workPath, const QString &targetPath);
    static void discard(const QString &workPath);
    // Removes the work files of the folder's targets left by a job that was
    // stopped (the app quit), except those of jobs running now.
    static void clearLeftovers(const QString &targetFolder);
    // Removes the folder's empty work folder unless a running job writes there.
    static void removeWorkFolderIfUnused(const QString &targetFolder);
};

// One running job per output: the MP3 file or the parts folder it writes.
// While a claim is held, a second claim of the same output is refused. The
// job's work files lie in the work folder of `targetFolder`, which goes with
// the last claim there.
class MediaJobClaim
{
public:
    MediaJobClaim(const QString &outputPath, const QString &targetFolder);
    ~MediaJobClaim();
    MediaJobClaim(const MediaJobClaim &) = delete;
    MediaJobClaim &operator=(const MediaJobClaim &) = delete;

    bool acquired() const { return m_acquired; }

    // A running job writes this target (as its output or into it as a folder).
    static bool coversTarget(const QString &targetPath);
    // A running job writes into this folder's work folder.
    static bool coversFolder(const QString &targetFolder);

private:
    static QSet<QString> &claimed();

    QString m_output;
    QString m_targetFolder;
    bool m_acquired = false;
};
