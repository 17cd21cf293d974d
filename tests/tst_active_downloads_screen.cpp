/*
 * Tests the current-downloads page at two levels. The static model functions get made-up inputs
 * and tasks and need no page, while the other tests open the real page over the download page with
 * openPage. Paused cards come from storeTasks, which writes the registry's file and reloads it,
 * and the tests then tap buttons and wait for toasts, files or registry changes. Save-as-video
 * runs through scriptedRun instead of FFmpeg, steered by the ScriptedFfmpeg that init renews for
 * each test, and the cancel test plays a scripted engine conversation.
 */
#include "fake_engine_scenario.h"
#include "home_download_page_fixture.h"
#include "shown_toasts.h"
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "library/active_downloads_screen.h"
#include "library/library_page_bar.h"
#include "platform/app_paths.h"
#include "platform/detached_task.h"
#include "services/history_refresh.h"
#include "services/partial_video_recovery.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QCoroTimer>
#include <QSignalSpy>

namespace {

const QString kLink = QStringLiteral("https://media.test/clip.mp4");

// The task is always marked paused and always has the shared link. Tests needing something else
// change the result, as the delete test does when it clears the link.
std::shared_ptr<ActiveDownloadTask> taskOf(qint64 downloaded, qint64 total, const QString &percent, double progress = 0,
                             const QString &part = {})
{
    auto task = std::make_shared<ActiveDownloadTask>();
    task->url = kLink;
    task->title = QStringLiteral("مقطع");
    task->downloadedBytes = downloaded;
    task->totalBytes = total;
    task->percent = percent;
    task->progress = progress;
    task->partFilePath = part;
    task->isPaused = true;
    return task;
}

// Creates the parent folder first, which a source in ".temp" relies on. Returns false when the
// file cannot be opened or is written short; the fill character lets a test tell two files apart
// by content.
bool writeBytes(const QString &path, qint64 size, char fill = 'x')
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(size, fill)) == size;
}

// Gives an empty array for an unreadable file, so a comparison proves something only when one side
// is known to hold bytes.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The FFmpeg step of save-as-video, scripted: what it was given, whether it
// writes its output, what it answers, and whether it holds its answer.
struct ScriptedFfmpeg
{
    QList<QStringList> runs;
    QByteArray writes; // written to the output when not empty
    bool answer = true;
    // While this is set and "released" is not, a run records its arguments and writes its output
    // but does not finish, which lets a test act in the middle of a save.
    bool hold = false;
    bool released = false;
};
// The runner is a free function and carries no state, so it reaches the current test's script
// through this pointer. It must point at a live script before any save starts; init sees to that.
ScriptedFfmpeg *g_ffmpeg = nullptr;

// Arguments are taken by value, so they stay alive in the coroutine while it is suspended. The run
// is recorded before any wait, so a held run is already visible in "runs".
QCoro::Task<bool> scriptedRun(QStringList arguments)
{
    g_ffmpeg->runs.append(arguments);
    if (!g_ffmpeg->writes.isEmpty()) {
        // The last argument is the output path, as in a real FFmpeg command. The file closes at
        // the end of this block, so its content is on disk before the answer is given.
        QFile out(arguments.last());
        out.open(QIODevice::WriteOnly);
        out.write(g_ffmpeg->writes);
    }
    // Sleeping in short steps hands control back to the event loop, so the test can go on tapping
    // while the run is held.
    while (g_ffmpeg->hold && !g_ffmpeg->released)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return g_ffmpeg->answer;
}

// Wraps a result in the success envelope used for the scripted engine's replies.
QJsonObject ok(const QJsonObject &result)
{
    return QJsonObject{{"ok", true}, {"result", result}};
}

} // namespace

// The current-downloads page: its running section and paused cards, save-as-
// video, delete, and cancel against the fake engine.
class TestActiveDownloadsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<HomeDownloadPageFixture> f;
    ActiveDownloadsScreen *m_screen = nullptr;
    QList<int> m_tabs;
    QList<ActiveDownloadTaskPtr> m_resumed;
    ScriptedFfmpeg m_ffmpeg;

    // The page over the main download page, wired as the home screen wires it.
    void openPage()
    {
        f = std::make_unique<HomeDownloadPageFixture>(QSize(760, 900));
        ActiveDownloadsScreen::Handlers handlers;
        HomeDownloadViewState *state = f->state();
        handlers.onPause = [state] { startDetached(state->pauseDownload(), "pause"); };
        handlers.onCancel = [state] { startDetached(state->cancelDownload(), "cancel"); };
        // Resume is only recorded, not carried out, so tests can check which task was handed over
        // without starting a download.
        handlers.onResume = [this](ActiveDownloadTaskPtr task) { m_resumed.append(task); };
        handlers.onTabSelected = [this](int slot) { m_tabs.append(slot); };
        m_screen = new ActiveDownloadsScreen(handlers);
        const auto feed = [this, state] {
            const HomeDownloadFields &fields = state->fields();
            // The values are matched to the fields of Inputs by position, so their order here has
            // to follow the order in that struct.
            m_screen->setInputs({fields.isDownloading, fields.isPaused, fields.statusMessage, fields.progress,
                                 fields.percentText, fields.speedText, fields.etaText});
        };
        // The screen is the context object, so the connection ends with it and the lambda never
        // runs on a deleted page. Until the first change signal the page keeps its default inputs.
        connect(state, &HomeDownloadViewState::changed, m_screen, feed);
        f->nav->push(m_screen);
        HomeDownloadPageFixture::settle();
    }

    // Stored paused tasks, loaded as at start-up.
    void storeTasks(const QList<ActiveDownloadTaskPtr> &tasks)
    {
        // Goes through the stored file rather than adding tasks directly, so loading is exercised
        // too. Tests call it after openPage, and the open page then shows the new cards.
        QJsonArray stored;
        for (const ActiveDownloadTaskPtr &task : tasks)
            stored.append(task->toJson());
        QFile file(QDir(AppPaths::documentsDirSync()).filePath(ActiveDownloadsService::storageFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
        // Closing flushes the text, so the load below reads the complete file.
        file.close();
        // The registry outlives single tests and may already be loaded; it is reset first so that
        // init reads the file just written.
        ActiveDownloadsService::instance().resetForTesting();
        QCoro::waitFor(ActiveDownloadsService::instance().init());
        HomeDownloadPageFixture::settle();
    }

    QStringList toasts() const { return shownToasts(f->nav); }

    // Clicks the centre and then lets the page settle, so direct effects can be checked at once.
    // Slower work such as saving or deleting still needs a QTRY check.
    static void tap(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        HomeDownloadPageFixture::settle();
    }

    QString partIn(const QString &folder, const QString &name) const
    {
        return QDir(folder).filePath(name);
    }

private slots:
    // Qt Test uses one object for all tests, so recorded taps and resumes would otherwise carry
    // over. The script is overwritten in place and then published through the global pointer
    // before the runner is installed.
    void init()
    {
        m_tabs.clear();
        m_resumed.clear();
        m_ffmpeg = ScriptedFfmpeg{};
        g_ffmpeg = &m_ffmpeg;
        PartialVideoRecovery::setRunnerForTesting(scriptedRun);
    }

    // The scripted runner is taken out before the app goes, and the page pointer is cleared
    // because the page does not outlive the app.
    void cleanup()
    {
        PartialVideoRecovery::setRunnerForTesting({});
        f.reset();
        m_screen = nullptr;
    }

    // Either source is enough to show the section, the page's own download or a running registry
    // task, but a paused page hides it whatever the other two say.
    void runningSection_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("registryRunning");
        QTest::addColumn<bool>("shown");
        QTest::newRow("idle") << false << false << false << false;
        QTest::newRow("page downloading") << false << true << false << true;
        QTest::newRow("registry running") << false << false << true << true;
        QTest::newRow("page paused, registry running") << true << false << true << false;
        QTest::newRow("paused and downloading") << true << true << true << false;
    }
    void runningSection()
    {
        QFETCH(bool, paused);
        QFETCH(bool, downloading);
        QFETCH(bool, registryRunning);
        QFETCH(bool, shown);
        ActiveDownloadsScreen::Inputs inputs;
        inputs.isPaused = paused;
        inputs.isDownloading = downloading;
        // The registry's side is decided by whether there is a task at all: taskOf marks this one
        // paused, and the "registry running" row still expects the section to show.
        const ActiveDownloadTaskPtr current = registryRunning ? taskOf(0, 0, {}) : nullptr;
        QCOMPARE(ActiveDownloadsScreen::showsRunningSection(inputs, current), shown);
    }

    // Covers the three origins of the card's text: the page's inputs when there is no task, the
    // task when the inputs are blank, and fixed wording when there is neither. A progress of 0.457
    // without percent text becomes "45.7%", and a missing speed reads "--".
    void runningCard()
    {
        ActiveDownloadsScreen::Inputs inputs;
        inputs.progress = 0.457;
        inputs.statusMessage = QStringLiteral("المرحلة 2/2: دمج");
        ActiveDownloadsScreen::RunningModel model = ActiveDownloadsScreen::runningModel(inputs, nullptr);
        QCOMPARE(model.percent, QStringLiteral("45.7%"));
        QCOMPARE(model.title, inputs.statusMessage);
        QCOMPARE(model.stage, QStringLiteral("جاري الدمج والمعالجة (المرحلة 2/2)"));
        QVERIFY(model.speedLine.contains(QStringLiteral("السرعة: --")));

        auto task = std::make_shared<ActiveDownloadTask>();
        task->title = QStringLiteral("العنوان");
        task->percent = QStringLiteral("12.0%");
        task->speed = QStringLiteral("2.0 MB/s");
        // Clears the first half's status and progress, so that everything checked next can only
        // come from the task.
        inputs = {};
        model = ActiveDownloadsScreen::runningModel(inputs, task);
        QCOMPARE(model.percent, QStringLiteral("12.0%"));
        QCOMPARE(model.title, QStringLiteral("العنوان"));
        QCOMPARE(model.stage, QStringLiteral("جارِ التحميل الآن"));
        QVERIFY(model.speedLine.contains(QStringLiteral("2.0 MB/s")));
        QCOMPARE(ActiveDownloadsScreen::runningModel({}, nullptr).title,
                 QStringLiteral("جاري تنزيل ملف الوسائط بأقصى سرعة..."));
    }

    // A megabyte is 1048576 bytes here, so 2097152 of 8388608 gives "2.0 MB / 8.0 MB" and 25.0%.
    // Without a total, a real stored percent is kept, while "0.0%" or a paused text gives way to
    // the size once there are bytes: 3145728 becomes the badge "3.0 MB".
    void pausedCard_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("storedProgress");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("sizeLine");
        QTest::addColumn<double>("progress");
        QTest::newRow("nothing yet") << 0LL << 0LL << "متوقف مؤقتاً" << 0.0 << "متوقف مؤقتاً" << "0.0 MB" << 0.0;
        QTest::newRow("measured") << 2097152LL << 8388608LL << "" << 0.0 << "25.0%" << "2.0 MB / 8.0 MB" << 0.25;
        QTest::newRow("stored percent") << 0LL << 0LL << "45.2%" << 0.452 << "45.2%" << "0.0 MB" << 0.452;
        QTest::newRow("placeholder percent") << 3145728LL << 0LL << "0.0%" << 0.0 << "3.0 MB" << "3.0 MB" << 0.0;
        QTest::newRow("paused text") << 1048576LL << 0LL << "متوقف" << 0.0 << "1.0 MB" << "1.0 MB" << 0.0;
        // 9000000 bytes is 8.6 MB of 8.0; the size line shows that as it is, but percent and
        // progress stop at 100.0% and 1.0.
        QTest::newRow("past the total") << 9000000LL << 8388608LL << "" << 0.0 << "100.0%" << "8.6 MB / 8.0 MB" << 1.0;
    }
    void pausedCard()
    {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        QFETCH(double, storedProgress);
        const ActiveDownloadsScreen::PausedModel model =
            ActiveDownloadsScreen::pausedModel(*taskOf(downloaded, total, percent, storedProgress));
        // QTEST compares with the named column of the current row, so these names must match those
        // in the data function.
        QTEST(model.percent, "badge");
        QTEST(model.sizeLine, "sizeLine");
        QTEST(model.progress, "progress");
    }

    // A partial file longer than the stored count counts.
    void pausedCardReadsThePartialFile()
    {
        QTemporaryDir dir;
        const QString part = dir.filePath("a.mp4.part");
        QVERIFY(writeBytes(part, 2097152));
        // The file has 2097152 bytes and the stored count only 1024. Of 8388608 the file makes
        // 25.0%, where the stored count would round to 0.0%.
        QCOMPARE(ActiveDownloadsScreen::pausedModel(*taskOf(1024, 8388608, {}, 0, part)).percent, QStringLiteral("25.0%"));
    }

    void emptyPageAndItsButtons()
    {
        openPage();
        QVERIFY(m_screen->emptyCard()->isVisibleTo(m_screen));
        QVERIFY(!m_screen->runningCard()->isVisibleTo(m_screen));
        QCOMPARE(m_screen->pageBar()->title(), QStringLiteral("التحميلات الحالية والمؤقتة"));
        tap(m_screen->emptyCardButton());
        tap(reinterpret_cast<QWidget *>(m_screen->pageBar()->actionButton()));
        // Both buttons lead to the same place, so slot 0 is reported twice, once for each tap.
        QCOMPARE(m_tabs, (QList<int>{0, 0}));
        // The menu opens the page's own drawer, at this width too.
        tap(reinterpret_cast<QWidget *>(m_screen->pageBar()->menuButton()));
        QVERIFY(f->nav->isDrawerOpen());
    }

    // With the download page paused while the registry still runs its only
    // task, nothing shows below the bar, not even the empty card.
    void pausedPageHidesTheRunningTask()
    {
        openPage();
        // Starts the task in the registry alone, with no download on the page, so the card that
        // appears can only come from the registry.
        QCoro::waitFor(ActiveDownloadsService::instance().markStarted(kLink, QStringLiteral("جارٍ"), std::nullopt, std::nullopt));
        HomeDownloadPageFixture::settle();
        QVERIFY(m_screen->runningCard()->isVisibleTo(m_screen));
        QCOMPARE(m_screen->runningCard()->model().title, QStringLiteral("جارٍ"));
        ActiveDownloadsScreen::Inputs inputs;
        inputs.isPaused = true;
        m_screen->setInputs(inputs);
        QVERIFY(!m_screen->runningCard()->isVisibleTo(m_screen));
        QVERIFY(!m_screen->emptyCard()->isVisibleTo(m_screen));
        QVERIFY(m_screen->pausedCards().isEmpty());
    }

    void pausedCardsResumeAndDelete()
    {
        openPage();
        const QString video = AppPaths::getVideoDownloadDirSync(true);
        const QString part = partIn(video, "first.mp4.part");
        QVERIFY(writeBytes(part, 30000));
        // This second task has no link and names a file that does not exist, yet it still gets a
        // card, which is why the header counts two.
        auto adopted = taskOf(0, 0, QStringLiteral("متوقف مؤقتاً"));
        adopted->url.clear();
        adopted->partFilePath = partIn(video, "gone.part");
        storeTasks({taskOf(30000, 60000, {}, 0, part), adopted});
        // Cards follow the stored order, so index 0 is the task with a link and a real file and
        // index 1 the one without.
        const QList<PausedTaskCard *> cards = m_screen->pausedCards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(m_screen->pausedHeader()->text(), QStringLiteral("مقاطع موقوفة مؤقتاً جاهزة للاستئناف (2)"));
        QVERIFY(!m_screen->emptyCard()->isVisibleTo(m_screen));

        // A task without a link cannot be resumed: the download page ignores it.
        tap(cards[1]->resumeButton());
        QVERIFY(m_resumed.isEmpty());
        tap(cards[0]->resumeButton());
        QCOMPARE(m_resumed.size(), 1);
        QCOMPARE(m_resumed.first()->url, kLink);

        // Delete: no question, the task and its partial file go.
        tap(cards[0]->deleteButton());
        // Deleting runs on after the tap, so the registry is polled first; the file and the card
        // are checked once the task has gone.
        QTRY_COMPARE(ActiveDownloadsService::instance().tasks().size(), 1);
        QVERIFY(!QFile::exists(part));
        QTRY_COMPARE(m_screen->pausedCards().size(), 1);
        QVERIFY(f->nav->routes().isEmpty());
    }

    // 51,199 bytes is too few; 51,200 goes on to FFmpeg with the index first.
    void saveAsVideoThreshold()
    {
        openPage();
        const QString video = AppPaths::getVideoDownloadDirSync(true);
        const QString small = partIn(video, "small.mp4.part");
        const QString enough = partIn(video, "enough.mp4.part");
        QVERIFY(writeBytes(small, 51199));
        QVERIFY(writeBytes(enough, 51200));
        storeTasks({taskOf(51199, 0, {}, 0, small)});
        tap(m_screen->pausedCards().first()->recoverButton());
        QTRY_VERIFY(toasts().contains(QStringLiteral("الملف الجزئي صغير جداً ولا يحتوي على إطارات كافية بعد")));
        // The refusal comes before FFmpeg: no run was recorded at all.
        QVERIFY(m_ffmpeg.runs.isEmpty());

        m_ffmpeg.writes = "remuxed";
        QFile::remove(small); // else adopted as a stray partial file
        storeTasks({taskOf(51200, 0, {}, 0, enough)});
        // Set up before the tap, so the single history refresh expected from one successful save
        // is not missed.
        QSignalSpy history(&HistoryRefresh::counter(), &ObservableBase::changed);
        tap(m_screen->pausedCards().first()->recoverButton());
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم استخراج وحفظ الجزء المحمّل بنجاح كفيديو صالح")));
        QCOMPARE(m_ffmpeg.runs.size(), 1);
        const QStringList arguments = m_ffmpeg.runs.first();
        // The expected command is -y, -i, source, -c copy, -movflags +faststart, output. The
        // source is therefore argument 2, the fixed options are 3 to 6 and the output comes last.
        // Copying the streams avoids re-encoding them.
        QCOMPARE(arguments.mid(0, 2), (QStringList{"-y", "-i"}));
        // Canonical paths are compared because the same file may be reached through a symbolic
        // link. They are empty for a path that does not exist, so the files or folders compared
        // must be there.
        QCOMPARE(QFileInfo(arguments[2]).canonicalFilePath(), QFileInfo(enough).canonicalFilePath());
        QCOMPARE(arguments.mid(3, 4), (QStringList{"-c", "copy", "-movflags", "+faststart"}));
        const QFileInfo output(arguments.last());
        // Only the final ".part" is dropped from the source's name: "enough.mp4.part" gives a name
        // beginning with the prefix and "enough.mp4_".
        QVERIFY(output.fileName().startsWith(QStringLiteral("مسترجع_enough.mp4_")));
        QVERIFY(output.fileName().endsWith(QStringLiteral(".mp4")));
        QCOMPARE(QFileInfo(output.absolutePath()).canonicalFilePath(), QFileInfo(video).canonicalFilePath());
        QCOMPARE(history.count(), 1);
        // The source and the task stay.
        QVERIFY(QFile::exists(enough));
        QCOMPARE(ActiveDownloadsService::instance().pausedTasks().size(), 1);
    }

    // A second press while the first runs does nothing; the button reads
    // "جاري الاستخراج..." until it ends.
    void saveAsVideoOnceAtATime()
    {
        openPage();
        const QString part = partIn(AppPaths::getVideoDownloadDirSync(true), "busy.mp4.part");
        QVERIFY(writeBytes(part, 60000));
        storeTasks({taskOf(60000, 0, {}, 0, part)});
        m_ffmpeg.hold = true;
        m_ffmpeg.writes = "ok";
        PausedTaskCard *card = m_screen->pausedCards().first();
        tap(card->recoverButton());
        // The first run must have started and be held before the second tap, otherwise the tap
        // would not test an overlap.
        QTRY_COMPARE(m_ffmpeg.runs.size(), 1);
        QCOMPARE(card->recoverButton()->options().label, QStringLiteral("جاري الاستخراج..."));
        tap(card->recoverButton());
        // Gives a second run time to show up, so that the unchanged count means something.
        HomeDownloadPageFixture::settle();
        QCOMPARE(m_ffmpeg.runs.size(), 1);
        m_ffmpeg.released = true;
        QTRY_COMPARE(card->recoverButton()->options().label, QStringLiteral("حفظ كفيديو"));
        // The button's label alone does not show that the task's entry was released; a key left
        // here would mark the task as still being saved.
        QVERIFY(m_screen->recoveringKeys().isEmpty());
    }

    // A failed run's leftover is removed before the copy: the copy is the
    // partial file byte for byte. A source in ".temp" writes into the video
    // folder; without a partial file of its own the largest found is taken.
    void failedRemuxCopiesTheLargestPartial()
    {
        openPage();
        const QString video = AppPaths::getVideoDownloadDirSync(true);
        auto lost = taskOf(0, 0, {});
        lost->partFilePath = partIn(video, "missing.part");
        // Stored before the partial files are written, because loading adopts stray partials as
        // tasks and this test needs a single card whose own file is missing.
        storeTasks({lost});
        const QString smaller = partIn(video, "smaller.part");
        const QString larger = partIn(QDir(video).filePath(".temp"), "larger.part");
        // The two files differ in size and fill, so the copy's content shows which one was chosen:
        // 300000 bytes of 'b', not 100000 of 'a'.
        QVERIFY(writeBytes(smaller, 100000, 'a'));
        QVERIFY(writeBytes(larger, 300000, 'b'));
        // The run writes junk to the output and then reports failure, so a leftover that was not
        // replaced would show up in the comparison below.
        m_ffmpeg.writes = "a leftover that plays nothing";
        m_ffmpeg.answer = false;
        tap(m_screen->pausedCards().first()->recoverButton());
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم نسخ الجزء المتاح بنجاح إلى مجلد التنزيلات")));
        // The fallback copy lands at the path FFmpeg was given, so the recorded run tells where to
        // look.
        const QString output = m_ffmpeg.runs.first().last();
        QCOMPARE(QFileInfo(QFileInfo(output).absolutePath()).canonicalFilePath(), QFileInfo(video).canonicalFilePath());
        QVERIFY(QFileInfo(output).fileName().startsWith(QStringLiteral("مسترجع_larger_")));
        QCOMPARE(contentOf(output), contentOf(larger));

        // No partial file anywhere.
        QFile::remove(smaller);
        QFile::remove(larger);
        tap(m_screen->pausedCards().first()->recoverButton());
        QTRY_VERIFY(toasts().contains(QStringLiteral("لم يتم العثور على ملف جزئي لتحويله حالياً")));
    }

    // Cancel on the running card: the page's cancel and its own
    // "cancelDownload" both reach the engine, and the task goes.
    void cancelRunningDownload()
    {
        // One progress message at 0.3, sent by the scripted engine once the download has been
        // requested; the card's "30.0%" below is its percent text.
        const QJsonArray progress{QJsonObject{{"progress", QJsonObject{{"progress", 0.3}, {"percent", "30.0%"},
                                                                        {"speed", "1.0 MB/s"}, {"eta", "00:09"}}}}};
        QJsonArray download = progress;
        // Holds the download open until a cancel request arrives, so the test sees a steady 30 %
        // and the download cannot finish first.
        download.append(QJsonObject{{"waitFor", "cancelDownload"}});
        download.append(QJsonObject{{"reply", ok({{"status", "CANCELLED"}})}});
        const QJsonObject info{{"title", "Clip"}, {"platform", "Web"}, {"duration", 12}, {"file_size", "1.0 MB"}};
        // The outer array has one script per request in order: the first answers the link's
        // details, the second is the download itself.
        FakeEngineScenario scenario(QJsonObject{{"requests", QJsonArray{QJsonArray{QJsonObject{{"reply", ok(info)}}}, download}}});
        openPage();
        f->state()->setUrlAndDownload(kLink);
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().progress > 0; }));
        QVERIFY(ActiveDownloadsService::instance().currentActiveTask());
        QVERIFY(m_screen->runningCard()->isVisibleTo(m_screen));
        QCOMPARE(m_screen->runningCard()->model().percent, QStringLiteral("30.0%"));

        startDetached(m_screen->cancelRunning(), "cancel");
        QVERIFY(HomeDownloadPageFixture::waitFor([&] {
            // Counted afresh on every poll, because the records are read from the start each time
            // and a running total would count one request twice.
            int cancels = 0;
            for (const QJsonObject &request : scenario.records("request"))
                cancels += request.value("action").toString() == QLatin1String("cancelDownload");
            return cancels >= 2;
        }));
        // The engine's requests are recorded before the page has dealt with the outcome, so the
        // registry and the empty card are polled instead of read once.
        QTRY_VERIFY(ActiveDownloadsService::instance().tasks().isEmpty());
        QTRY_VERIFY(m_screen->emptyCard()->isVisibleTo(m_screen));
    }
};

VELMO_TEST_MAIN(TestActiveDownloadsScreen)
#include "tst_active_downloads_screen.moc"
