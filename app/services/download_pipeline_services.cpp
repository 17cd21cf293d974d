/*
 * Assembles the functions that tie the download code to the engine self-heal, the statistics, the
 * heartbeat and a clock. One function-local static holds the set, filled on first use. A member
 * replaced through current() stays replaced for all callers until reset().
 */
#include "services/download_pipeline_services.h"

#include "services/analytics_service.h"
#include "platform/detached_task.h"
#include "platform/engine_hotfix_service.h"

#include <QElapsedTimer>

namespace {

// A self-heal that cannot run (no hotfix folder) is one that repaired nothing.
QCoro::Task<bool> attemptEngineSelfHeal()
{
    try {
        co_return co_await EngineHotfixService::instance().attemptSelfHealAfterFailure();
    } catch (...) {
    }
    co_return false;
}

qint64 monotonicNow()
{
    // The first call starts the timer, so readings count from then; only the difference between
    // two readings is meaningful.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

DownloadPipelineServices realServices()
{
    DownloadPipelineServices services;
    services.attemptSelfHeal = attemptEngineSelfHeal;
    services.recordDownloadEvent = [](QString speedLabel, QString link, double sizeMb) {
        startDetached(AnalyticsService::recordDownloadEvent(std::move(speedLabel), std::move(link), sizeMb),
                      "download statistics");
    };
    services.trackDeviceHeartbeat = [](QWidget *context) {
        startDetached(AnalyticsService::trackDeviceHeartbeat(context), "device heartbeat");
    };
    services.monotonicMs = monotonicNow;
    return services;
}

} // namespace

DownloadPipelineServices &DownloadPipelineServices::current()
{
    static DownloadPipelineServices services = realServices();
    return services;
}

void DownloadPipelineServices::reset()
{
    // Assigns into the same object, so references taken earlier from current() remain valid.
    current() = realServices();
}
