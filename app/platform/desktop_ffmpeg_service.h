#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Finds one of the FFmpeg programs: the environment variables first (a file is
// taken as it is, a folder is searched), then the folders beside the host
// program and the development trees above it, then the system's search path.
// The found path is kept while a file still exists there.
class ExecutableLookup
{
public:
    // fileName without ".exe"; the Windows build appends it.
    ExecutableLookup(QString fileName, QStringList environmentVariables, QString installDir);

    std::optional<QString> resolve();
    void forget() { m_cached.reset(); }

    // The folders searched after the environment's files, in order.
    QStringList candidateFolders() const;

private:
    std::optional<QString> search() const;

    QString m_fileName;
    QStringList m_environmentVariables;
    QString m_installDir;
    std::optional<QString> m_cached;
};

// Runs FFmpeg and FFprobe as child processes: the general runFfmpeg used by the
// media studio, and the ready-made thumbnail, duration and filmstrip jobs.
// No operation fails towards the caller; each answers its failure value.
class DesktopFfmpegService
{
public:
    static DesktopFfmpegService &instance();

    std::optional<QString> resolveFfmpeg() { return m_ffmpeg.resolve(); }
    std::optional<QString> resolveFfprobe() { return m_ffprobe.resolve(); }

    // True when FFmpeg was found, started and exited with code 0 in time. A run
    // past the time-out is stopped, so a retry never shares its output file;
    // a run still going when the app quits is killed.
    QCoro::Task<bool> runFfmpeg(QStringList arguments,
                                std::chrono::milliseconds timeout = std::chrono::seconds(900));

    // The path of the video's cached thumbnail (made when missing), or "".
    QCoro::Task<QString> getVideoThumbnail(QString videoPath);
    // Video path -> thumbnail path for the videos that got one; four at a time.
    QCoro::Task<QMap<QString, QString>> getVideoThumbnails(QStringList videoPaths);
    // Whole milliseconds, 0 when unknown.
    QCoro::Task<qint64> getVideoDurationMs(QString videoPath);
    // Up to `count` evenly spaced JPEG frames in time order, or none.
    QCoro::Task<QList<QByteArray>> extractTimelineThumbnails(QString videoPath, int count);

    // The filmstrip's frame rate for a video of durationMs: count frames over
    // the duration (10 s when unknown), within 0.05 to 30 per second.
    static double timelineFrameRate(qint64 durationMs, int count);

    // FFprobe's duration output as milliseconds, 0 when it is not a positive number.
    static qint64 parseDurationMs(const QByteArray &output);

    static constexpr int kThumbnailBatchSize = 4;

    void resetForTesting();

private:
    DesktopFfmpegService();
    QCoro::Task<bool> makeThumbnail(QString videoPath, QString thumbnailPath, QString seekSeconds);

    ExecutableLookup m_ffmpeg;
    ExecutableLookup m_ffprobe;
};
