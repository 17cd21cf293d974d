#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// What the link inspector, the download controller and the main download page
// use from outside the download road: the engine self-heal, the statistics,
// the device heartbeat and a clock. Tests
// replace members; reset() brings back the real ones.
struct DownloadPipelineServices
{
    // True when the engine was repaired and one retry makes sense.
    std::function<QCoro::Task<bool>()> attemptSelfHeal;
    // Started without waiting; never fails towards the caller.
    std::function<void(QString speedLabel, QString link, double sizeMb)> recordDownloadEvent;
    // Started without waiting, on behalf of the screen in context.
    std::function<void(QWidget *context)> trackDeviceHeartbeat;
    // Milliseconds of a monotonic clock, for the average speed.
    std::function<qint64()> monotonicMs;

    static DownloadPipelineServices &current();
    static void reset();
};
