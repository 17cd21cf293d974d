#include "shell/app_main.h"

#include <QApplication>
#include <QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    // The app's entry point does not read the command line.
    StartupResult started = QCoro::waitFor(velmoMain());
    if (!started.window) {
        std::fprintf(stderr, "Velmo Media could not start: %s\n", started.error.toLocal8Bit().constData());
        return 1;
    }
    return application.exec();
}
