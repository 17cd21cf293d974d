#pragma once

#include "services/youtube_trim_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

enum class DownloadResultStatus { success, paused, cancelled, error };

// "DownloadResultStatus.success" and so on.
QString toString(DownloadResultStatus status);

// The outcome of one download, for the main download page.
struct DownloadExecutionResult
{
    DownloadResultStatus status = DownloadResultStatus::error;
    QString message;
    bool isExisting = false;
    bool isTrimmed = false;
    bool isError = false;
    double sizeMb = 0;
    QString speedLabel; // "4.2 MB/s", or empty

    friend bool operator==(const DownloadExecutionResult &, const DownloadExecutionResult &) = default;
};

// Runs one download from the main download page to its end: the registry of
// running downloads is told each step, a failure gets one engine self-heal and
// one retry, and a new file is reported to the statistics.
class HomeDownloadController
{
public:
    HomeDownloadController() = delete;

    // Never fails: a failure becomes an error result.
    static QCoro::Task<DownloadExecutionResult> executeDownload(QString currentSpeed, std::optional<QString> formatId,
                                                                std::optional<QString> thumbnailUrl, QString title,
                                                                std::optional<YouTubeTrimSettings> trimSettings,
                                                                QString url);
    // The chosen items of a photo post; neither retried nor registered.
    static QCoro::Task<DownloadExecutionResult> executeGalleryDownload(std::optional<QString> musicUrl,
                                                                       QString platformName,
                                                                       QStringList selectedUrls, QString title,
                                                                       QString url);

    // The average speed in MB/s: size over time for a download that took
    // over 0.3 s, else the speed last shown on the page, else 8.5.
    static double averageSpeed(double sizeMb, double elapsedSeconds, const QString &currentSpeed);
    // One decimal and " MB/s".
    static QString speedLabel(double megabytesPerSecond);

    // The result for a final download reply (the registry is not touched).
    static DownloadExecutionResult resultForReply(const QJsonObject &reply, bool trimming, double elapsedSeconds,
                                                  const QString &currentSpeed);
};
