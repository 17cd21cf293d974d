/*
 * Keeps one engine child process and exchanges JSON lines with it over stdin and stdout. A command
 * passes through sendCommand, which has ensureStarted launch the engine if needed, writes the
 * request under a fresh id, and suspends until answer() completes it. Replies, timeouts, engine
 * exit and read errors all end in answer(), which takes the request out of the map, so the first
 * one wins. Callers that arrive during a launch share one start attempt. Since the client may be
 * destroyed at any suspension, coroutines check a QPointer to it before touching members again.
 */
#include "platform/desktop_engine_client.h"

#include "platform/json_text.h"
#include "platform/hotfix_folder.h"
#include "platform/engine_process.h"
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcessEnvironment>
#include <QTimer>

const QString DesktopEngineClient::kNotFoundMessage =
    QStringLiteral("تعذر العثور على المحرك المستقل (velmo_engine). يرجى تشغيل سكربت بناء المحرك أولاً.");
const QString DesktopEngineClient::kReadyTimeoutMessage =
    QStringLiteral("تأخر تشغيل محرك التنزيل المستقل عن الحد المتوقع");
const QString DesktopEngineClient::kUnavailableMessage = QStringLiteral("محرك التنزيل غير متاح حالياً");
const QString DesktopEngineClient::kStoppedMessage = QStringLiteral("توقف محرك التنزيل عن العمل");

// A request written to the engine and not yet answered.
class PendingRequest
{
public:
    // Single shot, so a deadline expires once and does not repeat; progress on a download starts
    // it again.
    explicit PendingRequest(quint64 serial) : serial(serial) { deadline.setSingleShot(true); }

    // Lets answerAll end the requests of one engine process without touching those written to its
    // successor.
    const quint64 serial;               // the engine process it was written to
    std::optional<QString> progressUrl; // a download whose progress renews the deadline
    QTimer deadline;
    // Filled in before answered completes, so a resumed waiter can read it at once.
    QJsonObject reply;
    std::shared_ptr<Completion> answered = Completion::create();
};

namespace {

using namespace std::chrono_literals;

QString badState(const QString &message)
{
    return QStringLiteral("Bad state: ") + message;
}

// Has the shape of a failed engine reply, so callers handle a timeout or a dead engine the same
// way as an error the engine reports itself.
QJsonObject errorReply(const QString &message)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

// A JSON value read "as text"; null or missing is none.
std::optional<QString> asText(const QJsonValue &value)
{
    // An empty string is still a value here; only null or a missing key gives none, which lets
    // callers pick their own default with value_or.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return jsonValueAsText(value);
}

// Surrounding spaces are accepted. Anything that is not a whole number in the qint64 range counts
// as 0: " 42 " gives 42, while "12.5", "NA" and an empty text give 0.
qint64 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QByteArray jsonString(const QString &text)
{
    // QJsonDocument takes only an array or object at the top, so the text is wrapped in an array
    // and the brackets are cut off again: ["a\"b"] becomes "a\"b", with quotes and escapes intact.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// {"id":…,"action":…,"params":…} in this key order, one line.
QByteArray requestLine(const QString &id, const QString &action, const QJsonObject &params)
{
    // Put together by hand because QJsonObject sorts its keys. Compact output has no line breaks
    // and escapes those inside strings, so the final \n is the only one and marks the end of the
    // request.
    return "{\"id\":" + jsonString(id) + ",\"action\":" + jsonString(action)
           + ",\"params\":" + QJsonDocument(params).toJson(QJsonDocument::Compact) + "}\n";
}

// Only requests for these actions are registered by url, so only they have their deadline renewed
// by progress.
bool isDownloadAction(const QString &action)
{
    return action == QLatin1String("downloadVideo") || action == QLatin1String("downloadTikTokImages");
}

QString joinPath(const QString &folder, const QStringList &names)
{
    QString path = folder;
    for (const QString &name : names)
        path = QDir(path).filePath(name);
    return path;
}

// A folder does not count. That matters beside the host program, where velmo_engine may be the
// folder holding the engine rather than the engine itself.
bool isFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Makes the path absolute, so a relative path from the environment variable stays valid once the
// child gets a different working directory.
EngineLaunchCommand inOwnFolder(const QString &path)
{
    const QFileInfo info(path);
    return {info.absoluteFilePath(), {}, info.absolutePath()};
}

} // namespace

DesktopEngineClient &DesktopEngineClient::instance()
{
    // Created on first use and never deleted, so no destructor of this object runs while static
    // objects are torn down at exit.
    static DesktopEngineClient *client = new DesktopEngineClient;
    return *client;
}

DesktopEngineClient::DesktopEngineClient(Settings settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
}

DesktopEngineClient::~DesktopEngineClient()
{
    // A destructor cannot wait for the child to end, so reading stops here and the running process
    // is handed to the reaper.
    if (m_process) {
        m_process->stopReading();
        ProcessReaper::adopt(m_process->process(), m_settings.exitWait);
    }
}

bool DesktopEngineClient::hasProcess() const
{
    return !m_process.isNull();
}

// Tries the environment variable first, then the places beside the host program, then development
// trees; the first existing file wins. A variable that names no file is passed over rather than
// reported.
std::optional<EngineLaunchCommand> DesktopEngineClient::findLaunchCommand(const QString &engineExeVariable,
                                                                          const QString &hostDir)
{
    const QString fromVariable = engineExeVariable.trimmed();
    if (!fromVariable.isEmpty() && isFile(fromVariable))
        return inOwnFolder(fromVariable);

    const QString engineName = executableName(QStringLiteral("velmo_engine"));
    if (!hostDir.isEmpty()) {
        const QList<QStringList> besideHost{{QStringLiteral("engine"), engineName},
                                            {QStringLiteral("velmo_engine"), engineName},
                                            {engineName}};
        for (const QStringList &names : besideHost) {
            const QString candidate = joinPath(hostDir, names);
            if (isFile(candidate))
                return inOwnFolder(candidate);
        }
    }

    // Development trees, from the host program's folder only: a folder above
    // the working folder may be writable by others and must not plant an engine.
    constexpr int kFoldersInAll = 8;
    QString folder = hostDir.isEmpty() ? QString() : QFileInfo(hostDir).absoluteFilePath();
    // Looks in the host folder itself and at most seven folders above it. In each, a built engine
    // is preferred to the Python script, which counts only if its virtual environment's
    // interpreter exists too.
    for (int i = 0; i < kFoldersInAll && !folder.isEmpty(); ++i) {
        const QString engineDir = QDir(folder).filePath(QStringLiteral("desktop_engine"));
        const QString built = joinPath(engineDir, {QStringLiteral("dist"), QStringLiteral("velmo_engine"), engineName});
        if (isFile(built))
            return inOwnFolder(built);
        const QString script = QDir(engineDir).filePath(QStringLiteral("engine_cli.py"));
#ifdef Q_OS_WIN
        const QString python = joinPath(engineDir, {QStringLiteral(".venv_win"), QStringLiteral("Scripts"),
                                                    QStringLiteral("python.exe")});
#else
        const QString python = joinPath(engineDir, {QStringLiteral(".venv"), QStringLiteral("bin"),
                                                    QStringLiteral("python3")});
#endif
        if (isFile(script) && isFile(python))
            return EngineLaunchCommand{python, {script}, folder};
        const QString parent = QFileInfo(folder).absolutePath();
        // The parent of the root is the root itself, so an unchanged path means there is nothing
        // further up.
        if (parent == folder)
            break;
        folder = parent;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<EngineLaunchCommand>> DesktopEngineClient::resolveLaunchCommand()
{
    co_return findLaunchCommand(qEnvironmentVariable("VELMO_ENGINE_EXE"), QCoreApplication::applicationDirPath());
}

// The result's failure is set only when the request could not be written. Once it is written, a
// timeout or an engine exit arrives as a reply with ok false, so callers have to check both.
QCoro::Task<EngineCommandResult> DesktopEngineClient::sendCommand(QString action, QJsonObject params,
                                                                  std::chrono::milliseconds timeout)
{
    ++m_commandsInFlight;
    QPointer<DesktopEngineClient> self(this);
    EngineCommandResult result;
    const std::optional<QString> startFailure = co_await ensureStarted();
    if (!self)
        co_return EngineCommandResult{std::nullopt, badState(kStoppedMessage)};
    std::shared_ptr<PendingRequest> pending;
    if (startFailure) {
        result.failure = *startFailure;
    } else if (!m_process) {
        result.failure = badState(kUnavailableMessage);
    } else {
        pending = writeRequest(m_process, action, params, timeout, &result.failure);
    }
    if (pending) {
        if (isDownloadAction(action)) {
            // A download without a url is filed under the empty text, which is also what
            // handleProgress looks up for a progress line without one.
            pending->progressUrl = asText(params.value(QStringLiteral("url"))).value_or(QString());
            m_downloadsByUrl.insert(*pending->progressUrl, pending);
        }
        // The local pointer keeps the request alive after answer() has removed it from the map, so
        // its reply is still readable here even if the client is gone.
        co_await Completion::wait(pending->answered);
        result.reply = pending->reply;
    }
    if (self)
        commandEnded();
    co_return result;
}

void DesktopEngineClient::commandEnded()
{
    if (--m_commandsInFlight > 0)
        return;
    // Put off to the next turn of the event loop and checked again, so a caller that sends its
    // next command straight after this one does not trigger idle in between.
    QTimer::singleShot(0, this, [this] {
        if (m_commandsInFlight == 0)
            emit idle();
    });
}

std::shared_ptr<PendingRequest> DesktopEngineClient::writeRequest(EngineProcess *engine, const QString &action,
                                                                  const QJsonObject &params,
                                                                  std::chrono::milliseconds timeout,
                                                                  QString *failure)
{
    const QString id = QStringLiteral("req_") + QString::number(++m_requestCounter);
    auto pending = std::make_shared<PendingRequest>(engine->serial());
    m_pendingRequests.insert(id, pending);
    const QByteArray line = requestLine(id, action, params);
    // QProcess buffers what it accepts and returns -1 on error, so any other count than the full
    // length means the request did not go out. The entry is then removed, as no reply will come
    // for it.
    if (engine->process()->write(line) != line.size()) {
        m_pendingRequests.remove(id);
        *failure = badState(engine->process()->errorString());
        return nullptr;
    }
    // Captures the id rather than the request: the request owns this timer, and if it was answered
    // already the lookup in answer() finds nothing.
    connect(&pending->deadline, &QTimer::timeout, this, [this, id, action] {
        answer(id, errorReply(QStringLiteral("انتهت مهلة تنفيذ الأمر: ") + action));
    });
    pending->deadline.start(timeout);
    return pending;
}

void DesktopEngineClient::answer(const QString &id, const QJsonObject &reply)
{
    // Taking the entry out first means a late reply, a duplicate or an unknown id is ignored.
    const std::shared_ptr<PendingRequest> pending = m_pendingRequests.take(id);
    if (!pending)
        return;
    pending->deadline.stop();
    // Removes this one pairing of url and request, so a second download of the same url keeps
    // getting its deadline renewed.
    if (pending->progressUrl)
        m_downloadsByUrl.remove(*pending->progressUrl, pending);
    pending->reply = reply;
    pending->answered->succeed();
}

void DesktopEngineClient::answerAll(quint64 serial, const QString &message)
{
    // The ids are collected first because answer() removes entries from the map, which must not
    // happen while it is being iterated.
    QStringList ids;
    for (auto it = m_pendingRequests.cbegin(); it != m_pendingRequests.cend(); ++it) {
        if (it.value()->serial == serial)
            ids.append(it.key());
    }
    const QJsonObject reply = errorReply(message);
    for (const QString &id : ids)
        answer(id, reply);
}

QCoro::Task<std::optional<QString>> DesktopEngineClient::ensureStarted()
{
    if (m_process && m_process->ready()->succeeded())
        co_return std::nullopt;
    std::shared_ptr<Completion> attempt = m_startAttempt;
    if (!attempt) {
        attempt = Completion::create();
        // Stored before the attempt runs: a QCoro task starts at once and may finish without
        // suspending, in which case runStartAttempt must already find it here to clear it.
        m_startAttempt = attempt;
        runStartAttempt(attempt);
    }
    co_await Completion::wait(attempt);
    if (attempt->succeeded())
        co_return std::nullopt;
    co_return attempt->failure();
}

QCoro::Task<> DesktopEngineClient::runStartAttempt(std::shared_ptr<Completion> attempt)
{
    QPointer<DesktopEngineClient> self(this);
    std::optional<QString> failure;
    try {
        failure = co_await startEngine();
    } catch (const std::exception &error) {
        failure = badState(QString::fromUtf8(error.what()));
    }
    // Cleared before the waiters are released, so one that retries at once begins a new attempt
    // instead of joining the finished one.
    if (self && m_startAttempt == attempt)
        m_startAttempt.reset();
    if (failure)
        attempt->fail(*failure);
    else
        attempt->succeed();
}

QCoro::Task<std::optional<QString>> DesktopEngineClient::startEngine()
{
    QPointer<DesktopEngineClient> self(this);
    // A process that missed its ready wait is stopped first, so two engines
    // never run at once.
    if (m_process) {
        QPointer<EngineProcess> stale = m_process;
        // Cleared before the wait, so handleExit does not treat the end of this process as a crash
        // of the current engine.
        m_process.clear();
        stale->stopReading();
        co_await EngineProcess::stop(stale->process(), true, m_settings.exitWait, m_settings.killWait);
        if (!self)
            co_return badState(kStoppedMessage);
    }

    const std::optional<EngineLaunchCommand> command = co_await resolveLaunchCommand();
    if (!self)
        co_return badState(kStoppedMessage);
    if (!command)
        co_return badState(kNotFoundMessage);

    const std::optional<QString> hotfixDir = co_await existingHotfixFolderPath();
    if (!self)
        co_return badState(kStoppedMessage);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The output is parsed as JSON, which must be UTF-8, and Python would otherwise hold back
    // output written to a pipe, delaying ready and progress lines.
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    if (hotfixDir && !hotfixDir->isEmpty())
        environment.insert(QStringLiteral("VELMO_HOTFIX_DIR"), *hotfixDir);

    EngineProcess *engine = EngineProcess::create(++m_processSerial, m_settings.maxLineBytes);
    const std::shared_ptr<Completion> ready = engine->ready();
    QProcess *process = engine->process();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(command->workingDirectory);
    // Connected and made current before the start, so no early line is missed and an exit during
    // startup is recognised by handleExit.
    watch(engine);
    m_process = engine;

    QElapsedTimer clock;
    clock.start();
    QPointer<QProcess> processGuard(process);
    const bool started = co_await startProcess(process, command->executable, command->arguments,
                                               m_settings.readyWait);
    if (!self || !processGuard)
        co_return badState(kStoppedMessage);
    if (!started) {
        // The error text is read before the process is handed over to the reaper.
        const QString text = QStringLiteral("ProcessException: ") + process->errorString();
        if (self && m_process == engine)
            m_process.clear();
        ProcessReaper::adopt(process, m_settings.killWait);
        co_return text;
    }
    // Starting and becoming ready share one time limit. With a readyWait of 20 s and a start that
    // took 3 s, 17 s remain; the lower bound of 0 covers a start that used it all up.
    const auto left = std::max(std::chrono::milliseconds(0),
                               m_settings.readyWait - std::chrono::milliseconds(clock.elapsed()));
    const bool becameReady = co_await Completion::wait(ready, left);
    if (!becameReady) {
        // The process is kept: a late ready line still makes it usable.
        co_return QStringLiteral("TimeoutException: ") + kReadyTimeoutMessage;
    }
    // The wait also ends when ready is failed, by an exit, a read error or dispose(), and that
    // reason is passed on.
    if (!ready->succeeded())
        co_return ready->failure();
    co_return std::nullopt;
}

void DesktopEngineClient::watch(EngineProcess *engine)
{
    connect(engine, &EngineProcess::lineRead, this,
            [this, engine](const QByteArray &line) { handleStdoutLine(engine, line); });
    connect(engine, &EngineProcess::exited, this, [this, engine](int code) { handleExit(engine, code); });
    connect(engine, &EngineProcess::readFailed, this,
            [this, engine](const QString &text) { handleReadFailure(engine, text); });
}

void DesktopEngineClient::handleStdoutLine(EngineProcess *engine, const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed, &error);
    // Output that is not a JSON object, such as a stray print, is skipped without disturbing
    // pending requests.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject message = document.object();
    const QString type = asText(message.value(QStringLiteral("type"))).value_or(QString());
    if (type == QLatin1String("ready")) {
        const QString version = asText(message.value(QStringLiteral("ytdlpVersion"))).value_or(QString()).trimmed();
        if (!version.isEmpty())
            m_announcedYtdlpVersion = version;
        engine->ready()->succeed();
    } else if (type == QLatin1String("progress")) {
        handleProgress(message);
    } else if (type == QLatin1String("response")) {
        answer(asText(message.value(QStringLiteral("id"))).value_or(QString()), message);
    }
}

void DesktopEngineClient::handleProgress(const QJsonObject &line)
{
    const QJsonValue progressValue = line.value(QStringLiteral("progress"));
    double progressFraction = 0.0;
    if (!progressValue.isNull() && !progressValue.isUndefined()) {
        // A progress value that is present but not a number drops the whole line: no event is sent
        // and no deadline is renewed. A missing or null value counts as 0.
        if (!progressValue.isDouble())
            return;
        progressFraction = progressValue.toDouble();
    }
    QString speed = asText(line.value(QStringLiteral("speed"))).value_or(QString());
    qint64 downloaded = 0;
    qint64 total = 0;
    // The speed field may also carry byte counts: "1.5MiB/s|1048576|4194304" gives speed
    // "1.5MiB/s", downloaded 1048576 and total 4194304. Missing parts stay 0.
    if (speed.contains(QLatin1Char('|'))) {
        const QStringList parts = speed.split(QLatin1Char('|'));
        speed = parts.at(0);
        if (parts.size() >= 2)
            downloaded = wholeNumber(parts.at(1));
        if (parts.size() >= 3)
            total = wholeNumber(parts.at(2));
    }
    const QString url = asText(line.value(QStringLiteral("url"))).value_or(QString());
    const QVariantMap event{
        {QStringLiteral("percent"), asText(line.value(QStringLiteral("percent"))).value_or(QStringLiteral("0%"))},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("eta"), asText(line.value(QStringLiteral("eta"))).value_or(QStringLiteral("--:--"))},
        {QStringLiteral("progress"), progressFraction},
        {QStringLiteral("url"), url},
        {QStringLiteral("downloaded"), downloaded},
        {QStringLiteral("total"), total},
    };
    // Several downloads may share a url, so each one is renewed. start() without an argument
    // reuses the interval set in writeRequest, which makes the timeout a limit on silence rather
    // than on the whole download.
    for (auto it = m_downloadsByUrl.find(url); it != m_downloadsByUrl.end() && it.key() == url; ++it)
        it.value()->deadline.start();
    emit progress(event);
}

void DesktopEngineClient::handleExit(EngineProcess *engine, int exitCode)
{
    // Processes already replaced or being shut down are no longer m_process, so their exit is
    // ignored here.
    if (engine != m_process)
        return;
    m_process.clear();
    engine->stopReading();
    QString message = QStringLiteral("توقف محرك التنزيل عن العمل برمز خروج ") + QString::number(exitCode);
    // The last line of stderr usually says the most about a crash, so it is added in brackets
    // after the exit code.
    if (!engine->stderrTail().isEmpty())
        message += QStringLiteral(" (") + engine->stderrTail().constLast() + QStringLiteral(")");
    // Ends a start attempt still waiting for this process; answerAll then ends the requests
    // already written to it.
    engine->ready()->fail(badState(message));
    answerAll(engine->serial(), message);
    engine->process()->deleteLater();
}

void DesktopEngineClient::handleReadFailure(EngineProcess *engine, const QString &errorText)
{
    const QString message = QStringLiteral("خطأ في قراءة المحرك: ") + errorText;
    engine->ready()->fail(badState(message));
    answerAll(engine->serial(), message);
}

QCoro::Task<> DesktopEngineClient::dispose()
{
    QPointer<EngineProcess> engine = m_process;
    // Cleared first, so later commands cannot write to an engine that is closing and its expected
    // exit is not reported as a failure.
    m_process.clear();
    if (!engine)
        co_return;
    QPointer<DesktopEngineClient> self(this);
    const quint64 serial = engine->serial();
    // A start attempt still waiting for this process ends now.
    engine->ready()->fail(badState(kStoppedMessage));

    QString ignored;
    // Written directly rather than through sendCommand, which would start an engine if none were
    // ready and count the shutdown as a command in flight. A failed write gives null, and the
    // process is then stopped without waiting for a reply.
    const std::shared_ptr<PendingRequest> shutdown =
        writeRequest(engine, QStringLiteral("shutdown"), QJsonObject(), m_settings.shutdownReplyWait, &ignored);
    if (shutdown)
        co_await Completion::wait(shutdown->answered);
    if (!self)
        co_return;
    // Work still pending is gone with the engine: say so now rather than
    // leaving each caller to its own time-out.
    answerAll(serial, kStoppedMessage);
    // The engine may have been deleted during the wait, so it is checked separately from the
    // client.
    if (!engine)
        co_return;
    engine->stopReading();
    co_await EngineProcess::stop(engine->process(), false, m_settings.exitWait, m_settings.killWait);
}
