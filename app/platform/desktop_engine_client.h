#pragma once

#include "platform/completion.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class EngineProcess;
class PendingRequest;

// How to start the download engine.
struct EngineLaunchCommand
{
    QString executable;
    QStringList arguments;
    QString workingDirectory;

    bool operator==(const EngineLaunchCommand &) const = default;
};

// The end of one engine command: the reply map, or the failure that kept the
// command from being answered, in its text form ("Bad state: …",
// "TimeoutException: …").
struct EngineCommandResult
{
    std::optional<QJsonObject> reply;
    QString failure;

    bool failed() const { return !reply.has_value(); }
};

// The client's waits and limits; tests shrink them.
struct EngineClientSettings
{
    std::chrono::milliseconds readyWait{20000};
    std::chrono::milliseconds shutdownReplyWait{2000};
    std::chrono::milliseconds exitWait{2000};
    std::chrono::milliseconds killWait{1000};
    qsizetype maxLineBytes = qsizetype(64) * 1024 * 1024;
};

// Owns the one long-lived download engine process and speaks its JSON-line
// protocol: one request object per line in, "ready", "progress" and
// "response" lines out. Only this class talks to the engine.
class DesktopEngineClient : public QObject
{
    Q_OBJECT
public:
    using Settings = EngineClientSettings;

    // The process-wide client; creating it starts nothing.
    static DesktopEngineClient &instance();

    explicit DesktopEngineClient(Settings settings = Settings(), QObject *parent = nullptr);
    ~DesktopEngineClient() override;

    // Starts the engine when needed, writes one request and waits at most
    // `timeout` for its reply. A time-out is the reply
    // {"ok": false, "error": "انتهت مهلة تنفيذ الأمر: " + action}. For the two
    // download actions the time-out counts from the last progress line for the
    // request's url, so a download that keeps moving is never cut off.
    QCoro::Task<EngineCommandResult> sendCommand(QString action, QJsonObject params,
                                                 std::chrono::milliseconds timeout);

    // Stops the engine: "shutdown", then end of input, then a kill. Requests
    // still pending are answered at once with the stop message.
    QCoro::Task<> dispose();

    // True while an engine process is current (starting or running).
    bool hasProcess() const;

    // Commands between their call and their answer, waiting for the engine
    // start or for their reply. `idle` is emitted (queued) when this drops to
    // zero, so a reload can wait until no caller would lose its work.
    int pendingRequestCount() const { return m_commandsInFlight; }

    static QCoro::Task<std::optional<EngineLaunchCommand>> resolveLaunchCommand();
    // The search itself: the engine variable's value, then beside the host
    // program, then development trees from the host program's folder upwards.
    static std::optional<EngineLaunchCommand> findLaunchCommand(const QString &engineExeVariable,
                                                                const QString &hostDir);

    static const QString kNotFoundMessage;
    static const QString kReadyTimeoutMessage;
    static const QString kUnavailableMessage;
    static const QString kStoppedMessage;

    // The yt-dlp version the engine's last "ready" line announced, or blank.
    const QString &announcedYtdlpVersion() const { return m_announcedYtdlpVersion; }

signals:
    // One normalised progress event per engine progress line (onProgressStream).
    void progress(const QVariantMap &event);
    void idle();

private:
    // Returns the failure text when the engine could not be made ready.
    QCoro::Task<std::optional<QString>> ensureStarted();
    QCoro::Task<> runStartAttempt(std::shared_ptr<Completion> attempt);
    QCoro::Task<std::optional<QString>> startEngine();
    void watch(EngineProcess *engine);

    // Registers and writes one request; none when the line could not be written.
    std::shared_ptr<PendingRequest> writeRequest(EngineProcess *engine, const QString &action,
                                                 const QJsonObject &params, std::chrono::milliseconds timeout,
                                                 QString *failure);
    void answer(const QString &id, const QJsonObject &reply);
    void answerAll(quint64 serial, const QString &message);

    void handleStdoutLine(EngineProcess *engine, const QByteArray &line);
    void handleProgress(const QJsonObject &line);
    void handleExit(EngineProcess *engine, int exitCode);
    void handleReadFailure(EngineProcess *engine, const QString &errorText);
    void commandEnded();

    Settings m_settings;
    QString m_announcedYtdlpVersion;
    QPointer<EngineProcess> m_process;
    std::shared_ptr<Completion> m_startAttempt;
    QHash<QString, std::shared_ptr<PendingRequest>> m_pendingRequests;
    // Download requests by url, whose deadline each progress line renews.
    QMultiHash<QString, std::shared_ptr<PendingRequest>> m_downloadsByUrl;
    qint64 m_requestCounter = 0;
    quint64 m_processSerial = 0;
    int m_commandsInFlight = 0;
};
