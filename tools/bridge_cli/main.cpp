/*
 * Runs the bridge tool as a process: a refused command line exits with 2, help with 0, and
 * otherwise waitFor blocks until the coroutine yields the exit code.
 */
#include "shell/app_main.h"
#include "bridge_cli.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    // Comes first because QApplication picks its platform plugin while it is constructed.
    useOffscreenPlatformWithoutDisplay();
    QApplication application(argc, argv);
    applyAppIdentity();

    QString error;
    const std::optional<BridgeCliRequest> request =
        BridgeCliRequest::parse(QCoreApplication::arguments().mid(1), &error);
    if (!request) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    if (request->help) {
        std::fprintf(stdout, "%s\n", bridgeCliUsage().toLocal8Bit().constData());
        return 0;
    }
    return QCoro::waitFor(runBridgeCli(*request));
}
