/*
 * Drives the process-wide download registry through loads, state changes and removals, inside a
 * temporary folder tree that is replaced before each test. Tests that load stored data write the
 * JSON list and the part files first, since both are read while the registry initializes. They
 * then compare two views of one state: the task objects in memory and the list written back to
 * disk. The registry outlives each test, so it is reset together with the folder lookup. Log
 * output is captured only around loads whose messages matter.
 */
#include "services/active_downloads_service.h"
#include "platform/app_paths.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

// Kept at namespace scope because a Qt message handler is a plain function pointer and can't carry
// a capture.
QStringList g_log;

// Takes messages of every severity, so an empty list after a load means that nothing at all was
// logged. Nothing is printed while it is installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log.append(message);
}

} // namespace

// Qt Test calls init() before each test function and each data row, so no row sees the files or
// tasks of the one before.
class TestActiveDownloadsService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // One instance serves all tests; tasks left in it would leak into the next test if restart()
    // didn't reset it.
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();

    QString root() const { return m_dir->filePath("dl"); }
    QString videoDir() const { return QDir(root()).filePath("VideoDownloader"); }
    // Joined by hand instead of asked of the service, so a renamed storage file or a moved folder
    // shows up as a failing test.
    QString storagePath() const { return QDir(m_dir->filePath("docs")).filePath("active_paused_downloads.json"); }

    // When opening fails, QVERIFY leaves only this helper: the test is marked as failed but its
    // body runs on. The parent folders come first because QFile doesn't create them.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The content is filler; the tests depend on the name, the folder and the size. The returned
    // path is the exact text that partFilePath is compared with.
    static QString makePart(const QString &dir, const QString &name, qint64 size)
    {
        const QString path = QDir(dir).filePath(name);
        writeFile(path, QByteArray(size, 'x'));
        return path;
    }

    // Reads the disk at each call, so comparing two results shows whether the registry wrote in
    // between. A file that can't be opened gives the same empty array as a stored empty list.
    QJsonArray storedTasks() const
    {
        QFile file(storagePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // The end of the name varies, so copies are found by wildcard. A folder that doesn't exist
    // gives an empty list.
    QStringList corruptCopies() const
    {
        return QDir(m_dir->filePath("docs")).entryList({"active_paused_downloads.json.corrupt-*"}, QDir::Files);
    }

    // A fresh process: folders looked up again, nothing loaded yet.
    void restart()
    {
        // The folders are set before the registry is reset, so it starts again with this test's
        // paths already in place.
        AppPaths::resetForTesting();
        AppPaths::initWith({m_dir->filePath("docs"), m_dir->filePath("support"), m_dir->filePath("tmp"), root()});
        registry.resetForTesting();
    }

    // Stored records and part files have to exist before this call, because init() reads them only
    // on its first run after a reset.
    void start()
    {
        restart();
        // Runs an event loop until the coroutine has ended, so tasks and files can be checked on
        // the next line.
        QCoro::waitFor(registry.init());
    }

    // A complete record with all 14 stored fields, written as a running download so that a restore
    // has to turn it into a paused one. The numbers agree: 10 of 100 bytes is progress 0.1 and
    // "10.0%".
    static QJsonObject storedTask(const QString &url, const QString &title)
    {
        return {{"url", url}, {"title", title}, {"thumbnailUrl", QJsonValue::Null}, {"partFilePath", ""},
                {"downloadedBytes", 10}, {"totalBytes", 100}, {"progress", 0.1}, {"percent", "10.0%"},
                {"speed", "1MiB/s"}, {"eta", "00:10"}, {"isPaused", false}, {"isDownloading", true},
                {"formatId", "137"}, {"timestamp", "2025-01-02T03:04:05.678"}};
    }

private slots:
    void init()
    {
        // The assignment deletes the previous folder with its files. restart() has to follow, as
        // it takes the new paths from m_dir.
        m_dir = std::make_unique<QTemporaryDir>();
        g_log.clear();
        restart();
    }

    void restoreMarksEveryTaskPausedWithDefaults()
    {
        // Has only a link and an unreadable time; title, percent and the rest must come from
        // defaults.
        QJsonObject bare{{"url", "https://b"}, {"timestamp", "not a time"}};
        writeFile(storagePath(), QJsonDocument(QJsonArray{storedTask("https://a", "First video"), bare}).toJson());
        // A second of slack keeps the later comparison clear of rounding, while still showing that
        // the unreadable time was replaced by the time of loading.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        start();

        const auto tasks = registry.tasks();
        QCOMPARE(tasks.size(), 2);
        for (const auto &task : tasks) {
            QVERIFY(task->isPaused);
            QVERIFY(!task->isDownloading);
        }
        QVERIFY(!registry.currentActiveTask());
        QCOMPARE(registry.pausedTasks().size(), 2);

        QCOMPARE(tasks[0]->title, QString("First video"));
        QCOMPARE(tasks[0]->formatId, std::optional<QString>("137"));
        QCOMPARE(tasks[0]->thumbnailUrl, std::optional<QString>());
        QCOMPARE(tasks[0]->downloadedBytes, 10);
        // The text has no zone, so both sides read it as local time and the result doesn't depend
        // on the machine's zone.
        QCOMPARE(tasks[0]->timestamp, QDateTime::fromString("2025-01-02T03:04:05.678", Qt::ISODateWithMs));
        QCOMPARE(tasks[1]->title, QString("مقطع فيديو"));
        QCOMPARE(tasks[1]->percent, QString("0.0%"));
        QVERIFY(tasks[1]->timestamp >= before);

        // The stored form after the restore: paused, a local time without a zone.
        const QJsonObject first = storedTasks().at(0).toObject();
        QCOMPARE(first.value("isPaused"), QJsonValue(true));
        QCOMPARE(first.value("isDownloading"), QJsonValue(false));
        QCOMPARE(first.value("thumbnailUrl"), QJsonValue(QJsonValue::Null));
        QCOMPARE(first.value("timestamp"), QJsonValue("2025-01-02T03:04:05.678"));
        // Null and empty fields are written too, so a saved record keeps the full shape that
        // storedTask() builds.
        QCOMPARE(first.keys().size(), 14);
    }

    void emptyFilesLoadNothingQuietly_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty list") << QByteArray("[]");
        // White space alone is not valid JSON, so the load has to treat a blank file as an empty
        // list before it can count as corrupt.
        QTest::newRow("white space") << QByteArray("  \n ");
    }

    void emptyFilesLoadNothingQuietly()
    {
        QFETCH(QByteArray, content);
        writeFile(storagePath(), content);
        // Installed only around the load; nullptr afterwards brings back Qt's default handler, so
        // other messages are printed as usual.
        qInstallMessageHandler(captureLog);
        start();
        qInstallMessageHandler(nullptr);
        QVERIFY(registry.tasks().isEmpty());
        QVERIFY(g_log.isEmpty());
        QVERIFY(corruptCopies().isEmpty());
    }

    void corruptFileIsKeptAside()
    {
        // Cut off inside the first object, so the document as a whole fails to parse and no single
        // record can be picked out.
        writeFile(storagePath(), "[{\"url\": \"https://a\",");
        qInstallMessageHandler(captureLog);
        start();
        qInstallMessageHandler(nullptr);
        QVERIFY(registry.tasks().isEmpty());
        QCOMPARE(g_log.size(), 1);
        QVERIFY(g_log[0].startsWith("[ACTIVE_DOWNLOADS_SERVICE]: Error loading storage: "));

        const QStringList copies = corruptCopies();
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(m_dir->filePath("docs")).filePath(copies[0]));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy holds the damaged input byte for byte, so it can't have been rebuilt from
        // parsed data.
        QCOMPARE(copy.readAll(), QByteArray("[{\"url\": \"https://a\","));
        QCOMPARE(storedTasks(), QJsonArray());
    }

    void badRecordIsSkippedAlone()
    {
        // Two kinds of bad record are used: an object whose byte count is text, and the bare
        // number 42. Good records stand on both sides, so a load that gave up at the first error
        // would lose the last one.
        QJsonObject bad = storedTask("https://bad", "Bad bytes");
        bad["downloadedBytes"] = "lots";
        const QJsonArray records{storedTask("https://a", "First video"), bad, 42,
                                 storedTask("https://c", "Third video")};
        writeFile(storagePath(), QJsonDocument(records).toJson());
        qInstallMessageHandler(captureLog);
        start();
        qInstallMessageHandler(nullptr);

        const auto tasks = registry.tasks();
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks[0]->url, QString("https://a"));
        QCOMPARE(tasks[1]->url, QString("https://c"));
        // Each skipped record gets its own message, but the file is copied only once for the whole
        // load.
        QCOMPARE(g_log.size(), 2);
        QCOMPARE(storedTasks().size(), 2);
        QCOMPARE(corruptCopies().size(), 1); // the skipped records survive in the copy
    }

    void strayPartFiles_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("adopted");
        // The limit is 20 * 1024 = 20480 bytes and includes that value; one byte less and the file
        // is ignored.
        QTest::newRow("20,480 bytes") << qint64(20480) << true;
        QTest::newRow("20,479 bytes") << qint64(20479) << false;
    }

    void strayPartFiles()
    {
        QFETCH(qint64, size);
        QFETCH(bool, adopted);
        // The title loses only the ".mp4.part" ending, so "My Clip.f137.mp4.part" becomes "My
        // Clip.f137".
        const QString path = makePart(QDir(videoDir()).filePath(".temp"), "My Clip.f137.mp4.part", size);
        // Far above the size limit, so only the missing .part ending keeps it out.
        makePart(root(), "notes.txt", 50000);
        makePart(QDir(root()).filePath("deeper"), "nested.mp4.part", 50000); // not searched
        start();

        if (!adopted) {
            QVERIFY(registry.tasks().isEmpty());
            QCOMPARE(storedTasks(), QJsonArray());
            return;
        }
        QCOMPARE(registry.tasks().size(), 1);
        const auto task = registry.tasks().at(0);
        QCOMPARE(task->title, QString("My Clip.f137"));
        // A file doesn't tell which link it came from, so an adopted task has an empty one and
        // can't be found by link later.
        QCOMPARE(task->url, QString());
        QCOMPARE(task->partFilePath, path);
        QCOMPARE(task->downloadedBytes, size);
        // With no known total the field shows a size instead of a share: 20480 / 1048576 is about
        // 0.02, printed as "0.0 MB".
        QCOMPARE(task->percent, QString("0.0 MB"));
        QVERIFY(task->isPaused);
        // The time is the file's own, not the time of loading.
        QCOMPARE(task->timestamp, QFileInfo(path).lastModified());

        const QJsonArray stored = storedTasks();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].toObject().value("title"), QJsonValue("My Clip.f137"));
        QCOMPARE(stored[0].toObject().value("percent"), QJsonValue("0.0 MB"));
        QCOMPARE(stored[0].toObject().value("url"), QJsonValue(""));
        QCOMPARE(stored[0].toObject().value("isPaused"), QJsonValue(true));
    }

    // A stored record can meet a part file by its path, by its title, or not at all. Four records
    // and one file that none of them claims give five tasks.
    void storedTasksMeetTheirFiles()
    {
        // In folder order: the video folder's .temp comes before the downloads root.
        const QString early = makePart(QDir(videoDir()).filePath(".temp"), "Long Series Name Ep 2.mp4.part", 30000);
        // Both names share the title's first 15 characters, "Long Series Nam". The episode number
        // comes later and can't tell them apart.
        const QString late = makePart(root(), "Long Series Name Ep 1.mp4.part", 40000);
        const QString known = makePart(videoDir(), "known.part", 1048576);
        makePart(videoDir(), "Short.mp4.part", 100); // too small to adopt, and "Short" is too short to match

        QJsonObject byTitle = storedTask("https://series", "Long Series Name Ep 1 (HD)");
        // Without a total, the 30000 bytes of the matched file can't become a percentage: 30000 /
        // 1048576 rounds to "0.0 MB".
        byTitle["totalBytes"] = 0;
        QJsonObject shortTitle = storedTask("https://short", "Short");
        QJsonObject byPath = storedTask("https://known", "Known");
        byPath["partFilePath"] = known;
        // The file's size replaces the stored 10 bytes, and 1048576 / 4194304 gives progress 0.25
        // and "25.0%".
        byPath["totalBytes"] = 4194304;
        QJsonObject gone = storedTask("https://gone", "Gone");
        gone["partFilePath"] = QDir(videoDir()).filePath("gone.part");
        writeFile(storagePath(), QJsonDocument(QJsonArray{byTitle, shortTitle, byPath, gone}).toJson());
        start();

        const auto tasks = registry.tasks();
        QCOMPARE(tasks.size(), 5);
        // The first 15 characters match both files: the first in folder order wins.
        QCOMPARE(tasks[0]->partFilePath, early);
        QCOMPARE(tasks[0]->downloadedBytes, 30000);
        QCOMPARE(tasks[0]->percent, QString("0.0 MB"));
        QCOMPARE(tasks[1]->partFilePath, QString());
        QCOMPARE(tasks[2]->downloadedBytes, 1048576);
        QCOMPARE(tasks[2]->progress, 0.25);
        QCOMPARE(tasks[2]->percent, QString("25.0%"));
        QCOMPARE(tasks[3]->downloadedBytes, 10); // its file is gone: unchanged, still listed
        QCOMPARE(tasks[4]->partFilePath, late);  // the unmatched one is adopted at the end
        QCOMPARE(tasks[4]->title, QString("Long Series Name Ep 1"));
    }

    // A download started before the stored list was read must not overwrite that list. The later
    // init() puts the stored tasks behind the new one, which stays running although restored tasks
    // become paused.
    void addBeforeLoadKeepsStoredTasks()
    {
        writeFile(storagePath(),
                  QJsonDocument(QJsonArray{storedTask("https://a", "First"), storedTask("https://b", "Second")})
                      .toJson());
        QCoro::waitFor(registry.markStarted("https://new", "New one", std::nullopt, std::nullopt));
        QCoro::waitFor(registry.init());

        const auto tasks = registry.tasks();
        QCOMPARE(tasks.size(), 3);
        QCOMPARE(tasks[0]->url, QString("https://new"));
        QVERIFY(tasks[0]->isDownloading);
        QCOMPARE(tasks[1]->url, QString("https://a"));
        QCOMPARE(storedTasks().size(), 3);
    }

    void markStartedAndCompleted()
    {
        start();
        QCoro::waitFor(registry.markStarted("https://a", "A video", "https://thumb", "22"));
        // The byte counts outrank the given text: 500 / 1000 appears as "50.0%", not "50%", and is
        // still there after the next start.
        QCoro::waitFor(registry.markPaused("https://a", "", 500, 1000, "50%"));
        // Starting a known link again reuses its task. The empty title and the absent thumbnail
        // keep the old values, while format "18" replaces "22".
        QCoro::waitFor(registry.markStarted("https://a", "", std::nullopt, "18"));
        auto task = registry.currentActiveTask();
        QVERIFY(task);
        QCOMPARE(task->title, QString("A video"));
        QCOMPARE(task->thumbnailUrl, std::optional<QString>("https://thumb"));
        QCOMPARE(task->formatId, std::optional<QString>("18"));
        QCOMPARE(task->downloadedBytes, 500);
        QCOMPARE(task->percent, QString("50.0%"));

        // An empty link never matches an existing task, so each of these two calls adds a task of
        // its own at the front.
        QCoro::waitFor(registry.markStarted("", "", std::nullopt, std::nullopt));
        QCoro::waitFor(registry.markStarted("", "", std::nullopt, std::nullopt));
        QCOMPARE(registry.tasks().size(), 3);
        QCOMPARE(registry.tasks().at(0)->url, QString());

        QSignalSpy changed(&registry, &ActiveDownloadsService::changed);
        // Completing an empty link removes neither of the two tasks without a link. The 2 signals
        // counted below cover both completions.
        QCoro::waitFor(registry.markCompleted(""));
        QCOMPARE(registry.tasks().size(), 3);
        QCoro::waitFor(registry.markCompleted("https://a"));
        QCOMPARE(registry.tasks().size(), 2);
        QCOMPARE(storedTasks().size(), 2);
        QCOMPARE(changed.count(), 2);
    }

    void markPausedNewTask_data()
    {
        QTest::addColumn<std::optional<qint64>>("downloaded");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<std::optional<QString>>("percent");
        // A value of -1 stands for no part file; from 0 up, a file of that size is created and its
        // path passed along.
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<QString>("expectedPercent");
        QTest::addColumn<double>("expectedProgress");
        const std::optional<qint64> none;
        const std::optional<QString> noText;
        QTest::newRow("nothing known") << none << none << noText << qint64(-1) << "متوقف مؤقتاً" << 0.0;
        // 5242880 / 1048576 = 5.0. Progress stays 0 because a size without a total says nothing
        // about the share done.
        QTest::newRow("bytes only") << std::optional<qint64>(5242880) << none << noText << qint64(-1) << "5.0 MB"
                                    << 0.0;
        QTest::newRow("bytes of total") << std::optional<qint64>(1048576) << std::optional<qint64>(4194304)
                                        << noText << qint64(-1) << "25.0%" << 0.25;
        // A given text is shown as it stands and isn't parsed back into a progress value.
        QTest::newRow("given percent") << none << none << std::optional<QString>("12%") << qint64(-1) << "12%"
                                       << 0.0;
        // The missing byte count comes from the file on disk: 2097152 / 4194304 = 0.5.
        QTest::newRow("bytes from the file") << none << std::optional<qint64>(4194304) << noText
                                             << qint64(2097152) << "50.0%" << 0.5;
    }

    void markPausedNewTask()
    {
        QFETCH(std::optional<qint64>, downloaded);
        QFETCH(std::optional<qint64>, total);
        QFETCH(std::optional<QString>, percent);
        QFETCH(qint64, fileBytes);
        QFETCH(QString, expectedPercent);
        QFETCH(double, expectedProgress);
        start();
        std::optional<QString> filePath;
        if (fileBytes >= 0)
            filePath = makePart(videoDir(), "clip.mp4.part", fileBytes);
        QCoro::waitFor(registry.markPaused("https://p", "Paused clip", downloaded, total, percent, filePath));
        const auto task = registry.tasks().at(0);
        QCOMPARE(task->percent, expectedPercent);
        QCOMPARE(task->progress, expectedProgress);
        QVERIFY(task->isPaused && !task->isDownloading);
        QCOMPARE(storedTasks().at(0).toObject().value("percent"), QJsonValue(expectedPercent));
    }

    // The task stands at "10%" before it is paused, so each expected text also shows that the
    // running value was replaced.
    void markPausedExistingTask_data()
    {
        QTest::addColumn<QString>("givenPercent");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<QString>("expectedPercent");
        QTest::newRow("own percent kept") << "45.2%" << qint64(-1) << "45.2%";
        // A zero percent gives way once the file has bytes: 3145728 / 1048576 = 3.0.
        QTest::newRow("zero percent, bytes on disk") << "0.0%" << qint64(3145728) << "3.0 MB";
        QTest::newRow("paused text, nothing known") << "متوقف مؤقتاً" << qint64(-1) << "متوقف مؤقتاً";
    }

    void markPausedExistingTask()
    {
        QFETCH(QString, givenPercent);
        QFETCH(qint64, fileBytes);
        QFETCH(QString, expectedPercent);
        start();
        QCoro::waitFor(registry.markStarted("https://e", "Existing", std::nullopt, std::nullopt));
        // Gives the task a speed; without it, the later check for an empty speed would prove
        // nothing. The two zeros leave bytes and total unknown.
        registry.updateProgress("https://e", 0.1, "10%", "2MiB/s", "00:05", 0, 0);
        std::optional<QString> filePath;
        if (fileBytes >= 0)
            filePath = makePart(videoDir(), "existing.part", fileBytes);
        QCoro::waitFor(registry.markPaused("https://e", "", std::nullopt, std::nullopt, givenPercent, filePath));
        const auto task = registry.tasks().at(0);
        QCOMPARE(registry.tasks().size(), 1);
        QCOMPARE(task->percent, expectedPercent);
        QCOMPARE(task->title, QString("Existing"));
        QCOMPARE(task->speed, QString());
        QVERIFY(task->isPaused && !task->isDownloading);
    }

    void progressEvents()
    {
        start();
        QSignalSpy changed(&registry, &ActiveDownloadsService::changed);
        // Neither event has a task to land on: this link is unknown, and the next event has no
        // link while nothing is running.
        registry.updateProgress("https://nobody", 0.3, "30%", "", "", 0, 0);
        registry.updateProgress("", 0.3, "30%", "", "", 0, 0);
        QCOMPARE(changed.count(), 0);

        // The order fixes the indexes used below: the task started later goes to the front, which
        // leaves this one at index 1.
        QCoro::waitFor(registry.markPaused("https://other", "Other", 100, 1000, std::nullopt));
        QCoro::waitFor(registry.markStarted("https://run", "Running", std::nullopt, std::nullopt));
        // Drops the signals of the two calls above, so the counts that follow belong to progress
        // alone.
        changed.clear();

        // A line of a link without a task (a replaced download's late line)
        // moves nothing, not even the running task.
        registry.updateProgress("https://replaced", 0.9, "90%", "9MiB/s", "00:01", 900, 1000);
        // Refers to the live task, so the checks below see later updates through it without
        // fetching it again.
        const auto running = registry.currentActiveTask();
        QCOMPARE(running->percent, QString("0.0%"));
        QCOMPARE(running->totalBytes, 0);
        QCOMPARE(changed.count(), 0);

        // A line without a link lands on the running task.
        registry.updateProgress("", 0.5, "50%", "1MiB/s", "00:09", 0, 1000000);
        QCOMPARE(running->url, QString("https://run"));
        QCOMPARE(running->percent, QString("50%"));
        QCOMPARE(running->totalBytes, 1000000);
        QCOMPARE(running->speed, QString("1MiB/s"));
        QCOMPARE(changed.count(), 1);

        // Its own event: the event's percent, and the bytes from the fraction.
        registry.updateProgress("https://run", 0.5, "50%", "1MiB/s", "00:09", 0, 1000000);
        // The event reports 0 bytes, so they are worked out from the fraction: 0.5 * 1000000 =
        // 500000.
        QCOMPARE(running->downloadedBytes, 500000);
        QCOMPARE(running->percent, QString("50%"));
        // Now the bytes are given and the total is 0, so the earlier 1000000 stays in use: 600000
        // / 1000000 gives "60.0%" in place of the event's "60%".
        registry.updateProgress("https://run", 0.6, "60%", "1MiB/s", "00:08", 600000, 0);
        QCOMPARE(running->percent, QString("60.0%"));

        // Progress finds a paused task by its link and marks it running; the file is untouched.
        const QJsonArray before = storedTasks();
        registry.updateProgress("https://other", 0.2, "20%", "", "", 200, 0);
        const auto other = registry.tasks().at(1);
        QVERIFY(other->isDownloading && !other->isPaused);
        QCOMPARE(other->progress, 0.2);
        // Both sides come from disk, so their equality shows that progress changes memory only,
        // even when it flips the paused and running flags.
        QCOMPARE(storedTasks(), before);
    }

    // A file is deleted only if it is an ordinary .part file under the downloads root. The task
    // leaves the list in every case, whatever happens to its file.
    void removeTaskDeletesOnlyPartFilesInsideTheRoot()
    {
        start();
        QTemporaryDir outside;
        const QString inside = makePart(videoDir(), "inside.mp4.part", 10);
        const QString notPart = makePart(videoDir(), "finished.mp4", 10);
        const QString elsewhere = makePart(outside.path(), "elsewhere.part", 10);
        const QString link = QDir(videoDir()).filePath("link.part");
        // The link has a .part name and lies inside the root but points outside, so its own path
        // alone would pass the check. Both the link and its target have to stay.
        QVERIFY(QFile::link(elsewhere, link));
        for (const QString &path : {inside, notPart, elsewhere, link})
            QCoro::waitFor(registry.markPaused("https://" + QFileInfo(path).fileName(), "t", 1, 2, std::nullopt, path));
        // No file exists at this path; the task must still be removable.
        QCoro::waitFor(registry.markPaused("https://gone", "t", 1, 2, std::nullopt,
                                           QDir(videoDir()).filePath("gone.part")));
        QCOMPARE(registry.tasks().size(), 5);

        for (const auto &task : registry.tasks())
            QCoro::waitFor(registry.removeTask(task));
        QVERIFY(registry.tasks().isEmpty());
        QCOMPARE(storedTasks(), QJsonArray());
        QVERIFY(!QFile::exists(inside));
        QVERIFY(QFile::exists(notPart));
        QVERIFY(QFile::exists(elsewhere));
        // isSymLink() looks at the link itself, whereas QFile::exists() would follow it to the
        // target.
        QVERIFY(QFileInfo(link).isSymLink());
    }

    void secondInitDoesNothing()
    {
        start();
        QCoro::waitFor(registry.markStarted("https://a", "A video", std::nullopt, std::nullopt));
        // At 30000 bytes the file is over the adoption limit, so a second search would add it and
        // make two tasks.
        makePart(root(), "later.part", 30000);
        QCoro::waitFor(registry.init());
        QCOMPARE(registry.tasks().size(), 1);
        // A second restore would have marked the task as paused.
        QVERIFY(registry.tasks().at(0)->isDownloading);
    }
};

VELMO_TEST_MAIN(TestActiveDownloadsService)
#include "tst_active_downloads_service.moc"
