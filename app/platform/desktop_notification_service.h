#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

// Shows a system notification (a title and one line of text) and does not
// wait for it: org.freedesktop.Notifications on the session bus, else
// notify-send; on Windows a toast through a hidden PowerShell. The texts come
// from outside, so they are handed over as arguments, never through a shell.
class DesktopNotificationService
{
public:
    static DesktopNotificationService &instance();

    // True when the notification was handed on (or skipped in test mode),
    // false when there was nothing to hand it to.
    QCoro::Task<bool> show(QString body, QString title);

    static QString defaultTitle();

    // & < > " ' as entities, the ampersand first so nothing is escaped twice.
    static QString xmlEscape(const QString &text);
    // The Windows toast: the PowerShell script and its -EncodedCommand form
    // (UTF-16LE, then Base64).
    static QString toastScript(const QString &title, const QString &body);
    static QString encodedCommand(const QString &script);

    // Where the freedesktop form goes; tests point it at a private bus.
    void setTargetsForTesting(const QDBusConnection &bus, const QString &notifySendProgram);

private:
    DesktopNotificationService();
    bool send(const QString &title, const QString &body);

    QDBusConnection m_bus;
    QString m_notifySend;
};
