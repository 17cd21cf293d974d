// Times DesktopStorageService::scanAndSyncHistory over download folders of
// several sizes, beside a plain listing with size and time reads of the same
// tree (the least any scan must do). Run by bench/history_scan.sh.
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// count media files: nine in ten directly in VideoDownloader, the rest in
// albums of ten; one stored entry per file, as after earlier scans.
void buildTree(const QString &root, int count)
{
    const QDir video(QDir(root).filePath("VideoDownloader"));
    QDir().mkpath(video.path());
    const int albumFiles = count / 10;
    for (int i = 0; i < count - albumFiles; ++i) {
        QFile file(video.filePath(QStringLiteral("clip_%1.mp4").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    for (int i = 0; i < albumFiles; ++i) {
        const QString folder = video.filePath(QStringLiteral("album_%1").arg(i / 10));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

// The floor: list both levels and read each file's size and time.
qint64 plainWalk(const QString &root)
{
    qint64 total = 0;
    QDirIterator it(QDir(root).filePath("VideoDownloader"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        total += info.size() + info.lastModified().toSecsSinceEpoch() % 2;
    }
    return total;
}

template<typename F>
double medianMs(int runs, F &&run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    DesktopStorageService &store = DesktopStorageService::instance();
    std::vector<std::pair<int, double>> perFile;
    for (const int count : {1000, 10000}) {
        QTemporaryDir dir;
        AppPaths::resetForTesting();
        AppPaths::initWith({dir.filePath("docs"), dir.filePath("support"), dir.filePath("tmp"), dir.filePath("dl")});
        store.resetForTesting();
        buildTree(dir.filePath("dl"), count);
        const QString first = QCoro::waitFor(store.scanAndSyncHistory()); // writes the stored list
        const double scan = medianMs(runs, [&] { QCoro::waitFor(store.scanAndSyncHistory()); });
        const double walk = medianMs(runs, [&] { plainWalk(dir.filePath("dl")); });
        const int entries = int(QJsonDocument::fromJson(first.toUtf8()).array().size());
        std::printf("%6d files (%5d entries): scan %8.2f ms (%6.2f us/file), plain walk %7.2f ms, scan/walk %5.2f\n",
                    count, entries, scan, scan * 1000 / count, walk, scan / walk);
        perFile.push_back({count, scan});
    }
    std::printf("scan time 10000/1000: %.2f (linear growth is 10)\n", perFile[1].second / perFile[0].second);
    return 0;
}
