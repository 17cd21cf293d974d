#pragma once

#include "services/media_converter_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// velmo_media_cli mp3 PATH | split PATH SECONDS | custom PATH START:END... |
//                 parts PATH | delete FOLDER
struct MediaCliRequest
{
    enum class Operation { Mp3, Split, Custom, Parts, Delete };

    Operation operation = Operation::Mp3;
    QString path;
    int partSeconds = 0;
    QList<TimeRange> ranges;

    // The request, or none with `error` set when the command line is unusable.
    static std::optional<MediaCliRequest> parse(const QStringList &arguments, QString *error);
};

// Brings up the app's folders and preferences, runs the one operation,
// prints each progress report as a JSON line {"progress": f[, "part": n,
// "count": n]} and then {"result": ...}, stops the engine, and answers the
// exit code: 0 on success, 1 on failure.
QCoro::Task<int> runMediaCli(MediaCliRequest request);

QJsonObject mediaCliJson(const MediaConversionResult &result);
QJsonObject mediaCliJson(const VideoSplitResult &result);
