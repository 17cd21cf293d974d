/*
 * Recovers a video from a partial download in two attempts. It picks a source file, derives a new
 * output path, and asks FFmpeg for a stream copy; if that yields no usable file, it copies the
 * bytes in slices. The result record carries the outcome, and a standard exception on the way
 * becomes a Failed result. The source is opened only for reading.
 */
#include "services/partial_video_recovery.h"

#include "platform/app_paths.h"
#include "services/media_converter_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <exception>

namespace {

constexpr qint64 kCopySliceBytes = 4 * 1024 * 1024;

PartialVideoRecovery::Runner &testRunner()
{
    static PartialVideoRecovery::Runner runner;
    return runner;
}

// A runner set for tests takes precedence; an empty one falls through to the media service.
QCoro::Task<bool> runFfmpeg(QStringList arguments)
{
    if (testRunner())
        co_return co_await testRunner()(std::move(arguments));
    co_return co_await MediaConverterService::runFfmpegArguments(std::move(arguments));
}

bool hasContent(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

} // namespace

void PartialVideoRecovery::setRunnerForTesting(Runner runner)
{
    testRunner() = std::move(runner);
}

// Folders are searched only when the task's own file is gone. The strict size comparison, with
// entries sorted by name, makes ties go to the earlier folder and then the earlier name.
QString PartialVideoRecovery::findSource(const ActiveDownloadTask &task, const QStringList &searchDirs)
{
    if (!task.partFilePath.isEmpty() && QFileInfo(task.partFilePath).isFile())
        return task.partFilePath;
    QString best;
    // Starting below zero lets an empty ".part" file count as found, so recover reports TooSmall
    // for it instead of NoSource.
    qint64 bestSize = -1;
    for (const QString &folder : searchDirs) {
        const QDir dir(folder);
        if (folder.isEmpty() || !dir.exists())
            continue;
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            // Of equal sizes the first found stays.
            if (entry.filePath().endsWith(QLatin1String(".part")) && entry.size() > bestSize) {
                best = entry.filePath();
                bestSize = entry.size();
            }
        }
    }
    return best;
}

QString PartialVideoRecovery::outputPathFor(const QString &source, qint64 nowMs)
{
    const QFileInfo file(source);
    QString folder = file.absolutePath();
    const QString root = QDir::cleanPath(AppPaths::getBaseDownloadsRootSync());
    // Both sides are cleaned before comparing, so a trailing slash or a ".." in the configured
    // root does not hide a match.
    if (file.dir().dirName().startsWith(QLatin1Char('.')) || QDir::cleanPath(folder) == root)
        folder = AppPaths::getVideoDownloadDirSync(true);
    QString name = file.fileName();
    name.remove(QStringLiteral(".part"));
    // Dropping seven of the clock's thirteen digits keeps the last six: 1700000123456 gives
    // "123456", so "clip.mp4.part" becomes "مسترجع_clip.mp4_123456.mp4".
    const QString clock = QString::number(nowMs).mid(7);
    return QDir(folder).filePath(QStringLiteral("مسترجع_") + name + QLatin1Char('_') + clock + QStringLiteral(".mp4"));
}

QCoro::Task<QString> PartialVideoRecovery::copyFile(QString source, QString target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        co_return in.errorString();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return out.errorString();
    while (!in.atEnd()) {
        const QByteArray slice = in.read(kCopySliceBytes);
        // A read error only leaves the loop here; the check after the loop takes its text and
        // removes the partial output.
        if (slice.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(slice) != slice.size()) {
            const QString error = out.errorString();
            out.remove();
            co_return error;
        }
        // A zero timer suspends the coroutine for one turn of the event loop after each slice; a
        // 10 MiB file takes three such turns.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await qCoro(turn).waitForTimeout();
    }
    if (in.error() != QFileDevice::NoError) {
        const QString error = in.errorString();
        out.remove();
        co_return error;
    }
    // QFile buffers writes, so a full disk may show up only at this flush, after each write has
    // reported success.
    if (!out.flush()) {
        const QString error = out.errorString();
        out.remove();
        co_return error;
    }
    co_return QString();
}

QCoro::Task<PartialVideoRecovery::Result> PartialVideoRecovery::recover(ActiveDownloadTaskPtr task)
{
    Result result;
    try {
        const QStringList searchDirs = co_await AppPaths::getPartSearchDirs();
        // A null task has no source and ends as NoSource.
        const QString source = task ? findSource(*task, searchDirs) : QString();
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            result.outcome = Outcome::NoSource;
            co_return result;
        }
        if (QFileInfo(source).size() < minimumBytes) {
            result.outcome = Outcome::TooSmall;
            co_return result;
        }
        const QString output = outputPathFor(source, QDateTime::currentMSecsSinceEpoch());
        // Set before anything is written, so Failed and NothingWritten results can carry a path as
        // well. Callers must go by the outcome, not by the path, to know whether a file exists.
        result.outputPath = output;
        QStringList arguments{QStringLiteral("-y"),      QStringLiteral("-i"),         QFileInfo(source).absoluteFilePath(),
                              QStringLiteral("-c"),      QStringLiteral("copy"),       QStringLiteral("-movflags"),
                              QStringLiteral("+faststart"), output};
        const bool remuxed = co_await runFfmpeg(std::move(arguments));
        // Both tests are needed: a run that reports success but leaves an empty or absent file
        // still falls back to the byte copy.
        if (remuxed && hasContent(output)) {
            result.outcome = Outcome::Remuxed;
            co_return result;
        }
        // A failed run's leftover would pass for the copy.
        QFile::remove(output);
        const QString error = co_await copyFile(source, output);
        if (!error.isEmpty()) {
            result.outcome = Outcome::Failed;
            result.error = error;
            co_return result;
        }
        result.outcome = hasContent(output) ? Outcome::Copied : Outcome::NothingWritten;
    } catch (const std::exception &failure) {
        result.outcome = Outcome::Failed;
        result.error = QString::fromUtf8(failure.what());
    }
    co_return result;
}
