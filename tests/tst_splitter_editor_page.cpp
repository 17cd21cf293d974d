/*
 * Opens the splitter screen on a dialog test window and checks what its state, toolbar, toasts and
 * player do in response to clicks and direct calls. Most tests build an Editor, which starts the
 * screen detached, lets the window settle and takes the page from the navigator's top route. A
 * test that needs playback passes a pointer that receives a FakeMediaPlayer, then moves that
 * player's clock by hand with runTo and reads back its seeks, plays and pauses. Toasts are read
 * from the navigator's children, which relies on the long lifetime set in initTestCase.
 */
#include "dialog_test_window.h"
#include "fake_media_player.h"
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_toast.h"
#include "platform/detached_task.h"
#include "splitter/smart_video_splitter_screen.h"
#include "splitter/splitter_studio_toolbar.h"

#include <QLabel>
#include <QTest>

namespace {
// One editor opened on the dialog test window's page.
struct Editor
{
    // A negative playerDurationMs means the fake reports the same length as duration, so 200
    // becomes 200000 ms. Zero is kept as it is and stands for a player that does not know its
    // length yet. Without playerOut no factory is set and the page ends up with no player.
    explicit Editor(double duration, int cap = 90, FakeMediaPlayer **playerOut = nullptr, qint64 playerDurationMs = -1,
                    bool opens = true, QString videoPath = QStringLiteral("/nonexistent/clip.mp4"))
    {
        SmartVideoSplitterScreen::Options options;
        options.videoPath = videoPath;
        options.initialDurationSeconds = duration;
        options.capSeconds = cap;
        if (playerOut) {
            const qint64 durationMs = playerDurationMs >= 0 ? playerDurationMs : qint64(duration * 1000);
            // The factory keeps the caller's pointer variable by address, so that variable has to
            // outlive the opening of the page. The raw pointer is taken before ownership moves out
            // with the return value; it only observes the player.
            options.playerFactory = [playerOut, durationMs, opens]() -> std::unique_ptr<MediaPlayer> {
                auto player = std::make_unique<FakeMediaPlayer>(durationMs, opens);
                *playerOut = player.get();
                return player;
            };
        }
        // The task of open() finishes when the page is left, so waiting for it here would block
        // the constructor. settle() gives the route time to appear before topRoute() is read.
        startDetached(SmartVideoSplitterScreen::open(window.page, std::move(options)), "the editor under test");
        DialogTestWindow::settle();
        page = qobject_cast<SmartVideoSplitterScreen *>(window.nav->topRoute()->content());
    }

    const SmartVideoSplitterScreenState &state() const { return page->state(); }
    QStringList toasts() const
    {
        QStringList out;
        // Reads the toasts that still exist as widgets, in the order of the object tree.
        // lastToast() takes the end of this list as the newest one.
        for (AppToast *toast : window.nav->findChildren<AppToast *>())
            out << toast->message();
        return out;
    }
    // With no toasts the index is -1, and value() then returns an empty string instead of
    // asserting, so a missing toast shows up as a failed comparison.
    QString lastToast() const { return toasts().value(toasts().size() - 1); }
    // Spins the event loop until the task is done, so the next line can check its outcome
    // directly.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    DialogTestWindow window;
    SmartVideoSplitterScreen *page = nullptr;
};

// The expected texts have 90 s written into them, so they only fit editors opened with a cap of
// 90. This one belongs to playback running into the cap, the next one to pressing play while
// already standing on it.
const QString capStop = QStringLiteral("توقف عند سقف الأمان (90 ث) • اضغط \"قص\" أو ارجع 0.1 ث لنهاية الجملة");
const QString playRefused = QStringLiteral("وصلت لسقف الأمان (90 ث) لهذا الجزء • اضغط \"قص\" لبدء الجزء التالي");
} // namespace

class TestSplitterEditorPage : public QObject
{
    Q_OBJECT
private slots:
    // Toasts must still be there when a test reads them, however slowly it runs.
    void initTestCase() { AppToast::setLifetime(std::chrono::minutes(5)); }

    // Without a player the three playback calls have to return and leave the playing and preview
    // flags off. Scrubbing still works and keeps the playhead on tenths: 12.34 becomes 12.3.
    void testModeHasNoPlayer()
    {
        Editor editor(200);
        QVERIFY(editor.page);
        QVERIFY(!editor.page->player());
        QVERIFY(!editor.state().isPlayerReady);
        editor.run(editor.page->togglePlayPause());
        editor.run(editor.page->playSelectedSegmentOnly());
        editor.run(editor.page->previewLast3SecondsOfSelectedSegment());
        QVERIFY(!editor.state().isPlaying);
        QVERIFY(!editor.state().isPreviewingSegment && !editor.state().isPreviewingTail);
        editor.page->scrub(12.34, false);
        QCOMPARE(editor.state().playheadSeconds, 12.3);
    }

    void openerWithoutDurationWaitsForThePlayer()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(0, 90, &player, 0, false);
        QCOMPARE(editor.state().segments, (QList<EditableVideoSegment>{{0, 1.0, true}}));
        // Unknown length: the export refuses instead of cutting 0 to 1 s.
        editor.run(editor.page->exportCustomSegments());
        QCOMPARE(editor.lastToast(), QStringLiteral("تعذر تقطيع الأجزاء المحددة"));
        QVERIFY(!editor.state().isExporting);
        player->reportDuration(200040);
        QCOMPARE(editor.state().segments, (QList<EditableVideoSegment>{{0, 200, true}}));
        QCOMPARE(editor.state().durationSeconds, 200.0);
    }

    // Pressing play with the playhead at the end rewinds to 0 before playing, since there is
    // nothing left to play from 10.0 s.
    void playNearTheEndStartsAgain()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(10, 90, &player);
        QVERIFY(editor.state().isPlayerReady);
        editor.page->scrub(9.95, true);
        QCOMPARE(editor.state().playheadSeconds, 10.0); // on tenths: 9.95 rounds to 10.0
        // Drops the seek made by the scrub, so the list compared below holds just what pressing
        // play caused.
        player->seeks.clear();
        editor.run(editor.page->togglePlayPause());
        // The paused timeline's jump to 0 comes back as a scrub to 0.
        QCOMPARE(player->seeks, (QList<qint64>{0, 0}));
        QVERIFY(editor.state().isPlaying);
        QCOMPARE(editor.state().playheadSeconds, 0.0);
    }

    // The fake is run to 120 s, well past the cap, yet the playhead must end at exactly 90.0 and
    // the player must be sent back to 90000 ms. Without that seek the picture would stay beyond
    // the place where the cut is going to be.
    void capStopsPlaybackAndRefusesPlay()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(200, 90, &player);
        editor.run(editor.page->togglePlayPause());
        QVERIFY(editor.state().isPlaying);
        player->runTo(120000);
        QVERIFY(!editor.state().isPlaying);
        QCOMPARE(editor.state().playheadSeconds, 90.0);
        QCOMPARE(player->seeks.last(), 90000);
        QCOMPARE(editor.lastToast(), capStop);

        // Taken after the stop, so an unchanged count shows that the refusal comes before the
        // player is asked to play.
        const int plays = player->plays;
        editor.run(editor.page->togglePlayPause());
        QCOMPARE(player->plays, plays);
        QCOMPARE(editor.lastToast(), playRefused);

        // Stepping forward on the cap is clamped to 90.0. One step back gives 89.9, which leaves a
        // tenth to play, so play is accepted again and stops at the cap a second time.
        editor.run(editor.page->stepPlayheadByTenth(0.1));
        QCOMPARE(editor.state().playheadSeconds, 90.0);
        editor.run(editor.page->stepPlayheadByTenth(-0.1));
        QCOMPARE(editor.state().playheadSeconds, 89.9);
        editor.run(editor.page->togglePlayPause());
        QVERIFY(editor.state().isPlaying);
        player->runTo(120000);
        QVERIFY(!editor.state().isPlaying);
        QCOMPARE(editor.state().playheadSeconds, 90.0);
    }

    // "from" is in milliseconds and "to" in seconds. A 200 s segment under a cap of 90 ends its
    // preview at 90, so its tail starts at 90 - 3 = 87 s. For a 2 s segment 2 - 3 would be
    // negative, and the tail starts at the segment's own start, 0.
    void previews_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("tail");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("segment of 200 s at cap 90") << 200.0 << false << qint64(0) << 90.0;
        QTest::newRow("last 3 s of it") << 200.0 << true << qint64(87000) << 90.0;
        QTest::newRow("last 3 s of a 2 s segment") << 2.0 << true << qint64(0) << 2.0;
    }
    void previews()
    {
        QFETCH(double, duration);
        QFETCH(bool, tail);
        QFETCH(qint64, from);
        QFETCH(double, to);
        FakeMediaPlayer *player = nullptr;
        Editor editor(duration, 90, &player);
        // Moves the playhead away from 0 so that the start of the preview has to come from the
        // segment, not from where the playhead happened to be.
        editor.page->scrub(1.0, true);
        editor.run(tail ? editor.page->previewLast3SecondsOfSelectedSegment() : editor.page->playSelectedSegmentOnly());
        QCOMPARE(player->seeks.last(), from);
        QVERIFY(editor.state().isPlaying);
        QCOMPARE(editor.state().isPreviewingTail, tail);
        // In the 200 s rows this runs far beyond the preview's end, so the stop at 90 is the
        // page's doing and not the clip running out.
        player->runTo(qint64(duration * 1000));
        QVERIFY(!editor.state().isPlaying);
        QVERIFY(!editor.state().isPreviewingSegment && !editor.state().isPreviewingTail);
        QCOMPARE(editor.state().playheadSeconds, to);
        QCOMPARE(editor.toasts().count(), 0); // a preview is no cap stop
    }

    // A second click on the running preview's tile stops it, while a click on the other tile
    // switches over without a stop in between. The state is checked right after the click with no
    // waiting, so the handlers have to get there synchronously.
    void previewToolsStopAndSwitch()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(200, 90, &player);
        auto tiles = editor.page->toolbar()->tiles();
        QTest::mouseClick(tiles[0], Qt::LeftButton);
        QVERIFY(editor.state().isPreviewingSegment);
        QVERIFY(tiles[0]->isHighlighted());
        player->runTo(10000);
        QTest::mouseClick(tiles[0], Qt::LeftButton);
        QVERIFY(!editor.state().isPlaying && !editor.state().isPreviewingSegment);

        QTest::mouseClick(tiles[0], Qt::LeftButton);
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        QVERIFY(editor.state().isPreviewingTail && !editor.state().isPreviewingSegment);
        QCOMPARE(player->seeks.last(), 87000);
        QVERIFY(editor.state().isPlaying);
    }

    // "finer" is the number of thumbnails the state holds once loading is done; any lower count
    // seen on the way only makes the check retry.
    void timelineFrames_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("finer");
        QTest::newRow("60 s") << 60 << 28;
        QTest::newRow("300 s") << 300 << 64;
    }
    void timelineFrames()
    {
        QFETCH(int, seconds);
        QFETCH(int, finer);
        // Frames can only come from a file that exists, so this test makes one. At 2 frames a
        // second even the 300 s clip has just 600 small pictures, which keeps the encoding short.
        const QString clip = TestSupport::home().filePath(QStringLiteral("frames_%1.mp4").arg(seconds));
        const auto made = TestSupport::runProgram(QStringLiteral("ffmpeg"),
            {"-y", "-v", "error", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=64x36:rate=2:duration=%1").arg(seconds),
             "-g", "20", "-pix_fmt", "yuv420p", clip});
        QCOMPARE(made.exitCode, 0);
        Editor editor(seconds, 90, nullptr, -1, true, clip);
        QTRY_COMPARE_WITH_TIMEOUT(editor.state().thumbnails.size(), qsizetype(finer), 60000);
        // Times at or beyond the ends still get a frame: the full length finds one, and -1 falls
        // back to the first.
        QVERIFY(editor.page->thumbnailForTime(seconds).has_value());
        QCOMPARE(*editor.page->thumbnailForTime(-1), editor.state().thumbnails.first());
    }

    // The tiles are addressed by position: 0 previews, 1 plays the last 3 s, 2 cuts, 3 merges, 4
    // excludes or includes. With a single untouched segment there is nothing to merge or reset, so
    // those two start disabled.
    void toolbarAndHeaderFollowTheState()
    {
        Editor editor(200);
        auto tiles = editor.page->toolbar()->tiles();
        QStringList labels;
        for (auto *tile : tiles)
            labels << tile->label();
        QCOMPARE(labels, (QStringList{"معاينة", "آخر 3 ثوانٍ", "قص", "دمج", "استبعاد"}));
        QVERIFY(!tiles[3]->isEnabled());
        QVERIFY(!editor.page->resetButton()->isEnabled());
        QVERIFY(editor.page->backButton()->isEnabled());
        QVERIFY(!tiles[4]->isHighlighted());
        QTest::mouseClick(tiles[4], Qt::LeftButton);
        // The label names what the next click will do, so after excluding the segment it offers to
        // include it again.
        QCOMPARE(tiles[4]->label(), QStringLiteral("تضمين"));
        QVERIFY(tiles[4]->isHighlighted());
        // The tile moves into the violet accent over 140 ms.
        QCOMPARE(tiles[4]->transition().state(), QAbstractAnimation::Running);
        QCOMPARE(tiles[4]->transition().duration(), 140);
        // Has to run before the wait below: the start colour still differs from the target while
        // the transition is under way, which a tile that jumped straight to its new style would
        // fail.
        QVERIFY(tiles[4]->currentStyle().fillStart != SplitterToolTile::styleFor(true, true).fillStart);
        QVERIFY(TestSupport::waitForAnimations(tiles[4]));
        QCOMPARE(tiles[4]->currentStyle().fillStart, SplitterToolTile::styleFor(true, true).fillStart);
        QCOMPARE(tiles[4]->currentStyle().borderColor, SplitterToolTile::styleFor(true, true).borderColor);
        QCOMPARE(tiles[4]->currentStyle().weight, int(QFont::Bold));
        QVERIFY(!editor.state().segments.first().included);

        // A cut needs at least 0.5 s on both sides of the playhead. 0.4 s from the start is
        // refused with a toast; 50 s is accepted and gives two segments.
        editor.page->scrub(0.4, true);
        QTest::mouseClick(tiles[2], Qt::LeftButton);
        QCOMPARE(editor.lastToast(), QStringLiteral("حرك التايم لاين بمسافة 0.5 ثانية على الأقل عن أطراف الجزء لإجراء القص"));
        editor.page->scrub(50, true);
        QTest::mouseClick(tiles[2], Qt::LeftButton);
        QCOMPARE(editor.state().segments.size(), qsizetype(2));
        QVERIFY(tiles[3]->isEnabled());
        QVERIFY(editor.page->resetButton()->isEnabled());
        // findChild without a name takes the first label it meets, so this holds as long as the
        // title comes first among the page's labels.
        QCOMPARE(editor.page->findChild<QLabel *>()->text(), QStringLiteral("محرر التقطيع - OT"));

        // Reset undoes the exclusion as well as the cut: one included segment over the full 200 s
        // is back.
        QTest::mouseClick(editor.page->resetButton(), Qt::LeftButton);
        QCOMPARE(editor.state().segments, (QList<EditableVideoSegment>{{0, 200, true}}));
    }

    // The check for included segments has to come before the export pauses the player, otherwise a
    // refused export would interrupt playback for nothing.
    void nothingToExportKeepsPlaying()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(200, 90, &player);
        editor.page->toggleIncluded();
        editor.run(editor.page->togglePlayPause());
        // Read after playback has started, so a pause caused by the refused export would show as a
        // difference.
        const int pauses = player->pauses;
        editor.run(editor.page->exportCustomSegments());
        QCOMPARE(editor.lastToast(), QStringLiteral("يرجى تضمين جزء واحد على الأقل للتصدير"));
        QCOMPARE(player->pauses, pauses);
        QVERIFY(player->state().playing);
        QVERIFY(!editor.state().isExporting);
    }

    // The split at 60 leaves (0, 60) and (60, 150). Merged they would last 150 s, over the cap of
    // 90, so the first part takes 0 to 90 and the remaining 60 s stay a part of their own from 90
    // to 150.
    void mergeDialogOffersTheNeighbours()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(150, 90, &player);
        editor.page->scrub(60, true);
        editor.page->splitAtPlayhead();
        editor.page->toggleIncluded(); // (0, 60) excluded; the merge keeps it included through #2
        startDetached(editor.page->mergeSelectedSegment(), "the merge under test");
        DialogTestWindow::settle();
        AppGlassDialog *dialog = editor.window.topDialog();
        QVERIFY(dialog);
        // The selected part is the first one, so there is no earlier neighbour to offer.
        QVERIFY(!dialog->findChild<AppOptionTile *>(QStringLiteral("prev")));
        auto *next = dialog->findChild<AppOptionTile *>(QStringLiteral("next"));
        QVERIFY(next);
        QStringList lines;
        for (QLabel *line : next->textLines())
            lines << line->text();
        QCOMPARE(lines, (QStringList{"الدمج مع الجزء الذي بعده (#2)", "المدة بعد الدمج: 01:30.0",
                                     "سيُقتطع عند سقف الأمان • الباقي 01:00.0 يبقى جزءاً مستقلاً"}));
        QTest::mouseClick(next, Qt::LeftButton);
        // The merge resumes only after the dialog has given its answer, hence the retry.
        QTRY_COMPARE(editor.state().segments,
                     (QList<EditableVideoSegment>{{0, 90, true}, {90, 150, true}}));
        QCOMPARE(editor.lastToast(), QStringLiteral("تم الدمج والاقتطاع عند سقف الأمان (90 ث) • الباقي 01:00.0 أصبح الجزء #2"));
        QCOMPARE(player->seeks.last(), 0);

        // Cancel changes nothing.
        startDetached(editor.page->mergeSelectedSegment(), "the merge under test");
        DialogTestWindow::settle();
        QTest::mouseClick(editor.window.topDialog()->findChild<AppOutlinedButton *>(QStringLiteral("cancel")),
                          Qt::LeftButton);
        QTRY_VERIFY(!editor.window.topDialog());
        QCOMPARE(editor.state().segments.size(), qsizetype(2));
    }

    void minimisingPausesButFocusLossDoesNot()
    {
        FakeMediaPlayer *player = nullptr;
        Editor editor(200, 90, &player);
        editor.run(editor.page->togglePlayPause());
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the player can be checked on the next line. Minimising goes through the window
        // system and needs a retry.
        QEvent focusOut(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(editor.window.window.get(), &focusOut);
        QVERIFY(player->state().playing);
        editor.window.window->showMinimized();
        QTRY_VERIFY(!player->state().playing);
        QVERIFY(!editor.state().isPlaying);
    }

    // Opens the page by hand because Editor throws away what open() returns, and that answer is
    // the subject here.
    void backLeavesWithoutResult()
    {
        bool answered = false;
        std::optional<VideoSplitResult> answer;
        // The lambda captures nothing and takes pointers instead: parameters are copied into the
        // coroutine's frame, while captures would stay behind in the closure object.
        auto waiter = [](QWidget *page, bool *done, std::optional<VideoSplitResult> *out) -> QCoro::Task<> {
            *out = co_await SmartVideoSplitterScreen::open(page, 90, {}, {}, QStringLiteral("/nonexistent.mp4"), 10);
            *done = true;
        };
        DialogTestWindow window;
        startDetached(waiter(window.page, &answered, &answer), "the opener under test");
        DialogTestWindow::settle();
        auto *page = qobject_cast<SmartVideoSplitterScreen *>(window.nav->topRoute()->content());
        QVERIFY(page);
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // An empty answer looks the same before and after open() returns, so the separate flag is
        // what shows that it did return.
        QTRY_VERIFY(answered);
        QVERIFY(!answer);
    }
};

VELMO_TEST_MAIN(TestSplitterEditorPage)
#include "tst_splitter_editor_page.moc"
