#pragma once

#include "platform/completion.h"
#include "platform/line_splitter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>

// One engine child process with its output split into lines: standard output
// goes out line by line, standard error is kept as a tail of the last
// non-blank lines. It is a child of its QProcess, so it lives exactly as long
// as that process object.
class EngineProcess : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStderrTailLines = 30;

    static EngineProcess *create(quint64 serial, qsizetype maxLineBytes);

    QProcess *process() const { return m_process; }
    quint64 serial() const { return m_serial; }
    // Ended by the first "ready" line; failed when the process dies or its
    // output cannot be read before that.
    const std::shared_ptr<Completion> &ready() const { return m_ready; }
    const QStringList &stderrTail() const { return m_stderrTail; }

    // Stops delivering output lines and the exit.
    void stopReading();

    // Closes the input, then waits for the end: after `exitWait` it kills the
    // process and waits `killWait` more. The process object goes to the reaper.
    static QCoro::Task<> stop(QProcess *process, bool terminate, std::chrono::milliseconds exitWait,
                              std::chrono::milliseconds killWait);

signals:
    void lineRead(const QByteArray &line);
    void readFailed(const QString &errorText);
    // The exit code; a process ended by a signal gives minus the signal number.
    void exited(int exitCode);

private:
    EngineProcess(QProcess *process, quint64 serial, qsizetype maxLineBytes);
    void readStandardOutput();
    void readStandardError();
    void keepStderrLines(const QByteArrayList &lines);
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess *m_process;
    quint64 m_serial;
    std::shared_ptr<Completion> m_ready = Completion::create();
    LineSplitter m_stdout;
    LineSplitter m_stderr;
    QStringList m_stderrTail;
    bool m_reading = true;
};
