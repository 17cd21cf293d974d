#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport {

// A private session bus (a dbus-daemon of its own) with a stand-in for the
// desktop's notification server on it, which keeps what it was sent. The
// app's notification service is pointed at it through clientBus().
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received
    {
        QString appName;
        QString summary;
        QString body;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // False when the bus or the service on it could not be set up.
    bool isRunning() const { return m_running; }
    QDBusConnection clientBus() const;

    QList<Received> received;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);

private:
    QProcess m_daemon;
    QString m_address;
    bool m_running = false;
};

} // namespace TestSupport
