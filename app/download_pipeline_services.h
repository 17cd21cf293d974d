#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// What the link inspector and the download controller use from outside the
// download road: the engine self-heal, the statistics and a clock. Tests
// replace members; reset() brings back the real ones.
struct DownloadPipelineServices
{
    // True when the engine was repaired and one retry makes sense.
    std::function<QCoro::Task<bool>()> attemptSelfHeal;
    // Started without waiting; never fails towards the caller.
    std::function<void(QString speedLabel, QString link, double sizeMb)> recordDownloadEvent;
    // Milliseconds of a monotonic clock, for the average speed.
    std::function<qint64()> monotonicMs;

    static DownloadPipelineServices &current();
    static void reset();
};
