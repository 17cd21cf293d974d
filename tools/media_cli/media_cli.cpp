/*
 * Turns a command line into one media operation and reports it as JSON lines.
 * MediaCliRequest::parse fills the fields the chosen operation uses; runMediaCli awaits the
 * start-up steps, switches on the operation and hands the work to MediaConverterService. Progress
 * callbacks print while an operation is awaited, and the result line follows. Each case sets both
 * the JSON result and a success flag, and that flag alone decides between the returned codes 0 and
 * 1.
 */
#include "media_cli.h"

#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/app_update_service.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

const char *const kUsage = "usage: velmo_media_cli mp3 PATH | split PATH SECONDS | custom PATH START:END... | "
                           "parts PATH | delete FOLDER";

// Compact output holds no line breaks, so each object is exactly one line, and the flush lets a
// reader on a pipe follow progress live.
void printJson(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// A missing text becomes JSON null, so its key is still there for the reader.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

void printMp3Progress(double fraction)
{
    printJson({{QStringLiteral("progress"), fraction}});
}

void printSplitProgress(double fraction, int partNumber, int partCount)
{
    printJson({{QStringLiteral("progress"), fraction},
               {QStringLiteral("part"), partNumber},
               {QStringLiteral("count"), partCount}});
}

std::optional<double> seconds(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Paths are taken as the user gives them, relative to the working folder.
QString absolute(const QString &path)
{
    // An empty path stays empty; resolved against the working folder it would turn into that
    // folder itself.
    return path.isEmpty() ? path : QDir::current().absoluteFilePath(path);
}

} // namespace

// Puts the usage text in error at the start, so a plain empty return reports it; a bad range
// replaces it and success clears it. A wrong number of arguments falls through to the last branch,
// as with mp3 and two paths.
std::optional<MediaCliRequest> MediaCliRequest::parse(const QStringList &arguments, QString *error)
{
    *error = QString::fromLatin1(kUsage);
    if (arguments.size() < 2)
        return std::nullopt;
    MediaCliRequest request;
    request.path = arguments[1];
    const QString &name = arguments[0];
    if (name == QLatin1String("mp3") && arguments.size() == 2) {
        request.operation = Operation::Mp3;
        request.path = absolute(request.path);
    } else if (name == QLatin1String("split") && arguments.size() == 3) {
        request.operation = Operation::Split;
        request.path = absolute(request.path);
        bool ok = false;
        // Takes whole seconds: 90 is accepted, while 90.5 and 1m are not and bring back the usage
        // text.
        request.partSeconds = arguments[2].toInt(&ok);
        if (!ok)
            return std::nullopt;
    } else if (name == QLatin1String("custom") && arguments.size() >= 3) {
        request.operation = Operation::Custom;
        request.path = absolute(request.path);
        for (const QString &range : arguments.mid(2)) {
            const QStringList ends = range.split(QLatin1Char(':'));
            // 10:25.5 gives 10 and 25.5. A text with no colon or with two does not split into two
            // ends, and the empty end in 10: is no number; one such range refuses the whole
            // command.
            const std::optional<double> start = ends.size() == 2 ? seconds(ends[0]) : std::nullopt;
            const std::optional<double> end = ends.size() == 2 ? seconds(ends[1]) : std::nullopt;
            if (!start || !end) {
                *error = QStringLiteral("a range is START:END in seconds: ") + range;
                return std::nullopt;
            }
            request.ranges.append({*start, *end});
        }
    } else if (name == QLatin1String("parts") && arguments.size() == 2) {
        request.operation = Operation::Parts;
        request.path = absolute(request.path);
    } else if (name == QLatin1String("delete") && arguments.size() == 2) {
        request.operation = Operation::Delete; // refused when relative, so not made absolute
    } else {
        return std::nullopt;
    }
    error->clear();
    return request;
}

QJsonObject mediaCliJson(const MediaConversionResult &result)
{
    return {{QStringLiteral("success"), result.success},
            {QStringLiteral("errorMessage"), optionalText(result.errorMessage)},
            {QStringLiteral("outputPath"), optionalText(result.outputPath)},
            {QStringLiteral("fileName"), optionalText(result.fileName)},
            {QStringLiteral("sizeLabel"), optionalText(result.sizeLabel)}};
}

// The parts keep the order of the result, and an empty list still gives an empty array, not null.
QJsonObject mediaCliJson(const VideoSplitResult &result)
{
    QJsonArray parts;
    for (const VideoSegmentPart &part : result.parts) {
        parts.append(QJsonObject{{QStringLiteral("partNumber"), part.partNumber},
                                 {QStringLiteral("path"), part.path},
                                 {QStringLiteral("timeLabel"), part.timeLabel},
                                 {QStringLiteral("sizeLabel"), part.sizeLabel}});
    }
    return {{QStringLiteral("success"), result.success},
            {QStringLiteral("errorMessage"), optionalText(result.errorMessage)},
            {QStringLiteral("outputDir"), result.outputDir},
            {QStringLiteral("folderName"), result.folderName},
            {QStringLiteral("parts"), parts}};
}

QCoro::Task<int> runMediaCli(MediaCliRequest request)
{
    co_await AppPaths::init();
    co_await DesktopStorageService::instance().init();
    co_await AppUpdateService::initInstalledVersion();

    QJsonValue result;
    bool succeeded = false;
    switch (request.operation) {
    case MediaCliRequest::Operation::Mp3: {
        // The named callback stays in the coroutine frame until the awaited conversion ends.
        const Mp3ProgressCallback onProgress = printMp3Progress;
        const MediaConversionResult converted = co_await MediaConverterService::convertToMp3(request.path, onProgress);
        result = mediaCliJson(converted);
        succeeded = converted.success;
        break;
    }
    case MediaCliRequest::Operation::Split: {
        const SplitProgressCallback onProgress = printSplitProgress;
        const VideoSplitResult split =
            co_await MediaConverterService::splitVideo(request.path, onProgress, request.partSeconds);
        result = mediaCliJson(split);
        succeeded = split.success;
        break;
    }
    case MediaCliRequest::Operation::Custom: {
        const SplitProgressCallback onProgress = printSplitProgress;
        const VideoSplitResult split =
            co_await MediaConverterService::splitVideoByCustomSegments(request.path, onProgress, request.ranges);
        result = mediaCliJson(split);
        succeeded = split.success;
        break;
    }
    case MediaCliRequest::Operation::Parts: {
        // Needs no await and reports no progress. Having an answer is what counts as success here;
        // without one the result is null and the code 1.
        const std::optional<VideoSplitResult> parts = MediaConverterService::getExistingParts(request.path);
        result = parts ? QJsonValue(mediaCliJson(*parts)) : QJsonValue(QJsonValue::Null);
        succeeded = parts.has_value();
        break;
    }
    case MediaCliRequest::Operation::Delete:
        succeeded = co_await MediaConverterService::deleteAllParts(request.path);
        // The result is a bare true or false here, not an object.
        result = succeeded;
        break;
    }
    printJson({{QStringLiteral("result"), result}});
    // Comes after the result line, and after an operation that reports failure as well, since each
    // case breaks to here.
    co_await PlatformBridge::instance().disposeDesktopEngine();
    co_return succeeded ? 0 : 1;
}
