#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class QWidget;

// What the device heartbeat shows: the shell installs the screens' side at
// start-up (AnalyticsService::setPresenter), so the service includes no screen.
class AnalyticsPresenter
{
public:
    virtual ~AnalyticsPresenter() = default;

    // Replaces the whole navigation stack of context's navigator by the ban page.
    virtual void showBanScreen(QWidget *context, const QString &reason) = 0;
    // The unban notice; returns at once.
    virtual void showUnbanDialog(QWidget *context, const QString &message) = 0;
    // The operators' message dialog; true once the user confirmed it with "تم",
    // false when it went away otherwise (its screen closed).
    virtual QCoro::Task<bool> showAdminDirectMessageDialog(QWidget *context, QJsonObject message) = 0;
};
