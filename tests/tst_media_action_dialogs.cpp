// The MP3 and split dialogs on real FFmpeg: what each shows in each state,
// the part counts, failures, the way on to the parts sheet and back, and a
// dialog dismissed while its work runs.

#include "media_studio_fixture.h"

#include "fake_engine_scenario.h"
#include <QClipboard>
#include "kit/app_text_fields.h"
#include "kit/app_buttons.h"
#include "kit/app_toggle_buttons.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"
#include "services/history_refresh.h"
#include "studio/media_action_dialogs.h"
#include "studio/part_length_chooser.h"
#include "studio/video_parts_sheet.h"

using namespace MediaStudioTest;

// Each case opens a dialog through openMp3() or openSplit(), finds it with top(), clicks through
// it and reads its state, the toasts and the callback counters. The clips are made once and
// shared, while window and counters are new for each case. Where a state passes quickly, an
// FfmpegGate made before the start click holds the work until release(), so the state can be
// checked and pictured; longer waits allow a minute because real conversions run.
class TestMediaActionDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<Folders> m_folders;
    std::unique_ptr<DialogTestWindow> m_window;
    // A clip of 200 seconds, on which the expected part counts below are based.
    QString m_clip200;
    // A clip of two seconds made without sound, so extracting its audio has to fail.
    QString m_silent;
    QStringList m_played;
    int m_refreshes = 0;
    int m_completions = 0;

    // Finds the T shown by the top route, either as the route's content or as the content of a
    // glass dialog there. It gives null when no route is open or another kind of widget is on top.
    // The pointer lasts only as long as that dialog, so cases ask again after a step that may
    // replace it.
    template<typename T>
    T *top() const
    {
        ModalRoute *route = m_window->nav->topRoute();
        if (!route)
            return nullptr;
        if (auto *found = qobject_cast<T *>(route->content()))
            return found;
        auto *glass = qobject_cast<AppGlassDialog *>(route->content());
        return glass ? qobject_cast<T *>(glass->content()) : nullptr;
    }

    AppToast *lastToast() const
    {
        // Siblings are listed in child order, so the last toast is taken as the newest; null means
        // none has been shown.
        const QList<AppToast *> toasts = m_window->nav->findChildren<AppToast *>();
        return toasts.isEmpty() ? nullptr : toasts.last();
    }

    void openMp3(const QString &path)
    {
        startDetached(MediaActionDialogs::showConvertToMp3Dialog(
                          m_window->page, [this] { ++m_refreshes; }, [this](const QString &p) { m_played.append(p); }, path),
                      "the MP3 dialog in a test");
        DialogTestWindow::settle();
    }

    // Unlike openMp3() this does not settle: the duration is read first and the dialog follows
    // later, so callers wait for it with a polling check.
    void openSplit(const QString &path)
    {
        startDetached(MediaActionDialogs::showSplitDialog(
                          m_window->page, [this] { ++m_completions; }, [this](const QString &p) { m_played.append(p); }, {}, path),
                      "the split dialog in a test");
    }

    // Needs an open glass dialog on the top route, since the dialog marks the part of the window
    // that is saved. Animations must be over, or the picture would catch a half-shown state.
    void shot(const QString &name)
    {
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QWidget *dialog = m_window->nav->topRoute()->content();
        QVERIFY(qobject_cast<AppGlassDialog *>(dialog));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath(name), dialog));
    }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<Folders>();
        m_clip200 = m_folders->video("two hundred.mp4");
        QVERIFY(makeClip(m_clip200, 200));
        m_silent = m_folders->video("silent.mp4");
        QVERIFY(makeClip(m_silent, 2, false));
    }

    void init()
    {
        m_window = studioWindow();
        m_played.clear();
        m_refreshes = 0;
        m_completions = 0;
    }

    void cleanup()
    {
        // The window goes first, then the replaced runner. The runner is shared by the whole
        // process, and cleanup() also runs after a failed case, so the next one gets the real
        // FFmpeg back.
        m_window.reset();
        MediaConverterService::setFfmpegRunnerForTesting({});
    }

    void aMissingSourceOnlyToasts()
    {
        // This file is never created. The MP3 path must report it without opening a dialog at all.
        openMp3(m_folders->video("gone.mp4"));
        QVERIFY(!m_window->nav->topRoute());
        QVERIFY(lastToast());
        QCOMPARE(lastToast()->message(), QStringLiteral("الملف المصدر غير موجود"));
        QCOMPARE(lastToast()->options().color, QColor::fromRgba(0xFFFF5252));

        openSplit(m_folders->video("gone.mp4"));
        // The toast of the MP3 attempt may still be there, so the check polls until the newest
        // toast carries the split message.
        QTRY_COMPARE(lastToast()->message(), QStringLiteral("تعذر قراءة مدة الفيديو لتقطيعه"));
        QVERIFY(!m_window->nav->topRoute());
    }

    void theSplitDialogCountsParts()
    {
        openSplit(m_clip200);
        QTRY_VERIFY(top<VideoSplitDialog>());
        VideoSplitDialog *dialog = top<VideoSplitDialog>();
        QCOMPARE(dialog->dialog()->titleLabel()->text(), QStringLiteral("تقطيع الفيديو إلى أجزاء"));
        // 200 seconds are 3 minutes and 20 seconds.
        QCOMPARE(dialog->dialog()->subtitleLabel()->text(), QStringLiteral("المدة الإجمالية: ") + isolatedLeftToRight("03:20"));
        QVERIFY(!dialog->dialog()->closeButton()->isHidden());
        QCOMPARE(dialog->dialog()->icon(), QStringLiteral("content_cut"));
        shot("split_dialog_idle");
        PartLengthChooser *chooser = dialog->chooser();
        QVERIFY(chooser->chips().at(0)->isSelected());
        const QString info = QStringLiteral("سيتم تقسيم الفيديو إلى %1 أجزاء وحفظها في مجلد مخصص باسم المقطع.");
        // A remainder makes a part of its own, so counts are rounded up. The three fixed lengths
        // give 3, 4 and 7 parts.
        QCOMPARE(dialog->infoText(), info.arg(3));
        click(chooser->chips().at(1));
        QCOMPARE(dialog->infoText(), info.arg(4));
        click(chooser->chips().at(2));
        QCOMPARE(dialog->infoText(), info.arg(7));

        click(chooser->chips().at(3));
        KitLineEdit *edit = chooser->customField()->lineEdit();
        // Typed text, seconds used, parts. 3 is raised to 5 and 200 / 5 gives 40; 4000 is lowered
        // to 3600, which covers the clip in one part. Empty or unreadable input falls back to 90,
        // and 200 / 90 = 2.2 is rounded up to 3.
        const QList<std::tuple<QString, int, int>> rows{{"3", 5, 40}, {"4000", 3600, 1}, {"", 90, 3}, {"x", 90, 3}};
        for (const auto &[text, seconds, parts] : rows) {
            edit->selectAll();
            // Typing an empty text sends no key, so the old text has to be deleted explicitly for
            // the empty row.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
            QCOMPARE(chooser->choice().seconds(), seconds);
            QCOMPARE(dialog->infoText(), info.arg(parts));
        }
        edit->selectAll();
        QTest::keyClicks(edit, "4000");
        // Going to a fixed length and back must keep the typed 4000: the count changes to 3 and
        // returns to 1.
        click(chooser->chips().at(0));
        QCOMPARE(dialog->infoText(), info.arg(3));
        click(chooser->chips().at(3));
        QCOMPARE(edit->text(), QStringLiteral("4000"));
        QCOMPARE(dialog->infoText(), info.arg(1));
        QVERIFY(chooser->customRow()->isVisible());
        shot("split_dialog_custom");
    }

    void aFailedMp3StaysOpenAndStartsAgain()
    {
        openMp3(m_silent);
        auto *dialog = top<Mp3ConversionDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->dialog()->titleLabel()->text(), QStringLiteral("تحويل الفيديو إلى MP3"));
        QCOMPARE(dialog->dialog()->subtitleLabel()->text(), QStringLiteral("استخراج الصوت بأعلى نقاوة أصلية 320kbps"));
        shot("mp3_dialog_idle");
        // Two rounds, because a failure must leave the same dialog ready for another start, not
        // just show its error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            click(dialog->button("بدء استخراج وتحويل الصوت"));
            QCOMPARE(dialog->phase(), Mp3ConversionDialog::Phase::Converting);
            // While the work runs there is neither a close button nor a start button; both must be
            // back after the failure.
            QVERIFY(dialog->dialog()->closeButton()->isHidden());
            QVERIFY(!dialog->button("بدء استخراج وتحويل الصوت"));
            QTRY_COMPARE_WITH_TIMEOUT(dialog->phase(), Mp3ConversionDialog::Phase::Idle, 60000);
            DialogTestWindow::settle();
            QCOMPARE(dialog->errorText(), QStringLiteral("فشل استخراج وتحويل الصوت"));
            QVERIFY(!dialog->dialog()->closeButton()->isHidden());
            QVERIFY(dialog->button("بدء استخراج وتحويل الصوت"));
            QCOMPARE(top<Mp3ConversionDialog>(), dialog);
        }
        QCOMPARE(m_refreshes, 0);
        shot("mp3_dialog_error");
    }

    void aSuccessfulMp3ShowsItsResult()
    {
        // The counter is shared by the whole process and earlier cases may have raised it, so the
        // check is for one more than before, not for a fixed value.
        const int history = HistoryRefresh::counter().value();
        FfmpegGate gate;
        openMp3(m_clip200);
        auto *dialog = top<Mp3ConversionDialog>();
        click(dialog->button("بدء استخراج وتحويل الصوت"));
        // One waiting run means the conversion has begun and is held, so the picture shows the
        // converting state.
        QTRY_COMPARE(gate.waiting(), 1);
        shot("mp3_dialog_converting");
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->phase(), Mp3ConversionDialog::Phase::Done, 60000);
        DialogTestWindow::settle();
        QCOMPARE(m_refreshes, 1);
        QCOMPARE(HistoryRefresh::counter().value(), history + 1);
        QCOMPARE(dialog->dialog()->titleLabel()->text(), QStringLiteral("تم تحويل الصوت بنجاح!"));
        QCOMPARE(dialog->dialog()->icon(), QStringLiteral("check_circle"));
        QVERIFY(!dialog->button("بدء استخراج وتحويل الصوت"));
        // The result takes the base name of the source and goes to the audio folder. Both the play
        // callback and the copied path must name exactly this file.
        const QString mp3 = QDir(AppPaths::getAudioDownloadDirSync()).filePath("two hundred.mp3");
        click(dialog->button("تشغيل الصوت"));
        QCOMPARE(m_played, QStringList{mp3});
        click(dialog->button("نسخ المسار"));
        QCOMPARE(QGuiApplication::clipboard()->text(), mp3);
        QTRY_COMPARE(lastToast()->message(), QStringLiteral("تم نسخ مسار الملف إلى الحافظة"));
        shot("mp3_dialog_done");
        click(dialog->button("إغلاق النافذة"));
        QTRY_VERIFY(!m_window->nav->topRoute());
    }

    void aDismissedMp3StillRefreshesTheHistory()
    {
        const int history = HistoryRefresh::counter().value();
        FfmpegGate gate;
        openMp3(m_clip200);
        click(top<Mp3ConversionDialog>()->button("بدء استخراج وتحويل الصوت"));
        QTRY_COMPARE(gate.waiting(), 1);
        // Dismissed while the run is still held, so the conversion is sure to end with no dialog
        // left. The refresh callback and the history counter must be reached all the same, once
        // each.
        m_window->dismiss("barrier");
        QTRY_VERIFY(!m_window->nav->topRoute());
        gate.release();
        QTRY_COMPARE_WITH_TIMEOUT(m_refreshes, 1, 60000);
        QCOMPARE(HistoryRefresh::counter().value(), history + 1);
    }

    void aSplitOpensTheSheetWhoseReSplitReopensTheDialog()
    {
        openSplit(m_clip200);
        QTRY_VERIFY(top<VideoSplitDialog>());
        FfmpegGate gate;
        // The second chip gives four parts for this clip, a number that returns in the progress
        // text and in the sheet's tiles.
        click(top<VideoSplitDialog>()->chooser()->chips().at(1));
        click(top<VideoSplitDialog>()->startButton());
        QTRY_COMPARE(gate.waiting(), 1);
        VideoSplitDialog *dialog = top<VideoSplitDialog>();
        QVERIFY(dialog->isSplitting());
        QVERIFY(dialog->dialog()->closeButton()->isHidden());
        QVERIFY(!dialog->startButton());
        // The gate holds the first cut, so the progress stands at part 1.
        QCOMPARE(dialog->progressText(), QStringLiteral("جاري التقطيع السريع: جزء 1 من 4"));
        shot("split_dialog_splitting");
        gate.release();
        // From here the split dialog has been replaced, and its pointer must not be used again.
        QTRY_VERIFY_WITH_TIMEOUT(top<VideoPartsSheet>(), 60000);
        QCOMPARE(m_completions, 1);
        QCOMPARE(m_window->nav->routes().size(), 1); // the dialog went
        VideoPartsSheet *sheet = top<VideoPartsSheet>();
        QCOMPARE(sheet->tiles().size(), 4);
        // Splitting again swaps the sheet for a new dialog; the single route shows that the two
        // are not stacked.
        click(sheet->footerButton("إعادة التقطيع"));
        QTRY_VERIFY(top<VideoSplitDialog>());
        QCOMPARE(m_window->nav->routes().size(), 1);
    }

    void aSplitWithoutPartsClosesIntoAToast()
    {
        // Every cut fails, the engine's trim too.
        MediaConverterService::setFfmpegRunnerForTesting([](QStringList) -> QCoro::Task<bool> { return failedRun(); });
        const FakeEngineScenario engine("{}");
        openSplit(m_clip200);
        QTRY_VERIFY(top<VideoSplitDialog>());
        click(top<VideoSplitDialog>()->startButton());
        // No click closes the dialog here: it goes by itself once no part came out.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->nav->topRoute(), 60000);
        QTRY_COMPARE(lastToast()->message(), QStringLiteral("لم يتم إنشاء أي أجزاء صالحة"));
        // Gives a parts sheet the time to appear, so that its absence is a real result. The
        // completion callback must not have been called either.
        DialogTestWindow::settle();
        QVERIFY(!m_window->nav->topRoute());
        QCOMPARE(m_completions, 0);
        // The engine is shut down while the scenario object is still in scope, so it does not run
        // on without it.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
    }

private:
    // Finishes at once with false, as a failed run would, without starting a process.
    static QCoro::Task<bool> failedRun() { co_return false; }
};

VELMO_TEST_MAIN(TestMediaActionDialogs)
#include "tst_media_action_dialogs.moc"
