// REST round trips per second through SupabaseService against the backend
// stand-in, beside a bare QNetworkAccessManager loop sending the same GET with
// the same headers to the same server, in the same run: serially and with 32
// requests in flight. Run by hand: build/bin/bench_backend_rest [requests]
#include "services/supabase_service.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUuid>

#include <cstdio>
#include <vector>

namespace {

// Starts a local Python server, seeds one row in it and measures how many GETs per second two
// kinds of worker get answered. main sets the backend's environment variables before its first
// call into SupabaseService, then fills these two globals from that service. They are written
// once, before a worker runs, and only read afterwards. measure spreads the requests over workers
// and turns the successful replies into a rate.
QString g_url;
QList<QPair<QByteArray, QByteArray>> g_headers;

// Both loops keep `inFlight` requests going until `total` have ended.
QCoro::Task<int> clientWorker(int count)
{
    int ok = 0;
    // The next request goes out only after the last one has ended, so one worker keeps one request
    // in flight and the number of workers sets the concurrency.
    for (int i = 0; i < count; ++i) {
        const std::optional<QJsonValue> body = co_await SupabaseService::get(g_url);
        if (body)
            ++ok;
    }
    co_return ok;
}

QCoro::Task<int> bareWorker(QNetworkAccessManager *manager, int count)
{
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request{QUrl(g_url)};
        for (const auto &[name, value] : std::as_const(g_headers))
            request.setRawHeader(name, value);
        QNetworkReply *reply = manager->get(request);
        co_await reply;
        // Parsing is part of the measured work here, and a reply whose body is not valid JSON
        // counts as failed.
        if (reply->error() == QNetworkReply::NoError && !QJsonDocument::fromJson(reply->readAll()).isNull())
            ++ok;
        // The manager is the reply's parent, so without this each reply would stay in memory until
        // the manager goes at the end of measure.
        reply->deleteLater();
    }
    co_return ok;
}

QCoro::Task<double> measure(bool bare, int total, int inFlight)
{
    // Lives in this coroutine's frame, and each worker is awaited before co_return, so the pointer
    // handed to bareWorker stays valid.
    QNetworkAccessManager manager;
    std::vector<QCoro::Task<int>> workers;
    QElapsedTimer timer;
    timer.start();
    for (int w = 0; w < inFlight; ++w) {
        // Integer division: 2000 requests over 32 workers gives 62 each, so 1984 are sent.
        const int count = total / inFlight;
        // A QCoro task runs at once up to its first suspension, so all workers are under way
        // before the first is awaited below.
        workers.push_back(bare ? bareWorker(&manager, count) : clientWorker(count));
    }
    int ok = 0;
    for (auto &worker : workers)
        ok += co_await worker;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (ok != total / inFlight * inFlight)
        std::fprintf(stderr, "%d of %d requests failed\n", total / inFlight * inFlight - ok, total);
    // Only successes count towards the rate, so failed requests lower it.
    co_return ok / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;

    const QString key = QStringLiteral("sb_publishable_") + QUuid::createUuid().toString(QUuid::Id128).left(31);
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMO_SOURCE_DIR "/local_backend/server.py"), QStringLiteral("--key=") + key,
                  QStringLiteral("--admin-token=") + token, QStringLiteral("--exit-with-stdin")});
    // The first output line is the sign that the server is up, and it carries the port as JSON.
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const int port = QJsonDocument::fromJson(server.readLine()).object().value(QStringLiteral("port")).toInt();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    qputenv("VELMO_BACKEND_URL", base.toUtf8());
    qputenv("VELMO_BACKEND_KEY", key.toUtf8());

    // One device row, as the heartbeat reads it.
    {
        QNetworkAccessManager manager;
        QNetworkRequest seed(QUrl(base + QStringLiteral("/__admin/rows/devices")));
        seed.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        seed.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = manager.post(seed, R"({"id":"win-bench","total_downloads":40,"platform_stats":{"TikTok":3}})");
        // The connection is made before the loop runs, so the finished signal cannot be missed.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        delete reply;
    }
    g_url = SupabaseService::restBaseUrl()
        + QStringLiteral("/devices?id=eq.win-bench&select=total_downloads,total_downloaded_mb,platform_stats");
    g_headers = SupabaseService::defaultHeaders();

    QCoro::waitFor(measure(false, 100, 1)); // warm both sides up
    QCoro::waitFor(measure(true, 100, 1));
    for (const int inFlight : {1, 32}) {
        // Interleaved rounds, so a busy moment of the machine hits both.
        double client = 0, bare = 0;
        for (int round = 0; round < 3; ++round) {
            client += QCoro::waitFor(measure(false, total, inFlight));
            bare += QCoro::waitFor(measure(true, total, inFlight));
        }
        client /= 3;
        bare /= 3;
        std::printf("%-12s SupabaseService %8.0f req/s   bare QNetworkAccessManager %8.0f req/s   ratio %.2f\n",
                    inFlight == 1 ? "serial" : "32 in flight", client, bare, client / bare);
    }
    // Ends the server's standard input, which it was started to exit with.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
