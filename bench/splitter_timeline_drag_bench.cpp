// A mouse drag across the moving timeline of the whole splitter editor page
// (960×740, no player) on a two-hour clip with its 64 frames and 80 segments,
// at zoom 1 and 10: for each move, the time from the event to the end of the
// paint it causes, beside the same drag over a bare widget of that size.
// Run by hand under xvfb-run -a -s "-screen 0 1280x1024x24".
#include "kit/app_theme.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "splitter/smart_video_splitter_screen.h"
#include "splitter/splitter_moving_timeline.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

constexpr double kFrameBudgetMs = 16.7;

// Counts the paints a widget has finished.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counted on entry; the loop below returns only once the paint and
        // the flush it belongs to are done.
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The bare comparison: a widget that repaints a strip under every move.
class BareWidget : public QWidget
{
public:
    QRect strip;

protected:
    void mouseMoveEvent(QMouseEvent *) override { update(strip); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(9, 11, 18));
    }
};

struct Figures
{
    double median = 0;
    double p95 = 0;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return {};
    return {times[times.size() / 2], times[std::min(times.size() - 1, size_t(times.size() * 0.95))]};
}

// One move after another; each posted, then the events run until the target's paint has ended.
std::vector<double> drag(QWidget *target, QPoint from, int moves, int step)
{
    PaintCounter counter;
    target->installEventFilter(&counter);
    std::vector<double> times;
    QPoint at = from;
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // Past the drag distance first: moves within it move nothing.
    at.rx() += step * QApplication::startDragDistance();
    QMouseEvent start(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &start);
    QCoreApplication::processEvents();
    for (int i = 0; i < moves; ++i) {
        at.rx() += step;
        const int before = counter.paints;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, at, target->mapToGlobal(at),
                                                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
        const QDeadlineTimer deadline(2000);
        while (counter.paints == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter.paints != before)
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    target->removeEventFilter(&counter);
    return times;
}

void report(const char *what, const std::vector<double> &times)
{
    const Figures f = figuresOf(times);
    std::printf("%-34s %4zu moves  median %6.2f ms (%.2f)  p95 %6.2f ms (%.2f)\n", what, times.size(), f.median,
                f.median / kFrameBudgetMs, f.p95, f.p95 / kFrameBudgetMs);
}

bool makeClip(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=7200:size=160x120:rate=1", "-c:v",
                  "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VELMO_TEST_MODE", "1"); // no player
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AppFonts::load();
    AppTheme::installApplicationStyle();
    QTemporaryDir dir;
    AppPaths::initWith({dir.filePath("docs"), dir.filePath("support"), dir.filePath("tmp"), dir.filePath("dl")});
    const QString clip = dir.filePath(QStringLiteral("two_hours.mp4"));
    if (!makeClip(clip)) {
        std::fprintf(stderr, "FFmpeg could not make the clip\n");
        return 1;
    }

    SmartVideoSplitterScreen::Options options;
    options.videoPath = clip;
    options.initialDurationSeconds = 7200;
    options.capSeconds = 90;
    SmartVideoSplitterScreen page(options);
    page.resize(960, 740);
    page.show();
    if (!waitUntil([&] { return page.state().thumbnails.size() == 64; }, 180000)) {
        std::fprintf(stderr, "the frames did not come: %d\n", int(page.state().thumbnails.size()));
        return 1;
    }
    page.applyInitialGridSplits();
    std::printf("two-hour clip, %d frames, %d segments, page %dx%d, timeline %dx%d\n",
                int(page.state().thumbnails.size()), int(page.state().segments.size()), page.width(), page.height(),
                page.timeline()->width(), page.timeline()->height());

    BareWidget bare;
    bare.resize(960, 740);
    bare.strip = QRect(page.timeline()->mapTo(&page, QPoint(0, 0)), page.timeline()->size());
    bare.show();
    waitUntil([] { return false; }, 300);

    SplitterMovingTimeline *timeline = page.timeline();
    const QPoint centre(timeline->width() / 2, 50);
    for (double zoom : {1.0, 10.0}) {
        page.changeZoom(zoom);
        QCoro::waitFor(page.seekTo(0));
        waitUntil([] { return false; }, 200);
        // Leftwards, so later times come under the playhead; at zoom 1 the
        // track is 459 px long, so the moves stay within it.
        const int moves = 420;
        const int step = zoom > 1 ? -2 : -1;
        drag(timeline, centre, 20, step); // warm
        QCoro::waitFor(page.seekTo(0));
        const std::vector<double> editor = drag(timeline, centre, moves, step);
        const std::vector<double> baseline = drag(&bare, bare.strip.center(), moves, step);
        char label[64];
        std::snprintf(label, sizeof label, "editor timeline, zoom %g", zoom);
        report(label, editor);
        std::snprintf(label, sizeof label, "bare widget 960x740, zoom %g run", zoom);
        report(label, baseline);
    }
    std::printf("ratios are to a %.1f ms frame; goal: editor p95 at most 1\n", kFrameBudgetMs);
    return 0;
}
