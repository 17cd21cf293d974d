/*
 * Drives HomeDownloadController with scripted replies and checks what each one becomes: the
 * result's status, message, size and speed label, the report of a finished download, and the
 * link's task in the registry. A test fills the pipeline with replies, heal answers and call
 * times, runs a download to its end, then reads back the recorded calls and reports. The registry
 * is a singleton that outlives a test, so init() resets it and the paths before each test and data
 * row. One test takes the scripted invoker away and sends the request through a fake engine
 * instead.
 */
#include "services/active_downloads_service.h"
#include "fake_engine_scenario.h"
#include "home/home_download_controller.h"
#include "platform/app_paths.h"
#include "platform/platform_bridge.h"
#include "scripted_pipeline.h"
#include "services/size_text.h"
#include "test_support.h"

#include <QJsonArray>

using Status = DownloadResultStatus;

namespace {

// The link is the key of a task: the registry lookups, the progress updates and the reports below
// are all matched by this exact text.
const QString kUrl = QStringLiteral("https://media.example/v/1");

// Walks the registry's tasks and returns the first one with this link, or null. The tests use null
// to mean that the download has left the registry, so check the pointer before reading a field.
ActiveDownloadTaskPtr taskOf(const QString &url)
{
    for (const ActiveDownloadTaskPtr &task : ActiveDownloadsService::instance().tasks()) {
        if (task->url == url)
            return task;
    }
    return nullptr;
}

} // namespace

class TestHomeDownloadController : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The tests go on changing this object after init() has installed it, so the replies and times
    // they set must reach the hooks that install() put in place.
    ScriptedPipeline pipeline;
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();

    // Blocks until the coroutine has finished; QCoro::waitFor runs an event loop meanwhile, so
    // timers and queued signals are still delivered. Format, thumbnail and title stay fixed, which
    // leaves the page's speed and the trim range as the two things a test can vary.
    DownloadExecutionResult download(const QString &currentSpeed = {},
                                     std::optional<YouTubeTrimSettings> trim = std::nullopt)
    {
        return QCoro::waitFor(HomeDownloadController::executeDownload(
            currentSpeed, QStringLiteral("137"), QStringLiteral("https://media.example/t.jpg"),
            QStringLiteral("A clip"), trim, kUrl));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row of
    // resultTable never sees the tasks, calls or reports of the row before it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The order matters: the paths point into the new temporary directory before the registry
        // starts, so whatever it looks up through AppPaths lies there and not in the user's own
        // folders.
        AppPaths::resetForTesting();
        AppPaths::initWith({m_dir->filePath("docs"), m_dir->filePath("support"), m_dir->filePath("tmp"),
                            m_dir->filePath("Downloads")});
        registry.resetForTesting();
        QCoro::waitFor(registry.init());
        pipeline = ScriptedPipeline();
        pipeline.install();
    }

    // Qt Test calls this after a failed test as well, so the scripted hooks do not stay in place
    // for the next one.
    void cleanup() { ScriptedPipeline::uninstall(); }

    // Sizes are read into megabytes with steps of 1024: 1.5 GB gives 1.5 * 1024 = 1536 and 500 KB
    // gives 500 / 1024, about 0.49. The value -1 in a row means that the text could not be read.
    void sizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("megabytes");
        QTest::newRow("gigabytes") << "1.5 GB" << 1536.0;
        QTest::newRow("kilobytes") << "500 KB" << 500.0 / 1024;
        QTest::newRow("mebibytes") << "12 MiB" << 12.0;
        QTest::newRow("megabytes") << "12.3 MB" << 12.3;
        // The "/s" of a speed does not disturb the unit: 512 / 1024 = 0.5.
        QTest::newRow("a speed") << "512 KB/s" << 0.5;
        QTest::newRow("no unit") << "12.3" << 12.3;
        // Two decimal points make the whole text unreadable; it is not cut down to 1.2. A grouping
        // comma, in contrast, is dropped, so "1,024 MB" gives 1024.
        QTest::newRow("not one number") << "1.2.3" << -1.0;
        QTest::newRow("not one number with a unit") << "1.2.3 MB" << -1.0;
        QTest::newRow("grouped digits") << "1,024 MB" << 1024.0;
        // A number with an unknown unit, or with none, counts as megabytes, and the sign before it
        // is skipped.
        QTest::newRow("unknown unit") << "~12 parsecs" << 12.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("zero") << "0 MB" << 0.0;
    }

    void sizeText()
    {
        QFETCH(QString, text);
        QFETCH(double, megabytes);
        // The fallback passed here is -1, which no real size can be, so the row for "0 MB" can
        // tell a true zero from unreadable text.
        QCOMPARE(SizeText::megabytesFromText(text, -1), megabytes);
    }

    // Size over time is used when both can be trusted to say something: 10 MB in 4 s gives 2.5
    // MB/s, and the page's 1.0 MB/s is ignored. Otherwise the speed the page showed is taken, and
    // 8.5 MB/s when that is empty or unreadable.
    void averageSpeedFallsBackOnQuickDownloads_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("currentSpeed");
        QTest::addColumn<QString>("label");
        QTest::newRow("size over time") << 10.0 << 4.0 << "1.0 MB/s" << "2.5 MB/s";
        // Dividing here would give 10 / 0.3, about 33 MB/s, so the speed last shown on the page is
        // used instead.
        QTest::newRow("0.3 s is too quick") << 10.0 << 0.3 << "3.2 MB/s" << "3.2 MB/s";
        QTest::newRow("quick, nothing shown") << 10.0 << 0.1 << "" << "8.5 MB/s";
        QTest::newRow("quick, unreadable speed") << 10.0 << 0.1 << "--" << "8.5 MB/s";
        // Without a size the elapsed 5 s are of no use. The page's speed is converted and rounded
        // to one decimal: 700 / 1024 = 0.68, shown as 0.7.
        QTest::newRow("no size") << 0.0 << 5.0 << "700 KB/s" << "0.7 MB/s";
    }

    void averageSpeedFallsBackOnQuickDownloads()
    {
        QFETCH(double, size);
        QFETCH(double, elapsed);
        QFETCH(QString, currentSpeed);
        QFETCH(QString, label);
        QCOMPARE(HomeDownloadController::speedLabel(HomeDownloadController::averageSpeed(size, elapsed, currentSpeed)),
                 label);
    }

    // Each row scripts the replies and heal answers of one download and names the outcome. A call
    // takes 3 s on the scripted clock, which explains the labels: 12.3 MB / 3 s = 4.1 MB/s and
    // 1536 MB / 3 s = 512.0 MB/s. The last two columns count the download calls and the heals
    // asked for.
    void resultTable_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QList<bool>>("heals");
        QTest::addColumn<bool>("trimming");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isExisting");
        QTest::addColumn<double>("sizeMb");
        QTest::addColumn<QString>("speedLabel");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("healCount");

        const auto json = [](const QJsonObject &o) { return ScriptedPipeline::json(o); };
        const QString success = json({{"status", "SUCCESS"}, {"fileSize", "12.3 MB"}});
        const QString failure = json({{"status", "ERROR"}, {"message", "HTTP 403"}});
        const QString plainOk = "تم التحميل بنجاح وحفظ الملف في VideoDownloader";

        // A file that was already there wins over trimming: its own message is used although a
        // trim was requested. The reported 9 MB is not taken over and no speed is shown, since
        // nothing was downloaded.
        QTest::newRow("existing file") << QStringList{json({{"status", "SUCCESS"}, {"isExisting", true},
                                                            {"fileSize", "9 MB"}})}
                                       << QList<bool>{} << true << int(Status::success)
                                       << "هذا الفيديو محمل مسبقاً وموجود في جهازك" << true << 0.0 << "" << 1
                                       << 0;
        QTest::newRow("trimmed") << QStringList{success} << QList<bool>{} << true << int(Status::success)
                                 << "تم تحميل واقتطاف المقطع بنجاح في VideoDownloader" << false << 12.3
                                 << "4.1 MB/s" << 1 << 0;
        QTest::newRow("plain") << QStringList{success} << QList<bool>{} << false << int(Status::success) << plainOk
                               << false << 12.3 << "4.1 MB/s" << 1 << 0;
        QTest::newRow("gigabytes") << QStringList{json({{"status", "SUCCESS"}, {"fileSize", "1.5 GB"}})}
                                   << QList<bool>{} << false << int(Status::success) << plainOk << false << 1536.0
                                   << "512.0 MB/s" << 1 << 0;
        // A size that is present but unreadable counts as 5 MB, so the label is 5 / 3 = 1.67,
        // rounded to 1.7. The next row has no size at all: that stays 0 and the label falls back
        // to 8.5 MB/s.
        QTest::newRow("unreadable size") << QStringList{json({{"status", "SUCCESS"}, {"fileSize", "1.2.3"}})}
                                         << QList<bool>{} << false << int(Status::success) << plainOk << false
                                         << 5.0 << "1.7 MB/s" << 1 << 0;
        QTest::newRow("no size") << QStringList{json({{"status", "SUCCESS"}})} << QList<bool>{} << false
                                 << int(Status::success) << plainOk << false << 0.0 << "8.5 MB/s" << 1 << 0;
        QTest::newRow("paused") << QStringList{json({{"status", "PAUSED"}, {"title", "Engine title"},
                                                     {"downloaded", 2048.7}, {"total", 8192}, {"percent", "25%"}})}
                                << QList<bool>{} << false << int(Status::paused) << "تم الإيقاف المؤقت للتحميل"
                                << false << 0.0 << "" << 1 << 0;
        // A heal that would succeed is scripted here, yet none is asked for: a cancel ends the
        // download without a repair or a second attempt.
        QTest::newRow("cancelled") << QStringList{json({{"status", "CANCELLED"}})} << QList<bool>{true} << false
                                   << int(Status::cancelled) << "تم إلغاء التحميل بنجاح" << false << 0.0 << "" << 1
                                   << 0;
        // The "cancelled" flag outranks the status, so an ERROR reply carrying it is a cancel and
        // not a failure.
        QTest::newRow("cancelled flag") << QStringList{json({{"status", "ERROR"}, {"cancelled", true}})}
                                        << QList<bool>{true} << false << int(Status::cancelled)
                                        << "تم إلغاء التحميل بنجاح" << false << 0.0 << "" << 1 << 0;
        QTest::newRow("error, heal repairs nothing")
            << QStringList{failure} << QList<bool>{false} << false << int(Status::error) << "HTTP 403" << false
            << 0.0 << "" << 1 << 1;
        // "error" is used when "message" is absent. The heal is asked for even though the row
        // scripts no answer, and without a successful repair there is no second download.
        QTest::newRow("error text only") << QStringList{json({{"status", "ERROR"}, {"error", "boom"}})}
                                         << QList<bool>{} << false << int(Status::error) << "boom" << false << 0.0
                                         << "" << 1 << 1;
        // A status that is none of the known ones is treated as an error, with a general text when
        // the reply brings none.
        QTest::newRow("error without texts") << QStringList{json({{"status", "FAILED"}})} << QList<bool>{} << false
                                             << int(Status::error) << "تعذر تنزيل الفيديو من الرابط المحدد" << false
                                             << 0.0 << "" << 1 << 1;
        // This error code rules out a repair, so the heal is skipped although it would have
        // answered true.
        QTest::newRow("private post is not healed")
            << QStringList{json({{"status", "ERROR"}, {"error_code", "PRIVATE_OR_UNAVAILABLE"}, {"message", "m"}})}
            << QList<bool>{true} << false << int(Status::error) << "m" << false << 0.0 << "" << 1 << 0;
        // The speed counts both attempts and the heal: 12.3 MB in 3 + 2 + 3 s.
        QTest::newRow("retry after heal succeeds")
            << QStringList{failure, success} << QList<bool>{true} << false << int(Status::success) << plainOk << false
            << 12.3 << "1.5 MB/s" << 2 << 1;
        // The spare heal answer and the spare successful reply must stay unused. If the controller
        // tried a third time, the row would end in success and the counts would differ.
        QTest::newRow("never a second retry")
            << QStringList{failure, failure, success} << QList<bool>{true, true} << false << int(Status::error)
            << "HTTP 403" << false << 0.0 << "" << 2 << 1;
        // A call that fails outright, like a reply that is not a JSON object in the next row,
        // gives the general message and asks for no heal. This differs from a readable reply that
        // reports a failure.
        QTest::newRow("bridge failure") << QStringList{"throw"} << QList<bool>{} << false << int(Status::error)
                                        << "حدث خطأ غير متوقع أثناء التحميل" << false << 0.0 << "" << 1 << 0;
        QTest::newRow("reply is no object") << QStringList{"[1]"} << QList<bool>{} << false << int(Status::error)
                                            << "حدث خطأ غير متوقع أثناء التحميل" << false << 0.0 << "" << 1 << 0;
    }

    void resultTable()
    {
        QFETCH(QStringList, replies);
        QFETCH(QList<bool>, heals);
        QFETCH(bool, trimming);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, isExisting);
        QFETCH(double, sizeMb);
        QFETCH(QString, speedLabel);
        QFETCH(int, downloads);
        QFETCH(int, healCount);

        pipeline.replies = replies;
        pipeline.healAnswers = heals;
        // These times move the scripted clock that the speed is computed from, so the expected
        // labels in the rows depend on them; change one and the labels must change too.
        pipeline.callMs = 3000;
        pipeline.healMs = 2000;
        std::optional<YouTubeTrimSettings> trim;
        if (trimming)
            trim = YouTubeTrimSettings{true, 10, 70, true};

        // The page's speed is empty on purpose: a row without a size then has nothing to fall back
        // on but the fixed 8.5 MB/s.
        const DownloadExecutionResult result = download({}, trim);
        // Comparing the names and not the enum values makes a failed row print the status in
        // words.
        QCOMPARE(toString(result.status), toString(Status(status)));
        QCOMPARE(result.message, message);
        QCOMPARE(result.isExisting, isExisting);
        // A file that was already there still counts as trimmed when a trim was asked for,
        // although its message does not say so.
        QCOMPARE(result.isTrimmed, trimming && status == int(Status::success));
        QCOMPARE(result.isError, status == int(Status::error));
        QCOMPARE(result.sizeMb, sizeMb);
        QCOMPARE(result.speedLabel, speedLabel);
        QCOMPARE(pipeline.count("downloadVideo"), downloads);
        QCOMPARE(pipeline.healCount, healCount);

        // Every attempt asks for the same thing.
        const QVariantMap first = pipeline.calls.first().arguments;
        QCOMPARE(first.value("url").toString(), kUrl);
        QCOMPARE(first.value("path").toString(), AppPaths::getBaseDownloadsRootSync());
        QCOMPARE(first.value("formatId").toString(), QString("137"));
        // Without a trim both times are sent as 0; with one, the 10 and 70 of the settings above
        // arrive unchanged.
        QCOMPARE(first.value("startTime").toDouble(), trimming ? 10.0 : 0.0);
        QCOMPARE(first.value("endTime").toDouble(), trimming ? 70.0 : 0.0);
        for (const ScriptedPipeline::Call &call : pipeline.calls)
            QCOMPARE(call.arguments, first);

        // Only a new file is counted.
        if (status == int(Status::success) && !isExisting) {
            // A failed QCOMPARE leaves the function, so checking the count first keeps the index
            // below within range.
            QCOMPARE(pipeline.reports.size(), 1);
            QCOMPARE(pipeline.reports[0].speedLabel, speedLabel);
            QCOMPARE(pipeline.reports[0].link, kUrl);
            QCOMPARE(pipeline.reports[0].sizeMb, sizeMb);
        } else {
            QVERIFY(pipeline.reports.isEmpty());
        }

        // The registry: a paused download stays as paused, everything else leaves.
        if (status == int(Status::paused)) {
            // The registry may be updated after the result is returned, so the check is repeated
            // until it holds or times out. The pointer is tested first because the task may not be
            // there yet.
            QTRY_VERIFY(taskOf(kUrl) && taskOf(kUrl)->isPaused);
            // The title in the engine's reply replaces the "A clip" that was passed in, and its
            // fractional byte count, 2048.7, is cut to 2048.
            QCOMPARE(taskOf(kUrl)->title, QString("Engine title"));
            QCOMPARE(taskOf(kUrl)->downloadedBytes, 2048);
            QCOMPARE(taskOf(kUrl)->totalBytes, 8192);
        } else {
            QTRY_VERIFY(!taskOf(kUrl));
        }
    }

    // The task must be in the registry while the engine is still working, so the checks run in the
    // hook before the reply is handed out. With no title or format given, the task gets a default
    // title and keeps an empty format.
    void startRegistersTheTask()
    {
        pipeline.beforeReply = [](const ScriptedPipeline::Call &) {
            const ActiveDownloadTaskPtr task = taskOf(kUrl);
            QVERIFY(task && task->isDownloading);
            QCOMPARE(task->title, QString("مقطع فيديو"));
            QCOMPARE(task->formatId, std::optional<QString>());
        };
        pipeline.replies = {ScriptedPipeline::json({{"status", "SUCCESS"}})};
        QCoro::waitFor(HomeDownloadController::executeDownload({}, std::nullopt, std::nullopt, {}, std::nullopt, kUrl));
        QCOMPARE(pipeline.count("downloadVideo"), 1);
    }

    // 40 MB in 0.25 s would read as 160 MB/s. Such a short run shows the page's speed instead, and
    // 8.5 MB/s when the page had none. The reply is set again for the second download because each
    // call uses one up.
    void quickDownloadTakesThePageSpeed()
    {
        pipeline.replies = {ScriptedPipeline::json({{"status", "SUCCESS"}, {"fileSize", "40 MB"}})};
        pipeline.callMs = 250;
        QCOMPARE(download("6.4 MB/s").speedLabel, QString("6.4 MB/s"));
        pipeline.replies = {ScriptedPipeline::json({{"status", "SUCCESS"}, {"fileSize", "40 MB"}})};
        QCOMPARE(download().speedLabel, QString("8.5 MB/s"));
    }

    // A cancel removes the task by its link, not whichever task is current; otherwise the download
    // that replaced this one would disappear with it.
    void cancelRemovesTheCancelledLinksTask()
    {
        // Replacing: the next download is registered before this one's cancel arrives.
        const QString next = QStringLiteral("https://media.example/v/2");
        pipeline.beforeReply = [&](const ScriptedPipeline::Call &) {
            QCoro::waitFor(registry.markStarted(next, "Next", std::nullopt, std::nullopt));
        };
        pipeline.replies = {ScriptedPipeline::json({{"status", "CANCELLED"}, {"cancelled", true}})};
        QCOMPARE(toString(download().status), toString(Status::cancelled));
        QTRY_VERIFY(!taskOf(kUrl));
        QVERIFY(taskOf(next));
        // The newer download must also remain the current one, since the late cancel belongs to
        // the older link.
        QCOMPARE(registry.currentActiveTask(), taskOf(next));
    }

    // Progress reported during the call gives the task 4096 of 20480 bytes. The failure then
    // leaves it in the registry as paused, so it can be resumed, while the result still carries
    // the error text. The failures in resultTable had no bytes, and their tasks are gone.
    void failureWithPartialDataIsPaused()
    {
        pipeline.beforeReply = [&](const ScriptedPipeline::Call &) {
            registry.updateProgress(kUrl, 0.2, "20%", "1 MB/s", "00:10", 4096, 20480);
        };
        pipeline.replies = {ScriptedPipeline::json({{"status", "ERROR"}, {"message", "connection reset"}})};
        QCOMPARE(download().message, QString("connection reset"));
        QTRY_VERIFY(taskOf(kUrl) && taskOf(kUrl)->isPaused);
        QVERIFY(!taskOf(kUrl)->isDownloading);
        QCOMPARE(taskOf(kUrl)->downloadedBytes, 4096);
    }

    void retryThroughTheEngine()
    {
        // The engine refuses once, the self-heal repairs it, the same request succeeds.
        FakeEngineScenario scenario(R"({"requests": [
            [{"reply": {"ok": false, "error": "Unsupported URL"}}],
            [{"afterMs": 20, "reply": {"ok": true, "result": {"status": "SUCCESS", "fileSize": "2.0 MB"}}}]]})");
        // Clearing the invoker sends the calls to the fake engine, while the heal is still
        // answered by the scripted pipeline.
        DownloadService::instance().setInvokerForTesting({});
        pipeline.healAnswers = {true};
        pipeline.nowMs = 0;

        const DownloadExecutionResult result = download();
        // The engine is shut down before its records are read and before the scenario goes out of
        // scope.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
        QCOMPARE(toString(result.status), toString(Status::success));
        QCOMPARE(pipeline.healCount, 1);
        // The engine may receive other actions too, so these are filtered out before counting. Two
        // downloads with equal parameters show that the retry repeats the first request unchanged.
        QList<QJsonObject> requests = scenario.records("request");
        requests.removeIf([](const QJsonObject &r) { return r.value("action") != QJsonValue("downloadVideo"); });
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].value("params"), requests[0].value("params"));
        QCOMPARE(requests[0].value("params").toObject().value("url"), QJsonValue(kUrl));
        QCOMPARE(requests[0].value("params").toObject().value("formatId"), QJsonValue("137"));
        QCOMPARE(result.sizeMb, 2.0);
    }

    // Galleries have their own texts and their own fallback: an unreadable size counts as 2 MB
    // here, not the 5 MB of a video. A missing size stays 0 in both.
    void galleryDownload_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("sizeMb");
        QTest::newRow("success") << ScriptedPipeline::json({{"status", "SUCCESS"}, {"fileSize", "3.4 MB"}})
                                 << int(Status::success) << "تم تنزيل العناصر بنجاح وحفظها في VideoDownloader"
                                 << 3.4;
        QTest::newRow("unreadable size") << ScriptedPipeline::json({{"status", "SUCCESS"}, {"fileSize", "n/a"}})
                                         << int(Status::success)
                                         << "تم تنزيل العناصر بنجاح وحفظها في VideoDownloader" << 2.0;
        QTest::newRow("no size") << ScriptedPipeline::json({{"status", "SUCCESS"}}) << int(Status::success)
                                 << "تم تنزيل العناصر بنجاح وحفظها في VideoDownloader" << 0.0;
        QTest::newRow("error") << ScriptedPipeline::json({{"status", "ERROR"}, {"error", "no images"}})
                               << int(Status::error) << "no images" << 0.0;
        QTest::newRow("error without text") << ScriptedPipeline::json({{"status", "ERROR"}}) << int(Status::error)
                                            << "تعذر تنزيل صور TikTok" << 0.0;
        QTest::newRow("bridge failure") << "throw" << int(Status::error) << "حدث خطأ أثناء تنزيل الصور" << 0.0;
    }

    // A gallery is sent once and never healed, although a successful heal is scripted. It also
    // leaves no task in the registry.
    void galleryDownload()
    {
        QFETCH(QString, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(double, sizeMb);
        pipeline.replies = {reply};
        pipeline.healAnswers = {true};
        const QStringList images{"https://img.example/1.jpg", "https://img.example/2.jpg"};
        const DownloadExecutionResult result = QCoro::waitFor(HomeDownloadController::executeGalleryDownload(
            QStringLiteral("https://img.example/a.mp3"), "TikTok", images, "Post", kUrl));
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.message, message);
        QCOMPARE(result.isError, status == int(Status::error));
        QCOMPARE(result.sizeMb, sizeMb);
        // The result has no speed for a gallery; the report below carries a fixed text in that
        // place.
        QCOMPARE(result.speedLabel, QString());
        QCOMPARE(pipeline.count("downloadTikTokImages"), 1);
        QCOMPARE(pipeline.healCount, 0);
        QVERIFY(!taskOf(kUrl));
        if (status == int(Status::success)) {
            QCOMPARE(pipeline.reports.size(), 1);
            QCOMPARE(pipeline.reports[0].speedLabel, QString("صور TikTok"));
            QCOMPARE(pipeline.reports[0].sizeMb, sizeMb);
        } else {
            QVERIFY(pipeline.reports.isEmpty());
        }
    }
};

// The .moc file included below holds the meta-object code of the Q_OBJECT class above. Qt needs it
// here because the class is declared in a .cpp file; without it the test does not link.
VELMO_TEST_MAIN(TestHomeDownloadController)
#include "tst_home_download_controller.moc"
