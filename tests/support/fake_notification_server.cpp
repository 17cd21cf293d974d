/*
 * Starts a private dbus-daemon, reads its address from its output, and registers this object there
 * under the desktop notification name. Calls from the client connection arrive in Notify(), which
 * appends them to the received list. Both connections live in the same process, so the event loop
 * must run for a call to be delivered.
 */
#include "fake_notification_server.h"

#include <QDir>

namespace TestSupport {

namespace {
// Qt keeps bus connections by name for the whole process, so the two ends need different names.
const QString kServerConnection = QStringLiteral("velmo-fake-notifications-server");
const QString kClientConnection = QStringLiteral("velmo-fake-notifications-client");
} // namespace

FakeNotificationServer::FakeNotificationServer()
{
    // Without forking, the process held in m_daemon is the daemon itself, so the destructor can
    // kill it. Address output goes to descriptor 1, which readLine() reads.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:tmpdir=") + QDir::tempPath()});
    if (!m_daemon.waitForStarted(10000))
        return;
    // The daemon prints its address once it listens.
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(1000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // A daemon that ended early leaves an empty line here, and m_running stays false.
    if (!m_address.startsWith(QStringLiteral("unix:")))
        return;
    QDBusConnection server = QDBusConnection::connectToBus(m_address, kServerConnection);
    m_running = server.isConnected() && server.registerService(QStringLiteral("org.freedesktop.Notifications"))
        && server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                 QDBusConnection::ExportAllSlots);
}

FakeNotificationServer::~FakeNotificationServer()
{
    QDBusConnection::disconnectFromBus(kClientConnection);
    QDBusConnection::disconnectFromBus(kServerConnection);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection FakeNotificationServer::clientBus() const
{
    // Repeated calls return the same connection, because the name is already known to Qt.
    return QDBusConnection::connectToBus(m_address, kClientConnection);
}

uint FakeNotificationServer::Notify(const QString &appName, uint, const QString &, const QString &summary,
                                    const QString &body, const QStringList &, const QVariantMap &, int)
{
    received.append({appName, summary, body});
    // The identifiers count from 1, since 0 is not a valid notification id. The replaced id is
    // ignored, so an update is appended as a new entry.
    return uint(received.size());
}

} // namespace TestSupport
