#include "shell/app_main.h"
#include "bridge_cli.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    // The clipboard rows need a platform; without a display use the offscreen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
