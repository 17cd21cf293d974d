/*
 * Turns a video into an MP3 or into numbered part files, and finds or deletes parts made earlier.
 * A job clears leftover work files, claims its output, lets FFmpeg write to a work file and
 * commits that file to its final name once it is usable. Both kinds of split share cutSegments,
 * which calls cutRange for one range at a time and goes on when a range fails. Conversion and
 * splitting report their failures as results with a message instead of letting standard exceptions
 * out.
 */
#include "services/media_converter_service.h"

#include "platform/app_paths.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/media_files.h"
#include "platform/platform_bridge.h"
#include "services/media_work_files.h"
#include "services/number_helper.h"
#include "services/video_parts_folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Lengths count UTF-16 units. getExistingParts rebuilds the folder name with this same limit, so
// after a change the folders of longer names cut earlier are no longer found.
constexpr int kFolderNameLength = 35;
constexpr int kMp3NameLength = 50;
constexpr double kMinimumRangeSeconds = 0.2;
// Ranges are floating-point differences: 1.0 - 0.8 is still 0.2 s.
constexpr double kRangeTolerance = 1e-9;

const QString kSourceMissing = QStringLiteral("الملف المصدر غير موجود");
const QString kBusy = QStringLiteral("هذا الفيديو قيد المعالجة حالياً");
const QString kNoParts = QStringLiteral("لم يتم إنشاء أي أجزاء صالحة");
// The three texts ending in a colon are prefixes for the text of a caught exception; the others
// are complete messages.
const QString kSplitFailed = QStringLiteral("خطأ أثناء التقطيع: ");
const QString kCustomSplitFailed = QStringLiteral("خطأ أثناء التقطيع المخصص: ");
const QString kMp3Failed = QStringLiteral("خطأ أثناء المعالجة: ");

MediaConverterService::FfmpegRunner &injectedRunner()
{
    // An empty runner means that the desktop FFmpeg service is used. Being static, an injected
    // runner stays in force for later calls until it is replaced.
    static MediaConverterService::FfmpegRunner runner;
    return runner;
}

PlatformBridge &platform()
{
    return PlatformBridge::instance();
}

QString cleanAbsolute(const QString &path)
{
    // Makes paths comparable as strings: dots and doubled separators go, but symbolic links are
    // not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString baseName(const QString &path)
{
    return MediaFiles::nameWithoutExtension(QFileInfo(path).fileName());
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Seconds as FFmpeg reads them, never by locale: 90 is "90.00".
QString fixedSeconds(double seconds)
{
    return QString::number(seconds, 'f', 2);
}

QString sizeLabelOf(qint64 bytes)
{
    // One MB is 1048576 bytes here, so a file of 5242880 bytes is passed on as 5.0.
    return NumberHelper::formatMb(double(bytes) / 1048576.0);
}

MediaConversionResult mp3Failure(const QString &message)
{
    MediaConversionResult result;
    result.errorMessage = message;
    return result;
}

VideoSplitResult splitFailure(const QString &message)
{
    VideoSplitResult result;
    result.errorMessage = message;
    return result;
}

void report(const Mp3ProgressCallback &onProgress, double fraction)
{
    if (onProgress)
        onProgress(fraction);
}

void report(const SplitProgressCallback &onProgress, double fraction, int partNumber, int partCount)
{
    if (onProgress)
        onProgress(fraction, partNumber, partCount);
}

// The folder beside the source named after it, or in the video download
// folder when the source's folder is gone; created when missing.
QString preparePartsDir(const QString &sourcePath, const QString &name)
{
    // The parent folder can be gone although the name is known, and mkpath would then recreate the
    // whole lost path; the download folder is used instead.
    QString base = QFileInfo(sourcePath).absolutePath();
    if (!QFileInfo(base).isDir())
        base = AppPaths::getVideoDownloadDirSync();
    const QString folder = cleanAbsolute(QDir(base).filePath(name));
    QDir().mkpath(folder);
    return folder;
}

// A part whose cut succeeded, still in its work file.
struct CutPart
{
    VideoSegmentPart part;
    // Empty when cutSegments has already committed the part; otherwise the caller still has to
    // move this file to part.path.
    QString workPath;
};

// The file of one range: stream copy, and the engine's trim when the copy
// leaves no usable file. A range done neither way leaves no file.
QCoro::Task<bool> cutRange(QString sourcePath, TimeRange range, QString workPath)
{
    // Success is judged by the file found at this path, so one left from an earlier run must not
    // be there when the cut starts.
    MediaWorkFiles::discard(workPath);
    QDir().mkpath(QFileInfo(workPath).path());
    // With -ss before -i FFmpeg seeks in the input, and a stream copy can begin only at a key
    // frame, so a part may start somewhat before the requested time. -t takes a length, not an
    // end: the range 60 to 90 gives -ss 60.00 and -t 30.00.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-noaccurate_seek"), QStringLiteral("-ss"),
                          fixedSeconds(range.startSeconds), QStringLiteral("-i"), sourcePath,
                          QStringLiteral("-t"), fixedSeconds(range.length()), QStringLiteral("-c"),
                          QStringLiteral("copy"), workPath};
    const bool copied = co_await MediaConverterService::runFfmpegArguments(arguments);
    // FFmpeg can report success and still leave nothing playable, so the file is checked as well
    // as the result.
    if (copied && MediaWorkFiles::isUsable(workPath))
        co_return true;
    MediaWorkFiles::discard(workPath);
    bool trimmed = false;
    try {
        // Unlike the FFmpeg call, the trim takes both ends, in whole milliseconds: 12.5 s becomes
        // 12500. Rounding keeps a product that falls just under a whole number from losing a
        // millisecond.
        const QVariantMap trimArguments{{QStringLiteral("input"), sourcePath},
                                        {QStringLiteral("output"), workPath},
                                        {QStringLiteral("startMs"), qint64(std::llround(range.startSeconds * 1000))},
                                        {QStringLiteral("endMs"), qint64(std::llround(range.endSeconds * 1000))}};
        const QVariant reply = co_await platform().invoke(QStringLiteral("nativeTrimVideo"), trimArguments);
        // Only a real boolean counts. toBool alone would also accept other types, such as a
        // non-empty string.
        trimmed = reply.typeId() == QMetaType::Bool && reply.toBool();
    } catch (const std::exception &) {
        trimmed = false; // a failed fallback is a range not done
    }
    if (trimmed && MediaWorkFiles::isUsable(workPath))
        co_return true;
    MediaWorkFiles::discard(workPath);
    co_return false;
}

QCoro::Task<> announceMediaFile(QString path)
{
    try {
        const QVariantMap arguments{{QStringLiteral("path"), path}};
        co_await platform().invoke(QStringLiteral("scanMediaFile"), arguments);
    } catch (const std::exception &) {
        // Only a hint to the platform's media index; the file is there.
    }
}

// Moves a cut part over its final name; true when the part is there.
QCoro::Task<bool> commitPart(QString workPath, QString partPath)
{
    // The final file is checked again after the move, and the media index hears of it only when it
    // is in place.
    if (!MediaWorkFiles::commit(workPath, partPath) || !MediaWorkFiles::isUsable(partPath))
        co_return false;
    co_await announceMediaFile(partPath);
    co_return true;
}

// Cuts the ranges one after another into work files. A range that fails both
// ways is skipped and keeps its number, so the numbers show the gap. With
// commitEach every part replaces its file as soon as it is cut (the parts
// cut before a failure stay); otherwise the caller commits them.
QCoro::Task<QList<CutPart>> cutSegments(SplitProgressCallback onProgress, VideoPartsFolder folder,
                                        bool preciseLabels, QList<TimeRange> ranges, QString sourcePath,
                                        bool commitEach)
{
    QList<CutPart> cut;
    const int count = int(ranges.size());
    // Custom ranges can start between whole seconds, so their labels show tenths; equal parts use
    // whole seconds.
    const auto label = preciseLabels ? &MediaConverterService::formatPreciseTime : &MediaConverterService::formatTime;
    for (int i = 0; i < count; ++i) {
        const TimeRange range = ranges[i];
        const int partNumber = i + 1;
        const QString partPath = folder.partPath(partNumber);
        const QString workPath = MediaWorkFiles::workPathFor(partPath);
        // Progress is reported before the cut, so four ranges give 0, 0.25, 0.5 and 0.75, and 1.0
        // follows after the loop even when some ranges failed.
        report(onProgress, double(i) / count, partNumber, count);
        const bool cutDone = co_await cutRange(sourcePath, range, workPath);
        if (!cutDone)
            continue;
        // The size is read from the work file because the part may not be at its final path yet.
        // part.path already names that final path.
        VideoSegmentPart part{partNumber, partPath,
                              label(range.startSeconds) + QStringLiteral(" - ") + label(range.endSeconds),
                              sizeLabelOf(QFileInfo(workPath).size())};
        if (commitEach) {
            const bool committed = co_await commitPart(workPath, partPath);
            if (!committed)
                continue;
        }
        cut.append({part, commitEach ? QString() : workPath});
    }
    report(onProgress, 1.0, count, count);
    co_return cut;
}

VideoSplitResult splitSuccess(const VideoPartsFolder &folder, QList<VideoSegmentPart> parts)
{
    // An empty list is a failure here, so neither split can report success without at least one
    // part.
    if (parts.isEmpty())
        return splitFailure(kNoParts);
    VideoSplitResult result;
    result.success = true;
    result.outputDir = folder.path();
    result.folderName = folder.name();
    result.parts = std::move(parts);
    return result;
}

QList<VideoSegmentPart> partsOf(const QList<CutPart> &cut)
{
    QList<VideoSegmentPart> parts;
    for (const CutPart &piece : cut)
        parts.append(piece.part);
    return parts;
}

// A number that stands for the name: the same name always finds the same folder.
QString numberOfName(const QString &name)
{
    // The first eight digest bytes are read in a fixed byte order, so the number is the same on
    // every processor. The remainder keeps it to at most 13 digits.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return QString::number(qFromBigEndian<quint64>(digest.constData()) % 10000000000000ULL);
}

} // namespace

QCoro::Task<MediaConversionResult> MediaConverterService::convertToMp3(QString sourcePath,
                                                                       Mp3ProgressCallback onProgress)
{
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isFile())
        co_return mp3Failure(kSourceMissing);
    try {
        const QString source = cleanAbsolute(sourcePath);
        const QString name = sanitizeFolderName(baseName(source), kMp3NameLength);
        const QString audioDir = AppPaths::getAudioDownloadDirSync();
        const QString output = cleanAbsolute(QDir(audioDir).filePath(name + QStringLiteral(".mp3")));
        // The first test catches equal paths, the second a link that leads to the source.
        // canonicalFilePath is empty for a file that does not exist, so an output not made yet
        // passes.
        if (output == source || QFileInfo(output).canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            throw std::runtime_error("الملف الناتج هو الملف المصدر نفسه");
        MediaWorkFiles::clearLeftovers(audioDir);
        // The claim is a local of the try block and so lives across the awaits below, until the
        // output is committed and recorded. Jobs for different outputs in the same folder claim
        // different paths.
        const MediaJobClaim claim(output, audioDir);
        if (!claim.acquired())
            co_return mp3Failure(kBusy);
        const QString work = MediaWorkFiles::workPathFor(output);
        MediaWorkFiles::discard(work);
        if (!QDir().mkpath(QFileInfo(work).path()))
            throw std::runtime_error("تعذر إنشاء مجلد العمل");

        report(onProgress, 0.1);
        // -vn drops the picture, and -q:a 0 asks LAME for its best variable bitrate. Both attempts
        // write to the work file, so an existing MP3 stays untouched until the commit.
        QStringList best{QStringLiteral("-y"), QStringLiteral("-i"), source, QStringLiteral("-vn"),
                         QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                         QStringLiteral("0"), work};
        const bool bestDone = co_await runFfmpegArguments(best);
        if (!bestDone) {
            MediaWorkFiles::discard(work);
            // The second attempt names no encoder and asks for a constant 320k, which can work
            // where the first set of options was refused. What the first one wrote is removed
            // beforehand.
            QStringList constant{QStringLiteral("-y"), QStringLiteral("-i"), source, QStringLiteral("-vn"),
                                 QStringLiteral("-b:a"), QStringLiteral("320k"), work};
            const bool constantDone = co_await runFfmpegArguments(constant);
            if (!constantDone) {
                MediaWorkFiles::discard(work);
                co_return mp3Failure(QStringLiteral("فشل استخراج وتحويل الصوت"));
            }
        }
        if (!MediaWorkFiles::isUsable(work)) {
            MediaWorkFiles::discard(work);
            co_return mp3Failure(QStringLiteral("الملف الناتج غير صالح أو فارغ"));
        }
        // Exceptions thrown in this block reach the outer catch and get the general prefix; the
        // direct returns above carry their message alone.
        if (!MediaWorkFiles::commit(work, output))
            throw std::runtime_error("تعذر وضع الملف الناتج في مكانه");

        const QString sizeLabel = sizeLabelOf(QFileInfo(output).size());
        const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // This inner try keeps an exception away from the outer catch, which would report the
        // finished conversion as failed.
        try {
            const QVariantMap scanArguments{{QStringLiteral("path"), output}};
            co_await platform().invoke(QStringLiteral("scanMediaFile"), scanArguments);
            const QVariantMap entry{{QStringLiteral("title"), name},
                                    {QStringLiteral("path"), output},
                                    {QStringLiteral("size"), sizeLabel},
                                    {QStringLiteral("date"), date},
                                    {QStringLiteral("url"), QVariant()}};
            co_await platform().invoke(QStringLiteral("saveToHistory"), entry);
        } catch (const std::exception &) {
            // The MP3 is made; a history entry that could not be written does not undo it.
        }
        report(onProgress, 1.0);
        MediaConversionResult result;
        result.success = true;
        result.outputPath = output;
        result.fileName = name + QStringLiteral(".mp3");
        result.sizeLabel = sizeLabel;
        co_return result;
    } catch (const std::exception &error) {
        co_return mp3Failure(kMp3Failed + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<VideoSplitResult> MediaConverterService::splitVideo(QString sourcePath, SplitProgressCallback onProgress,
                                                                int partSeconds)
{
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isFile())
        co_return splitFailure(kSourceMissing);
    try {
        const QString source = cleanAbsolute(sourcePath);
        const double duration = co_await getVideoDuration(source);
        // getVideoDuration answers 0 when it cannot tell. The negated test refuses NaN as well,
        // which a plain comparison with zero would let through.
        if (!(duration > 0))
            co_return splitFailure(QStringLiteral("تعذر تحديد مدة الفيديو"));
        const QString name = sanitizeFolderName(baseName(source), kFolderNameLength);
        // Division by zero would give an infinite count here, and that cannot be converted to the
        // integer the loop runs to.
        if (partSeconds == 0)
            throw std::invalid_argument("طول الجزء صفر ثانية");
        // Rounding up gives the remainder its own part: 125 s in parts of 60 gives 3, with the
        // ranges 0-60, 60-120 and 120-125.
        const double count = std::ceil(duration / partSeconds);
        // A negative part length ends here: 125 / -60 rounds up to -2.
        if (count < 1)
            co_return splitFailure(QStringLiteral("مدة التقطيع غير صالحة"));

        QList<TimeRange> ranges;
        for (qint64 i = 0; i < qint64(count); ++i) {
            const double start = double(partSeconds) * double(i);
            // Starts are multiplied out rather than summed, and the last end is held to the
            // duration, so no range runs past the video.
            ranges.append({start, std::min(start + partSeconds, duration)});
        }
        const VideoPartsFolder folder(preparePartsDir(source, name));
        MediaWorkFiles::clearLeftovers(folder.path()); // a running job's own files stay
        const MediaJobClaim claim(folder.path(), folder.path());
        if (!claim.acquired())
            co_return splitFailure(kBusy);
        // Each part is committed as soon as it is cut, so an interrupted split leaves the parts
        // finished so far under their final names.
        const QList<CutPart> cut = co_await cutSegments(onProgress, folder, false, ranges, source, true);
        co_return splitSuccess(folder, partsOf(cut));
    } catch (const std::exception &error) {
        co_return splitFailure(kSplitFailed + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<VideoSplitResult> MediaConverterService::splitVideoByCustomSegments(QString sourcePath,
                                                                                SplitProgressCallback onProgress,
                                                                                QList<TimeRange> ranges)
{
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isFile())
        co_return splitFailure(kSourceMissing);
    // Filtering comes before numbering, so a range that is too short leaves no gap: if the second
    // of three is dropped, the third becomes part 2. Only a failed cut leaves a gap.
    QList<TimeRange> kept;
    for (const TimeRange &range : std::as_const(ranges)) {
        if (range.length() >= kMinimumRangeSeconds - kRangeTolerance)
            kept.append(range);
    }
    if (kept.isEmpty())
        co_return splitFailure(QStringLiteral("لا توجد أجزاء صالحة للتقطيع"));
    try {
        const QString source = cleanAbsolute(sourcePath);
        const QString name = sanitizeFolderName(baseName(source), kFolderNameLength);
        const VideoPartsFolder folder(preparePartsDir(source, name));
        MediaWorkFiles::clearLeftovers(folder.path()); // a running job's own files stay
        const MediaJobClaim claim(folder.path(), folder.path());
        if (!claim.acquired())
            co_return splitFailure(kBusy);
        // Nothing is committed yet. New parts can bear the names of earlier ones, so committing
        // here would let the removal below delete them, and a run with no result would cost the
        // user the old parts.
        const QList<CutPart> cut = co_await cutSegments(onProgress, folder, true, kept, source, false);
        if (cut.isEmpty())
            co_return splitFailure(kNoParts);
        // The earlier parts go only now that new ones exist.
        folder.removePartFiles();
        QList<VideoSegmentPart> parts;
        for (const CutPart &piece : cut) {
            // A part that cannot be moved is left out of the result. If none can be moved,
            // splitSuccess turns the empty list into a failure.
            const bool committed = co_await commitPart(piece.workPath, piece.part.path);
            if (committed)
                parts.append(piece.part);
        }
        co_return splitSuccess(folder, parts);
    } catch (const std::exception &error) {
        co_return splitFailure(kCustomSplitFailed + QString::fromUtf8(error.what()));
    }
}

std::optional<VideoSplitResult> MediaConverterService::getExistingParts(const QString &videoPath)
{
    if (videoPath.isEmpty())
        return std::nullopt;
    // The name must be built exactly as both splits build it, since nothing else links a video to
    // its folder. The video itself need not exist any more, and nothing is created.
    const QString name = sanitizeFolderName(baseName(videoPath), kFolderNameLength);
    const VideoPartsFolder folder(QDir(QFileInfo(videoPath).absolutePath()).filePath(name));
    if (!QFileInfo(folder.path()).isDir())
        return std::nullopt;
    const QStringList files = folder.partFiles();
    if (files.isEmpty())
        return std::nullopt;
    QList<VideoSegmentPart> parts;
    for (qsizetype k = 0; k < files.size(); ++k) {
        const QFileInfo file(files[k]);
        if (!file.isFile())
            return std::nullopt; // gone since the listing
        const int position = int(k + 1);
        // The times of the cuts are not stored with the files, so the label shows the position in
        // the listing instead of a range.
        parts.append({position, files[k], QStringLiteral("الجزء ") + QString::number(position),
                      sizeLabelOf(file.size())});
    }
    return splitSuccess(folder, parts);
}

QCoro::Task<bool> MediaConverterService::deleteAllParts(QString folderPath)
{
    // A relative path would depend on the working directory, so deletion accepts only absolute
    // ones.
    if (folderPath.isEmpty() || QDir::isRelativePath(folderPath))
        co_return false;
    const QString folder = QDir::cleanPath(folderPath);
    const QFileInfo info(folder);
    // A linked folder is refused because its content lies elsewhere, and a drive or file system
    // root is never a parts folder.
    if (info.isSymLink() || !info.isDir() || QDir(folder).isRoot())
        co_return false;
    const QString root = AppPaths::getBaseDownloadsRootSync();
    // The root and the folder are each taken as written and with links resolved, so a protected
    // folder is recognised by either spelling.
    const QStringList roots{QDir::cleanPath(QFileInfo(root).absoluteFilePath()), QFileInfo(root).canonicalFilePath()};
    const QStringList forms{folder, info.canonicalFilePath()};
    for (const QString &form : forms) {
        const QFileInfo formInfo(form);
        // Protects the folders directly under the root that hold the downloads of one kind. With
        // the root /d, /d/VideoDownloader is refused while /d/VideoDownloader/Clip goes on.
        const bool isKindFolder = roots.contains(formInfo.path())
            && QStringList{QStringLiteral("VideoDownloader"), QStringLiteral("AudioDownloader"),
                           QStringLiteral("TelegramDownloader")}
                   .contains(formInfo.fileName(), Qt::CaseInsensitive);
        if (roots.contains(form) || isKindFolder)
            co_return false;
    }
    const VideoPartsFolder parts(folder);
    parts.removePartFiles();
    MediaWorkFiles::clearLeftovers(folder);
    QDir().rmdir(folder); // only once nothing else is in it
    // Success means that no part files are left. The folder itself may remain because of other
    // files and the answer is still true.
    co_return parts.partFiles().isEmpty();
}

QCoro::Task<bool> MediaConverterService::runFfmpegArguments(QStringList arguments)
{
    try {
        // The callers treat false as a reason to try their fallback, so an exception from either
        // runner is turned into false and not passed on.
        if (const FfmpegRunner &runner = injectedRunner())
            co_return co_await runner(std::move(arguments));
        co_return co_await DesktopFfmpegService::instance().runFfmpeg(std::move(arguments));
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<double> MediaConverterService::getVideoDuration(QString videoPath)
{
    try {
        const QVariantMap arguments{{QStringLiteral("path"), videoPath}};
        const QVariant reply = co_await platform().invoke(QStringLiteral("getVideoDurationMs"), arguments);
        const std::optional<qint64> milliseconds = castPlatformReply<qint64>(reply, QStringLiteral("getVideoDurationMs"));
        // A missing, zero or negative duration becomes 0.0, which splitVideo takes as unknown. A
        // reply of 90500 gives 90.5 s.
        co_return milliseconds && *milliseconds > 0 ? double(*milliseconds) / 1000.0 : 0.0;
    } catch (const std::exception &) {
        co_return 0.0;
    }
}

QCoro::Task<QMap<QString, QString>> MediaConverterService::getVideoThumbnails(QStringList videoPaths)
{
    QMap<QString, QString> thumbnails;
    if (videoPaths.isEmpty())
        co_return thumbnails;
    try {
        const QVariantMap arguments{{QStringLiteral("paths"), videoPaths}};
        const QVariant reply = co_await platform().invoke(QStringLiteral("getVideoThumbnails"), arguments);
        // A reply of another type gives an empty map, the same answer as a failure, so callers
        // need only one check.
        if (reply.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = reply.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                thumbnails.insert(it.key(), it.value().toString());
        }
    } catch (const std::exception &) {
        thumbnails.clear();
    }
    co_return thumbnails;
}

QCoro::Task<QList<QByteArray>> MediaConverterService::extractTimelineThumbnails(QString videoPath, int count)
{
    QList<QByteArray> frames;
    try {
        const QVariantMap arguments{{QStringLiteral("path"), videoPath}, {QStringLiteral("count"), count}};
        const QVariant reply = co_await platform().invoke(QStringLiteral("extractTimelineThumbnails"), arguments);
        if (reply.typeId() == QMetaType::QVariantList) {
            for (const QVariant &element : reply.toList()) {
                // Elements that are not byte arrays are skipped, so the list can be shorter than
                // count and a frame's index need not match its place in the video.
                if (element.typeId() == QMetaType::QByteArray)
                    frames.append(element.toByteArray());
            }
        }
    } catch (const std::exception &) {
        frames.clear();
    }
    co_return frames;
}

QCoro::Task<> MediaConverterService::openFolder(QString path)
{
    try {
        const QVariantMap arguments{{QStringLiteral("path"), path}};
        co_await platform().invoke(QStringLiteral("openFolder"), arguments);
    } catch (const std::exception &) {
        // Opening a folder is a convenience; nothing depends on it.
    }
}

QString MediaConverterService::formatTime(double seconds)
{
    // Rounding to whole seconds comes before the division, so 59.6 becomes 01:00 and not 00:60.
    // NaN, infinity and negative values give 00:00, and 3725 gives 01:02:05.
    const qint64 total = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds) : 0;
    const qint64 hours = total / 3600;
    const QString minutesAndSeconds = twoDigits((total % 3600) / 60) + QLatin1Char(':') + twoDigits(total % 60);
    return hours == 0 ? minutesAndSeconds : twoDigits(hours) + QLatin1Char(':') + minutesAndSeconds;
}

QString MediaConverterService::formatPreciseTime(double seconds)
{
    // Counts in tenths so that the carry is right: 83.4 is 834 tenths and reads 01:23.4, while
    // 59.96 rounds to 600 and reads 01:00.0. An hour is 36000 tenths.
    const qint64 tenths = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * 10) : 0;
    const qint64 hours = tenths / 36000;
    const qint64 whole = tenths / 10;
    const QString rest = twoDigits((whole % 3600) / 60) + QLatin1Char(':') + twoDigits(whole % 60) + QLatin1Char('.')
        + QString::number(tenths % 10);
    return hours == 0 ? rest : twoDigits(hours) + QLatin1Char(':') + rest;
}

QString MediaConverterService::sanitizeFolderName(const QString &name, int maxLength)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\r\\n\\t]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression underscores(QStringLiteral("_+"));
    static const QRegularExpression trailing(QStringLiteral("[._\\s]+$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString text = name;
    // Forbidden characters go first, so a tab or line break becomes an underscore and not a space,
    // and the runs this creates are merged afterwards. "Clip: A//B?." becomes "Clip_ A__B_.", then
    // "Clip_ A_B_." and finally "Clip_ A_B".
    text.replace(forbidden, QStringLiteral("_"));
    text.replace(whitespace, QStringLiteral(" "));
    text.replace(underscores, QStringLiteral("_"));
    text = text.trimmed();
    // A negative maxLength means no limit.
    if (maxLength >= 0 && text.size() > maxLength) {
        text.truncate(maxLength);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1); // half a character is no valid file name
        text = text.trimmed();
    }
    // This runs after the cut, which can leave a dot or underscore at the end. Windows does not
    // keep trailing dots and spaces in names, so the folder would differ from the text.
    text.remove(trailing);
    if (text.isEmpty())
        return QStringLiteral("Video_Split_") + numberOfName(name);
    return text;
}

void MediaConverterService::setFfmpegRunnerForTesting(FfmpegRunner runner)
{
    // Passing an empty runner brings the desktop service back, since runFfmpegArguments tests the
    // runner on each call.
    injectedRunner() = std::move(runner);
}
