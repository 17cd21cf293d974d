#include "analytics_service.h"

QCoro::Task<> AnalyticsService::recordDownloadEvent(QString speedLabel, QString link, double sizeMb)
{
    // No backend yet: the statistics are dropped.
    Q_UNUSED(speedLabel);
    Q_UNUSED(link);
    Q_UNUSED(sizeMb);
    co_return;
}
