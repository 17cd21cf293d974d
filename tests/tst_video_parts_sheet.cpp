// The parts sheet: its cards with thumbnails made by FFmpeg, the empty list,
// the buttons it offers, a part gone from disk, thumbnails that come after
// the sheet closed, and the deletion with its confirmation.

#include "media_studio_fixture.h"

#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_text_block.h"
#include <QLabel>
#include "platform/detached_task.h"
#include "services/history_refresh.h"
#include "studio/video_parts_sheet.h"

#include <QSignalSpy>

using namespace MediaStudioTest;

// One clip is made for the whole run, but each test gets its own window and, where it needs parts,
// its own split, because some tests remove part files from disk.
class TestVideoPartsSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<Folders> m_folders;
    std::unique_ptr<DialogTestWindow> m_window;
    QStringList m_played;
    QString m_clip;

    // Asks the top route anew on each call, so the result is null when nothing is open and also
    // while the confirmation lies over the sheet. Pointers to the sheet should not be kept across
    // a close.
    VideoPartsSheet *sheet() const
    {
        ModalRoute *route = m_window->nav->topRoute();
        return route ? qobject_cast<VideoPartsSheet *>(route->content()) : nullptr;
    }

    void open(const VideoSplitResult &result, std::function<void()> onReSplit = {})
    {
        // The task of show is not awaited here, since the test has to click in the sheet while it
        // is open. Playing a part only adds its path to m_played, so the tests can compare what
        // was asked for.
        startDetached(VideoPartsSheet::show(m_window->page, [this](const QString &path) { m_played.append(path); }, {},
                                            result, std::move(onReSplit), QStringList()),
                      "the parts sheet in a test");
        DialogTestWindow::settle();
        QVERIFY(sheet());
    }

    // A fresh split of the clip into parts of `seconds` each.
    VideoSplitResult split(int seconds)
    {
        // Blocks until the split ends and ignores its progress. The clip is 60 seconds long, so 5,
        // 20 and 30 give 12, 3 and 2 parts.
        return QCoro::waitFor(MediaConverterService::splitVideo(m_clip, [](double, int, int) {}, seconds));
    }

    // Reads the same top route as sheet(), so while the dialog is on top this one answers and
    // sheet() is null.
    AppGlassDialog *confirmation() const
    {
        ModalRoute *route = m_window->nav->topRoute();
        return route ? qobject_cast<AppGlassDialog *>(route->content()) : nullptr;
    }

    // Keeps the order of footerButtons(), so comparing the list checks the position of the buttons
    // as well as their presence. The sheet must be open.
    QStringList footerLabels() const
    {
        QStringList labels;
        for (AppLuxuryButton *button : sheet()->footerButtons())
            labels.append(button->options().label);
        return labels;
    }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<Folders>();
        m_clip = m_folders->video("clip.mp4");
        QVERIFY(makeClip(m_clip, 60));
    }

    void init()
    {
        m_window = studioWindow();
        m_played.clear();
    }

    // Destroys the window along with whatever routes the test left open, so nothing carries over
    // to the next test.
    void cleanup() { m_window.reset(); }

    void twelvePartsWithThumbnails()
    {
        const VideoSplitResult result = split(5);
        QCOMPARE(result.parts.size(), 12);
        // An empty lambda is still a callable function, unlike the default of open(), and the
        // footer expected below starts with the re-split button.
        open(result, [] {});
        QCOMPARE(sheet()->badgeText(), QStringLiteral("12 أجزاء"));
        QCOMPARE(sheet()->tiles().size(), 12);
        QVERIFY(!sheet()->emptyState());
        QCOMPARE(footerLabels(), (QStringList{"إعادة التقطيع", "فتح المجلد", "حذف الأجزاء", "تم"}));
        // wait() counts only emissions that arrive while it waits, so nothing that runs the event
        // loop for long belongs between open() and this spy.
        QSignalSpy loaded(sheet(), &VideoPartsSheet::thumbnailLoadEnded);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.first().first().toBool(), true);
        for (PartThumbnailTile *tile : sheet()->tiles())
            QVERIFY(tile->showsPicture());
        QVERIFY(sheet()->width() <= VideoPartsSheet::kMaxWidth);
        QVERIFY(sheet()->height() <= int(m_window->nav->height() * VideoPartsSheet::kMaxHeightShare));
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("parts_sheet_12"), sheet()));

        // The whole list is compared, so a second play from one click would fail too.
        click(sheet()->tiles().at(2));
        QCOMPARE(m_played, QStringList{result.parts.at(2).path});
        click(shown(sheet(), "تم"));
        QTRY_VERIFY(!m_window->nav->topRoute());
    }

    void anEmptyResultOffersOnlyDone()
    {
        // Built by hand without a split: a successful result with no parts is what brings up the
        // empty state.
        VideoSplitResult empty;
        empty.success = true;
        empty.folderName = QStringLiteral("clip");
        empty.outputDir = m_folders->video("clip");
        open(empty);
        QVERIFY(sheet()->emptyState() && sheet()->emptyState()->isVisible());
        QCOMPARE(footerLabels(), (QStringList{"فتح المجلد", "تم"}));
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("parts_sheet_empty"), sheet()));
        const QList<QLabel *> labels = sheet()->emptyState()->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("تم حذف جميع الأجزاء المقطعة"));

        click(sheet()->footerButton("فتح المجلد"));
        // The fixture's shell records its calls as text, so the check looks for the command and
        // not for a real folder window.
        QTRY_VERIFY(m_folders->shell.calls.contains("open " + empty.outputDir));
    }

    void aPartGoneFromDiskLeavesAnInertTile()
    {
        const VideoSplitResult result = split(20);
        QCOMPARE(result.parts.size(), 3);
        // Removed after the split and before the sheet opens, so the result still lists a path
        // that no longer exists.
        QVERIFY(QFile::remove(result.parts.at(1).path));
        open(result);
        QVERIFY(!sheet()->tiles().at(1)->isPlayable());
        QVERIFY(sheet()->tiles().at(0)->isPlayable());
        // The click on the missing part must play nothing; the later click on the first tile shows
        // that clicks do arrive.
        click(sheet()->tiles().at(1));
        QVERIFY(m_played.isEmpty());
        QCOMPARE(sheet()->tiles().size(), 3);
        click(sheet()->tiles().at(0));
        QCOMPARE(m_played, QStringList{result.parts.at(0).path});
    }

    void thumbnailsAfterTheSheetClosedAreDropped()
    {
        const VideoSplitResult result = split(30);
        // The sheet outlives its close for as long as its exit lasts.
        m_window->nav->setDurations({0, 600000, 0});
        open(result);
        QSignalSpy loaded(sheet(), &VideoPartsSheet::thumbnailLoadEnded);
        // QPointer turns null if the sheet is destroyed, so the check after the wait proves that
        // the sheet was still alive when loading ended. Without that, the tiles could not be
        // inspected.
        QPointer<VideoPartsSheet> closing = sheet();
        ModalRoute::of(closing)->close();
        QVERIFY(loaded.wait(60000));
        // The end of loading is signalled for a closing sheet too, but with false, and the tiles
        // stay without pictures.
        QCOMPARE(loaded.first().first().toBool(), false);
        QVERIFY(closing);
        for (PartThumbnailTile *tile : closing->tiles())
            QVERIFY(!tile->showsPicture());
    }

    void cancellingTheConfirmationChangesNothing()
    {
        const VideoSplitResult result = split(30);
        open(result);
        click(sheet()->footerButton("حذف الأجزاء"));
        QTRY_VERIFY(confirmation());
        QCOMPARE(confirmation()->titleLabel()->text(), QStringLiteral("حذف أجزاء الفيديو"));
        QVERIFY(shown(confirmation(), QStringLiteral("حذف الأجزاء")));
        const QString message = QStringLiteral("هل أنت متأكد من حذف جميع الأجزاء (2 أجزاء) بالكامل من الذاكرة؟ لن يمكنك استرجاعها بعد الحذف.");
        QVERIFY(confirmation()->findChild<AppTextBlock *>() && confirmation()->findChild<AppTextBlock *>()->text() == message);
        QVERIFY(TestSupport::waitForAnimations(m_window->window.get()));
        QVERIFY(TestSupport::saveScreenshot(m_window->window.get(), DialogTestWindow::screenshotPath("parts_sheet_confirm"),
                                            confirmation()));
        click(shown(confirmation(), QStringLiteral("إلغاء")));
        // sheet() answers again only when the dialog has left the top of the routes, so this also
        // waits for the dialog to go.
        QTRY_VERIFY(sheet());
        for (const VideoSegmentPart &part : result.parts)
            QVERIFY(QFileInfo::exists(part.path));
        QCOMPARE(sheet()->tiles().size(), 2);
    }

    void aConfirmedDeleteRemovesThePartFiles_data()
    {
        QTest::addColumn<bool>("userFile");
        QTest::newRow("only parts") << false;
        QTest::newRow("with the user's notes.mp4") << true;
    }

    void aConfirmedDeleteRemovesThePartFiles()
    {
        QFETCH(bool, userFile);
        const VideoSplitResult result = split(30);
        // The name ends in .mp4 but is not in the result, so a deletion that went by file type
        // instead of by the list of parts would take it and fail the second row.
        const QString notes = QDir(result.outputDir).filePath("notes.mp4");
        if (userFile)
            writeFile(notes, "mine");
        // The counter is shared and other tests may have raised it, so only the difference is
        // compared: one step for the whole deletion, not one for each of the two parts.
        const int history = HistoryRefresh::counter().value();
        open(result);
        click(sheet()->footerButton("حذف الأجزاء"));
        QTRY_VERIFY(confirmation());
        click(shown(confirmation(), QStringLiteral("حذف الأجزاء")));
        // Both the dialog and the sheet under it have to go, since an open sheet would still be
        // the top route.
        QTRY_VERIFY(!m_window->nav->topRoute());
        for (const VideoSegmentPart &part : result.parts)
            QVERIFY(!QFileInfo::exists(part.path));
        // The folder goes only when nothing but parts was in it: gone in the first row, kept with
        // the notes file in the second.
        QCOMPARE(QFileInfo::exists(result.outputDir), userFile);
        QCOMPARE(QFileInfo::exists(notes), userFile);
        QCOMPARE(HistoryRefresh::counter().value(), history + 1);
        const QList<AppToast *> toasts = m_window->nav->findChildren<AppToast *>();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message(), QStringLiteral("تم حذف جميع الأجزاء المقطعة بنجاح"));
        QFile::remove(notes);
    }
};

VELMO_TEST_MAIN(TestVideoPartsSheet)
#include "tst_video_parts_sheet.moc"
