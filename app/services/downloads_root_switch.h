#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct ActiveDownloadTask;

// Changes the downloads root: the stored preference "custom_downloads_dir",
// the folder tree's root and the history, which follows the root. Finished
// downloads stay where they are; the partial files of paused downloads move
// along, so that resuming continues where it stopped.
class DownloadsRootSwitch
{
public:
    DownloadsRootSwitch() = delete;

    enum class Outcome {
        changed,
        // A download is running: the engine is writing into the old root.
        downloadRunning,
        // The chosen folder cannot be created or written into.
        notWritable,
    };

    // root none goes back to the default root. A root that is blank after
    // trimming is the caller's to refuse.
    static QCoro::Task<Outcome> switchTo(std::optional<QString> root);

    // Whether a file can be created in folder (created first when missing).
    static bool isWritableFolder(const QString &folder);

    // Renames every file of oldRoot's two ".temp" folders (the video
    // folder's and the root's) and each of the given partial files that lies
    // inside oldRoot into the same folder under newRoot. A file that cannot
    // be renamed (another disk, a name taken) stays. Answers old path ->
    // new path of the files moved.
    static QHash<QString, QString> movePartialFiles(const QString &oldRoot, const QString &newRoot,
                                                    const QStringList &partialFiles);
};
