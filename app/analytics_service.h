#pragma once

#include <QCoroTask>
#include <QString>

// The statistics front of the backend services. The download road reports
// each finished download here; until the backend is connected nothing is sent.
class AnalyticsService
{
public:
    AnalyticsService() = delete;

    // Counts one download of sizeMb megabytes from link. speedLabel is the
    // average-speed text ("4.2 MB/s", or "صور TikTok" for a photo post).
    // Never fails; callers start it without awaiting it.
    static QCoro::Task<> recordDownloadEvent(QString speedLabel, QString link, double sizeMb);
};
