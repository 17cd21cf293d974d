// The media tools page as a user meets it: a video picked through the picker
// (answered by the test), the expected part count as the length changes, the
// MP3 extraction and the quick split on real FFmpeg with clips made from its
// test sources, the failure bars, and the menu below 880 px.

#include "media_studio_fixture.h"

#include "kit/app_message_bar.h"
#include "kit/app_page_bar.h"
#include "kit/app_text_fields.h"
#include "kit/app_toggle_buttons.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"
#include "kit/app_destination.h"
#include "shell/app_navigation_drawer.h"
#include "studio/media_tools_screen.h"
#include "splitter/smart_video_splitter_screen.h"
#include "studio/part_length_chooser.h"
#include "studio/video_parts_sheet.h"

#include <QSignalSpy>

using namespace MediaStudioTest;

// The folder set and the 185 second clip last for the whole run, while window, picker and page are
// made anew for each test. What a test writes to disk therefore stays for the later ones, which is
// why most tests use a file name of their own. Qt Test runs the slots in the order they are
// declared, and that order matters for the shared clip.
class TestMediaToolsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<Folders> m_folders;
    std::unique_ptr<DialogTestWindow> m_window;
    std::unique_ptr<ScriptedFilePicker> m_picker;
    // Nothing here deletes the page once it is pushed, so the pointer is good only between init()
    // and cleanup().
    MediaToolsScreen *m_page = nullptr;
    // Paths the page handed to its play callback, in order. Nothing is really played.
    QStringList m_played;
    // 185 seconds is no multiple of the preset lengths, so each preset leaves a short last part
    // that must be counted too.
    QString m_clip185;

    // Picks path through the page's button and waits for the page to take it.
    void pick(const QString &path)
    {
        m_picker->fileAnswer = path;
        // The count is read before the pick starts, so the wait below looks for exactly one more
        // question, however many the test asked before.
        const int before = m_picker->fileCalls;
        QSignalSpy changed(m_page, &MediaToolsScreen::stateChanged);
        // The pick is asynchronous: this call only sets it going, and the waits below let the
        // event loop carry it on.
        startDetached(m_page->pickVideoFromDevice(), "picking in a test");
        QTRY_COMPARE(m_picker->fileCalls, before + 1);
        // For a path that cannot be read, which includes the empty one, the second half is true at
        // once, because the page is not expected to take the file. The settling afterwards gives
        // the page time to react before the caller checks that nothing changed.
        QTRY_VERIFY(m_page->state().selectedVideoPath == QFileInfo(path).absoluteFilePath() || !QFileInfo(path).isReadable());
        DialogTestWindow::settle();
    }

    // Gives null both when no route is open and when the top route shows something else, so a
    // negated check covers both cases.
    VideoPartsSheet *openSheet() const
    {
        ModalRoute *route = m_window->nav->topRoute();
        return route ? qobject_cast<VideoPartsSheet *>(route->content()) : nullptr;
    }

    // Chips 0, 1 and 2 are the presets of 90, 60 and 30 seconds, and chip 3 opens the custom
    // field.
    void chooseChip(int index) { click(m_page->chooser()->chips().at(index)); }

    // Goes through real key events, so the field's own handling runs on each one. The old text is
    // removed first, which means the page passes through the empty state before the new text
    // arrives.
    void type(const QString &text)
    {
        KitLineEdit *edit = m_page->chooser()->customField()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

private slots:
    // If making the clip fails here, Qt Test skips the test functions instead of letting each one
    // fail on a clip that is not there.
    void initTestCase()
    {
        m_folders = std::make_unique<Folders>();
        m_clip185 = m_folders->video("long clip.mp4");
        QVERIFY(makeClip(m_clip185, 185));
    }

    void init()
    {
        m_picker = std::make_unique<ScriptedFilePicker>();
        m_window = studioWindow();
        m_played.clear();
        m_page = new MediaToolsScreen([this](const QString &path) { m_played.append(path); }, {});
        m_window->nav->push(m_page);
        DialogTestWindow::settle();
    }

    // Qt Test calls this after a failed test too, so an FFmpeg runner set by a test never reaches
    // the next one. The window goes before the picker, so the picker still exists while the page
    // is being taken down.
    void cleanup()
    {
        m_window.reset();
        m_picker.reset();
        MediaConverterService::setFfmpegRunnerForTesting({});
    }

    // Follows the page from its empty state through picks that must change nothing to one that
    // succeeds, so the early checks depend on no video having been taken yet.
    void aPickedVideoShowsItsSizeDurationAndExpectedParts()
    {
        QVERIFY(m_page->pickCard()->isVisible());
        QVERIFY(!m_page->mp3Card()->isVisible());
        QVERIFY(!shown(m_page->appBar(), "اختيار فيديو آخر"));

        // Cancelled, then a file that is gone: nothing changes.
        pick(QString());
        // An empty path and no answer at all are two different replies from the picker, and both
        // must leave the page as it was.
        m_picker->fileAnswer.reset();
        startDetached(m_page->pickVideoFromDevice(), "a cancelled pick");
        // The empty pick above was the first question and this is the second. The count starts
        // from zero because init() makes a new picker.
        QTRY_COMPARE(m_picker->fileCalls, 2);
        pick(m_folders->video("gone.mp4"));
        QVERIFY(!m_page->state().selectedVideoPath);
        // A file that is gone is passed over without a message, unlike the unreadable file below,
        // which gets a bar.
        QVERIFY(!AppMessageBar::current(m_page));

        // A file the user may not read.
        const QString locked = m_folders->video("locked.mp4");
        writeFile(locked, "video");
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        // Some accounts and systems can read the file whatever its permission bits say. The check
        // is skipped there, since the failure it needs cannot be produced.
        if (!QFileInfo(locked).isReadable()) {
            pick(locked);
            QTRY_VERIFY(AppMessageBar::current(m_page));
            QCOMPARE(AppMessageBar::current(m_page)->message(), QStringLiteral("تعذر اختيار الفيديو: لا يمكن قراءة الملف"));
            QVERIFY(!m_page->state().selectedVideoPath);
            delete AppMessageBar::current(m_page);
        }

        // Eight extensions, each in lower and upper case.
        const QString filter = m_picker->lastNameFilters.join(' ');
        // The search is case-sensitive, so "*.mp4" does not stand in for "*.MP4" and both must be
        // in the filter.
        for (const char *extension : {"avi", "flv", "mkv", "mov", "mp4", "mpeg", "webm", "wmv"}) {
            QVERIFY(filter.contains(QStringLiteral("*.%1").arg(extension)));
            QVERIFY(filter.contains(QStringLiteral("*.%1").arg(QString(extension).toUpper())));
        }

        pick(m_clip185);
        QVERIFY(!m_page->pickCard()->isVisible());
        QVERIFY(m_page->videoCard()->isVisible() && m_page->mp3Card()->isVisible() && m_page->splitterCard()->isVisible());
        QVERIFY(shown(m_page->appBar(), "اختيار فيديو آخر"));
        QVERIFY(shown(m_page, "تغيير الفيديو"));
        QCOMPARE(m_page->state().fileName, QStringLiteral("long clip.mp4"));
        // 185 seconds are 3 minutes and 5 seconds. The expected text must wrap the figures in the
        // same direction marks as the page does, or the comparison fails although both look alike
        // on screen.
        QVERIFY(m_page->videoDetailsText().endsWith(QStringLiteral(" | المدة: ") + isolatedLeftToRight("03:05")));
        QVERIFY(m_page->videoDetailsText().startsWith(QStringLiteral("الحجم: ") + isolatedLeftToRight(m_page->state().sizeLabel)));
        QVERIFY(m_page->state().sizeLabel.endsWith(" MB"));

        // The count is the length divided by the part length, rounded up: 185 / 90 gives 3, 185 /
        // 60 gives 4 and 185 / 30 gives 7. The last row goes back to the first chip to show that
        // the count follows the choice both ways.
        const QList<std::pair<int, int>> expected{{0, 3}, {1, 4}, {2, 7}, {0, 3}};
        for (const auto &[chip, parts] : expected) {
            chooseChip(chip);
            QCOMPARE(m_page->expectedPartsText(), QStringLiteral("الناتج المتوقع: %1 أجزاء في مجلد مخصص باسم المقطع.").arg(parts));
            QVERIFY(m_page->chooser()->chips().at(chip)->isSelected());
        }
        // The label for a first split holds only while this clip has no parts on disk. The test
        // that cuts it must therefore stay further down.
        QVERIFY(shown(m_page, "بدء التقطيع السريع"));
        QVERIFY(!shown(m_page, "عرض الأجزاء (3)"));
    }

    void theCustomLengthFollowsEachKeystroke()
    {
        pick(m_clip185);
        chooseChip(3);
        QVERIFY(m_page->chooser()->customRow()->isVisible());
        QVERIFY(m_page->chooser()->editorButton()->options().isActive);
        QCOMPARE(m_page->chooser()->customField()->text(), QStringLiteral("90"));

        // Each row: what is typed, then the part length and count after each keystroke.
        const QList<std::tuple<QString, QList<int>, QList<int>>> rows{
            {"2", {5}, {37}},
            {"5000", {5, 50, 500, 3600}, {37, 4, 1, 1}},
            {"abc", {90, 90, 90}, {3, 3, 3}},
        };
        // The number typed is held between 5 and 3600 seconds. "2" counts as 5, and 185 / 5 gives
        // 37 parts. For "5000" the steps are 5, 50, 500 and then 3600 instead of 5000, with 37, 4,
        // 1 and 1 parts. Letters give no number, so the length stays at the 90 used for an empty
        // field.
        for (const auto &[text, lengths, counts] : rows) {
            KitLineEdit *edit = m_page->chooser()->customField()->lineEdit();
            edit->setFocus();
            edit->selectAll();
            // The field is emptied by hand instead of through type(), because the state after each
            // single key is checked here.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(m_page->chooser()->choice().seconds(), 90); // the empty field
            QCOMPARE(m_page->expectedPartsText(), QStringLiteral("الناتج المتوقع: 3 أجزاء في مجلد مخصص باسم المقطع."));
            for (int i = 0; i < text.size(); ++i) {
                QTest::keyClick(edit, text.at(i).toLatin1());
                QCOMPARE(m_page->chooser()->choice().seconds(), lengths[i]);
                QCOMPARE(m_page->expectedPartsText(),
                         QStringLiteral("الناتج المتوقع: %1 أجزاء في مجلد مخصص باسم المقطع.").arg(counts[i]));
            }
            // The limits apply to the length that is used and not to the text: the field still
            // reads "2" while the page counts with 5.
            QCOMPARE(edit->text(), text);
        }
        // A preset and back: the text is kept.
        type("12");
        // A preset takes over the length and hides the row, but the field keeps its 12, which
        // counts again as soon as chip 3 is chosen.
        chooseChip(1);
        QVERIFY(!m_page->chooser()->customRow()->isVisible());
        QCOMPARE(m_page->chooser()->choice().seconds(), 60);
        chooseChip(3);
        QCOMPARE(m_page->chooser()->customField()->text(), QStringLiteral("12"));
        QCOMPARE(m_page->chooser()->choice().seconds(), 12);
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_custom"),
                                            m_page->splitterCard()));
    }

    void aVideoWithPartsShowsThemAtOnce()
    {
        // The source need not be a real video, because existing parts are found by name: a folder
        // called like the file without its extension, holding files named with "_part_" and a
        // number. The text file in that folder must not be counted, which leaves 2.
        const QString source = m_folders->video("cut before.mp4");
        writeFile(source, "not really a video");
        const QString folder = m_folders->video("cut before");
        writeFile(folder + "/cut before_part_01.mp4", "one");
        writeFile(folder + "/cut before_part_02.mp4", "two");
        writeFile(folder + "/notes.txt", "mine");
        pick(source);
        QVERIFY(shown(m_page, "عرض الأجزاء (2)"));
        QVERIFY(shown(m_page, "إعادة التقطيع السريع"));
        QVERIFY(!shown(m_page, "بدء التقطيع السريع"));
        // The duration is unknown: 00:00 and no parts expected.
        QVERIFY(m_page->videoDetailsText().endsWith(isolatedLeftToRight("00:00")));
        // With no known duration the expected count is 0, while the two parts already on disk are
        // still offered.
        QCOMPARE(m_page->expectedPartsText(), QStringLiteral("الناتج المتوقع: 0 أجزاء في مجلد مخصص باسم المقطع."));

        click(shown(m_page, "عرض الأجزاء (2)"));
        QTRY_VERIFY(openSheet());
        QCOMPARE(openSheet()->tiles().size(), 2);
        QVERIFY(!openSheet()->footerButton("إعادة التقطيع"));
    }

    void aQuickSplitOpensTheSheetAndAnMp3OnlyTheResultRow()
    {
        pick(m_clip185);
        // Made after the pick and before the click, so the conversion is the run it holds. Without
        // it the work could be over before the checks on the running state are reached.
        auto gate = std::make_unique<FfmpegGate>();
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_video"),
                                            m_page->videoCard()));

        // The MP3 first, held while it runs.
        click(shown(m_page, "بدء التحويل إلى MP3"));
        QTRY_COMPARE(gate->waiting(), 1);
        QVERIFY(m_page->state().converting);
        // The button keeps its label during the conversion and is only disabled, so it can still
        // be looked up by that text.
        QVERIFY(!m_page->shownButton("بدء التحويل إلى MP3")->isEnabled());
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_converting"),
                                            m_page->mp3Card()));
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->state().converting, 60000);
        QVERIFY(m_page->state().lastMp3Result && m_page->state().lastMp3Result->success);
        // A finished MP3 opens no route. The result appears on the card itself, unlike the split
        // further down, which brings up the sheet.
        QVERIFY(!m_window->nav->topRoute());
        QVERIFY(shown(m_page, "إعادة استخراج الصوت إلى MP3"));
        const QString mp3 = *m_page->state().lastMp3Result->outputPath;
        QCOMPARE(mp3, QDir(AppPaths::getAudioDownloadDirSync()).filePath("long clip.mp3"));
        QVERIFY(QFileInfo(mp3).size() > 0);
        click(shown(m_page, "تشغيل"));
        QCOMPARE(m_played, QStringList{mp3});
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_mp3_row"),
                                            m_page->mp3Card()));

        // The split, held at its first part, then let go.
        gate.reset();
        // The old gate is already destroyed at this point. Assigning over it would build the new
        // gate first and destroy the old one afterwards, so the old gate's clean-up would come
        // last.
        gate = std::make_unique<FfmpegGate>();
        click(shown(m_page, "بدء التقطيع السريع"));
        QTRY_COMPARE(gate->waiting(), 1);
        QVERIFY(m_page->state().splitting);
        QCOMPARE(m_page->splitProgressText(), QStringLiteral("جاري تقطيع الجزء 1..."));
        // The length cannot be changed while a split is running, since the chooser is hidden.
        QVERIFY(!m_page->chooser()->isVisible());
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_splitting"),
                                            m_page->splitterCard()));
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(openSheet(), 60000);
        VideoPartsSheet *sheet = openSheet();
        QCOMPARE(sheet->tiles().size(), 3);
        QCOMPARE(sheet->badgeText(), QStringLiteral("3 أجزاء"));
        for (const VideoSegmentPart &part : m_page->state().lastSplitResult->parts)
            QVERIFY(QFileInfo(part.path).size() > 0);
        // No chip was touched, so the 90 second preset applies: 0 to 90, 90 to 180, and 180 to 185
        // as the short last part.
        QCOMPARE(m_page->state().lastSplitResult->parts.last().timeLabel, QStringLiteral("03:00 - 03:05"));
        m_window->dismiss("escape");
        QVERIFY(shown(m_page, "عرض الأجزاء (3)"));
        QVERIFY(shown(m_page, "إعادة التقطيع السريع"));
    }

    void failuresShowRedBars()
    {
        // A silent video has no sound to extract.
        const QString silent = m_folders->video("silent.mp4");
        // The last argument leaves out the sound track, so the file is a valid video and only the
        // extraction can fail.
        QVERIFY(makeClip(silent, 2, false));
        pick(silent);
        click(shown(m_page, "بدء التحويل إلى MP3"));
        QTRY_VERIFY_WITH_TIMEOUT(AppMessageBar::current(m_page), 60000);
        QCOMPARE(AppMessageBar::current(m_page)->message(), QStringLiteral("فشل استخراج وتحويل الصوت"));
        QCOMPARE(AppMessageBar::current(m_page)->backgroundColor(), QColor::fromRgba(0xFFD32F2F));
        QVERIFY(shown(m_page, "بدء التحويل إلى MP3"));
        // The old bar has to go, or the wait for the next one would be met at once by this
        // message.
        delete AppMessageBar::current(m_page);

        // A file whose duration cannot be read cannot be split.
        const QString broken = m_folders->video("broken.mp4");
        writeFile(broken, "no video in here");
        // The pick itself succeeds, as the file can be read. The missing duration becomes an error
        // only when the split is started.
        pick(broken);
        click(shown(m_page, "بدء التقطيع السريع"));
        QTRY_VERIFY_WITH_TIMEOUT(AppMessageBar::current(m_page), 60000);
        QCOMPARE(AppMessageBar::current(m_page)->message(), QStringLiteral("تعذر تحديد مدة الفيديو"));
        QVERIFY(!openSheet());
        QVERIFY(shown(m_page, "بدء التقطيع السريع"));
    }

    // The editor opens on the chosen length; its export becomes the page's last
    // split, and leaving it without one changes nothing.
    void theEditorsExportBecomesTheLastSplit()
    {
        const QString clip = m_folders->video("editor clip.mp4");
        // 20 seconds is below the 30 second cap chosen further down, so the export is expected to
        // give a single part.
        QVERIFY(makeClip(clip, 20));
        pick(clip);
        QVERIFY(!m_page->state().lastSplitResult);
        // Looks the editor up anew on each call, and gives null while no route is open or the top
        // one shows other content.
        const auto openedEditor = [this] {
            ModalRoute *route = m_window->nav->topRoute();
            return route ? qobject_cast<SmartVideoSplitterScreen *>(route->content()) : nullptr;
        };

        chooseChip(2); // 30 seconds: the editor's safety cap
        click(m_page->chooser()->editorButton());
        QTRY_VERIFY(openedEditor());
        QCOMPARE(openedEditor()->state().safetyCapSeconds, 30.0);
        // The pointer turns null when the screen is destroyed, so waiting for that proves the
        // editor is really gone and not just hidden.
        QPointer<SmartVideoSplitterScreen> left(openedEditor());
        click(left->backButton());
        QTRY_VERIFY(!left);
        QVERIFY(!m_page->state().lastSplitResult);

        click(m_page->chooser()->editorButton());
        QTRY_VERIFY(openedEditor());
        QPointer<SmartVideoSplitterScreen> editor(openedEditor());
        startDetached(editor->exportCustomSegments(), "the editor's export");
        // The export closes the editor by itself. The page's result is awaited separately, as it
        // need not be there at the moment the editor goes.
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 60000);
        QTRY_VERIFY(m_page->state().lastSplitResult.has_value());
        QCOMPARE(m_page->state().lastSplitResult->parts.size(), qsizetype(1));
        QVERIFY(QFileInfo(m_page->state().lastSplitResult->parts.first().path).isFile());
    }

    void theMenuButtonShowsBelow880()
    {
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_empty"),
                                            m_page->pickCard()));
        // The limit itself still counts as wide: no menu button at 880, but one at 879.
        m_window->resize({880, 740});
        QVERIFY(!m_page->appBar()->menuButton()->isVisible());
        m_window->resize({879, 740});
        QVERIFY(m_page->appBar()->menuButton()->isVisible());
        QCOMPARE(m_page->appBar()->menuButton()->toolTip(), QStringLiteral("القائمة الرئيسية"));
        click(m_page->appBar()->menuButton());
        auto *drawer = qobject_cast<AppNavigationDrawer *>(m_page->appBar()->openedDrawer());
        QVERIFY(drawer);
        QVERIFY(drawer->isHighlighted(AppDestination::mediaTools));
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("media_tools_879_drawer"),
                                            drawer));
        // Widening the window must also close a drawer that was opened while it was narrow,
        // because the button that belongs to it disappears.
        m_window->resize({880, 740});
        QVERIFY(!m_page->appBar()->openedDrawer());
        QVERIFY(!m_page->appBar()->menuButton()->isVisible());
    }

    // The page can show one video while still cutting another, so the result of a split must be
    // matched to the file it was started for.
    void anotherVideoPickedDuringASplitKeepsItsOwnCard()
    {
        const QString first = m_folders->video("first.mp4");
        // 40 seconds in parts of 30 give two parts, which is the number looked for on disk at the
        // end.
        QVERIFY(makeClip(first, 40));
        pick(first);
        FfmpegGate gate;
        chooseChip(2);
        click(shown(m_page, "بدء التقطيع السريع"));
        QTRY_COMPARE(gate.waiting(), 1);
        const QString other = m_folders->video("other.mp4");
        QVERIFY(makeClip(other, 4));
        pick(other);
        QCOMPARE(m_page->state().fileName, QStringLiteral("other.mp4"));
        // The running split belongs to the page and not to the card, so it stays set after the new
        // pick.
        QVERIFY(m_page->state().splitting);
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->state().splitting, 60000);
        // Gives a late result time to arrive, so the checks below do not pass just because they
        // came too early.
        DialogTestWindow::settle();
        QVERIFY(!m_page->state().lastSplitResult);
        QVERIFY(!openSheet());
        QVERIFY(shown(m_page, "بدء التقطيع السريع"));
        QVERIFY(!AppMessageBar::current(m_page));
        // A's parts were cut all the same.
        QCOMPARE(MediaConverterService::getExistingParts(first)->parts.size(), 2);
    }
};

// The class is declared in a source file, so the moc output has to be included after it to supply
// the code Q_OBJECT needs.
VELMO_TEST_MAIN(TestMediaToolsScreen)
#include "tst_media_tools_screen.moc"
