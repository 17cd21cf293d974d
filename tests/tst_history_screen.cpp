/*
 * Drives the history page inside a dialog test window and checks its rows, reloads and deletions.
 * For most tests init() puts scriptedAnswer() behind DownloadService, so a test writes JSON into
 * m_bridge, opens the page and reads back the calls that arrived. The last test takes that script
 * out again and works on files made by FFmpeg and on the stored history. The page answers through
 * coroutines, so results are mostly awaited with the QTRY macros, and the temporary folders and
 * singletons are set up anew before each test.
 */
#include "dialog_test_window.h"
#include "shown_toasts.h"
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_toast.h"
#include "kit/desktop_file_actions_bar.h"
#include "library/history_list.h"
#include "library/history_screen.h"
#include "studio/video_parts_sheet.h"
#include "platform/app_paths.h"
#include "platform/detached_task.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/download_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <QCoroTimer>

namespace {

// The bridge's history calls as the page's service sees them, scripted.
struct ScriptedBridge
{
    // The answer is JSON text, as the page has to parse it itself; the default is a valid empty
    // list.
    QString history = QStringLiteral("[]");
    // The argument maps are kept exactly as received, so a test can also prove that a key was not
    // sent.
    QList<QVariantMap> deletions;
    // Counted on arrival, before any hold, so a test can see a call that is still waiting for its
    // answer.
    int historyCalls = 0;
    // While set, history calls stay open, which lets a test look at the page in the middle of a
    // reload.
    bool holdHistory = false;
    // Ends the hold for the waiting call and for later ones too, until init() replaces the whole
    // struct.
    bool released = false;
};
// scriptedAnswer() is a free function without a capture, so it finds the current script through
// this pointer.
ScriptedBridge *g_bridge = nullptr;

// The parameters are taken by value because the coroutine can be suspended, and references to the
// caller's arguments might be dead when it resumes.
QCoro::Task<QVariant> scriptedAnswer(QString method, QVariantMap arguments)
{
    if (method == QLatin1String("getHistory")) {
        ++g_bridge->historyCalls;
        // Sleeping in a coroutine gives the event loop back to the test, which can then set
        // released. A blocking wait would hang both.
        while (g_bridge->holdHistory && !g_bridge->released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Read after the hold, so a held call answers with the text as it is at release and not at
        // the time of the call.
        co_return g_bridge->history;
    }
    if (method == QLatin1String("deleteHistoryItem")) {
        g_bridge->deletions.append(arguments);
        // Reports success but removes nothing, so files on disk are still there afterwards;
        // deletionArguments() relies on this.
        co_return true;
    }
    // Other methods get an invalid QVariant.
    co_return QVariant();
}

QString json(const QJsonArray &entries)
{
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// Makes a one-second clip of 10 frames from FFmpeg's test pattern. A non-empty extra names a
// second generated input, such as a sine tone for sound, and -shortest then ends the file with the
// shorter stream. False means that FFmpeg did not exit with 0.
bool makeClip(const QString &path, const QString &extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=1:size=160x120:rate=10"};
    if (!extra.isEmpty())
        arguments << "-f" << "lavfi" << "-i" << extra << "-shortest";
    // FFmpeg applies options to the file that follows them, so the pixel format has to come before
    // the output path, which stays last.
    arguments << "-pix_fmt" << "yuv420p" << path;
    return TestSupport::runProgram("ffmpeg", arguments).exitCode == 0;
}

// FFmpeg picks container and codec from the extension, so the same call makes both the .m4a and
// the .mp3.
bool makeAudio(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return TestSupport::runProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", path}).exitCode == 0;
}

// The format is passed apart from the path, so the content need not match the extension;
// kindsAndTheirCards() uses this to write PNG data under .mp4 names.
bool makeImage(const QString &path, const char *format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    return image.save(path, format);
}

} // namespace

// The history page: kinds, reloads and deletion on scripted answers, and on
// a real downloads folder through the bridge's own store.
class TestHistoryScreen : public QObject
{
    Q_OBJECT

    ScriptedBridge m_bridge;
    // Deletes the test's files when it is replaced by the next init() or destroyed with the test
    // object.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DialogTestWindow> m_window;
    // Belongs to the window's navigator once pushed; cleanup() clears it together with the window.
    HistoryScreen *m_page = nullptr;
    QStringList m_opened;

    // Returns after the page is shown, but its first history answer may still be on the way, so
    // callers wait for entryCount() or isReloading() before they touch rows.
    void openPage(QList<NormalizedHistoryEntry> initial = {})
    {
        m_window = std::make_unique<DialogTestWindow>(QSize(760, 900));
        HistoryScreen::Handlers handlers;
        handlers.onOpen = [this](QString path) { m_opened.append(path); };
        m_page = new HistoryScreen(std::move(initial), handlers);
        m_window->nav->push(m_page);
        DialogTestWindow::settle();
    }

    // Searches just the cards in view and gives null for a row scrolled out, so tests that use the
    // result directly need few enough entries to fit the window.
    HistoryEntryCard *cardTitled(const QString &title) const
    {
        for (HistoryEntryCard *card : m_page->list()->visibleCards())
            if (card->title() == title)
                return card;
        return nullptr;
    }

    // Searches the whole list, in view or not. The row is good until the next reload, so look it
    // up again after a deletion; -1 means that the entry is gone.
    int rowTitled(const QString &title) const
    {
        for (int row = 0; row < m_page->entryCount(); ++row)
            if (m_page->entryAt(row).value("title") == title)
                return row;
        return -1;
    }

    // Answers the top confirmation: its confirm or its cancel button.
    bool answerConfirm(bool confirm)
    {
        // The dialog may open a little after the request. The function returns false instead of
        // failing by itself, so callers wrap it in QVERIFY.
        if (!QTest::qWaitFor([&] { return m_window->topDialog() != nullptr; }))
            return false;
        AppGlassDialog *dialog = m_window->topDialog();
        // The buttons are told apart by type: the filled one confirms and the outlined one
        // cancels. Both casts go to QWidget because the two branches need a common type.
        QWidget *button = confirm ? static_cast<QWidget *>(dialog->findChild<AppLuxuryButton *>())
                                  : static_cast<QWidget *>(dialog->findChild<AppOutlinedButton *>());
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Lets the waiting deletion resume before the caller checks its effects.
        DialogTestWindow::settle();
        return true;
    }

    QStringList toasts() const { return shownToasts(m_window->nav); }

private slots:
    // The singletons outlive a test, so their state is dropped here. The folders are redirected
    // before the storage is reset, and g_bridge is set before the script that reads it is
    // installed.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TestSupport::useAppFolders(m_dir->path());
        DesktopStorageService::instance().resetForTesting();
        // Assigning a fresh struct also clears a hold or release left by the previous test, while
        // the address behind g_bridge stays the same.
        m_bridge = ScriptedBridge{};
        g_bridge = &m_bridge;
        DownloadService::instance().setInvokerForTesting(scriptedAnswer);
        m_opened.clear();
    }

    void cleanup()
    {
        // The window goes first, so the page is gone before the service loses its script.
        m_window.reset();
        m_page = nullptr;
        DownloadService::instance().resetForTesting();
    }

    // Each kind's card: an album, audio (".M4A" in capitals), an image shown
    // by itself, a video with its parts, one without, and an entry without
    // a path, which opens nothing.
    void kindsAndTheirCards()
    {
        const QString images = m_dir->filePath("dl/VideoDownloader/post");
        QVERIFY(makeImage(QDir(images).filePath("a.jpg"), "JPG"));
        QVERIFY(makeImage(QDir(images).filePath("b.jpg"), "JPG"));
        const QString photo = m_dir->filePath("dl/VideoDownloader/photo.png");
        QVERIFY(makeImage(photo, "PNG"));
        const QString cut = m_dir->filePath("dl/VideoDownloader/cut.mp4");
        // Opening for writing creates an empty file and the temporary closes it at once. That it
        // exists is enough here, as nothing decodes it.
        QFile(cut).open(QIODevice::WriteOnly);
        // Parts sit in a folder named after the clip and are called cut_part_01 to cut_part_03.
        for (int part = 1; part <= 3; ++part)
            QVERIFY(makeImage(m_dir->filePath(QStringLiteral("dl/VideoDownloader/cut/cut_part_0%1.mp4").arg(part)), "PNG"));
        QFile(m_dir->filePath("dl/VideoDownloader/cut/holiday.mp4")).open(QIODevice::WriteOnly);
        // No entry states its kind except the album; the page works it out from the path. The
        // thumb of "photo" and the file of "whole" do not exist on purpose.
        m_bridge.history = json({
            QJsonObject{{"title", "album"}, {"albumDir", images}, {"isAlbum", true}},
            QJsonObject{{"title", "song"}, {"path", "/music/SONG.M4A"}},
            QJsonObject{{"title", "photo"}, {"path", photo}, {"thumb", "/gone.jpg"}},
            QJsonObject{{"title", "cut"}, {"path", cut}},
            QJsonObject{{"title", "whole"}, {"path", m_dir->filePath("dl/VideoDownloader/whole.mp4")}},
            QJsonObject{{"title", "nothing"}},
        });
        openPage();
        QTRY_COMPARE(m_page->entryCount(), 6);
        HistoryList *list = m_page->list();
        QCOMPARE(list->info(0).kind, HistoryRowInfo::Kind::Album);
        QCOMPARE(list->info(1).kind, HistoryRowInfo::Kind::Audio);
        QCOMPARE(list->info(2).kind, HistoryRowInfo::Kind::Image);
        // The stored thumb is missing, so the picture stands in as its own thumbnail.
        QCOMPARE(list->info(2).thumbnailPath, photo);
        QVERIFY(!list->info(2).thumbnail.isNull());
        QCOMPARE(list->info(3).kind, HistoryRowInfo::Kind::Video);
        QCOMPARE(list->info(5).kind, HistoryRowInfo::Kind::Other);

        QVERIFY(!cardTitled("song")->partsButton());
        // Our own part files only: "holiday.mp4" is the user's.
        QCOMPARE(cardTitled("cut")->partsButton()->options().label, QStringLiteral("عرض الأجزاء (3)"));
        // Without parts the button offers to split instead, and it stays tappable although the
        // file is not there.
        QCOMPARE(cardTitled("whole")->partsButton()->options().label, QStringLiteral("تقطيع لأجزاء"));
        QVERIFY(cardTitled("whole")->partsButton()->isTappable());

        // The media row opens the studio: the parts sheet with a re-split,
        // and for a file that is gone only the studio's toast.
        QTest::mouseClick(cardTitled("cut")->partsButton(), Qt::LeftButton);
        // Assigned inside the retried condition below, so it is set by the attempt that succeeds.
        // The topRoute() test comes first to guard against null while nothing is open yet.
        VideoPartsSheet *sheet = nullptr;
        QTRY_VERIFY(m_window->nav->topRoute() && (sheet = qobject_cast<VideoPartsSheet *>(m_window->nav->topRoute()->content())));
        QCOMPARE(sheet->tiles().size(), 3);
        QVERIFY(sheet->footerButton(QStringLiteral("إعادة التقطيع")));
        m_window->dismiss("escape");
        // The sheet must be gone before the next click, or the check that the missing file opened
        // no route would find this one.
        QTRY_VERIFY(!m_window->nav->topRoute());
        QTest::mouseClick(cardTitled("whole")->mp3Button(), Qt::LeftButton);
        QTRY_VERIFY(!m_window->nav->findChildren<AppToast *>().isEmpty());
        QCOMPARE(m_window->nav->findChildren<AppToast *>().last()->message(), QStringLiteral("الملف المصدر غير موجود"));
        QVERIFY(!m_window->nav->topRoute());
        QCOMPARE(cardTitled("album")->deleteButton()->toolTip(), QStringLiteral("حذف الألبوم"));
        QCOMPARE(cardTitled("song")->deleteButton()->toolTip(), QStringLiteral("حذف من السجل"));

        auto *bar = qobject_cast<DesktopFileActionsBar *>(cardTitled("nothing")->actionsBar());
        QVERIFY(!bar->options().onOpen);
        // Both rows are clicked before one comparison: the list must hold the song alone, so the
        // entry without a path added nothing.
        QTest::mouseClick(cardTitled("nothing")->mainRow(), Qt::LeftButton);
        QTest::mouseClick(cardTitled("song")->mainRow(), Qt::LeftButton);
        QCOMPARE(m_opened, QStringList{"/music/SONG.M4A"});
        // An album opens the viewer.
        QTest::mouseClick(cardTitled("album")->mainRow(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topDialog());
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("album"));
    }

    // Not JSON leaves the list; "[]" empties it into the empty text; a
    // signal while another page is shown reloads.
    void reloadAnswers()
    {
        m_bridge.history = json({QJsonObject{{"title", "one"}, {"path", "/v/one.mp4"}}});
        openPage();
        QTRY_COMPARE(m_page->entryCount(), 1);
        m_bridge.history = QStringLiteral("not json");
        QTest::keyClick(m_page, Qt::Key_F5);
        QTRY_VERIFY(!m_page->isReloading());
        QCOMPARE(m_page->entryCount(), 1);
        // Valid JSON, but an object and not an array, so it has to leave the list alone just like
        // broken text.
        m_bridge.history = QStringLiteral("{}");
        HistoryScreen::notifyHistoryChanged();
        QTRY_VERIFY(!m_page->isReloading());
        QCOMPARE(m_page->entryCount(), 1);

        // Another page on top hides the history page, which must still listen for the signal.
        m_window->nav->push(new QWidget);
        DialogTestWindow::settle();
        QVERIFY(!m_page->isVisible());
        m_bridge.history = QStringLiteral("[]");
        // Taken right before the signal, so the increase by one belongs to it.
        const int calls = m_bridge.historyCalls;
        HistoryScreen::notifyHistoryChanged();
        QTRY_COMPARE(m_bridge.historyCalls, calls + 1);
        QTRY_COMPARE(m_page->entryCount(), 0);
        // isVisibleTo() asks whether the text would show if the page did. Plain isVisible() is
        // false here, since the page is covered.
        QVERIFY(m_page->emptyText()->isVisibleTo(m_page));
        QCOMPARE(m_page->emptyText()->text(), QStringLiteral("لا يوجد فيديوهات محملة في السجل حتى الآن"));
    }

    // Requests during a reload become one more after it.
    void reloadsMerge()
    {
        openPage();
        // The page's first load has to finish, or it would mix with the calls counted below.
        QTRY_VERIFY(!m_page->isReloading());
        m_bridge.holdHistory = true;
        const int calls = m_bridge.historyCalls;
        for (int i = 0; i < 3; ++i)
            HistoryScreen::notifyHistoryChanged();
        // The first signal starts a call that hangs; the other two arrive during it and must not
        // start their own.
        QTRY_COMPARE(m_bridge.historyCalls, calls + 1);
        m_bridge.released = true;
        QTRY_VERIFY(!m_page->isReloading());
        // Three signals make two calls: the held one and a single follow-up for the two that came
        // meanwhile. The follow-up is not held, because released stays true.
        QCOMPARE(m_bridge.historyCalls, calls + 2);
    }

    // Cancel sends nothing; a single file sends its path only; an album its
    // stored folder; a link only for an entry with neither.
    void deletionArguments()
    {
        const QString clip = m_dir->filePath("dl/VideoDownloader/clip.mp4");
        QDir().mkpath(QFileInfo(clip).absolutePath());
        // The file has to exist, so that the page can find it still on disk after the scripted
        // deletion.
        QVERIFY(QFile(clip).open(QIODevice::WriteOnly));
        m_bridge.history = json({
            QJsonObject{{"title", "clip"}, {"path", clip}, {"url", "https://x.test/v"}},
            QJsonObject{{"title", "album"}, {"albumDir", m_dir->filePath("dl/VideoDownloader/gone")}, {"isAlbum", true},
                        {"url", "https://x.test/a"}},
            QJsonObject{{"title", "link only"}, {"url", "https://x.test/l"}},
        });
        openPage();
        QTRY_COMPARE(m_page->entryCount(), 3);

        // deleteItem() does not finish until its dialog is answered, and the test answers it
        // further down. Awaiting it here would block, so it runs detached.
        startDetached(m_page->deleteItem(0), "delete");
        QVERIFY(answerConfirm(false));
        QVERIFY(m_bridge.deletions.isEmpty());

        startDetached(m_page->deleteItem(0), "delete");
        // Read without waiting: the dialog is already open when startDetached() returns.
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("حذف من السجل"));
        QVERIFY(answerConfirm(true));
        QTRY_COMPARE(m_bridge.deletions.size(), 1);
        // The entry has a link too, but it must not be sent, because several files can share one
        // link and a deletion by link could reach the others.
        QCOMPARE(m_bridge.deletions[0], (QVariantMap{{"path", clip}}));
        // The scripted store deleted nothing: the file is still on disk.
        QTRY_VERIFY(toasts().contains(QStringLiteral("تعذر الحذف من القرص")));

        // The scripted history still lists the three entries, so row numbers stay the same after a
        // deletion.
        startDetached(m_page->deleteItem(1), "delete");
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("حذف الألبوم من السجل"));
        QVERIFY(answerConfirm(true));
        QTRY_COMPARE(m_bridge.deletions.size(), 2);
        // The path key is present but empty, and the link is left out although the entry has one.
        // The folder does not exist, so nothing remains on disk and the success toast follows.
        QCOMPARE(m_bridge.deletions[1], (QVariantMap{{"path", QString()}, {"albumDir", m_dir->filePath("dl/VideoDownloader/gone")}}));
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم حذف الألبوم وملفاته من السجل بنجاح")));

        startDetached(m_page->deleteItem(2), "delete");
        QVERIFY(answerConfirm(true));
        QTRY_COMPARE(m_bridge.deletions.size(), 3);
        QCOMPARE(m_bridge.deletions[2], (QVariantMap{{"path", QString()}, {"url", "https://x.test/l"}}));
    }

    // Widgets only for the rows in view, whatever the length.
    void longHistoryBuildsOnlyTheCardsInView()
    {
        QJsonArray entries;
        for (int i = 0; i < 2000; ++i)
            entries.append(QJsonObject{{"title", QStringLiteral("clip %1").arg(i)}, {"path", QStringLiteral("/v/%1.mp4").arg(i)}});
        m_bridge.history = json(entries);
        openPage();
        QTRY_COMPARE(m_page->entryCount(), 2000);
        HistoryList *list = m_page->list();
        const int shown = int(list->visibleCards().size());
        // Three to eleven cards fit the 900 pixel window; the bounds leave room for changes in
        // card height.
        QVERIFY(shown > 2 && shown < 12);
        QVERIFY(list->cardWidgetCount() < 16);
        // A row's details are worked out when it comes near the view, not when the history loads.
        QVERIFY(!list->isResolved(1500));
        list->scrollToRow(1500);
        DialogTestWindow::settle();
        QVERIFY(list->isResolved(1500));
        // scrollToRow() puts the row at the top, so it is the first visible card.
        QCOMPARE(list->visibleCards().first()->title(), QStringLiteral("clip 1500"));
        // The same bound after a jump of 1500 rows shows that cards do not pile up while
        // scrolling.
        QVERIFY(list->cardWidgetCount() < 16);
        // A pull at the top reloads, its spinner showing meanwhile.
        list->scrollToRow(0);
        // Holding the answer keeps the reload open long enough to see the spinner.
        m_bridge.holdHistory = true;
        const int calls = m_bridge.historyCalls;
        // An upward turn of two standard notches, 2 * 120 = 240, while the list is already at its
        // top counts as a pull. It goes to the viewport, which is where a scroll area receives
        // wheel events.
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, 240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
        QTRY_COMPARE(m_bridge.historyCalls, calls + 1);
        QVERIFY(list->isRefreshing());
        m_bridge.released = true;
        QTRY_VERIFY(!list->isRefreshing());
    }

    // A real folder made by FFmpeg, through the bridge's own scan and store.
    void realDownloadsFolder()
    {
        // Takes out the script that init() installed, so the calls reach the real bridge.
        DownloadService::instance().resetForTesting();
        const QDir video(m_dir->filePath("dl/VideoDownloader"));
        QVERIFY(makeClip(video.filePath("first.mp4"), "sine=duration=1"));
        QVERIFY(makeClip(video.filePath("second.mp4"), "sine=duration=1"));
        // Lies in the folder named after first.mp4, so it must count as a part of that clip and
        // not as a row or an album.
        QVERIFY(makeClip(video.filePath("first/first_part_01.mp4")));
        QVERIFY(makeAudio(m_dir->filePath("dl/AudioDownloader/song.m4a")));
        QVERIFY(makeImage(video.filePath("photo.jpg"), "JPG"));
        QVERIFY(makeImage(video.filePath("sticker.webp"), "WEBP"));
        QVERIFY(makeImage(video.filePath("album/1.jpg"), "JPG"));
        QVERIFY(makeImage(video.filePath("album/2.jpg"), "JPG"));
        QVERIFY(makeAudio(video.filePath("album/track.mp3")));
        const QString outside = m_dir->filePath("outside");
        QVERIFY(makeImage(QDir(outside).filePath("keep.jpg"), "JPG"));
        // A recursive delete that followed this link would empty the folder outside the album.
        QVERIFY(QFile::link(outside, video.filePath("album/link")));
        // Thumbnails are made beforehand, so the row for "first" has one to load. waitFor() runs
        // the event loop until the coroutine is done.
        for (const QString &clip : {video.filePath("first.mp4"), video.filePath("second.mp4")})
            QVERIFY(!QCoro::waitFor(DesktopFfmpegService::instance().getVideoThumbnail(clip)).isEmpty());
        // Both clips were downloaded from one link.
        for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
            HistoryRecord record;
            record.title = name;
            record.path = video.filePath(name + ".mp4");
            record.url = QStringLiteral("https://x.test/same");
            QCoro::waitFor(DesktopStorageService::instance().saveToHistory(record));
        }

        openPage();
        // Six rows: first, second, song, photo, sticker and album. The stored records for the two
        // clips must merge with the files found on disk instead of adding rows.
        QTRY_COMPARE(m_page->entryCount(), 6);
        HistoryList *list = m_page->list();
        // Looks rows up by title, so the test does not depend on the order of the list.
        const auto kind = [&](const QString &title) { return list->info(rowTitled(title)).kind; };
        QCOMPARE(kind("first"), HistoryRowInfo::Kind::Video);
        QCOMPARE(kind("song"), HistoryRowInfo::Kind::Audio);
        QCOMPARE(kind("sticker"), HistoryRowInfo::Kind::Image);
        QCOMPARE(kind("album"), HistoryRowInfo::Kind::Album);
        QVERIFY(!list->info(rowTitled("first")).thumbnail.isNull());
        QVERIFY(!list->info(rowTitled("sticker")).thumbnail.isNull()); // WebP decodes
        QCOMPARE(list->info(rowTitled("first")).parts->parts.size(), 1);
        // The sound file in the album folder becomes the album's audio and gets no row of its own.
        QCOMPARE(list->info(rowTitled("album")).album.audioPath, video.filePath("album/track.mp3"));

        // One of two files of one link goes; the other stays.
        startDetached(m_page->deleteItem(rowTitled("second")), "delete");
        QVERIFY(answerConfirm(true));
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم حذف الملف من السجل بنجاح")));
        // A deletion that matched by link would have taken first.mp4 as well, since both records
        // carry the same one.
        QVERIFY(!QFile::exists(video.filePath("second.mp4")));
        QVERIFY(QFile::exists(video.filePath("first.mp4")));
        QCOMPARE(rowTitled("second"), -1);
        // The surviving clip must keep its row too, not just its file.
        QVERIFY(rowTitled("first") >= 0);

        // The album folder goes whole; the folder its link points to stays.
        startDetached(m_page->deleteItem(rowTitled("album")), "delete");
        QVERIFY(answerConfirm(true));
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم حذف الألبوم وملفاته من السجل بنجاح")));
        QVERIFY(!QFileInfo::exists(video.filePath("album")));
        // Shows that just the link was removed and its target was not entered.
        QVERIFY(QFile::exists(QDir(outside).filePath("keep.jpg")));
        QCOMPARE(rowTitled("album"), -1);
    }
};

VELMO_TEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"
