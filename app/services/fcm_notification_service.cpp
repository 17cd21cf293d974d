/*
 * Passes a title and a body to the bridge and waits for the call to finish. A failure derived from
 * std::exception ends in the debug log, so callers need no handler for it.
 */
#include "services/fcm_notification_service.h"

#include "platform/platform_bridge.h"

#include <QDebug>

#include <exception>

FcmNotificationService &FcmNotificationService::instance()
{
    static FcmNotificationService service;
    return service;
}

QCoro::Task<> FcmNotificationService::showSystemNotification(QString body, QString title)
{
    try {
        QVariantMap arguments{{QStringLiteral("title"), title}, {QStringLiteral("body"), body}};
        co_await PlatformBridge::instance().invoke(QStringLiteral("showBroadcastNotification"), std::move(arguments));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("تعذر عرض إشعار النظام: ") + QString::fromUtf8(error.what());
    }
}
