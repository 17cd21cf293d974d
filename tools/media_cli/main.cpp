/*
 * Runs the media tool inside the application's event loop, which ends when runAndExit delivers the
 * exit code or when a signal arrives. The signal handler only writes a byte to a socket pair, as
 * Qt calls are not allowed there; a notifier on the other end then quits from ordinary code.
 */
#include "media_cli.h"

#include "platform/detached_task.h"
#include "shell/app_main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int quitSockets[2] = {-1, -1};

// A terminating signal quits the event loop as closing the app would.
void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSockets[1], &byte, 1);
}

void quitOnSignals()
{
    // The sockets must exist before the handlers are installed, since the handler writes to them;
    // without a pair the signals keep their existing handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(quitSockets[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::exit(128 + SIGTERM); });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QCoro::Task<> runAndExit(MediaCliRequest request)
{
    const int exitCode = co_await runMediaCli(std::move(request));
    QCoreApplication::exit(exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenPlatformWithoutDisplay();
    QApplication application(argc, argv);
    applyAppIdentity();

    QString error;
    const std::optional<MediaCliRequest> request =
        MediaCliRequest::parse(QCoreApplication::arguments().mid(1), &error);
    if (!request) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    quitOnSignals();
    // Starts the work from inside the loop, because an exit requested before exec begins has no
    // effect.
    QTimer::singleShot(0, &application, [request = *request] { startDetached(runAndExit(request), "velmo_media_cli"); });
    return application.exec();
}
