#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>

class AppUpdateService;
class QTimer;
class QWebSocket;

// The one socket to the backend's realtime service (Phoenix channel frames,
// protocol 1.0.0): the version, broadcasts and devices joins, the heartbeat,
// a reconnect 12 s after the socket ends, and what each pushed frame does.
// Off in test mode unless a test turns it on.
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    RealtimeChannel(AppUpdateService *service, QObject *parent);
    ~RealtimeChannel() override;

    struct Timings
    {
        std::chrono::milliseconds connect{8000};
        std::chrono::milliseconds heartbeat{25000};
        std::chrono::milliseconds reconnect{12000};
    };
    void setTimingsForTesting(Timings timings) { m_timings = timings; }
    // Test mode keeps the channel closed; its own tests open it.
    static void setEnabledInTestModeForTesting(bool enabled);

    // (Re)connects and joins; never fails.
    QCoro::Task<> _connectRealtimeVersionStream();
    void _scheduleRealtimeReconnect();
    void setRealtimeDeviceId(const QString &id);
    QString realtimeDeviceId() const { return m_realtimeDeviceId; }
    void _joinDevicesRealtimeChannelIfOpen();
    // Acts on one received message; never fails.
    QCoro::Task<> handleRealtimeFrame(QString message);

    bool isOpen() const;

    // The frames sent, as compact JSON in their fixed key order.
    static QByteArray versionJoinFrame();
    static QByteArray broadcastsJoinFrame();
    static QByteArray devicesJoinFrame(const QString &deviceId);
    static QByteArray heartbeatFrame();

private:
    static bool isOff();
    void stopTimers();
    void socketEnded(QWebSocket *socket);
    bool send(const QByteArray &frame);

    AppUpdateService *m_service;
    Timings m_timings;
    QPointer<QWebSocket> m_socket;
    QTimer *m_heartbeatTimer;
    QTimer *m_reconnectTimer;
    QTimer *m_silenceTimer; // no frame for two heartbeat periods ends a half-open socket
    QString m_realtimeDeviceId;
    bool m_devicesChannelJoined = false;
    QSet<QString> m_seenAlertIds;
    int m_connectGeneration = 0;
};
