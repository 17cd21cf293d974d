#pragma once

#include "services/analytics_presenter.h"

// The heartbeat's screens on the context's root navigator: the ban page over
// the whole stack, the unban notice and the operators' message dialog.
class AnalyticsScreens : public AnalyticsPresenter
{
public:
    void showBanScreen(QWidget *context, const QString &reason) override;
    void showUnbanDialog(QWidget *context, const QString &message) override;
    QCoro::Task<bool> showAdminDirectMessageDialog(QWidget *context, QJsonObject message) override;
};
