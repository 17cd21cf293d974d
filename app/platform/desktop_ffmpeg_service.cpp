/*
 * Locates ffmpeg and ffprobe and runs them as child processes to make cached thumbnails, read
 * durations and cut filmstrips. A job that needs a program asks its ExecutableLookup for the path,
 * awaits runProcess under a time limit and turns a failed run into false, 0, an empty string or an
 * empty list. The batch call hands each path to the single-thumbnail call, and the filmstrip asks
 * for the duration first because its frame rate depends on it. The two lookups are the only state
 * the service object holds.
 */
#include "platform/desktop_ffmpeg_service.h"

#include "platform/app_paths.h"
#include "platform/media_files.h"
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto kThumbnailTimeout = 15s;
constexpr auto kDurationTimeout = 10s;
constexpr auto kFilmstripTimeout = 45s;
constexpr int kAncestorLevels = 7;

bool isNonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// FFmpeg reads an argument beginning with "-" as an option; an absolute path never does.
QString absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ExecutableLookup::ExecutableLookup(QString fileName, QStringList environmentVariables, QString installDir)
    : m_fileName(std::move(fileName)), m_environmentVariables(std::move(environmentVariables)),
      m_installDir(std::move(installDir))
{
}

// Only a hit is remembered. After a miss m_cached stays empty, so the next call searches again and
// finds a program installed while the app runs; a remembered file that has vanished also leads to
// a new search.
std::optional<QString> ExecutableLookup::resolve()
{
    if (m_cached && QFileInfo(*m_cached).isFile())
        return m_cached;
    m_cached = search();
    return m_cached;
}

QStringList ExecutableLookup::candidateFolders() const
{
    QStringList folders;
    for (const QString &variable : m_environmentVariables) {
        const QString value = qEnvironmentVariable(variable.toUtf8().constData()).trimmed();
        if (!value.isEmpty() && QFileInfo(value).isDir())
            folders << value;
    }
    // An empty path would make QDir stand for the working folder, so the search stops here instead
    // of looking there.
    if (m_installDir.isEmpty())
        return folders;
    const QDir install(m_installDir);
    folders << install.filePath(QStringLiteral("engine/bin")) << install.filePath(QStringLiteral("velmo_engine/bin"))
            << install.filePath(QStringLiteral("bin")) << install.path();
    // Development trees: only above the host program, never above the working
    // folder, so a folder the user happens to be in cannot plant a program.
    QDir folder(m_installDir);
    // Level 0 is the install folder itself, so at most eight folders are tried. From /opt/app the
    // loop visits /opt/app, /opt and /, then ends at the root.
    for (int level = 0; level <= kAncestorLevels; ++level) {
        folders << folder.filePath(QStringLiteral("desktop_engine/dist/velmo_engine/bin"))
                << folder.filePath(QStringLiteral("desktop_engine/bin"));
        if (folder.isRoot() || !folder.cdUp())
            break;
    }
    return folders;
}

// A variable that names a file beats every folder: with the first variable set to a folder and the
// second to a file, the file is taken, because candidateFolders() is consulted only after this
// loop.
std::optional<QString> ExecutableLookup::search() const
{
    for (const QString &variable : m_environmentVariables) {
        const QString value = qEnvironmentVariable(variable.toUtf8().constData()).trimmed();
        if (!value.isEmpty() && QFileInfo(value).isFile())
            return value;
    }
    const QString name = executableName(m_fileName);
    for (const QString &folder : candidateFolders()) {
        const QString candidate = QDir(folder).filePath(name);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // The bare name is passed here because findExecutable adds the Windows executable suffixes
    // itself.
    const QString onPath = QStandardPaths::findExecutable(m_fileName);
    if (!onPath.isEmpty() && QFileInfo(onPath).isFile())
        return onPath;
    return std::nullopt;
}

// Built on the first call. The constructor reads applicationDirPath(), so the QCoreApplication
// must exist by then.
DesktopFfmpegService &DesktopFfmpegService::instance()
{
    static DesktopFfmpegService service;
    return service;
}

DesktopFfmpegService::DesktopFfmpegService()
    : m_ffmpeg(QStringLiteral("ffmpeg"), {QStringLiteral("VELMO_FFMPEG_PATH"), QStringLiteral("FFMPEG_PATH")},
               QCoreApplication::applicationDirPath()),
      m_ffprobe(QStringLiteral("ffprobe"), {QStringLiteral("VELMO_FFPROBE_PATH"), QStringLiteral("FFPROBE_PATH")},
                QCoreApplication::applicationDirPath())
{
}

void DesktopFfmpegService::resetForTesting()
{
    m_ffmpeg.forget();
    m_ffprobe.forget();
}

QCoro::Task<bool> DesktopFfmpegService::runFfmpeg(QStringList arguments, std::chrono::milliseconds timeout)
{
    const std::optional<QString> program = resolveFfmpeg();
    if (!program)
        co_return false;
    ProcessOptions options;
    options.stopAtQuit = true;
    const ProcessOutcome outcome = co_await runProcess(*program, arguments, timeout, options);
    co_return outcome.succeeded();
}

QCoro::Task<bool> DesktopFfmpegService::makeThumbnail(QString videoPath, QString thumbnailPath, QString seekSeconds)
{
    // With -ss before -i FFmpeg seeks in the input instead of decoding up to that point, and -y
    // lets it replace a stale thumbnail. The -2 keeps the aspect ratio with an even height:
    // 1920x1080 becomes 320x180.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), seekSeconds, QStringLiteral("-i"), videoPath,
                          QStringLiteral("-vframes"), QStringLiteral("1"), QStringLiteral("-vf"),
                          QStringLiteral("scale=320:-2"), QStringLiteral("-q:v"), QStringLiteral("4"), thumbnailPath};
    const bool ran = co_await runFfmpeg(arguments, kThumbnailTimeout);
    // FFmpeg can exit with code 0 without having written a frame, for example after a seek past
    // the end, so the file itself is checked as well.
    co_return ran && isNonEmptyFile(thumbnailPath);
}

QCoro::Task<QString> DesktopFfmpegService::getVideoThumbnail(QString videoPath)
{
    if (videoPath.isEmpty() || !QFileInfo(videoPath).isFile())
        co_return QString();
    QString thumbnailPath;
    try {
        thumbnailPath = QDir(AppPaths::thumbnailsCacheDirSync()).filePath(MediaFiles::thumbnailFileName(videoPath));
    } catch (const FolderError &) {
        co_return QString();
    }
    // A video replaced since its thumbnail was made gets a new one.
    if (MediaFiles::isFreshThumbnail(thumbnailPath, videoPath))
        co_return thumbnailPath;
    const QString input = absolutePath(videoPath);
    // A video shorter than the first seek gives no frame there: try its start.
    const bool atOneSecond = co_await makeThumbnail(input, thumbnailPath, QStringLiteral("1.0"));
    if (atOneSecond)
        co_return thumbnailPath;
    // Each try has its own 15 s limit, so a video that stalls FFmpeg can hold its caller for about
    // 30 s.
    const bool atStart = co_await makeThumbnail(input, thumbnailPath, QStringLiteral("0.0"));
    if (atStart)
        co_return thumbnailPath;
    co_return QString();
}

QCoro::Task<QMap<QString, QString>> DesktopFfmpegService::getVideoThumbnails(QStringList videoPaths)
{
    // A path given twice would have two FFmpeg runs write one file at once.
    videoPaths.removeDuplicates();
    QMap<QString, QString> thumbnails;
    // Ten paths run as groups of 4, 4 and 2. A group starts only after every job of the one before
    // has been awaited, which bounds the number of FFmpeg processes this call has running.
    for (qsizetype start = 0; start < videoPaths.size(); start += kThumbnailBatchSize) {
        const QStringList group = videoPaths.mid(start, kThumbnailBatchSize);
        std::vector<QCoro::Task<QString>> jobs;
        for (const QString &path : group)
            jobs.push_back(getVideoThumbnail(path)); // tasks start at once, so the group runs together
        for (qsizetype i = 0; i < group.size(); ++i) {
            const QString thumbnail = co_await std::move(jobs[size_t(i)]);
            if (!thumbnail.isEmpty())
                thumbnails.insert(group[i], thumbnail);
        }
    }
    co_return thumbnails;
}

qint64 DesktopFfmpegService::parseDurationMs(const QByteArray &output)
{
    bool ok = false;
    const double seconds = QString::fromUtf8(output).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 9.0e15)
        return 0;
    return std::llround(seconds * 1000.0);
}

QCoro::Task<qint64> DesktopFfmpegService::getVideoDurationMs(QString videoPath)
{
    if (videoPath.isEmpty() || !QFileInfo(videoPath).isFile())
        co_return 0;
    const std::optional<QString> program = resolveFfprobe();
    if (!program)
        co_return 0;
    // Without wrapper and key FFprobe prints the bare number of seconds, the form parseDurationMs
    // reads.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_entries"),
                          QStringLiteral("format=duration"), QStringLiteral("-of"),
                          QStringLiteral("default=noprint_wrappers=1:nokey=1"), absolutePath(videoPath)};
    const ProcessOutcome outcome = co_await runProcess(*program, arguments, kDurationTimeout);
    if (!outcome.succeeded())
        co_return 0;
    co_return parseDurationMs(outcome.standardOutput);
}

double DesktopFfmpegService::timelineFrameRate(qint64 durationMs, int count)
{
    // Twelve frames of a 60000 ms video give 12 / 60 = 0.2 per second. A clip of 150 ms counts as
    // one second, so the same request gives 12 per second instead of 80.
    double seconds = durationMs > 0 ? double(durationMs) / 1000.0 : 10.0;
    if (seconds <= 0.2)
        seconds = 1.0;
    return std::clamp(double(count) / seconds, 0.05, 30.0);
}

QCoro::Task<QList<QByteArray>> DesktopFfmpegService::extractTimelineThumbnails(QString videoPath, int count)
{
    QList<QByteArray> frames;
    if (videoPath.isEmpty() || !QFileInfo(videoPath).isFile() || count <= 0)
        co_return frames;
    const qint64 durationMs = co_await getVideoDurationMs(videoPath);
    const double rate = timelineFrameRate(durationMs, count);

    // Each call gets a folder of its own, so filmstrips made at the same time never mix their
    // frame files.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("velmo_filmstrip_XXXXXX")));
    if (!folder.isValid())
        co_return frames;
    // The rate is written in fixed notation with a dot, whatever the locale, as the filter text
    // needs. -frames:v caps the output should the rate yield more frames than asked for.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-i"), absolutePath(videoPath), QStringLiteral("-vf"),
                          QStringLiteral("fps=") + QString::number(rate, 'f', 4) + QStringLiteral(",scale=160:-2"),
                          QStringLiteral("-frames:v"), QString::number(count), QStringLiteral("-q:v"),
                          QStringLiteral("6"), folder.filePath(QStringLiteral("frame_%03d.jpg"))};
    const bool extracted = co_await runFfmpeg(arguments, kFilmstripTimeout);
    if (!extracted)
        co_return frames; // the folder goes with `folder`

    QStringList framePaths;
    QDirIterator files(folder.path(), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
            framePaths << path;
    }
    // The iterator promises no order. The zero-padded numbers make name order equal time order:
    // frame_002 comes before frame_010.
    std::sort(framePaths.begin(), framePaths.end());
    // Unreadable or empty files are passed over, so the list can be shorter than count.
    for (const QString &path : std::as_const(framePaths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            frames << bytes;
    }
    co_return frames;
}
