/*
 * Downloads clips from a local server, changes the downloads folder in the settings page, and
 * checks that partial files, finished files and history follow the change. Each test builds the
 * download page first and runs a download there, then opens a SettingsWindow beside it. The two
 * windows meet only through the process-wide services, so a folder chosen in one has to show up in
 * the tasks and history behind the other. The server and its clips are made once for all tests,
 * while the page and the scripted picker are new for each.
 */
#include "home_download_page_fixture.h"
#include "range_server.h"
#include "settings_screen_fixture.h"
#include "test_support.h"

#include "library/active_download_card.h"
#include "kit/app_buttons.h"
#include "services/album_info.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

namespace {

// Reads the file through the hash as a stream instead of loading it whole. A file that can't be
// opened gives an empty array, which never equals a real 32-byte digest, so one unreadable side
// fails the comparison.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

QStringList partialFilesUnder(const QString &root)
{
    // Hidden files are asked for because a name with a leading dot would otherwise be skipped on
    // Unix. A root that doesn't exist simply gives an empty list.
    QStringList found;
    QDirIterator it(root, {"*.part"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// The settings page in a window of its own, over the download page's folders.
struct SettingsWindow
{
    SettingsWindow()
    {
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        nav = new AppNavigator(window.get());
        nav->setDurations({0, 0, 0});
        page = new SettingsScreen;
        nav->push(page);
        window->resize(960, 740);
        nav->resize(960, 740);
        window->show();
    }

    // Chooses root (none: the reset) and waits for the page's confirmation.
    bool choose(ScriptedFolderPicker &picker, const std::optional<QString> &root)
    {
        // An earlier toast may still be on screen, so the wait is for more toasts than before the
        // click: with one left over, it ends at two. Any toast ends it, a refusal included, so
        // callers check the outcome themselves.
        const int before = int(nav->findChildren<AppToast *>().size());
        if (root) {
            picker.answer = root;
            SettingsScreenFixture::click(page->changeFolderButton());
        } else {
            SettingsScreenFixture::click(page->resetFolderButton());
        }
        return HomeDownloadPageFixture::waitFor([&] { return nav->findChildren<AppToast *>().size() > before; }, 10000);
    }

    // Owns the navigator through Qt parentage; the two raw pointers below are valid only as long
    // as this window.
    std::unique_ptr<QWidget> window;
    AppNavigator *nav = nullptr;
    SettingsScreen *page = nullptr;
};

} // namespace

// A change of downloads folder with the real engine stand-in (yt-dlp) and a
// throttled local HTTP server with Range support.
class TestSettingsEndToEnd : public QObject
{
    Q_OBJECT

    RangeServer m_server;
    // Lives as long as the test object, so each test takes a subfolder name of its own in it.
    QTemporaryDir m_roots;
    std::unique_ptr<HomeDownloadPageFixture> f;
    std::unique_ptr<ScriptedFolderPicker> m_picker;

    static QList<NormalizedHistoryEntry> history()
    {
        return QCoro::waitFor(DownloadService::instance().getHistory());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.makeClip("clip.mp4", 3));
        QVERIFY(m_server.makeClip("paused.mp4", 8));
        qputenv("VELMO_ENGINE_EXE", QDir(TestSupport::sourceDir()).filePath("desktop_engine/velmo_engine").toUtf8());
        QVERIFY(m_server.start(120000));
    }

    void init() { m_picker = std::make_unique<ScriptedFolderPicker>(); }

    void cleanup()
    {
        f.reset();
        m_picker.reset();
    }

    // Paused in the old folder, resumed from the card after the change: the
    // download continues under the new root and ends there whole.
    void pausedDownloadContinuesInTheNewFolder()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        const QString oldRoot = f->downloadsRoot();
        f->state()->setUrlAndDownload(m_server.link(QStringLiteral("paused.mp4")));
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().progress > 0.1; }, 60000));
        // Pausing needs a download that has bytes on disk but isn't done. Past 0.9 the test stops
        // here with a clear message instead of failing later on a missing partial file.
        QVERIFY2(f->fields().progress < 0.9, "the download ended before the pause");
        // Connected before the click, so a run that ends at once is still counted.
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }, 60000));
        HomeDownloadPageFixture::settle();
        const QList<ActiveDownloadTaskPtr> paused = ActiveDownloadsService::instance().pausedTasks();
        QCOMPARE(paused.size(), 1);
        const QString oldPartial = paused.first()->partFilePath;
        QVERIFY(oldPartial.startsWith(oldRoot));
        const qint64 partialSize = QFileInfo(oldPartial).size();
        QVERIFY(partialSize > 0);

        const QString newRoot = m_roots.filePath("moved here");
        SettingsWindow settings;
        QVERIFY(settings.choose(*m_picker, newRoot));
        const QString movedPartial = ActiveDownloadsService::instance().pausedTasks().first()->partFilePath;
        // The partial file keeps its place relative to the root: old/a/b.part has to become
        // new/a/b.part.
        QCOMPARE(movedPartial, QDir(newRoot).filePath(QDir(oldRoot).relativeFilePath(oldPartial)));
        // An equal size shows that the bytes already fetched were carried over and not dropped.
        QCOMPARE(QFileInfo(movedPartial).size(), partialSize);
        QVERIFY(partialFilesUnder(oldRoot).isEmpty());

        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }, 60000));
        HomeDownloadPageFixture::settle();
        const QString video = QDir(newRoot).filePath("VideoDownloader");
        const QStringList files = QDir(video).entryList({"paused*.mp4"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // Equal digests prove that the part fetched before the pause and the part fetched after it
        // join without a gap or an overlap, which a size check could miss.
        QCOMPARE(digestOf(QDir(video).filePath(files.first())), digestOf(m_server.filePath("paused.mp4")));
        QVERIFY(partialFilesUnder(oldRoot).isEmpty());
        QVERIFY(partialFilesUnder(newRoot).isEmpty());
        QVERIFY(QDir(QDir(oldRoot).filePath("VideoDownloader")).entryList({"*.mp4"}, QDir::Files).isEmpty());
    }

    // The history follows the root and keeps what it knew of the other one.
    void historyComesBackWithTheOldRoot()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        const QString link = m_server.link(QStringLiteral("clip.mp4"));
        f->state()->setUrlAndDownload(link);
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }, 60000));
        HomeDownloadPageFixture::settle();
        const QList<NormalizedHistoryEntry> first = history();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().value("url"), link);

        SettingsWindow settings;
        QVERIFY(settings.choose(*m_picker, m_roots.filePath("empty root")));
        // Empty because the new root has no downloads of its own; the reset below shows that the
        // old entry was not deleted.
        QVERIFY(history().isEmpty());
        QVERIFY(settings.choose(*m_picker, std::nullopt));
        const QList<NormalizedHistoryEntry> back = history();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().value("path"), first.first().value("path"));
        QCOMPARE(back.first().value("title"), first.first().value("title"));
        QCOMPARE(back.first().value("url"), link);
    }
};

VELMO_TEST_MAIN(TestSettingsEndToEnd)
#include "tst_settings_end_to_end.moc"
