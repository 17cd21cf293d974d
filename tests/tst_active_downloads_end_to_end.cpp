/*
 * Runs two user journeys: a download paused, carried through an app restart and resumed to the
 * end, and a paused partial saved as a video, once with a working FFmpeg and once with a failing
 * one. The server and the engine path are set up once for the run, while each test builds its own
 * app through startApp and reaches the paused state through downloadAndPause. From there it clicks
 * the page's cards and checks three places against each other: the page, the process-wide services
 * and the files on disk. Work finishes asynchronously, so every step waits for a visible result
 * before the next one reads anything.
 */
#include "home_download_page_fixture.h"
#include "range_server.h"
#include "shown_toasts.h"
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_toast.h"
#include "library/active_download_card.h"
#include "library/active_downloads_screen.h"
#include "platform/app_paths.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/detached_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// A file that cannot be opened reads as empty, just like an empty one, so two missing files would
// compare equal. The tests check beforehand that at least one side exists and has a name or a
// size.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The current-downloads page on the whole road: the engine stand-in (yt-dlp)
// against a throttled local HTTP server with Range support, and real FFmpeg.
class TestActiveDownloadsEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<RangeServer> m_server;
    // Owns the running app; startApp replaces it and cleanup drops it. The page pointer below is
    // only borrowed and must not be used once this is reset.
    std::unique_ptr<HomeDownloadPageFixture> f;
    ActiveDownloadsScreen *m_page = nullptr;

    // The app on root, with the current-downloads page wired to the main
    // download page as the home screen wires it.
    void startApp(const QString &root)
    {
        f = std::make_unique<HomeDownloadPageFixture>(QSize(760, 900), root);
        HomeDownloadViewState *state = f->state();
        ActiveDownloadsScreen::Handlers handlers;
        // The handlers hold the raw state pointer taken from the fixture, not this test object, so
        // after a restart the new page needs handlers built from the new fixture's state.
        handlers.onPause = [state] { startDetached(state->pauseDownload(), "pause"); };
        handlers.onCancel = [state] { startDetached(state->cancelDownload(), "cancel"); };
        handlers.onResume = [state](ActiveDownloadTaskPtr task) { state->resumeTaskDirectly(std::move(task)); };
        m_page = new ActiveDownloadsScreen(handlers);
        f->nav->push(m_page);
        HomeDownloadPageFixture::settle();
    }

    // Starts the link and pauses it part-way from the current-downloads page.
    bool downloadAndPause(const QString &link)
    {
        // Returns false at the first step that fails, because QVERIFY cannot be used in a function
        // returning a value; the caller wraps the call in QVERIFY to stop the test.
        f->state()->setUrlAndDownload(link);
        if (!f->tapDialogChild("confirmButton"))
            return false;
        // Progress is a fraction, so this waits for more than 15 % and guarantees that there are
        // bytes to keep when the pause arrives.
        if (!HomeDownloadPageFixture::waitFor([&] { return f->fields().progress > 0.15; }, 60000))
            return false;
        // The spy exists before the click, so a run that ends quickly is still counted.
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QWidget *pause = m_page->runningCard()->pauseButton();
        QTest::mouseClick(pause, Qt::LeftButton, {}, pause->rect().center());
        if (!HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }, 60000))
            return false;
        HomeDownloadPageFixture::settle();
        // The page and the registry must agree: the page says paused, and the registry holds
        // exactly one paused task.
        return f->fields().isPaused && ActiveDownloadsService::instance().pausedTasks().size() == 1;
    }

    QStringList toasts() const { return shownToasts(f->nav); }

    // An unreadable file and invalid JSON both give an empty array, so the caller's check for
    // entries covers either case.
    QJsonArray history() const
    {
        QFile file(QDir(f->supportDir()).filePath(DesktopStorageService::historyFileName()));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<RangeServer>();
        QVERIFY(m_server->makeClip("long.mp4", 8));
        QVERIFY(m_server->makeClip("partial.mp4", 8));
        qputenv("VELMO_ENGINE_EXE", QDir(TestSupport::sourceDir()).filePath("desktop_engine/velmo_engine").toUtf8());
        QVERIFY(m_server->start(120000));
    }

    void cleanupTestCase() { m_server.reset(); }

    // Qt Test calls this after a failed test too, so the failing FFmpeg set by one test cannot
    // reach the next. The variable is removed before the service is reset, so nothing read after
    // the reset sees it.
    void cleanup()
    {
        f.reset();
        m_page = nullptr;
        qunsetenv("VELMO_FFMPEG_PATH");
        DesktopFfmpegService::instance().resetForTesting();
    }

    // Paused, the app restarted, resumed from the current-downloads page:
    // the file is the source byte for byte, the task is gone and the
    // history has it.
    void resumeAfterARestart()
    {
        QTemporaryDir root;
        startApp(root.path());
        QVERIFY(downloadAndPause(m_server->link("long.mp4")));
        const QString part = ActiveDownloadsService::instance().pausedTasks().first()->partFilePath;
        QVERIFY(QFileInfo(part).size() > 0);

        // The first app is destroyed before the second is built. The assignment in startApp alone
        // would construct the new fixture while the old one was still alive. Both get the same
        // root, which is how the paused task carries over.
        f.reset();
        startApp(root.path());
        QCOMPARE(m_page->pausedCards().size(), 1);
        QCOMPARE(m_page->pausedCards().first()->task()->partFilePath, part);
        QTest::mouseClick(m_page->pausedCards().first()->resumeButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }, 90000));
        HomeDownloadPageFixture::settle();

        const QString video = AppPaths::getVideoDownloadDirSync(false);
        const QStringList files = QDir(video).entryList({"*.mp4"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // Comparing whole contents catches a resume that repeats or skips bytes at the point of
        // the pause, which a size or playability check could miss.
        QCOMPARE(contentOf(QDir(video).filePath(files.first())), contentOf(m_server->filePath("long.mp4")));
        QVERIFY(ActiveDownloadsService::instance().tasks().isEmpty());
        QVERIFY(m_page->emptyCard()->isVisibleTo(m_page));
        const QJsonArray entries = history();
        QVERIFY(!entries.isEmpty());
        QCOMPARE(QFileInfo(entries.first().toObject().value("path").toString()).fileName(), files.first());
    }

    // Save-as-video of a paused partial with real FFmpeg gives an MP4 that
    // FFprobe reads, listed in VideoDownloader's history; with an FFmpeg
    // that fails, the copy is the partial file byte for byte.
    void saveAsVideoOfAPartial()
    {
        startApp({});
        QVERIFY(downloadAndPause(m_server->link("partial.mp4")));
        const QString part = ActiveDownloadsService::instance().pausedTasks().first()->partFilePath;
        // 51200 bytes is the smallest partial that save-as-video passes on to FFmpeg; a smaller
        // one would end in a different toast.
        QVERIFY(QFileInfo(part).size() >= 51200);

        QTest::mouseClick(m_page->pausedCards().first()->recoverButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor(
            [&] { return toasts().contains(QStringLiteral("تم استخراج وحفظ الجزء المحمّل بنجاح كفيديو صالح")); }, 60000));
        const QDir video(AppPaths::getVideoDownloadDirSync(false));
        QStringList made = video.entryList({QStringLiteral("مسترجع_*.mp4")}, QDir::Files);
        QCOMPARE(made.size(), 1);
        const QString remuxed = video.filePath(made.first());
        // These options make ffprobe print the bare duration. Text that is no number converts to
        // 0, so the check for more than 0.5 rejects that as well.
        const TestSupport::ProcessResult probe = TestSupport::runProgram(
            "ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", remuxed});
        QCOMPARE(probe.exitCode, 0);
        QVERIFY(probe.standardOutput.trimmed().toDouble() > 0.5);
        const QList<NormalizedHistoryEntry> listed = QCoro::waitFor(DownloadService::instance().getHistory());
        bool found = false;
        for (const NormalizedHistoryEntry &entry : listed)
            found = found || QFileInfo(entry.value("path")).fileName() == made.first();
        QVERIFY(found);
        // Saving leaves the partial and its task in place, and the second half depends on it: it
        // presses the same button on the same source.
        QVERIFY(QFile::exists(part));
        QCOMPARE(ActiveDownloadsService::instance().pausedTasks().size(), 1);

        const QString failing = QDir(f->supportDir()).filePath("ffmpeg-fails");
        QVERIFY(TestSupport::writeShellScript(failing, "#!/bin/sh\nexit 1\n"));
        qputenv("VELMO_FFMPEG_PATH", failing.toUtf8());
        DesktopFfmpegService::instance().resetForTesting();
        QTest::mouseClick(m_page->pausedCards().first()->recoverButton(), Qt::LeftButton);
        // This text differs from the first toast, so a message left from the first save cannot end
        // the wait early.
        QVERIFY(HomeDownloadPageFixture::waitFor(
            [&] { return toasts().contains(QStringLiteral("تم نسخ الجزء المتاح بنجاح إلى مجلد التنزيلات")); }, 60000));
        made = video.entryList({QStringLiteral("مسترجع_*.mp4")}, QDir::Files);
        QCOMPARE(made.size(), 2);
        // Both saved files match the name pattern; taking out the first leaves the plain copy to
        // compare.
        made.removeAll(QFileInfo(remuxed).fileName());
        QCOMPARE(contentOf(video.filePath(made.first())), contentOf(part));
    }
};

VELMO_TEST_MAIN(TestActiveDownloadsEndToEnd)
#include "tst_active_downloads_end_to_end.moc"
