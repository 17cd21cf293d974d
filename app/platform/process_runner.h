#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Takes over processes whose wait was abandoned: a running QProcess must not
// be destroyed (its destructor kills and blocks), so it is deleted once it ends.
class ProcessReaper
{
public:
    // Optionally stops the process first: terminate, then kill after killAfter.
    static void adopt(QProcess *process, std::optional<std::chrono::milliseconds> stopAndKillAfter = std::nullopt);
};

// The end of one run of a child process.
struct ProcessOutcome
{
    enum class Kind { Finished, FailedToStart, TimedOut };

    Kind kind = Kind::FailedToStart;
    int exitCode = -1;                                  // when Finished
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorText;                                  // when FailedToStart

    bool succeeded() const { return kind == Kind::Finished && exitStatus == QProcess::NormalExit && exitCode == 0; }
};

struct ProcessOptions
{
    std::optional<QProcessEnvironment> environment;
    QString workingDirectory;
    // A run past its time-out is stopped (terminate, then kill after 2 s)
    // when true; otherwise it is left running and reaped when it ends.
    bool stopOnTimeout = true;
    // Killed when the application quits, so the child never outlives the app.
    bool stopAtQuit = false;
};

// Starts the program directly (never through a shell) and waits until it has
// finished or failed to start, at most `timeout`.
QCoro::Task<ProcessOutcome> runProcess(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                                       ProcessOptions options = {});

// Starts `process` and waits until it has started or failed to start, at
// most `timeout`. The process stays with the caller either way.
QCoro::Task<bool> startProcess(QProcess *process, QString program, QStringList arguments,
                               std::chrono::milliseconds timeout);

// A program's file name on this platform: `base` with ".exe" on Windows.
inline QString executableName(const QString &base)
{
#ifdef Q_OS_WIN
    return base + QStringLiteral(".exe");
#else
    return base;
#endif
}
