#include "services/analytics_service.h"

QCoro::Task<> AnalyticsService::recordDownloadEvent(QString speedLabel, QString link, double sizeMb)
{
    // No backend yet: the statistics are dropped.
    Q_UNUSED(speedLabel);
    Q_UNUSED(link);
    Q_UNUSED(sizeMb);
    co_return;
}

QCoro::Task<> AnalyticsService::trackDeviceHeartbeat(QWidget *context)
{
    // No backend yet: there is no device record to send.
    Q_UNUSED(context);
    co_return;
}

Observable<VipDedication> &AnalyticsService::vipDedicationNotifier()
{
    static Observable<VipDedication> notifier(VipDedication{
        {QStringLiteral("type"), QStringLiteral("none")},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("customTitle"), QString()},
    });
    return notifier;
}
