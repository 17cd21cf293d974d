/*
 * Opens the library pages and dialogs in a real window, feeds them prepared data and saves a
 * picture of each state. openWindow() builds the window around a page, resize() changes its width,
 * and shoot() waits for animations, grabs and saves. Data comes from three places: the download
 * and link services, whose files lie under m_dir, and a scripted answer to the history request.
 * The services are initialised once for the whole run, so what a case stores in them stays; within
 * a case the empty picture must therefore be taken before the data is added.
 */
#include "test_support.h"

#include "kit/app_background.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_text_fields.h"
#include "library/active_downloads_screen.h"
#include "library/album_viewer_dialog.h"
#include "library/history_list.h"
#include "library/history_screen.h"
#include "library/saved_links_screen.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/detached_task.h"
#include "services/download_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The JSON array text returned for getHistory. A case sets it before the page asks; it is global
// because the scripted invoker is a plain function without an object.
QString g_history = QStringLiteral("[]");

// Stands in for the download service's calls: getHistory gets the current g_history, other methods
// an invalid QVariant. The parameters are taken by value because a coroutine keeps its own copies,
// where a reference could dangle.
QCoro::Task<QVariant> scriptedHistory(QString method, QVariantMap)
{
    if (method == QLatin1String("getHistory"))
        co_return g_history;
    co_return QVariant();
}

// A picture with some structure, standing for a thumbnail or a photo.
QString picture(const QString &path, QColor colour, QSize size = {320, 240})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, colour);
    // darker(250) divides the colour's brightness by 2.5, so a value of 200 ends at 80 and the
    // picture gains many shades.
    gradient.setColorAt(1, colour.darker(250));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 120));
    // For the default 320 by 240 this is a circle of radius 60 around (192, 108).
    painter.drawEllipse(QPointF(size.width() * 0.6, size.height() * 0.45), size.height() / 4.0, size.height() / 4.0);
    // Painting must be finished before the image is written. The file format then follows the
    // suffix of the path, .jpg or .webp here.
    painter.end();
    image.save(path);
    return path;
}

} // namespace

// The library pages and dialogs as the user sees them, saved under
// build/screenshots: each page empty, loaded and 380 wide; the album viewer
// wide and compact, its lightbox; the add and edit dialogs.
class TestLibraryScreenshots : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns what is on screen. m_nav and m_background are plain pointers set anew by openWindow(),
    // and must not be used once cleanup() has reset the window.
    std::unique_ptr<QWidget> m_window;
    AppNavigator *m_nav = nullptr;
    AppBackground *m_background = nullptr;

    // Shows the page at the given size. resize() uses m_background, so it can run only after the
    // background exists; it comes before show() so that the window is first exposed at its final
    // size.
    void openWindow(QWidget *page, QSize size)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_nav = new AppNavigator;
        m_nav->setDurations({0, 0, 0});
        m_background = new AppBackground(m_nav, m_window.get());
        m_nav->push(page);
        resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }

    void resize(QSize size)
    {
        m_window->resize(size);
        // The window has no layout, so the background is sized by hand; it would otherwise keep
        // the old size when the window changes.
        m_background->setGeometry(0, 0, size.width(), size.height());
        settle();
    }

    static void settle()
    {
        // One handled event may post others, such as a new layout, so several rounds are run. The
        // fixed number ends the loop even if events keep coming.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    // Saves the window; the picture must hold more than a flat background.
    void shoot(const QString &name)
    {
        // The dialogs' entry and the cards' transitions are over.
        QVERIFY(TestSupport::waitForAnimations(m_window.get()));
        const QImage image = m_window->grab().toImage();
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        QSet<QRgb> colours;
        // Every seventh pixel each way is enough: a 760 by 820 picture gives 109 by 118 samples.
        // More than 40 different colours among them rule out a blank page, and the picture's name
        // is printed if there are fewer.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 40, qPrintable(name));
    }

    // Stores two paused tasks in the service's file and makes the service read them. The file has
    // to be written and closed before init(), or the service would find it absent or incomplete.
    void loadTasks()
    {
        const QString video = AppPaths::getVideoDownloadDirSync(true);
        QJsonArray stored;
        ActiveDownloadTask first;
        first.url = QStringLiteral("https://media.test/lecture.mp4");
        first.title = QStringLiteral("محاضرة كاملة عن تاريخ العمارة الإسلامية في الأندلس وشمال أفريقيا");
        // 2097152 of 8388608 bytes is a quarter done. The second task has no byte counts and
        // carries just a status text, so the two cards show different content.
        first.downloadedBytes = 2097152;
        first.totalBytes = 8388608;
        first.partFilePath = QDir(video).filePath("lecture.mp4.part");
        ActiveDownloadTask second;
        second.url = QStringLiteral("https://media.test/clip.mp4");
        second.title = QStringLiteral("Short clip");
        second.percent = QStringLiteral("متوقف مؤقتاً");
        stored.append(first.toJson());
        stored.append(second.toJson());
        QFile file(QDir(AppPaths::documentsDirSync()).filePath(ActiveDownloadsService::storageFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
        file.close();
        // initTestCase() has already initialised the service, so its state is dropped first to
        // have init() load the new file.
        ActiveDownloadsService::instance().resetForTesting();
        QCoro::waitFor(ActiveDownloadsService::instance().init());
        settle();
    }

    // Creates the media files and returns five entries as JSON text: an album, a video with a
    // thumbnail, an audio track, a picture and a plain clip. The album entry has no path, just its
    // folder.
    QString historyJson()
    {
        const QString root = m_dir.filePath("dl/VideoDownloader");
        QJsonArray entries;
        const QString album = QDir(root).filePath("post");
        picture(QDir(album).filePath("1.jpg"), QColor(80, 120, 220));
        picture(QDir(album).filePath("2.jpg"), QColor(220, 120, 80));
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The name and existence are all that is provided; there is no media
        // inside.
        QFile(QDir(album).filePath("3.mp4")).open(QIODevice::WriteOnly);
        QFile(QDir(album).filePath("sound.mp3")).open(QIODevice::WriteOnly);
        entries.append(QJsonObject{{"title", "رحلة إلى الجبال"}, {"albumDir", album}, {"isAlbum", true},
                                   {"size", "4.2 MB"}, {"date", "2026-12-30 18:20"}});
        const QString clip = QDir(root).filePath("lecture.mp4");
        QFile(clip).open(QIODevice::WriteOnly);
        entries.append(QJsonObject{{"title", "محاضرة كاملة عن تاريخ العمارة الإسلامية في الأندلس وشمال أفريقيا"},
                                   {"path", clip}, {"thumb", picture(m_dir.filePath("thumbs/lecture_thumb.jpg"), QColor(40, 160, 120))},
                                   {"size", "118.4 MB"}, {"date", "2026-12-30 17:05"}});
        // This track and the clip in the last entry are not created on disk, so the list also
        // holds entries whose file is absent. They count among the five all the same.
        entries.append(QJsonObject{{"title", "Recitation"}, {"path", m_dir.filePath("dl/AudioDownloader/recitation.m4a")},
                                   {"size", "6.1 MB"}, {"date", "2026-12-29 09:41"}});
        entries.append(QJsonObject{{"title", "صورة الغلاف"}, {"path", picture(QDir(root).filePath("cover.webp"), QColor(200, 60, 160))},
                                   {"size", "0.3 MB"}, {"date", "2026-12-28 21:13"}});
        entries.append(QJsonObject{{"title", "clip"}, {"path", QDir(root).filePath("clip.mp4")}, {"size", "2 MB"},
                                   {"date", "2026-12-28 20:00"}});
        return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    }

private slots:
    void initTestCase()
    {
        AppFonts::load();
        TestSupport::useRightToLeftApplication();
        AppTheme::installApplicationStyle();
        // The folders are redirected before the services are reset and initialised, so that what
        // they load and store stays inside the temporary directory.
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        // Installed before a HistoryScreen is built, since the page loads its history as soon as
        // it is opened.
        DownloadService::instance().setInvokerForTesting(scriptedHistory);
        ActiveDownloadsService::instance().resetForTesting();
        QCoro::waitFor(ActiveDownloadsService::instance().init());
        SavedLinksService::instance().resetForTesting();
        QCoro::waitFor(SavedLinksService::instance().init());
    }

    void cleanup() { m_window.reset(); }

    void activeDownloadsPage()
    {
        auto *page = new ActiveDownloadsScreen({});
        openWindow(page, {760, 820});
        QVERIFY(page->emptyCard()->isVisible());
        shoot(QStringLiteral("active_downloads_empty"));

        // The page is already open and must take up the two tasks from the service without being
        // built again.
        loadTasks();
        ActiveDownloadsScreen::Inputs inputs;
        // The running download reaches the page through its inputs, not through the stored tasks,
        // so it adds a card of its own beside the two paused ones.
        inputs.isDownloading = true;
        inputs.progress = 0.62;
        inputs.percent = QStringLiteral("62.0%");
        inputs.speed = QStringLiteral("3.4 MB/s");
        inputs.eta = QStringLiteral("00:41");
        inputs.statusMessage = QStringLiteral("جاري التحميل إلى مجلد VideoDownloader...");
        page->setInputs(inputs);
        settle();
        QCOMPARE(page->pausedCards().size(), 2);
        QVERIFY(page->runningCard()->isVisible());
        shoot(QStringLiteral("active_downloads_loaded"));
        resize({380, 820});
        // At most 348 pixels, which leaves 32 of the narrow window for the margins.
        QVERIFY(page->pausedCards().first()->width() <= 380 - 32);
        shoot(QStringLiteral("active_downloads_380"));
    }

    void historyPage()
    {
        g_history = QStringLiteral("[]");
        auto *page = new HistoryScreen({}, {});
        openWindow(page, {760, 820});
        // The empty text is judged only after the first load has ended.
        QTRY_VERIFY(!page->isReloading());
        QVERIFY(page->emptyText()->isVisible());
        shoot(QStringLiteral("history_empty"));

        // The new answer must be in place before the notification, because that is what makes the
        // page ask again.
        g_history = historyJson();
        HistoryScreen::notifyHistoryChanged();
        QTRY_COMPARE(page->entryCount(), 5);
        settle();
        QCOMPARE(page->list()->visibleCards().size(), 5);
        shoot(QStringLiteral("history_loaded"));
        resize({380, 820});
        // QRect::right() is left plus width less one, so 379 is the largest value that still lies
        // inside the 380 pixels.
        for (HistoryEntryCard *card : page->list()->visibleCards())
            QVERIFY(card->geometry().right() < 380);
        shoot(QStringLiteral("history_380"));
    }

    void savedLinksPage()
    {
        auto *page = new SavedLinksScreen({});
        openWindow(page, {760, 820});
        QVERIFY(page->emptyState()->isVisible());
        shoot(QStringLiteral("saved_links_empty"));
        QCoro::waitFor(SavedLinksService::instance().addLink(QStringLiteral("تلاوة خاشعة"), QStringLiteral("https://www.youtube.com/watch?v=abc123")));
        QCoro::waitFor(SavedLinksService::instance().addLink(QStringLiteral("Recipe"), QStringLiteral("https://www.tiktok.com/@chef/video/1234567890")));
        // A link without a title is stored as well and makes the third card.
        QCoro::waitFor(SavedLinksService::instance().addLink({}, QStringLiteral("https://www.pinterest.com/pin/987654321/")));
        settle();
        QCOMPARE(page->cards().size(), 3);
        shoot(QStringLiteral("saved_links_loaded"));
        resize({380, 820});
        shoot(QStringLiteral("saved_links_380"));

        resize({760, 820});
        // Started detached so that the case can go on and take the picture while the dialog is
        // open.
        startDetached(page->showAddEditDialog(), "add");
        QTRY_VERIFY(m_nav->topRoute());
        settle();
        shoot(QStringLiteral("saved_links_add_dialog"));
        m_nav->topRoute()->dismiss();
        // The old dialog must be gone first, or the next wait for a top route would be met by it
        // at once.
        QTRY_VERIFY(!m_nav->topRoute());
        // Given a stored link, the same dialog opens for editing and keeps the link field
        // disabled.
        startDetached(page->showAddEditDialog(SavedLinksService::instance().links().first()), "edit");
        QTRY_VERIFY(m_nav->topRoute());
        settle();
        QVERIFY(!m_nav->topRoute()->content()->findChild<AppTextField *>("linkField")->lineEdit()->isEnabled());
        shoot(QStringLiteral("saved_links_edit_dialog"));
    }

    void albumViewer()
    {
        const QString album = m_dir.filePath("dl/VideoDownloader/gallery");
        QStringList paths;
        const QList<QColor> colours{QColor(80, 120, 220), QColor(220, 120, 80), QColor(60, 180, 120), QColor(200, 60, 160),
                                    QColor(230, 200, 60)};
        for (int i = 0; i < colours.size(); ++i)
            paths.append(picture(QDir(album).filePath(QStringLiteral("%1.jpg").arg(i + 1)), colours[i]));
        // Five pictures and this clip make the six tiles. The audio file beside them lies in the
        // album folder too but gets no tile.
        QFile(QDir(album).filePath("6.mp4")).open(QIODevice::WriteOnly);
        QFile(QDir(album).filePath("audio.mp3")).open(QIODevice::WriteOnly);
        NormalizedHistoryEntry entry = AlbumInfo::normalizeHistoryItem(
            QJsonObject{{"title", "معرض الصور"}, {"albumDir", album}, {"isAlbum", true}});
        auto *page = new QWidget;
        openWindow(page, {960, 740});
        startDetached(showAlbumViewerDialog(page, entry, {}), "viewer");
        QTRY_VERIFY(m_nav->topRoute());
        settle();
        // The window is 960 wide, so this shows that the dialog keeps to its own limit and does
        // not stretch with the window.
        QVERIFY(m_nav->topRoute()->content()->width() <= 660);
        // The grid has its room: six tiles in rows of four.
        const auto *dialog = qobject_cast<AppGlassDialog *>(m_nav->topRoute()->content());
        QVERIFY(dialog->content()->height() > 300);
        shoot(QStringLiteral("album_viewer_wide"));
        m_nav->topRoute()->dismiss();
        QTRY_VERIFY(!m_nav->topRoute());

        resize({460, 740});
        startDetached(showAlbumViewerDialog(page, entry, {}), "viewer");
        QTRY_VERIFY(m_nav->topRoute());
        settle();
        QVERIFY(m_nav->topRoute()->content()->width() <= 500);
        shoot(QStringLiteral("album_viewer_compact"));
        m_nav->topRoute()->dismiss();
        QTRY_VERIFY(!m_nav->topRoute());

        resize({960, 740});
        // The lightbox gets the list of five pictures directly, not the entry, so the clip is not
        // part of it.
        startDetached(showAlbumLightbox(page, 1, paths, {}), "lightbox");
        QTRY_VERIFY(m_nav->topRoute());
        settle();
        shoot(QStringLiteral("album_lightbox"));
    }
};

VELMO_TEST_MAIN(TestLibraryScreenshots)
#include "tst_library_screenshots.moc"
