/*
 * Runs child processes as coroutines. Small watcher objects merge the QProcess signals that can
 * end a wait into one signal, which runProcess and startProcess await with a timeout. runProcess
 * owns the process it makes and either frees it after reading the result or hands it to
 * ProcessReaper on a timeout; startProcess works on the caller's process. Children marked
 * stopAtQuit are also kept in a shared list and killed when the application ends.
 */
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

constexpr std::chrono::milliseconds kKillAfter{2000};

// Fires once when the process has finished or could not start.
class EndWatcher : public QObject
{
    Q_OBJECT
public:
    explicit EndWatcher(QProcess *process) : QObject(process)
    {
        connect(process, &QProcess::finished, this, &EndWatcher::ended);
        // QProcess does not emit finished for a program that never started, so that error needs
        // its own path. Other errors are passed over: a crash, for one, is still followed by
        // finished.
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                emit ended();
        });
    }

signals:
    void ended();
};

// Fires once when the process has started or could not start.
class StartWatcher : public QObject
{
    Q_OBJECT
public:
    explicit StartWatcher(QProcess *process) : QObject(process)
    {
        connect(process, &QProcess::started, this, &StartWatcher::settled);
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                emit settled();
        });
    }

signals:
    void settled();
};

// The running children that must not outlive the app. Stopped when the event
// loop quits and, for programs that never enter it, when the application
// object goes.
QList<QPointer<QProcess>> &stoppedAtQuit()
{
    static QList<QPointer<QProcess>> processes;
    return processes;
}

void stopProcessesAtQuit()
{
    // The list is emptied before the loop, so a second run finds nothing left to kill. A process
    // deleted earlier shows up as a null QPointer and is skipped.
    for (const QPointer<QProcess> &process : std::exchange(stoppedAtQuit(), {})) {
        if (process && process->state() != QProcess::NotRunning)
            process->kill();
    }
}

void watchForQuit(QProcess *process)
{
    // A static initialiser runs once, so the exit routine is registered once however many
    // processes are watched.
    static const bool hooked = [] {
        qAddPostRoutine(stopProcessesAtQuit);
        return true;
    }();
    Q_UNUSED(hooked);
    if (auto *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, process, &QProcess::kill,
                         Qt::UniqueConnection);
    QList<QPointer<QProcess>> &processes = stoppedAtQuit();
    // Clears out processes already deleted, which keeps the list from growing with each run.
    processes.removeAll(nullptr);
    processes.append(process);
}

} // namespace

void ProcessReaper::adopt(QProcess *process, std::optional<std::chrono::milliseconds> stopAndKillAfter)
{
    if (!process)
        return;
    // Without this, the end of the former parent would delete a process that is still running.
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        // finished will not come for a process that is not running, so waiting for it below would
        // leak the object.
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (stopAndKillAfter) {
        process->terminate();
        QPointer<QProcess> guard(process);
        // The process is also the timer's context object, so the timer is dropped when the process
        // is deleted first.
        QTimer::singleShot(*stopAndKillAfter, process, [guard] {
            if (guard && guard->state() != QProcess::NotRunning)
                guard->kill();
        });
    }
}

QCoro::Task<ProcessOutcome> runProcess(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                                       ProcessOptions options)
{
    auto *process = new QProcess();
    if (options.environment)
        process->setProcessEnvironment(*options.environment);
    if (!options.workingDirectory.isEmpty())
        process->setWorkingDirectory(options.workingDirectory);
    auto *watcher = new EndWatcher(process);
    // Set up before start(), because a program that cannot be started may report that from inside
    // start().
    auto ended = qCoro(watcher, &EndWatcher::ended, timeout);
    if (options.stopAtQuit)
        watchForQuit(process);
    process->start(program, arguments);
    const auto endSignal = co_await std::move(ended);
    // A process that has stopped just as the timeout struck still counts as ended, so its output
    // is read.
    const bool endedInTime = endSignal.has_value() || process->state() == QProcess::NotRunning;

    ProcessOutcome outcome;
    if (!endedInTime) {
        outcome.kind = ProcessOutcome::Kind::TimedOut;
        // The reaper owns the process from here on. With stopOnTimeout it is asked to stop and
        // killed 2000 ms later if need be; otherwise it runs to its own end.
        ProcessReaper::adopt(process, options.stopOnTimeout ? std::optional(kKillAfter) : std::nullopt);
        co_return outcome;
    }
    if (process->error() == QProcess::FailedToStart) {
        outcome.kind = ProcessOutcome::Kind::FailedToStart;
        outcome.errorText = process->errorString();
    } else {
        // A crash is Finished too; exitStatus tells it from a normal exit.
        outcome.kind = ProcessOutcome::Kind::Finished;
        outcome.exitCode = process->exitCode();
        outcome.exitStatus = process->exitStatus();
        outcome.standardOutput = process->readAllStandardOutput();
        outcome.standardError = process->readAllStandardError();
    }
    // Deleted later, not now, because this coroutine may have been resumed from within one of the
    // process's own signals.
    process->deleteLater();
    co_return outcome;
}

QCoro::Task<bool> startProcess(QProcess *process, QString program, QStringList arguments,
                               std::chrono::milliseconds timeout)
{
    QPointer<QProcess> guard(process);
    auto *watcher = new StartWatcher(process);
    auto settled = qCoro(watcher, &StartWatcher::settled, timeout);
    process->start(program, arguments);
    co_await std::move(settled);
    // The caller may delete the process during the wait, which makes guard null. A program that
    // started but has already ended also answers false.
    const bool running = guard && guard->state() == QProcess::Running;
    // The watcher is a child of the process: if the process is gone the watcher went with it and
    // must not be deleted again.
    if (guard)
        delete watcher;
    co_return running;
}

#include "process_runner.moc"
