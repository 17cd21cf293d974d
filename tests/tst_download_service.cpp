/*
 * Checks how DownloadService turns bridge replies and platform events into values, errors and
 * signals. Most tests replace its invoker with a ScriptedBridge, which records the calls and gives
 * one fixed reply or failure; others go through the platform classes on a temporary folder, one of
 * them with a scripted engine. The service, the storage and the platform bridge are shared
 * instances, so init() resets them before every test row. Tasks are run to their end with
 * QCoro::waitFor(), and those expected to throw are wrapped in throws().
 */
#include "services/active_downloads_service.h"
#include "services/download_service.h"
#include "fake_engine_scenario.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Takes the reply by value, so the coroutine holds its own copy and a later change of the scripted
// reply does not reach a call already made.
QCoro::Task<QVariant> answer(QVariant reply)
{
    co_return reply;
}

QCoro::Task<QVariant> failCall()
{
    throw std::runtime_error("the bridge failed");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself instead of appearing when the task is awaited.
    co_return QVariant();
}

// QCoro::waitFor never returns from a task that throws, so catch inside one.
template<typename T>
QCoro::Task<bool> throws(QCoro::Task<T> task)
{
    try {
        // Awaiting rethrows what the inner task threw. Its result is dropped, since only the
        // outcome counts.
        co_await task;
    } catch (const std::exception &) {
        // Covers exceptions derived from std::exception. Anything else would end this task with an
        // exception too, the case that waitFor() cannot handle.
        co_return true;
    }
    co_return false;
}

// What the bridge is asked, and one scripted reply for every call.
struct ScriptedBridge
{
    // Kept in the order of calling, so tests pick a call by its index.
    QList<PlatformCall> calls;
    QVariant reply;
    // Takes precedence over reply.
    bool fail = false;

    // The returned function holds a pointer to this object, so the object must stay in place while
    // the service uses it. Reply and failure are read at the time of a call, not when the invoker
    // is made.
    DownloadService::Invoker invoker()
    {
        return [this](QString method, QVariantMap arguments) {
            // Recorded before the outcome is chosen, so failing calls are in the list too.
            calls.append({method, arguments});
            return fail ? failCall() : answer(reply);
        };
    }
};

} // namespace

class TestDownloadService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The one shared instance, not a new service per test: what a test changes stays until init()
    // resets it.
    DownloadService &service = DownloadService::instance();
    ScriptedBridge bridge;

    // Replaces the outcome but keeps the recorded calls, so after a second use within one test the
    // indexes run on.
    void useScriptedBridge(const QVariant &reply, bool fail = false)
    {
        bridge.reply = reply;
        bridge.fail = fail;
        service.setInvokerForTesting(bridge.invoker());
    }

    // Expected before anything is loaded and whenever the stored text cannot be used. A stored
    // empty list is a usable value and does not lead here.
    static QStringList defaults()
    {
        return {"com.whatsapp", "org.telegram.messenger", "com.instagram.android"};
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The folders move to the new directory first, so storage used after the resets holds no
        // preferences from an earlier row.
        TestSupport::useAppFolders(m_dir->path());
        DesktopStorageService::instance().resetForTesting();
        PlatformBridge::instance().resetForTesting();
        // Tests such as downloadThroughTheEngine() set no invoker and depend on this reset to end
        // the scripted one of an earlier test.
        service.resetForTesting();
        // Empties the same object, so the address held by an invoker remains valid.
        bridge = {};
    }

    void sharePackagesFollowStoredPreferences_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing stored") << std::optional<QString>() << defaults();
        // An empty list is a choice of no apps and is kept, unlike blank or broken text, which
        // brings the defaults back.
        QTest::newRow("empty list") << std::optional<QString>("[]") << QStringList();
        QTest::newRow("blank") << std::optional<QString>("   ") << defaults();
        QTest::newRow("not JSON") << std::optional<QString>("[{") << defaults();
        // Two of five entries remain: "com.a" with its blanks trimmed and "org.b". The entry
        // without a package, the one with a blank package and the bare number are dropped.
        QTest::newRow("bad entries dropped")
            << std::optional<QString>(R"([{"name":"A","package":" com.a "},{"name":"B"},{"package":"  "},7,)"
                                      R"({"package":"org.b"}])")
            << QStringList{"com.a", "org.b"};
    }

    void sharePackagesFollowStoredPreferences()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, expected);
        // The defaults are in place before loading, so only the loaded flag tells them from stored
        // values.
        QCOMPARE(service.inAppSharePackages.value(), defaults());
        QVERIFY(!service.sharePackagesLoaded());
        // The stored value is a string that itself contains JSON text, not a JSON array.
        if (stored)
            DesktopStorageService::instance().apply({{"selected_in_app_share_apps", QJsonValue(*stored)}});

        // Reading the preferences also fills inAppSharePackages, which is compared below; the
        // returned object is checked just for its notifApps key.
        const std::optional<QJsonObject> prefs = QCoro::waitFor(service.getShareAppsPreferences());
        QVERIFY(prefs);
        QVERIFY(prefs->contains("notifApps"));
        QCOMPARE(service.inAppSharePackages.value(), expected);
    }

    void updatingInAppShareAppsStoresAndCaches()
    {
        QSignalSpy changed(&service.inAppSharePackages, &ObservableBase::changed);
        const QJsonArray entries{QJsonObject{{"name", "Telegram"}, {"package", " org.telegram.messenger "}},
                                 QJsonObject{{"name", "No package"}}};
        QCoro::waitFor(service.updateInAppShareApps(entries));
        QCOMPARE(service.inAppSharePackages.value(), QStringList{"org.telegram.messenger"});
        QVERIFY(service.sharePackagesLoaded());
        // One signal for the whole update, although two entries were passed and one of them was
        // dropped.
        QCOMPARE(changed.count(), 1);

        // Discards the cached value, so the list compared below has to come from storage.
        service.resetForTesting();
        QCoro::waitFor(service.getShareAppsPreferences());
        QCOMPARE(service.inAppSharePackages.value(), QStringList{"org.telegram.messenger"});
    }

    void unreadableSharePreferencesGiveNone()
    {
        // Text that is no JSON object and a call that throws end alike: no preferences, and the
        // packages stay at the defaults.
        useScriptedBridge(QString("not an object"));
        QCOMPARE(QCoro::waitFor(service.getShareAppsPreferences()), std::optional<QJsonObject>());
        useScriptedBridge(QVariant(), true);
        QCOMPARE(QCoro::waitFor(service.getShareAppsPreferences()), std::optional<QJsonObject>());
        QCOMPARE(service.inAppSharePackages.value(), defaults());
    }

    void historyReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("bad JSON") << QVariant(QString("[{\"title\":")) << 0;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("none") << QVariant() << 0;
        // Valid JSON, but an object where a list is expected, gives an empty history and no
        // exception.
        QTest::newRow("an object") << QVariant(QString("{\"title\":\"x\"}")) << 0;
        QTest::newRow("a map instead of text") << QVariant(QVariantMap{{"a", 1}}) << 0;
        // The count includes "odd", which is no object: it becomes an entry with empty fields
        // instead of being dropped.
        QTest::newRow("two entries") << QVariant(QString(R"([{"title":"Clip","itemCount":3,"isAlbum":"true",)"
                                                         R"("allPaths":["/a.jpg","",null,"/b.mp4"]},"odd"])"))
                                     << 2;
    }

    void historyReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, count);
        useScriptedBridge(reply);
        const QList<NormalizedHistoryEntry> history = QCoro::waitFor(service.getHistory());
        QCOMPARE(history.size(), count);
        QCOMPARE(bridge.calls.at(0).method, QString("getHistory"));
        if (count == 0)
            return;
        // Both entries have the same 11 keys, even the one made from "odd", so a reader can rely
        // on the keys being there.
        QCOMPARE(history[0].size(), 11);
        QCOMPARE(history[0].value("title"), QString("Clip"));
        // Values are normalised to text, so the number 3 is expected as "3".
        QCOMPARE(history[0].value("itemCount"), QString("3"));
        QCOMPARE(history[0].value("isAlbum"), QString("true"));
        // The list of paths becomes JSON text again, without its empty and null members.
        QCOMPARE(history[0].value("allPaths"), QString("[\"/a.jpg\",\"/b.mp4\"]"));
        // value() also gives an empty string for a missing key, so this shows an empty url but not
        // that the key exists; the size check covers that.
        QCOMPARE(history[0].value("url"), QString());
        QCOMPARE(history[1].size(), 11);
        QCOMPARE(history[1].value("title"), QString());
    }

    void downloadReplies()
    {
        // A null reply and an empty text both count as no reply and give this object, for videos
        // as well as for galleries.
        const QJsonObject noReply{{"status", "ERROR"}, {"message", "لم يتم استلام استجابة من المحرك"}};
        useScriptedBridge(QVariant());
        QCOMPARE(QCoro::waitFor(service.downloadVideo("https://a", "/dl", std::nullopt, 0, 0)), noReply);
        useScriptedBridge(QString());
        QCOMPARE(QCoro::waitFor(service.downloadGalleryImages({"https://i/1.jpg"}, std::nullopt, "t", "")), noReply);
        // The same empty reply gives an empty object here, not the error object of the downloads.
        QCOMPARE(QCoro::waitFor(service.getVideoInfo("https://a")), QJsonObject());

        useScriptedBridge(QString("{\"status\":\"SUCCESS\",\"fileSize\":\"1.5 MB\"}"));
        QCOMPARE(QCoro::waitFor(service.downloadVideo("https://a", "/dl", "137", 1.5, 9)).value("status"),
                 QJsonValue("SUCCESS"));

        // Valid JSON of the wrong kind is not treated as a missing reply: all three calls throw.
        useScriptedBridge(QString("[1,2]"));
        QVERIFY(QCoro::waitFor(throws(service.getVideoInfo("https://a"))));
        QVERIFY(QCoro::waitFor(throws(service.downloadVideo("https://a", "/dl", std::nullopt, 0, 0))));
        QVERIFY(QCoro::waitFor(throws(service.downloadGalleryImages({}, {}, "t", "u"))));
        // A map in place of JSON text is refused as well, even though its status says SUCCESS.
        useScriptedBridge(QVariantMap{{"status", "SUCCESS"}});
        QVERIFY(QCoro::waitFor(throws(service.downloadVideo("https://a", "/dl", std::nullopt, 0, 0))));
    }

    void downloadArguments()
    {
        useScriptedBridge(QString("{}"));
        QCoro::waitFor(service.downloadVideo("https://a", "/dl", std::nullopt, 0, 0));
        QCoro::waitFor(service.downloadVideo("https://a", "/dl", "137", 1.5, 9));
        QCoro::waitFor(service.downloadGalleryImages({"https://i/1.jpg", "https://i/2.jpg"}, std::nullopt, "Post", ""));
        QCoro::waitFor(service.downloadGalleryImages({}, "https://m/a.mp3", "Post", "https://tiktok.com/p/1"));

        // The four calls above are at indexes 0 to 3 in the same order.
        QCOMPARE(bridge.calls[0].method, QString("downloadVideo"));
        // Without a format the key is left out, not sent with an empty value.
        QVERIFY(!bridge.calls[0].arguments.contains("formatId"));
        // The whole map is compared, so an additional argument would fail here too.
        QCOMPARE(bridge.calls[1].arguments,
                 (QVariantMap{{"url", "https://a"}, {"path", "/dl"}, {"formatId", "137"}, {"startTime", 1.5},
                              {"endTime", 9.0}}));
        QCOMPARE(bridge.calls[2].method, QString("downloadTikTokImages"));
        // The addresses travel as one JSON text, not as a list.
        QCOMPARE(bridge.calls[2].arguments.value("images"), QVariant("[\"https://i/1.jpg\",\"https://i/2.jpg\"]"));
        // An empty post address is left out, whereas musicUrl is sent even when there is no music.
        QVERIFY(!bridge.calls[2].arguments.contains("url"));
        QVERIFY(bridge.calls[2].arguments.contains("musicUrl"));
        QCOMPARE(bridge.calls[3].arguments.value("url"), QVariant("https://tiktok.com/p/1"));
        QCOMPARE(bridge.calls[3].arguments.value("musicUrl"), QVariant("https://m/a.mp3"));
    }

    void quickServiceFlag_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("expected");
        // Enabled is the answer whenever the reply does not say otherwise: with no key, with a
        // reply that is no map and after a failed call.
        QTest::newRow("no key") << QVariant(QVariantMap{{"deviceId", "x"}}) << false << true;
        QTest::newRow("true") << QVariant(QVariantMap{{"isQuickService", true}}) << false << true;
        QTest::newRow("false") << QVariant(QVariantMap{{"isQuickService", false}}) << false << false;
        // The text "true" is not the boolean true and counts as disabled, while a missing key
        // counts as enabled.
        QTest::newRow("text true") << QVariant(QVariantMap{{"isQuickService", "true"}}) << false << false;
        QTest::newRow("not a map") << QVariant(QString("{}")) << false << true;
        QTest::newRow("failure") << QVariant() << true << true;
    }

    void quickServiceFlag()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, fail);
        QFETCH(bool, expected);
        useScriptedBridge(reply, fail);
        QCOMPARE(QCoro::waitFor(service.isQuickServiceEnabled()), expected);
        QCOMPARE(bridge.calls.at(0).method, QString("getDeviceInfo"));
    }

    void failuresAreAbsorbedExceptSharing()
    {
        // With every call failing, reaching the later lines already shows that the earlier ones
        // did not throw. The calls have the indexes 0 pause, 1 cancel, 2 open, 3 share apps, 4
        // shared text and 5 share file.
        useScriptedBridge(QVariant(), true);
        QCoro::waitFor(service.pauseDownload("https://a"));
        QCoro::waitFor(service.cancelDownload());
        QCoro::waitFor(service.openMediaFile("/dl/a.mp4"));
        QCoro::waitFor(service.updateSelectedShareApps({}));
        QCOMPARE(QCoro::waitFor(service.getSharedText()), std::optional<QString>());
        // Sharing is the exception: its failure reaches the caller.
        QVERIFY(QCoro::waitFor(throws(service.shareFile("/dl/a.mp4", "com.whatsapp"))));
        QCOMPARE(bridge.calls[1].method, QString("cancelDownload"));
        QCOMPARE(bridge.calls[2].method, QString("openFile"));
        QCOMPARE(bridge.calls[5].arguments, (QVariantMap{{"path", "/dl/a.mp4"}, {"package", "com.whatsapp"}}));
    }

    void downloadThroughTheEngine()
    {
        // Progress lines reach the stream and the registry; the paused reply comes back as an object.
        FakeEngineScenario scenario(R"({"actions": {
            "downloadVideo": [
                {"progress": {"percent": "42%", "speed": "1.0MiB/s|440401|1048576", "eta": "00:01",
                              "progress": 0.42}, "count": 2},
                {"afterMs": 50, "reply": {"ok": true, "result": {"status": "PAUSED", "title": "Clip",
                                                                 "downloaded": 440401, "total": 1048576}}}],
            "getVideoInfo": [{"reply": {"ok": false, "error": "boom"}}]}})");
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        // The registry is a shared instance as well, and init() does not reset it.
        registry.resetForTesting();
        QCoro::waitFor(registry.init());
        // Comes before the download, because the progress events counted below arrive while the
        // download runs.
        service.initialize();
        QSignalSpy progress(&service, &DownloadService::onProgress);
        // Uses the same address as the download below, so the progress has a task to land on.
        QCoro::waitFor(registry.markStarted("http://127.0.0.1/clip.mp4", "Clip", std::nullopt, std::nullopt));

        const QJsonObject reply =
            QCoro::waitFor(service.downloadVideo("http://127.0.0.1/clip.mp4", m_dir->filePath("dl"), "18", 0, 0));
        QCOMPARE(reply.value("status"), QJsonValue("PAUSED"));
        // The scenario sends its one progress line twice.
        QCOMPARE(progress.count(), 2);
        const auto event = progress[0][0].value<DownloadProgress>();
        QCOMPARE(event.url, QString("http://127.0.0.1/clip.mp4"));
        QCOMPARE(event.percent, QString("42%"));
        // The scripted progress line has no field for this number; it is the middle part of the
        // speed text "1.0MiB/s|440401|1048576".
        QCOMPARE(event.downloaded, qint64(440401));
        // The registry shows one decimal where the stream keeps the engine's "42%". It is polled,
        // as it may be updated after the signal.
        QTRY_COMPARE(registry.currentActiveTask()->percent, QString("42.0%"));
        QCOMPARE(scenario.records("request").at(0).value("params").toObject().value("formatId"), QJsonValue("18"));

        // A failed inspection is the bridge's error object, not a failure of the task.
        const QJsonObject info = QCoro::waitFor(service.getVideoInfo("http://127.0.0.1/x"));
        QCOMPARE(info.value("status"), QJsonValue("ERROR"));
        QVERIFY(!info.value("error").toString().isEmpty());

        // Ends the engine while the scenario still exists; that object is destroyed when the test
        // returns.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
    }

    void eventsReachTheirStreams()
    {
        service.initialize();
        // A second call must not connect the events again, or the counts below would be doubled.
        service.initialize();
        QVERIFY(service.initialized());
        QSignalSpy progress(&service, &DownloadService::onProgress);
        QSignalSpy thumbnails(&service, &DownloadService::onThumbnailsUpdated);
        QSignalSpy shared(&service, &DownloadService::onSharedTextReceived);
        QSignalSpy quick(&service, &DownloadService::onQuickDownloadClicked);
        QSignalSpy reminder(&service, &DownloadService::onIslamicReminder);

        PlatformBridge &platform = PlatformBridge::instance();
        // Both sizes go beyond 32 bits. The total is 2^53 + 1, which a double cannot hold, so it
        // arrives intact only if it stays an integer on the way.
        platform.sendEvent("onProgress", {{"progress", 0.42}, {"speed", "1MiB/s|100|200"}, {"eta", "00:05"},
                                          {"url", "https://a"}, {"downloaded", 4.9e9}, {"total", qint64(9007199254740993)}});
        // An event without fields is still passed on, as a progress value with its defaults.
        platform.sendEvent("onProgress", {});
        platform.sendEvent("onThumbnailsUpdated");
        // An empty shared text is dropped, so only the second of these two events reaches the
        // stream.
        platform.sendEvent("onSharedTextReceived", {{"text", ""}});
        platform.sendEvent("onSharedTextReceived", {{"text", "https://x.com/1"}});
        platform.sendEvent("onQuickDownloadClicked");
        platform.sendEvent("onIslamicReminder", {{"text", "ذكر"}});
        // Event names are matched by case; this one adds nothing and the progress count stays at
        // 2.
        platform.sendEvent("OnProgress", {{"progress", 1}});

        QCOMPARE(progress.count(), 2);
        const auto first = progress[0][0].value<DownloadProgress>();
        QCOMPARE(first.progress, 0.42);
        // A missing percent stays empty and is not worked out from the progress of 0.42.
        QCOMPARE(first.percent, QString());
        QCOMPARE(first.speed, QString("1MiB/s|100|200"));
        QCOMPARE(first.url, QString("https://a"));
        // The explicit field is used, not the 100 inside the speed text, which is passed on whole.
        QCOMPARE(first.downloaded, qint64(4900000000));
        QCOMPARE(first.total, qint64(9007199254740993));
        QCOMPARE(progress[1][0].value<DownloadProgress>(), DownloadProgress{});
        QCOMPARE(thumbnails.count(), 1);
        QCOMPARE(shared.count(), 1);
        QCOMPARE(shared[0][0].toString(), QString("https://x.com/1"));
        QCOMPARE(quick.count(), 1);
        QCOMPARE(reminder.count(), 1);
    }
};

VELMO_TEST_MAIN(TestDownloadService)
#include "tst_download_service.moc"
