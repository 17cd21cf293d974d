// Throughput of the download engine client against the scripted fake engine:
// 10,000 requests sent at once and answered at once, and a flood of 100,000
// progress lines. Each figure stands beside a reference measured in the same
// run: a bare QProcess that writes the same lines to the same fake and only
// counts the lines that come back.
//
// Usage: build/bin/bench_engine_client [requests] [progress-lines]
#include "platform/desktop_engine_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Times the same scripted engine twice per workload, first through bareRun and then through
// DesktopEngineClient. main redirects the home folders and engine path through environment
// variables before it creates a client. useScenario has to come before the process it is meant
// for, because a child takes its environment when it starts. For that reason each workload gets a
// client of its own, disposed of before the next scenario is written.
QString fakeEngine()
{
    return QDir(QStringLiteral(VELMO_SOURCE_DIR)).filePath(QStringLiteral("tests/fakes/fake_engine.py"));
}

// Gives the highest resident size so far, not the current one, so later readings can only stay
// equal or rise. Returns -1 when the file or the entry is not there.
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   20480 kB" loses its six-character label, is trimmed and split
        // at the space, which leaves 20480.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Both calls write the same file name within dir, so the second scenario replaces the first.
void useScenario(QTemporaryDir &dir, const QByteArray &json)
{
    QFile file(dir.filePath(QStringLiteral("scenario.json")));
    file.open(QIODevice::WriteOnly);
    file.write(json);
    // Closing flushes the text to disk before a child process can read it.
    file.close();
    qputenv("FAKE_ENGINE_SCENARIO", file.fileName().toUtf8());
}

// Seconds for a bare process to answer `input` with `expectedLines` lines.
double bareRun(const QByteArray &input, qint64 expectedLines)
{
    QProcess process;
    qint64 lines = 0;
    // Output arrives in chunks that may end in the middle of a line. Counting newlines counts a
    // line once, when its end arrives.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        lines += process.readAllStandardOutput().count('\n');
    });
    process.start(fakeEngine());
    process.waitForStarted();
    QElapsedTimer clock;
    clock.start();
    // This only queues the input; the waitForReadyRead calls below write it to the pipe and also
    // emit the signal that updates lines, so no event loop is needed.
    process.write(input);
    // With 10,000 requests the loop ends at 10,001 lines, or earlier if the process exits.
    while (lines < expectedLines + 1 && process.state() == QProcess::Running)  // + the ready line
        process.waitForReadyRead(10000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    process.closeWriteChannel();
    process.waitForFinished(5000);
    return seconds;
}

QByteArray requestLines(int count, const char *action)
{
    QByteArray input;
    for (int i = 1; i <= count; ++i)
        input += "{\"id\":\"req_" + QByteArray::number(i) + "\",\"action\":\"" + action + "\",\"params\":{}}\n";
    return input;
}

QCoro::Task<double> clientRequests(DesktopEngineClient &client, int count)
{
    co_await client.sendCommand(QStringLiteral("getVideoInfo"), QJsonObject(), 10s); // engine up first
    QElapsedTimer clock;
    clock.start();
    std::vector<QCoro::Task<EngineCommandResult>> calls;
    calls.reserve(count);
    // The calls are all made before any is awaited, so the requests are outstanding together. The
    // long timeout allows for the last one, which waits behind the others.
    for (int i = 0; i < count; ++i)
        calls.push_back(client.sendCommand(QStringLiteral("getVideoInfo"), QJsonObject(), 600s));
    int answered = 0;
    for (auto &call : calls) {
        const EngineCommandResult result = co_await std::move(call);
        // Adds 1 for an ok reply and 0 otherwise; the first test keeps a missing reply from being
        // dereferenced.
        answered += result.reply && result.reply->value(QStringLiteral("ok")).toBool();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (answered != count)
        std::fprintf(stderr, "only %d of %d requests answered ok\n", answered, count);
    co_return seconds;
}

QCoro::Task<double> clientProgress(DesktopEngineClient &client, qint64 *delivered)
{
    co_await client.sendCommand(QStringLiteral("getVideoInfo"), QJsonObject(), 10s);
    // Connected after the warm-up command, so only the timed download is counted. delivered must
    // outlive the client, as the connection lasts until the client is destroyed.
    QObject::connect(&client, &DesktopEngineClient::progress, &client, [delivered](const QVariantMap &) { ++*delivered; });
    QElapsedTimer clock;
    clock.start();
    QJsonObject params{{QStringLiteral("url"), QStringLiteral("video")}};
    co_await client.sendCommand(QStringLiteral("downloadVideo"), params, 600s);
    co_return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int requests = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const qint64 progressLines = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100000;
    QTemporaryDir home;
    // Set before any client exists, so paths derived from the home folder fall in a temporary
    // directory and not in the user's own.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("VELMO_ENGINE_EXE", fakeEngine().toUtf8());

    const long atStartKb = peakResidentKb();
    QTemporaryDir dir;
    useScenario(dir, "{}");
    const double bareRequests = bareRun(requestLines(requests, "getVideoInfo"), requests);
    double clientRequestSeconds = 0;
    {
        DesktopEngineClient client;
        clientRequestSeconds = QCoro::waitFor(clientRequests(client, requests));
        // Waits for the client to shut down while the object still exists; the scope then destroys
        // it.
        QCoro::waitFor(client.dispose());
    }
    const long afterRequestsKb = peakResidentKb();

    // One progress object repeated progressLines times, followed by a single ok reply that ends
    // the command.
    const QByteArray flood = "{\"actions\": {\"downloadVideo\": [{\"progress\": {\"percent\": \"42.0%\", "
                             "\"speed\": \"2.1MiB/s|1048576|5242880\", \"eta\": \"00:03\", \"progress\": 0.42}, "
                             "\"count\": " + QByteArray::number(progressLines) + "}, {\"reply\": {\"ok\": true}}]}}";
    useScenario(dir, flood);
    // The extra line is the final reply: 100,000 progress lines make 100,001 expected, and bareRun
    // adds the ready line itself.
    const double bareProgress = bareRun(requestLines(1, "downloadVideo"), progressLines + 1);
    qint64 delivered = 0;
    double clientProgressSeconds = 0;
    {
        DesktopEngineClient client;
        clientProgressSeconds = QCoro::waitFor(clientProgress(client, &delivered));
        QCoro::waitFor(client.dispose());
    }

    // bareRequests holds seconds, not a count. Both times cover the same number of requests, so
    // bare time over client time equals client rate over bare rate: 0.5 s against 2 s gives 0.25.
    std::printf("requests: %d answered in %.3f s = %.0f requests/s (bare pipe %.0f/s, ratio %.2f)\n", requests,
                clientRequestSeconds, requests / clientRequestSeconds, requests / bareRequests,
                bareRequests / clientRequestSeconds);
    std::printf("progress: %lld of %lld lines delivered in %.3f s = %.0f lines/s (bare pipe %.0f/s, ratio %.2f)\n",
                static_cast<long long>(delivered), static_cast<long long>(progressLines), clientProgressSeconds,
                delivered / clientProgressSeconds, progressLines / bareProgress, bareProgress / clientProgressSeconds);
    std::printf("peak resident memory: %.1f MiB at start, %.1f MiB after the requests, %.1f MiB at the end\n",
                atStartKb / 1024.0, afterRequestsKb / 1024.0, peakResidentKb() / 1024.0);
    // The exit status reflects only the progress count; unanswered requests are reported on
    // stderr.
    return delivered == progressLines ? 0 : 1;
}
