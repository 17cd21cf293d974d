// Start-up probe: "app" starts Velmo Media the way the host does, "bare" shows
// a plain QWidget window. Each prints one line when its window has painted its
// first frame, then its resident memory half a second later, and exits.
#include "shell/app_main.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::printf("first-frame\n");
            std::fflush(stdout);
            QTimer::singleShot(500, [] {
                std::printf("rss-kb %ld\n", residentKb());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    FirstPaint probe;
    const bool bare = argc > 1 && qstrcmp(argv[1], "bare") == 0;
    std::unique_ptr<QWidget> window;
    if (bare) {
        window = std::make_unique<QWidget>();
        window->resize(960, 740);
        window->installEventFilter(&probe);
        window->show();
    } else {
        application.installEventFilter(&probe);
        StartupResult started = QCoro::waitFor(velmoMain());
        if (!started.window)
            return 1;
        window = std::move(started.window);
    }
    return application.exec();
}
