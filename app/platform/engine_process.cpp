#include "platform/engine_process.h"

#include "platform/process_runner.h"

#include <QCoroSignal>
#include <QPointer>

EngineProcess *EngineProcess::create(quint64 serial, qsizetype maxLineBytes)
{
    return new EngineProcess(new QProcess, serial, maxLineBytes);
}

EngineProcess::EngineProcess(QProcess *process, quint64 serial, qsizetype maxLineBytes)
    : QObject(process), m_process(process), m_serial(serial), m_stdout(maxLineBytes), m_stderr(maxLineBytes)
{
    connect(process, &QProcess::readyReadStandardOutput, this, &EngineProcess::readStandardOutput);
    connect(process, &QProcess::readyReadStandardError, this, &EngineProcess::readStandardError);
    connect(process, &QProcess::finished, this, &EngineProcess::onFinished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::ReadError && m_reading)
            emit readFailed(m_process->errorString());
    });
}

void EngineProcess::stopReading()
{
    m_reading = false;
}

void EngineProcess::readStandardOutput()
{
    const QByteArray chunk = m_process->readAllStandardOutput();
    if (!m_reading)
        return;
    const QByteArrayList lines = m_stdout.feed(chunk);
    for (const QByteArray &line : lines) {
        if (!m_reading)
            return;
        emit lineRead(line);
    }
}

void EngineProcess::readStandardError()
{
    keepStderrLines(m_stderr.feed(m_process->readAllStandardError()));
}

void EngineProcess::keepStderrLines(const QByteArrayList &lines)
{
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line);
        if (text.trimmed().isEmpty())
            continue;
        m_stderrTail.append(text);
        if (m_stderrTail.size() > kStderrTailLines)
            m_stderrTail.removeFirst();
    }
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // The pipes are drained by now; an unterminated last line still counts.
    readStandardOutput();
    readStandardError();
    if (m_reading) {
        for (const QByteArray &line : m_stdout.finish())
            emit lineRead(line);
    }
    keepStderrLines(m_stderr.finish());
    if (m_reading)
        emit exited(status == QProcess::CrashExit ? -exitCode : exitCode);
}

QCoro::Task<> EngineProcess::stop(QProcess *process, bool terminate, std::chrono::milliseconds exitWait,
                                  std::chrono::milliseconds killWait)
{
    QPointer<QProcess> guard(process);
    if (process->state() != QProcess::NotRunning) {
        process->closeWriteChannel();
        if (terminate)
            process->terminate();
        co_await qCoro(process, &QProcess::finished, exitWait);
        if (guard && guard->state() != QProcess::NotRunning) {
            guard->kill();
            co_await qCoro(guard.data(), &QProcess::finished, killWait);
        }
    }
    if (guard)
        ProcessReaper::adopt(guard.data());
}
