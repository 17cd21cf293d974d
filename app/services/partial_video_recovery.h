#pragma once

#include "services/active_downloads_service.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// Turns the partial file of a paused download into a playable video beside
// it: a stream copy into MP4 with the index in front, or, when FFmpeg cannot
// do that, a plain byte copy under the video's name. The source and the task
// are left as they are.
class PartialVideoRecovery
{
public:
    enum class Outcome {
        NoSource,       // no partial file to work from
        TooSmall,       // fewer bytes than a few frames need
        Remuxed,        // FFmpeg wrote a playable copy
        Copied,         // the bytes were copied as they are
        NothingWritten, // the copy left nothing
        Failed,         // an error, in `error`
    };

    struct Result
    {
        Outcome outcome = Outcome::NoSource;
        QString outputPath;
        QString error;
    };

    static constexpr qint64 minimumBytes = 51200;

    // The work for one task; searchDirs are the partial-file folders, in order.
    static QCoro::Task<Result> recover(ActiveDownloadTaskPtr task);

    // The task's own partial file when it exists, else the largest ".part"
    // file directly in the first of searchDirs to hold the largest; empty
    // when there is none.
    static QString findSource(const ActiveDownloadTask &task, const QStringList &searchDirs);

    // "مسترجع_" + the name without ".part" + "_" + the clock's last digits
    // + ".mp4". A source in a dot-folder (".temp") or directly in the
    // downloads root writes into the video folder, where the history finds it.
    static QString outputPathFor(const QString &source, qint64 nowMs);

    // Copies in slices, letting the event loop run between them, so a large
    // file does not freeze the window. An error text on failure, else empty.
    static QCoro::Task<QString> copyFile(QString source, QString target);

    // The program step, for tests: FFmpeg with these arguments.
    using Runner = std::function<QCoro::Task<bool>(QStringList)>;
    static void setRunnerForTesting(Runner runner);
};
