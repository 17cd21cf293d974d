/*
 * Keeps one WebSocket to the realtime server, joins its topics, and hands incoming alerts, device
 * rows and version rows to the services that act on them. Connecting replaces the previous socket,
 * and a generation number lets a newer attempt overrule one still waiting. Once open, the
 * heartbeat timer sends frames while the silence timer watches for incoming ones. A close, an
 * error or a silence leads to socketEnded, which schedules a single reconnect through the
 * reconnect timer.
 */
#include "services/realtime_channel.h"

#include "platform/completion.h"
#include "platform/detached_task.h"
#include "platform/json_text.h"
#include "platform/test_environment.h"
#include "services/alert_banner_presenter.h"
#include "services/analytics_service.h"
#include "services/app_update_service.h"
#include "services/backend_http.h"
#include "services/fcm_notification_service.h"
#include "services/json_body.h"
#include "services/supabase_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <exception>

using namespace std::chrono_literals;

namespace {

// These topics serve both the join frames and the sorting of incoming frames, so a change here
// affects both directions.
const QString kVersionTopic = QStringLiteral("realtime:public:app_version_control");
const QString kBroadcastsTopic = QStringLiteral("realtime:velmo_broadcasts");
const QString kDevicesTopic = QStringLiteral("realtime:public:devices");

bool &enabledInTestMode()
{
    static bool enabled = false;
    return enabled;
}

// The text comes back as a JSON string with its quotes and escapes, ready to be spliced into a
// handwritten frame.
QByteArray quoted(const QString &text)
{
    return JsonBody::compact(QJsonValue(text));
}

// `change` is inserted as it stands and must be one complete JSON object; `ref` is not escaped
// either.
QByteArray changesJoin(const QString &topic, const QByteArray &change, const char *ref)
{
    return "{\"topic\":" + quoted(topic)
        + ",\"event\":\"phx_join\",\"payload\":{\"config\":{\"broadcast\":{\"self\":false},\"presence\":{\"key\":\"\"},"
          "\"postgres_changes\":["
        + change + "]}},\"ref\":\"" + ref + "\"}";
}

} // namespace

RealtimeChannel::RealtimeChannel(AppUpdateService *service, QObject *parent)
    : QObject(parent), m_service(service), m_heartbeatTimer(new QTimer(this)), m_reconnectTimer(new QTimer(this)),
      m_silenceTimer(new QTimer(this))
{
    // Being single-shot, this timer is active only while a reconnect is pending, which socketEnded
    // relies on.
    m_reconnectTimer->setSingleShot(true);
    m_silenceTimer->setSingleShot(true);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this] { send(heartbeatFrame()); });
    connect(m_reconnectTimer, &QTimer::timeout, this,
            [this] { startDetached(_connectRealtimeVersionStream(), "the realtime reconnect"); });
    // A dead connection may produce neither a close nor an error, so a long silence is treated as
    // the socket's end.
    connect(m_silenceTimer, &QTimer::timeout, this, [this] { socketEnded(m_socket); });
}

RealtimeChannel::~RealtimeChannel()
{
    // The signals are cut first, because abort may emit disconnected and would then call
    // socketEnded on an object being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void RealtimeChannel::setEnabledInTestModeForTesting(bool enabled)
{
    enabledInTestMode() = enabled;
}

bool RealtimeChannel::isOff()
{
    return isTestEnvironment() && !enabledInTestMode();
}

bool RealtimeChannel::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray RealtimeChannel::versionJoinFrame()
{
    // The "*" asks for inserts, updates and deletions alike; handleRealtimeFrame later filters by
    // the row's id.
    return changesJoin(kVersionTopic, R"({"event":"*","schema":"public","table":"app_version_control"})", "ver_1");
}

QByteArray RealtimeChannel::broadcastsJoinFrame()
{
    return "{\"topic\":" + quoted(kBroadcastsTopic)
        + R"(,"event":"phx_join","payload":{"config":{"broadcast":{"self":false,"ack":false},"presence":{"key":""}}},"ref":"bc_1"})";
}

// The filter limits the updates to one row: the id "abc" gives "id=eq.abc". Quoting the whole
// filter keeps special characters in the id from breaking the frame.
QByteArray RealtimeChannel::devicesJoinFrame(const QString &deviceId)
{
    return changesJoin(kDevicesTopic,
                       R"({"event":"UPDATE","schema":"public","table":"devices","filter":)"
                           + quoted(QStringLiteral("id=eq.") + deviceId) + "}",
                       "dev_1");
}

// The server answers a heartbeat, and that answer restarts the silence timer, so an otherwise idle
// connection is not taken for dead.
QByteArray RealtimeChannel::heartbeatFrame()
{
    return R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"hb"})";
}

void RealtimeChannel::stopTimers()
{
    m_heartbeatTimer->stop();
    m_reconnectTimer->stop();
    m_silenceTimer->stop();
}

// True means the socket accepted the text, not that the server received it.
bool RealtimeChannel::send(const QByteArray &frame)
{
    if (!isOpen())
        return false;
    return m_socket->sendTextMessage(QString::fromUtf8(frame)) > 0;
}

// Each wait in here lets other code run, so the generation and the socket are checked again
// afterwards. If attempt 1 is waiting when attempt 2 starts, attempt 1 wakes to find 1 != 2 and
// gives up without scheduling a reconnect.
QCoro::Task<> RealtimeChannel::_connectRealtimeVersionStream()
{
    if (isOff())
        co_return;
    const int generation = ++m_connectGeneration;
    stopTimers();
    m_devicesChannelJoined = false;

    // The replaced socket must not schedule a reconnect of its own when it ends.
    if (QPointer<QWebSocket> old = m_socket) {
        // Cleared before the close, so that isOpen is false and nothing is sent on the old socket
        // during the wait.
        m_socket = nullptr;
        old->disconnect(this);
        if (old->state() != QAbstractSocket::UnconnectedState) {
            old->close();
            co_await waitForSignalOf(old.data(), &QWebSocket::disconnected, 2s);
        }
        // The pointer becomes null if the socket was destroyed during the wait.
        if (old)
            old->deleteLater();
    }
    if (generation != m_connectGeneration)
        co_return;

    const QUrl url(SupabaseService::realtimeWebSocketUrl());
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    const QPointer<QWebSocket> guard(socket);
    bool opened = false;
    const QUrl httpForm(QString(url.toString()).replace(0, 2, QStringLiteral("http")));
    if (BackendHttp::isAllowedAddress(httpForm)) {
        const std::shared_ptr<Completion> open = Completion::create();
        // Whichever signal comes first settles the wait, so a refused connection fails at once
        // instead of using up the connect timeout.
        connect(socket, &QWebSocket::connected, open.get(), [open] { open->succeed(); });
        connect(socket, &QWebSocket::disconnected, open.get(), [open] { open->fail(QStringLiteral("closed")); });
        connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), open.get(), [open] { open->fail(QStringLiteral("error")); });
        socket->open(url);
        co_await Completion::wait(open, m_timings.connect);
        // The state is read again because the socket may have closed between its connected signal
        // and this point.
        opened = open->succeeded() && guard && guard->state() == QAbstractSocket::ConnectedState;
    }
    // The socket is a child of this channel and dies with it, so this test must come before
    // members are read.
    if (!guard)
        co_return;
    // A newer attempt has taken over; this one removes only its own socket and leaves the timers
    // alone.
    if (generation != m_connectGeneration) {
        socket->abort();
        socket->deleteLater();
        co_return;
    }
    if (!opened) {
        socket->abort();
        socket->deleteLater();
        _scheduleRealtimeReconnect();
        co_return;
    }

    // The socket becomes current only once open, and the handlers below compare against it, so
    // late messages from a replaced socket are ignored.
    m_socket = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &message) {
        if (socket != m_socket)
            return;
        m_silenceTimer->start();
        startDetached(handleRealtimeFrame(message), "a realtime frame");
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { socketEnded(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] { socketEnded(socket); });
    // Without these two joins the connection is of no use, so a failed send counts as the
    // connection's end.
    if (!send(versionJoinFrame()) || !send(broadcastsJoinFrame())) {
        socketEnded(socket);
        co_return;
    }
    _joinDevicesRealtimeChannelIfOpen();
    m_heartbeatTimer->start(m_timings.heartbeat);
    // Two heartbeat periods allow one answer to go missing: with a 30 s heartbeat the limit is 60
    // s. The message handler restarts the timer with this interval.
    m_silenceTimer->setInterval(m_timings.heartbeat * 2);
    m_silenceTimer->start();
}

// One failure can emit both error and disconnected; the running reconnect timer makes the second
// call do nothing. The ended socket stays in m_socket until the next connect closes and deletes
// it.
void RealtimeChannel::socketEnded(QWebSocket *socket)
{
    // Only the current socket's end counts, and it counts once.
    if (!socket || socket != m_socket || m_reconnectTimer->isActive())
        return;
    _scheduleRealtimeReconnect();
}

void RealtimeChannel::_scheduleRealtimeReconnect()
{
    if (isOff())
        return;
    // This also stops a pending reconnect, so the start below leaves exactly one, counted from
    // now.
    stopTimers();
    m_devicesChannelJoined = false;
    m_reconnectTimer->start(m_timings.reconnect);
}

// The id may arrive before or after the connection opens. Before, it is only stored and the
// connect step joins; after, the join goes out from here. An empty or unchanged id is ignored.
void RealtimeChannel::setRealtimeDeviceId(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty() || trimmed == m_realtimeDeviceId)
        return;
    m_realtimeDeviceId = trimmed;
    m_devicesChannelJoined = false;
    _joinDevicesRealtimeChannelIfOpen();
}

void RealtimeChannel::_joinDevicesRealtimeChannelIfOpen()
{
    if (!isOpen() || m_realtimeDeviceId.isEmpty() || m_devicesChannelJoined)
        return;
    m_devicesChannelJoined = true;
    // A failed send takes the flag back, so a later call can try the join again.
    if (!send(devicesJoinFrame(m_realtimeDeviceId)))
        m_devicesChannelJoined = false;
}

QCoro::Task<> RealtimeChannel::handleRealtimeFrame(QString message)
{
    try {
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
        if (!document.isObject())
            co_return;
        const QJsonObject frame = document.object();
        const QString event = jsonValueAsText(frame.value(QStringLiteral("event")));
        const QString topic = jsonValueAsText(frame.value(QStringLiteral("topic")));
        const QJsonValue payloadValue = frame.value(QStringLiteral("payload"));

        if (event == QLatin1String("broadcast") && topic == kBroadcastsTopic) {
            const QJsonObject payload = payloadValue.toObject();
            // Alerts are nested twice: the frame's payload holds the event "admin_alert" and a
            // payload of its own, which carries id, title, body and data.
            if (!payloadValue.isObject() || payload.value(QStringLiteral("event")) != QJsonValue(QStringLiteral("admin_alert"))
                || !payload.value(QStringLiteral("payload")).isObject())
                co_return;
            const QJsonObject alert = payload.value(QStringLiteral("payload")).toObject();
            const QString id = jsonValueAsText(alert.value(QStringLiteral("id")));
            if (!id.isEmpty()) {
                if (m_seenAlertIds.contains(id))
                    co_return;
                // Recorded before the first wait, so a repeat arriving while the notification is
                // being shown is dropped too. The set outlives reconnects; alerts without an id
                // are shown each time.
                m_seenAlertIds.insert(id);
            }
            // The default title stands in only for an absent key; a title sent empty stays empty,
            // and the alert then needs a body.
            const QString title = alert.contains(QStringLiteral("title"))
                ? jsonValueAsText(alert.value(QStringLiteral("title"))).trimmed()
                : QStringLiteral("تنبيه ڤيلمو الميديا");
            const QString body = jsonValueAsText(alert.value(QStringLiteral("body"))).trimmed();
            if (body.isEmpty() && title.isEmpty())
                co_return;
            const QJsonObject data = alert.value(QStringLiteral("data")).toObject();
            // Update alerts go to the update service alone, with neither a notification nor a
            // banner from here.
            if (data.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("app_update"))) {
                m_service->handleUpdateFromNotification(data);
                co_return;
            }
            // The channel may be destroyed while the notification is being shown; the banner is
            // then skipped.
            const QPointer<RealtimeChannel> self(this);
            co_await FcmNotificationService::instance().showSystemNotification(body, title);
            if (!self)
                co_return;
            if (AlertBannerPresenter *banner = AlertBannerPresenter::installed())
                banner->showBanner(body.isEmpty() ? title : body, title);
            co_return;
        }

        if (event == QLatin1String("postgres_changes")) {
            const QJsonObject data = payloadValue.toObject().value(QStringLiteral("data")).toObject();
            const QString table = jsonValueAsText(data.value(QStringLiteral("table")));
            const QJsonValue record = data.value(QStringLiteral("record"));
            if (!record.isObject())
                co_return;
            // Either the table name or the topic is enough to route a row, so a frame lacking one
            // of them still reaches its service.
            if (table == QLatin1String("devices") || topic == kDevicesTopic) {
                co_await AnalyticsService::handleRealtimeDeviceRecord(record.toObject(),
                                                                      AppUpdateService::rootContext());
            } else if (table == QLatin1String("app_version_control") || topic == kVersionTopic) {
                // Only the published version's own row; a deletion carries an empty record.
                if (record.toObject().value(QStringLiteral("id")) == QJsonValue(QStringLiteral("app_version")))
                    co_await m_service->handleVersionRecord(record.toObject());
            }
        }
    } catch (const std::exception &) {
        // A frame that cannot be acted on is dropped; the socket stays open.
    }
}
