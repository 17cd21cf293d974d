#pragma once

#include <QCoroTask>
#include <QString>

// System notifications for operator alerts, version changes and operator
// messages, through the platform bridge's "showBroadcastNotification".
class FcmNotificationService
{
public:
    static FcmNotificationService &instance();

    // Never fails: a failure is only written to the debug log.
    QCoro::Task<> showSystemNotification(QString body, QString title);

private:
    FcmNotificationService() = default;
};
