#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The outcome of an MP3 extraction: on success the path, file name and size
// label; on failure only the Arabic message.
struct MediaConversionResult
{
    bool success = false;
    std::optional<QString> errorMessage;
    std::optional<QString> outputPath;
    std::optional<QString> fileName;
    std::optional<QString> sizeLabel;
};

// One part file of a split video.
struct VideoSegmentPart { int partNumber = 0; QString path; QString timeLabel; QString sizeLabel; };

// The outcome of a split, or the parts of a video cut earlier. A failure has
// an empty folder, name and part list.
struct VideoSplitResult { bool success = false; std::optional<QString> errorMessage; QString outputDir;
                          QString folderName; QList<VideoSegmentPart> parts; };

// A range of a video in seconds from its start.
struct TimeRange
{
    double startSeconds = 0;
    double endSeconds = 0;

    double length() const { return endSeconds - startSeconds; }
};

// The fraction done (0 to 1).
using Mp3ProgressCallback = std::function<void(double fraction)>;
// The fraction done, the 1-based number of the part being cut, the number of ranges.
using SplitProgressCallback = std::function<void(double fraction, int partNumber, int partCount)>;

// The media studio's one service: MP3 extraction, splits into parts by stream
// copy, the parts already on disk, and the platform's media calls. FFmpeg
// runs only through the platform layer's FFmpeg service. No operation
// throws: failures come back as result records or as empty values.
class MediaConverterService
{
public:
    MediaConverterService() = delete;

    static QCoro::Task<MediaConversionResult> convertToMp3(QString sourcePath, Mp3ProgressCallback onProgress);
    // The quick split into parts of `partSeconds` each; the last part is what remains.
    static QCoro::Task<VideoSplitResult> splitVideo(QString sourcePath, SplitProgressCallback onProgress,
                                                    int partSeconds);
    // One part per range of at least 0.2 s, in the given order; the new parts
    // replace the folder's earlier ones once at least one was cut.
    static QCoro::Task<VideoSplitResult> splitVideoByCustomSegments(QString sourcePath,
                                                                    SplitProgressCallback onProgress,
                                                                    QList<TimeRange> ranges);
    // The parts in the folder beside the video, or none.
    static std::optional<VideoSplitResult> getExistingParts(const QString &videoPath);
    // Deletes the part files of a parts folder, then the folder when empty.
    // True when no part file remains. Refuses the empty text, relative paths,
    // the file system's root, the downloads root, its per-kind folders and links.
    static QCoro::Task<bool> deleteAllParts(QString folderPath);

    static QCoro::Task<bool> runFfmpegArguments(QStringList arguments);
    // Seconds, 0 when unknown.
    static QCoro::Task<double> getVideoDuration(QString videoPath);
    static QCoro::Task<QMap<QString, QString>> getVideoThumbnails(QStringList videoPaths);
    static QCoro::Task<QList<QByteArray>> extractTimelineThumbnails(QString videoPath, int count);
    static QCoro::Task<> openFolder(QString path);

    // mm:ss, or hh:mm:ss from one hour on.
    static QString formatTime(double seconds);
    // mm:ss.d, or hh:mm:ss.d from one hour on.
    static QString formatPreciseTime(double seconds);
    // A name safe as a file or folder name, at most maxLength UTF-16 units.
    static QString sanitizeFolderName(const QString &name, int maxLength);

    // Replaces the FFmpeg runner (none restores the platform's).
    using FfmpegRunner = std::function<QCoro::Task<bool>(QStringList arguments)>;
    static void setFfmpegRunnerForTesting(FfmpegRunner runner);
};
