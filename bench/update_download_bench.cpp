// Throughput of the update package download (AppUpdateService's
// downloadAndInstallUpdate, progress callback included) beside `curl -o` of
// the same file from the same backend stand-in, in the same run, interleaved.
// Run by hand: build/bin/bench_update_download [MiB] [rounds]
#include "platform/app_paths.h"
#include "platform/desktop_shell.h"
#include "services/app_update_service.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Nothing is opened for real: the package only has to reach the installer.
class QuietShell final : public DesktopShell
{
public:
    // Reports success without opening anything, so the service goes on as if the installer had
    // launched.
    bool openUrl(const QUrl &) override { return true; }
    bool openPath(const QString &) override { return true; }
    bool revealFile(const QString &) override { return true; }
};

// Seconds for one download through the service; negative when it failed.
QCoro::Task<double> throughService(QString url, qint64 size)
{
    // The progress callback below keeps these two up to date. They and the other locals are
    // captured by reference, which holds because the coroutine's frame stays alive until the
    // co_await has finished.
    qint64 lastReceived = 0;
    qint64 calls = 0;
    bool ok = false;
    QString error;
    QElapsedTimer timer;
    timer.start();
    co_await AppUpdateService::instance().downloadAndInstallUpdate(
        url, QStringLiteral("9.0.0"),
        [&](qint64 received, qint64, double, QString, QString) {
            lastReceived = received;
            ++calls;
        },
        [&ok](UpdateDownloadResult) { ok = true; }, [&error](QString message) { error = message; });
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Two things must agree: the completion callback ran, and the last progress report equals the
    // full size. A short transfer therefore fails here instead of giving a flattering time.
    if (!ok || lastReceived != size) {
        std::fprintf(stderr, "the download failed: %s (%lld of %lld bytes)\n", qPrintable(error),
                     static_cast<long long>(lastReceived), static_cast<long long>(size));
        co_return -1.0;
    }
    // With 256 MiB and 1024 calls this prints 256 KiB each. The lower bound of one call keeps the
    // division defined when no progress was reported.
    std::printf("    service: %lld progress calls (%.0f KiB each)\n", static_cast<long long>(calls),
                size / 1024.0 / std::max<qint64>(calls, 1));
    // Removed as curl's copy is, so neither run pays for the other's writeback.
    QFile::remove(QDir(co_await AppPaths::getUpdateTempDir()).filePath(AppUpdateService::resolveUpdateFileName(url)));
    // The clock was read before the printing and the file removal, so neither counts towards the
    // result.
    co_return seconds;
}

// Seconds for one curl run, process start included, or -1 on failure, the same convention as
// throughService.
double throughCurl(const QString &url, const QString &target, qint64 size)
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), target, url});
    // Because of -f, curl exits non-zero on an HTTP error instead of saving the error page; the
    // size comparison catches an incomplete file. The limit is ten minutes.
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0 || QFileInfo(target).size() != size) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(target);
    return seconds;
}

// Works on its own copy, so the caller's values keep their round order. With an even count it
// takes the upper middle one: of four values, index 2. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 256;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const qint64 size = mib * 1024 * 1024;

    QTemporaryDir dir;
    AppPaths::initWith({dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("support")),
                        dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("dl"))});
    QuietShell shell;
    // Must be in place before the first download, since the service opens the finished package
    // through the shell.
    DesktopShell::setInstanceForTesting(&shell);

    // The package, written straight into the stand-in's files folder.
    const QString files = dir.filePath(QStringLiteral("served"));
    QDir().mkpath(files + QStringLiteral("/files"));
    {
        // The inner scope closes the file, and so flushes it, before the server starts to serve
        // it.
        QFile package(files + QStringLiteral("/files/velmo_media_linux.tar.gz"));
        if (!package.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the package\n");
            return 1;
        }
        QByteArray block(1 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes in every run, so results of separate runs are
        // comparable.
        QRandomGenerator generator(26);
        // Size is a whole number of MiB, so full 1 MiB blocks end exactly on it; both transfers
        // are checked against that length.
        for (qint64 written = 0; written < size; written += block.size()) {
            // The count is in 32-bit words, not bytes: 1,048,576 / 4 = 262,144 per block.
            generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            package.write(block);
        }
    }

    const QString key = QStringLiteral("sb_publishable_") + QUuid::createUuid().toString(QUuid::Id128).left(31);
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMO_SOURCE_DIR "/local_backend/server.py"), QStringLiteral("--key=") + key,
                  QStringLiteral("--admin-token=") + QUuid::createUuid().toString(QUuid::Id128),
                  QStringLiteral("--files-dir=") + files, QStringLiteral("--exit-with-stdin")});
    // The server's first output line is JSON that carries its port, so the URL can be built only
    // after this wait.
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const int port = QJsonDocument::fromJson(server.readLine()).object().value(QStringLiteral("port")).toInt();
    const QString url = QStringLiteral("http://127.0.0.1:%1/files/velmo_media_linux.tar.gz").arg(port);

    // Interleaved rounds, so a busy moment of the machine hits both.
    std::vector<double> service, curl;
    for (int round = 0; round < rounds; ++round) {
        const double ours = QCoro::waitFor(throughService(url, size));
        const double theirs = throughCurl(url, dir.filePath(QStringLiteral("curl.bin")), size);
        // One failed transfer ends the whole run, as a median over missing rounds would mislead.
        // Closing the server's standard input is what tells it to exit.
        if (ours <= 0 || theirs <= 0) {
            server.closeWriteChannel();
            server.waitForFinished(5000);
            return 1;
        }
        // The ratio divides seconds the other way round, which equals service speed over curl
        // speed: 256 MiB in 2.0 s and 1.6 s is 128 and 160 MiB/s, ratio 0.80.
        std::printf("round %d: service %7.1f MiB/s   curl %7.1f MiB/s   ratio %.2f\n", round + 1, mib / ours,
                    mib / theirs, theirs / ours);
        service.push_back(mib / ours);
        curl.push_back(mib / theirs);
    }
    // This ratio compares the two medians; it is not the median of the rounds' ratios.
    std::printf("median of %d rounds, %lld MiB: service %.1f MiB/s   curl %.1f MiB/s   ratio %.2f\n", rounds,
                static_cast<long long>(mib), median(service), median(curl), median(service) / median(curl));

    // The shell is a local of main, so it is unregistered before it goes out of scope.
    DesktopShell::setInstanceForTesting(nullptr);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
