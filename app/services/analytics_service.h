#pragma once

#include "services/observable.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class QWidget;

// A dedication for this device: "type", "name" and "customTitle".
using VipDedication = QMap<QString, QString>;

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

    // The device heartbeat, started by the screen in context without waiting.
    // Never fails.
    static QCoro::Task<> trackDeviceHeartbeat(QWidget *context);

    // The backend's dedication for this device; "type" "none" until it names one.
    static Observable<VipDedication> &vipDedicationNotifier();
};
