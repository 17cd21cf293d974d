// The history page's first paint from the "getHistory" answer, with 10,000
// entries beside 1,000 in the same run, and the worst frame while scrolling
// each list. The list builds widgets only for the rows in view, so the first
// paint should grow far slower than the history.
#include "kit/app_background.h"
#include "kit/app_navigator.h"
#include "library/history_list.h"
#include "library/history_screen.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "services/download_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString g_answer;
QElapsedTimer g_clock;
qint64 g_answeredNs = 0;

QCoro::Task<QVariant> answer(QString method, QVariantMap)
{
    if (method != QLatin1String("getHistory"))
        co_return QVariant();
    g_answeredNs = g_clock.nsecsElapsed();
    co_return g_answer;
}

// count entries as the history holds them: videos with a thumbnail, audio,
// images and albums, newest first.
QString historyOf(int count, const QString &folder)
{
    const QString thumb = QDir(folder).filePath("thumb.jpg");
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(60, 120, 200));
    picture.save(thumb);
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        const QString base = QDir(folder).filePath(QStringLiteral("item_%1").arg(i));
        QJsonObject entry{{"title", QStringLiteral("مقطع رقم %1 من قائمة التحميلات").arg(i)},
                          {"size", "12.4 MB"}, {"date", "2026-12-30 18:20"}};
        switch (i % 4) {
        case 0:
        case 1:
            entry.insert("path", base + ".mp4");
            entry.insert("thumb", thumb);
            entry.insert("url", QStringLiteral("https://media.test/v/%1").arg(i));
            break;
        case 2:
            entry.insert("path", base + ".m4a");
            break;
        default:
            entry.insert("path", base + ".jpg");
            entry.insert("thumb", thumb);
        }
        entries.append(entry);
    }
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// One page in its window, answered count entries.
struct Bench
{
    int count = 0;
    QString answer;
    std::unique_ptr<QWidget> window;
    HistoryScreen *page = nullptr;
    std::vector<double> paints;

    Bench(int entries, const QString &folder) : count(entries), answer(historyOf(entries, folder))
    {
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        auto *nav = new AppNavigator;
        nav->setDurations({0, 0, 0});
        auto *background = new AppBackground(nav, window.get());
        page = new HistoryScreen({}, {});
        nav->push(page);
        window->resize(760, 820);
        background->setGeometry(0, 0, 760, 820);
        window->show();
        QCoreApplication::processEvents();
    }

    // One reload: from the bridge's answer to the painted window.
    void firstPaint()
    {
        g_answer = answer;
        QCoro::waitFor(page->refreshHistory());
        const double ms = double(g_clock.nsecsElapsed() - g_answeredNs) / 1e6;
        QElapsedTimer paint;
        paint.start();
        window->repaint();
        paints.push_back(ms + double(paint.nsecsElapsed()) / 1e6);
    }

    double medianPaint()
    {
        std::sort(paints.begin(), paints.end());
        return paints[paints.size() / 2];
    }

    // 400 wheel steps down from the top, each a frame.
    double worstFrame()
    {
        QScrollBar *bar = page->list()->verticalScrollBar();
        double worst = 0;
        for (int step = 0; step < 400; ++step) {
            QElapsedTimer frame;
            frame.start();
            bar->setValue(bar->value() + 40);
            window->repaint();
            worst = std::max(worst, double(frame.nsecsElapsed()) / 1e6);
        }
        return worst;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("VELMO_TEST_MODE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AppFonts::load();
    AppTheme::installApplicationStyle();
    QTemporaryDir dir;
    AppPaths::initWith({dir.filePath("docs"), dir.filePath("support"), dir.filePath("tmp"), dir.filePath("dl")});
    DownloadService::instance().setInvokerForTesting(answer);
    g_clock.start();

    Bench small(1000, dir.path());
    Bench large(10000, dir.path());
    // Warm, then alternate the two so that both see the same machine load.
    small.firstPaint();
    large.firstPaint();
    small.paints.clear();
    large.paints.clear();
    for (int run = 0; run < 9; ++run) {
        small.firstPaint();
        large.firstPaint();
    }
    const double smallPaint = small.medianPaint();
    const double largePaint = large.medianPaint();
    std::printf("history first paint from the answer, median of 9: 1,000 entries %.1f ms, 10,000 entries %.1f ms, "
                "ratio %.2f (goal at most 2)\n",
                smallPaint, largePaint, largePaint / smallPaint);
    std::printf("worst frame over 400 scroll steps of 40 px: 1,000 entries %.1f ms, 10,000 entries %.1f ms\n",
                small.worstFrame(), large.worstFrame());
    return 0;
}
