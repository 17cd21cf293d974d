/*
 * Runs the download page with a real engine process against a local web server and compares the
 * files it saves with the files served. The clips are made once with ffmpeg, and the server is
 * started once and slowed down so that a pause can land inside a transfer. Each test then builds
 * its own page, which cleanup() takes down again. Results are checked on several sides: the
 * banner, the files on disk, the history file and the registry.
 */
#include "home_download_page_fixture.h"
#include "test_support.h"

#include "library/active_download_card.h"
#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_text_block.h"
#include "home/download_status_banner.h"
#include "home/download_url_input_field.h"
#include "platform/app_paths.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>

namespace {

// Returns the raw SHA-256 digest, or an empty array when the file cannot be opened. A saved file
// that cannot be read therefore never matches the 32 bytes of a readable source.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the open file through to its end, so the clip is never held in memory as a whole.
    hash.addData(&file);
    return hash.result();
}

} // namespace

// The main download page with the real engine stand-in (yt-dlp) against a
// local, throttled HTTP server with Range support.
class TestHomeDownloadEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_served;
    QProcess m_server;
    // Ends with a slash, so the tests append a bare file name.
    QString m_base;
    std::unique_ptr<HomeDownloadPageFixture> f;

    // Makes a test picture with a tone of the given length and overwrites an earlier file of that
    // name. False means that ffmpeg did not end with 0.
    bool makeClip(const QString &name, int seconds)
    {
        const TestSupport::ProcessResult made = TestSupport::runProgram(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds), "-f", "lavfi", "-i",
                       QStringLiteral("sine=duration=%1").arg(seconds), "-c:v", "libx264", "-g", "25", "-pix_fmt",
                       "yuv420p", "-c:a", "aac", "-shortest", m_served.filePath(name)});
        return made.exitCode == 0;
    }

    // Reads the history from disk, not from the page's memory, so an entry counts once it has
    // really been written. A missing or unreadable file gives an empty array.
    QJsonArray history() const
    {
        QFile file(QDir(f->supportDir()).filePath(DesktopStorageService::historyFileName()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(makeClip("clip.mp4", 4));
        QVERIFY(makeClip("paused.mp4", 8));
        // This has to be set before the first page is made, as the engine is started on behalf of
        // a page.
        qputenv("VELMO_ENGINE_EXE",
                QDir(TestSupport::sourceDir()).filePath("desktop_engine/velmo_engine").toUtf8());
        // Slow enough that a pause lands in the middle of the second clip.
        m_server.start("/usr/bin/python3",
                       {QDir(TestSupport::sourceDir()).filePath("tests/fakes/range_http_server.py"), "--dir",
                        m_served.path(), "--port", "0", "--throttle-bytes-per-sec", "120000"});
        // Port 0 lets the system pick a free port, which the server prints as its first line.
        // Reading waits until a complete line is there; half a line would give a wrong port
        // number.
        QVERIFY(m_server.waitForStarted(10000));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return m_server.canReadLine(); }, 15000));
        const QByteArray port = m_server.readLine().trimmed();
        QVERIFY(!port.isEmpty());
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port));
    }

    // Waiting after the kill lets the process end before its QProcess and the folder it serves are
    // destroyed.
    void cleanupTestCase()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    void cleanup() { f.reset(); }

    // Paste, the download button of the field, "تحميل الآن" on the sheet.
    void pastedLinkIsDownloadedAndRecorded()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        const QString link = m_base + QStringLiteral("clip.mp4");
        QGuiApplication::clipboard()->setText(link);
        // On an empty field this button pastes the clipboard, and the pasted link is submitted at
        // once, so the next step can already be the sheet.
        QTest::mouseClick(f->view->urlField()->endButton(), Qt::LeftButton);
        QCOMPARE(f->view->urlField()->text(), link);
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }, 60000));
        HomeDownloadPageFixture::settle();

        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader"));
        QVERIFY(!f->view->statusBanner()->isError());
        const QString video = AppPaths::getVideoDownloadDirSync(false);
        const QStringList files = QDir(video).entryList({"*.mp4"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString path = QDir(video).filePath(files.first());
        QCOMPARE(digestOf(path), digestOf(m_served.filePath("clip.mp4")));
        const QJsonArray entries = history();
        QVERIFY(!entries.isEmpty());
        // Both paths are resolved first, so a symbolic link in the temporary folder's path cannot
        // make the same file look like two.
        QCOMPARE(QFileInfo(entries.first().toObject().value("path").toString()).canonicalFilePath(),
                 QFileInfo(path).canonicalFilePath());
        QVERIFY(!f->fields().isDownloading);
        QVERIFY(ActiveDownloadsService::instance().tasks().isEmpty());
    }

    // A link that answers 404 reads as not found, not as a private post: one
    // Arabic sentence, then the engine's detail on its own line.
    void missingLinkShowsTheNotFoundDialog()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        f->state()->setUrlAndDownload(m_base + QStringLiteral("status/404"));
        // The cast gives null both when no dialog came and when the child is of another type, so
        // one check covers both.
        auto *message = qobject_cast<AppTextBlock *>(f->waitForDialogChild("failureMessage"));
        QVERIFY(message);
        const QStringList lines = message->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("لم يُعثر على شيء في هذا الرابط، تأكد أنه صحيح وأن المحتوى ما زال منشوراً"));
        // U+2066 and U+2069 isolate the detail as left-to-right text; without them the Arabic
        // around it could reorder its Latin words and numbers.
        QVERIFY(lines[1].startsWith(QChar(0x2066)) && lines[1].endsWith(QChar(0x2069)));
        QVERIFY(lines[1].contains(QStringLiteral("HTTP Error 404")));
        QCOMPARE(f->topDialog()->titleLabel()->text(), QStringLiteral("تعذر فحص الرابط"));
        QVERIFY(f->saveScreenshot(QStringLiteral("inspection_failure_404")));
        QVERIFY(message->isVisible() && message->height() > 30);
    }

    // A custom root on a drive that is gone is not made again: the download
    // asks for another folder instead.
    void customRootOnAGoneDriveAsksForAFolder()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        // Neither "unplugged" nor the folder below it is ever created, which is how a drive that
        // is gone looks to the page.
        const QString gone = QDir(m_served.path()).filePath(QStringLiteral("unplugged/Videos"));
        AppPaths::setCustomDownloadsRoot(gone);
        f->state()->setUrlAndDownload(m_base + QStringLiteral("clip.mp4"));
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !f->fields().isDownloading && f->view->statusBanner()->isError(); }, 60000));
        // The custom root is cleared before the checks below, because a failed check returns at
        // once and would leave it set for the next test.
        AppPaths::setCustomDownloadsRoot(std::nullopt);
        QCOMPARE(f->view->statusBanner()->message(),
                 QStringLiteral("مجلد التنزيلات غير موجود، أعد توصيل القرص الذي يحمله أو اختر مجلداً آخر من الإعدادات"));
        // Looks at the parent folder, so even a partly rebuilt path would be noticed.
        QVERIFY(!QFileInfo::exists(QFileInfo(gone).absolutePath()));
    }

    // Paused in the middle and resumed: the finished file is the source, byte for byte.
    void pauseAndResumeGiveTheWholeFile()
    {
        f = std::make_unique<HomeDownloadPageFixture>();
        const QString link = m_base + QStringLiteral("paused.mp4");
        f->state()->setUrlAndDownload(link);
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().progress > 0.1; }, 60000));
        // A clip that is nearly done could finish before the pause takes effect, and the later
        // checks would then fail for a misleading reason.
        QVERIFY2(f->fields().progress < 0.9, "the download ended before the pause");

        // Created before the click, so the end of the paused run cannot be missed.
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }, 60000));
        HomeDownloadPageFixture::settle();
        QVERIFY(f->fields().isPaused);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم الإيقاف المؤقت للتحميل"));
        // The list keeps shared pointers to the tasks. The part file's path can therefore still be
        // read at the end, after the finished download has left the registry.
        const QList<ActiveDownloadTaskPtr> tasks = ActiveDownloadsService::instance().pausedTasks();
        QCOMPARE(tasks.size(), 1);
        QVERIFY(tasks.first()->partFilePath.endsWith(".part"));
        const qint64 partial = QFileInfo(tasks.first()->partFilePath).size();
        // More than nothing and less than the source shows that the pause really fell inside the
        // transfer, so the second run has something to continue.
        QVERIFY(partial > 0);
        QVERIFY(partial < QFileInfo(m_served.filePath("paused.mp4")).size());

        // The card's main button pauses a running download and resumes a paused one, so the same
        // click now continues it.
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }, 60000));
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader"));
        const QString video = AppPaths::getVideoDownloadDirSync(false);
        // The pattern must match the end of the name, so a leftover ending in ".part" is not
        // counted as a finished file.
        const QStringList files = QDir(video).entryList({"paused*.mp4"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(digestOf(QDir(video).filePath(files.first())), digestOf(m_served.filePath("paused.mp4")));
        QVERIFY(!QFileInfo::exists(tasks.first()->partFilePath));
    }
};

VELMO_TEST_MAIN(TestHomeDownloadEndToEnd)
#include "tst_home_download_end_to_end.moc"
