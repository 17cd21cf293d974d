/*
 * Plays a generated clip in the splitter screen through a real mpv player and checks the picture
 * that reaches the screen. The clip's frames carry their number as brightness, so one pixel read
 * back from the video surface tells which frame is shown. The setup loads libmpv and makes the
 * clip once, and both tests then open the screen on it. One compares the frames after a seek and
 * after the stop at the cap; the other opens and closes the screen over and over while it plays
 * and compares thread and file counts.
 */
#include "dialog_test_window.h"
#include "test_support.h"

#include "kit/app_toast.h"
#include "platform/detached_task.h"
#include "platform/mpv_core.h"
#include "platform/mpv_library.h"
#include "platform/mpv_player.h"
#include "splitter/smart_video_splitter_screen.h"

#include <QDir>
#include <QOpenGLWidget>
#include <QTest>

namespace {
// Frames carry their number mod 64 as a grey level of four steps each.
QString makeNumberedClip()
{
    const QString clip = TestSupport::home().filePath(QStringLiteral("numbered.mp4"));
    // Full range keeps the greys as written: frame 60 has grey 240, above the limited range's
    // white of 235. The keyframe interval of 250 is longer than the clip's 200 frames (8 s at 25 a
    // second), so it puts no keyframe after the first.
    const auto made = TestSupport::runProgram(QStringLiteral("ffmpeg"),
        {"-y", "-v", "error", "-f", "lavfi", "-i", "color=c=black:s=160x90:r=25:d=8,format=yuv444p,"
         "geq=lum='mod(N\\,64)*4':cb=128:cr=128", "-g", "250", "-bf", "0", "-pix_fmt", "yuv444p", "-color_range", "pc",
         clip});
    return made.exitCode == 0 ? clip : QString();
}

// Reads the centre pixel and undoes the four-step scale: grey 240 or 241 gives 60. The result is
// the number mod 64, or -1 when there is no visible surface or no picture.
int frameNumberShown(QWidget *surface)
{
    auto *gl = qobject_cast<QOpenGLWidget *>(surface);
    if (!gl || !gl->isVisible())
        return -1;
    const QImage frame = gl->grabFramebuffer();
    if (frame.isNull())
        return -1;
    return qRound(qGray(frame.pixel(frame.width() / 2, frame.height() / 2)) / 4.0);
}

// Only the expected number is reduced: 125 becomes 61, so 60 to 62 pass. The distance does not
// wrap, so 63 and 0 count as far apart; choose expected frames away from multiples of 64.
bool near(int shown, int expected)
{
    return shown >= 0 && std::abs(shown - expected % 64) <= 1;
}

int entriesOf(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Starts the screen without waiting for it to be closed, then takes the page from the top route.
// Gives null when no route opened or it holds something else, so callers check the result.
SmartVideoSplitterScreen *openEditor(DialogTestWindow &window, const QString &clip, int cap)
{
    SmartVideoSplitterScreen::Options options;
    options.videoPath = clip;
    options.initialDurationSeconds = 8;
    options.capSeconds = cap;
    options.playerFactory = []() -> std::unique_ptr<MediaPlayer> { return MpvPlayer::create(); };
    startDetached(SmartVideoSplitterScreen::open(window.page, std::move(options)), "the editor under test");
    DialogTestWindow::settle();
    ModalRoute *route = window.nav->topRoute();
    return route ? qobject_cast<SmartVideoSplitterScreen *>(route->content()) : nullptr;
}
} // namespace

class TestSplitterPlayback : public QObject
{
    Q_OBJECT
private:
    QString m_clip;

private slots:
    void initTestCase()
    {
        QVERIFY2(MpvLibrary::load().ok, "libmpv");
        // Long enough for the cap's toast to be still there when its text is read after the waits.
        AppToast::setLifetime(std::chrono::minutes(5));
        m_clip = makeNumberedClip();
        QVERIFY(!m_clip.isEmpty());
    }

    void seeksAndTheCapStopShowTheirFrames()
    {
        DialogTestWindow window;
        SmartVideoSplitterScreen *page = openEditor(window, m_clip, 5);
        QVERIFY(page && page->player());
        QTRY_VERIFY_WITH_TIMEOUT(page->state().isPlayerReady, 15000);
        QCOMPARE(page->state().durationSeconds, 8.0);

        QCoro::waitFor(page->seekTo(2.4));
        // 2.4 s at 25 frames a second is frame 60.
        QTRY_VERIFY_WITH_TIMEOUT(near(frameNumberShown(page->videoSurface()), 60), 10000);
        QVERIFY(TestSupport::saveScreenshot(window.window.get(),
            TestSupport::binaryDir() + QStringLiteral("/../screenshots/splitter_video_xvfb.png"), page->videoSurface()));

        QCoro::waitFor(page->togglePlayPause());
        QVERIFY(page->state().isPlaying);
        // Playback runs from 2.4 s to the cap of 5 s, about 2.6 s, well inside the limit.
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().isPlaying, 15000);
        // Compared exactly: the playhead has to stand on the cap itself, not a little past it.
        QCOMPARE(page->state().playheadSeconds, 5.0);
        QCOMPARE(MediaConverterService::formatPreciseTime(page->state().playheadSeconds), QStringLiteral("00:05.0"));
        const auto toasts = window.nav->findChildren<AppToast *>();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message(),
                 QStringLiteral("توقف عند سقف الأمان (5 ث) • اضغط \"قص\" أو ارجع 0.1 ث لنهاية الجملة"));
        // Frame 125 is 5 s at 25 a second. The page's state stops first; the picture and the
        // player's own state may follow later, so both are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(near(frameNumberShown(page->videoSurface()), 125), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->player()->state().playing, 5000);
    }

    void openingAndClosingWhilePlayingLeavesNothingBehind()
    {
        DialogTestWindow window;
        int threadsAfterWarmUp = 0;
        int filesAfterWarmUp = 0;
        for (int round = 0; round < 20; ++round) {
            // A cap of 90 lies beyond the clip's 8 seconds, so it does not stop the playback that
            // the close has to interrupt.
            SmartVideoSplitterScreen *page = openEditor(window, m_clip, 90);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->state().isPlayerReady, 15000);
            QCoro::waitFor(page->togglePlayPause());
            QTRY_VERIFY_WITH_TIMEOUT(page->player()->state().playing, 5000);
            // Turns null once the page is destroyed, which is how the test sees that closing
            // really deleted it.
            QPointer<SmartVideoSplitterScreen> gone(page);
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
            QTRY_VERIFY(!gone);
            // The cores must be gone before counting, or a player still shutting down would add
            // its threads and files.
            QTRY_COMPARE_WITH_TIMEOUT(MpvCore::liveCount(), 0, 10000);
            // The GL driver's and libmpv's shared pools fill over the first
            // few rounds; a leak would grow with every round after that.
            if (round == 9) {
                threadsAfterWarmUp = entriesOf("/proc/self/task");
                filesAfterWarmUp = entriesOf("/proc/self/fd");
            }
        }
        // Ten more rounds: a leak of one thread or file a round shows as ten;
        // a worker pool may still hold one or two of its own for a while.
        constexpr int poolSlack = 2;
        // Waited for, since threads may end late. With 40 after the warm-up, up to 42 pass, while
        // one leaked a round would make 50.
        QTRY_VERIFY_WITH_TIMEOUT(entriesOf("/proc/self/task") <= threadsAfterWarmUp + poolSlack, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(entriesOf("/proc/self/fd") <= filesAfterWarmUp + poolSlack, 90000);
    }
};

VELMO_TEST_MAIN(TestSplitterPlayback)
#include "xtst_splitter_playback.moc"
