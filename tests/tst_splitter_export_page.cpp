/*
 * Exports a generated 100 s clip through the splitter screen with the real FFmpeg and checks the
 * files, the answer given to the opener and the sheet that follows. Export runs go through
 * gatedRun, which waits while g_gate is set and counts the run when it ends, so a test can look at
 * the page in the middle of an export. initTestCase makes the clip and installs that runner and a
 * recording sheet presenter; the tests share them along with the counters, which is why
 * closingMidExportLetsThePartsFinish compares counts with values read at its own start.
 */
#include "dialog_test_window.h"
#include "test_support.h"

#include "kit/app_toast.h"
#include "platform/completion.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/detached_task.h"
#include "splitter/smart_video_splitter_screen.h"
#include "splitter/splitter_safety_config_bar.h"
#include "splitter/splitter_segments_strip.h"
#include "splitter/splitter_studio_toolbar.h"
#include "splitter/splitter_video_viewport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace {
// Counts failed runs as well as successful ones, and is not reset between tests.
int g_finishedRuns = 0;
// Null means that runs start at once. A test sets it before an export and clears it when opening
// the gate.
std::shared_ptr<Completion> g_gate;

// The real FFmpeg, held back until the gate opens and counted when it ends.
QCoro::Task<bool> gatedRun(QStringList arguments)
{
    // The local copy keeps the gate alive while this run is suspended, since the test empties the
    // global before opening it. Runs that start later find null and do not wait.
    if (auto gate = g_gate)
        co_await Completion::wait(gate);
    const bool ok = co_await DesktopFfmpegService::instance().runFfmpeg(arguments);
    ++g_finishedRuns;
    co_return ok;
}

// "answered" tells a page that closed without a result from one that is still open; in both cases
// the answer is empty.
struct Opened
{
    bool answered = false;
    std::optional<VideoSplitResult> answer;
};

QCoro::Task<> openEditor(QWidget *context, SmartVideoSplitterScreen::Options options, Opened *opened)
{
    // The answer is stored before the flag is raised, so a test that waits for the flag can read
    // the answer straight away. The Opened object belongs to the test and must outlive this
    // coroutine.
    opened->answer = co_await SmartVideoSplitterScreen::open(context, std::move(options));
    opened->answered = true;
}

// Returns -1 when the probe fails, which is far outside the 0.3 s tolerance for the lengths
// checked here, so a missing or unreadable file fails that check too.
double probeDuration(const QString &path)
{
    const auto probe = TestSupport::runProgram(QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
    return probe.exitCode == 0 ? probe.standardOutput.trimmed().toDouble() : -1;
}

QString screenshotPath(const QString &name)
{
    QDir().mkpath(TestSupport::binaryDir() + QStringLiteral("/../screenshots"));
    return TestSupport::binaryDir() + QStringLiteral("/../screenshots/") + name;
}
} // namespace

class TestSplitterExportPage : public QObject
{
    Q_OBJECT
private:
    QString m_clip;
    int m_sheets = 0;
    // Becomes null if the widget goes away, so a sheet opened on the closing page would not leave
    // a dangling pointer here.
    QPointer<QWidget> m_sheetContext;
    std::optional<VideoSplitResult> m_sheetResult;

    // Without a player factory and with a cap of 30 s. The page keeps the address of "completed",
    // so the caller's variable has to live as long as the window.
    SmartVideoSplitterScreen *openOn(DialogTestWindow &window, Opened *opened, bool *completed)
    {
        SmartVideoSplitterScreen::Options options;
        options.videoPath = m_clip;
        options.initialDurationSeconds = 100;
        options.capSeconds = 30;
        options.onCompleted = [completed] { *completed = true; };
        startDetached(openEditor(window.page, std::move(options), opened), "the editor under test");
        DialogTestWindow::settle();
        return qobject_cast<SmartVideoSplitterScreen *>(window.nav->topRoute()->content());
    }

    // Grid split at 30 s of the 100 s clip, #2 left out.
    static void prepareSegments(SmartVideoSplitterScreen *page)
    {
        // The grid cuts 100 s at the cap into 30, 30, 30 and 10 s. Index 1 is the part shown as
        // #2, and toggleIncluded works on the selected part, so the selection has to come first.
        page->applyInitialGridSplits();
        page->selectPartByIndex(1);
        page->toggleIncluded();
    }

private slots:
    void initTestCase()
    {
        AppToast::setLifetime(std::chrono::minutes(5));
        // FFmpeg does not create missing folders, so this has to be there before the clip is
        // written.
        QDir().mkpath(TestSupport::home().filePath(QStringLiteral("videos")));
        m_clip = TestSupport::home().filePath(QStringLiteral("videos/long clip.mp4"));
        // At 10 frames a second, -g 10 gives a key frame at least once a second, and -bf 0 leaves
        // out B-frames.
        const auto made = TestSupport::runProgram(QStringLiteral("ffmpeg"),
            {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=100", "-g", "10", "-bf", "0",
             "-pix_fmt", "yuv420p", m_clip});
        QCOMPARE(made.exitCode, 0);
        MediaConverterService::setFfmpegRunnerForTesting(&gatedRun);
        // Records the call instead of showing a sheet, so the tests can check how often it was
        // opened, on which widget and with which parts.
        SmartVideoSplitterScreen::setPartsSheetPresenter(
            [this](QWidget *context, auto, auto, VideoSplitResult result) {
                ++m_sheets;
                m_sheetContext = context;
                m_sheetResult = result;
            });
    }

    void exportCutsTheIncludedSegments()
    {
        DialogTestWindow window;
        Opened opened;
        bool completed = false;
        SmartVideoSplitterScreen *page = openOn(window, &opened, &completed);
        QVERIFY(page);
        prepareSegments(page);
        QCOMPARE(page->state().segments.size(), qsizetype(4));
        QCOMPARE(page->toolbar()->tiles().at(4)->label(), QStringLiteral("تضمين"));
        // The strip shows the four parts with their frames, #2 left out and selected.
        QTRY_VERIFY_WITH_TIMEOUT(page->segmentsStrip()->chips().at(3)->hasThumbnail(), 30000);
        const auto chips = page->segmentsStrip()->chips();
        QCOMPARE(chips.size(), qsizetype(4));
        QVERIFY(chips[1]->isExcluded() && chips[1]->isSelected());
        QVERIFY(chips[0]->isVisible() && chips[0]->hasThumbnail());
        // The last part is what remains after three cuts of 30 s: 100 - 90 = 10 s.
        QCOMPARE(chips[3]->lengthText(), QStringLiteral("00:10.0"));
        QCOMPARE(page->viewport()->partBadgeShown(), QStringLiteral("الجزء 2 (30.0 ث)"));
        QVERIFY(page->viewport()->isShowingSpinner());
        QVERIFY(page->segmentsStrip()->geometry().bottom() < page->toolbar()->geometry().top());
        QVERIFY(page->viewport()->geometry().bottom() < page->segmentsStrip()->geometry().top());
        QVERIFY(TestSupport::saveScreenshot(window.window.get(), screenshotPath("splitter_segments_one_excluded.png"),
                                            page->segmentsStrip()));

        // Set before the export starts, so the first run is held back and the page stays at part 1
        // of 3 while its buttons, label and screenshot are checked.
        g_gate = Completion::create();
        startDetached(page->exportCustomSegments(), "the export under test");
        QTRY_VERIFY(page->state().isExporting);
        QCOMPARE(page->state().exportPartCount, 3);
        QVERIFY(!page->backButton()->isEnabled());
        QVERIFY(!page->resetButton()->isEnabled());
        QVERIFY(page->safetyBar()->isShowingExport());
        QCOMPARE(page->safetyBar()->exportLabel()->text(), QStringLiteral("جاري قص وحفظ الجزء 1 من 3..."));
        QVERIFY(TestSupport::saveScreenshot(window.window.get(), screenshotPath("splitter_exporting.png"),
                                            page->safetyBar()));
        // The global is emptied before the gate opens, so the runs for parts two and three do not
        // wait on a gate.
        std::exchange(g_gate, nullptr)->succeed();

        QTRY_VERIFY_WITH_TIMEOUT(opened.answered, 60000);
        QVERIFY(completed);
        QVERIFY(opened.answer);
        const QList<VideoSegmentPart> parts = opened.answer->parts;
        QCOMPARE(parts.size(), qsizetype(3));
        // The excluded 00:30 to 01:00 is missing from the labels, but the file numbers have no
        // gap: the clip's third segment becomes part 02.
        const QStringList labels{"00:00.0 - 00:30.0", "01:00.0 - 01:30.0", "01:30.0 - 01:40.0"};
        const QList<double> lengths{30, 30, 10};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(QFileInfo(parts[i].path).fileName() == QStringLiteral("long clip_part_0%1.mp4").arg(i + 1),
                     qPrintable(parts[i].path));
            QCOMPARE(parts[i].timeLabel, labels[i]);
            QVERIFY2(std::abs(probeDuration(parts[i].path) - lengths[i]) <= 0.3, qPrintable(parts[i].path));
        }
        // The sheet opens on the navigator underneath, with the same parts.
        QCOMPARE(m_sheets, 1);
        QCOMPARE(m_sheetContext.data(), window.nav);
        QCOMPARE(m_sheetResult->parts.size(), qsizetype(3));
        QTRY_VERIFY(!window.nav->topRoute());
    }

    // Leaving the page gives the opener an empty answer at once, while the export goes on in the
    // background. What belongs to the page is dropped: no completion callback, no sheet and no
    // toast.
    void closingMidExportLetsThePartsFinish()
    {
        DialogTestWindow window;
        Opened opened;
        bool completed = false;
        SmartVideoSplitterScreen *page = openOn(window, &opened, &completed);
        prepareSegments(page);
        const int sheets = m_sheets;
        const int runs = g_finishedRuns;
        g_gate = Completion::create();
        startDetached(page->exportCustomSegments(), "the export under test");
        QTRY_VERIFY(page->state().isExporting);
        window.nav->back();
        QTRY_VERIFY(opened.answered);
        QVERIFY(!opened.answer);
        std::exchange(g_gate, nullptr)->succeed();
        // One run per included part, so three more than before. The count includes failures, which
        // is why the files in the folder named after the clip are checked as well.
        QTRY_COMPARE_WITH_TIMEOUT(g_finishedRuns, runs + 3, 60000);
        const QString folder = QFileInfo(m_clip).dir().filePath(QStringLiteral("long clip"));
        QTRY_COMPARE(QDir(folder).entryList({"*.mp4"}, QDir::Files).size(), qsizetype(3));
        QVERIFY(!completed);
        QCOMPARE(m_sheets, sheets);
        QVERIFY(window.nav->findChildren<AppToast *>().isEmpty());
    }

    // The source file does not exist, so the export ends with a toast. The page stays open with
    // its segment, and the opener has no answer yet.
    void failedExportStaysWithTheMessage()
    {
        DialogTestWindow window;
        SmartVideoSplitterScreen::Options options;
        options.videoPath = TestSupport::home().filePath(QStringLiteral("videos/gone.mp4"));
        options.initialDurationSeconds = 100;
        Opened opened;
        startDetached(openEditor(window.page, std::move(options), &opened), "the editor under test");
        DialogTestWindow::settle();
        auto *page = qobject_cast<SmartVideoSplitterScreen *>(window.nav->topRoute()->content());
        QCoro::waitFor(page->exportCustomSegments());
        QVERIFY(!page->state().isExporting);
        QVERIFY(!opened.answered);
        const auto toasts = window.nav->findChildren<AppToast *>();
        QCOMPARE(toasts.size(), qsizetype(1));
        QCOMPARE(toasts.first()->message(), QStringLiteral("الملف المصدر غير موجود"));
        QCOMPARE(page->state().segments.size(), qsizetype(1));
    }
};

VELMO_TEST_MAIN(TestSplitterExportPage)
#include "tst_splitter_export_page.moc"
