/*
 * Drives the platform bridge against a scripted fake engine and checks both sides of it: the
 * requests that reach the engine, and the replies, history entries and events that come back. A
 * test usually installs a scenario, sends a method name with arguments through the blocking call
 * helper, then reads the scenario's records, the history file on disk or an event log. The bridge,
 * the engine client and the storage service are process-wide singletons, and one temporary folder
 * serves the whole run, so init and cleanup have to undo what a test leaves behind. The scenario
 * must be installed before the first call that starts an engine. Many tests take their cases from
 * a _data table of the same name.
 */
#include "fake_engine_scenario.h"
#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_storage_service.h"
#include "platform/media_files.h"
#include "platform/platform_bridge.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object instead
// of an error. A typing mistake in a table row therefore shows up as missing keys, not as a parse
// failure.
QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// For replies that the bridge hands over as JSON text inside a QVariant. Fields missing from the
// reply later read as empty strings, so callers compare the fields that matter one by one or the
// whole object.
QJsonObject objectOf(const QVariant &reply)
{
    return parseObject(reply.toString().toUtf8());
}

// A coroutine that finishes at once. The event handler has to return a task, and the log has no
// asynchronous work to do.
QCoro::Task<> nothingMore()
{
    co_return;
}

// The receiver of the bridge's events, as the download service registers it.
struct EventLog
{
    QList<PlatformCall> events;

    // The returned handler captures this, so the log must neither move nor go out of scope while
    // the bridge can still call it. It copies each call into events in order of arrival, which
    // lets a test look at events[0] as the first one.
    PlatformBridge::MethodCallHandler handler()
    {
        return [this](PlatformCall call) {
            events.append(call);
            return nothingMore();
        };
    }
    int count(const QString &method) const
    {
        return int(std::count_if(events.cbegin(), events.cend(),
                                 [&](const PlatformCall &call) { return call.method == method; }));
    }
};

} // namespace

// The engine-backed rows against the scripted fake engine: the requests they
// send, their reply forms, the recording of finished downloads and the events.
class TestPlatformBridgeEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made once in initTestCase and only read or copied afterwards, so the tests can share it
    // without depending on their order.
    QString m_clip;
    // One instance for the whole process: a handler or engine left by one test would still be
    // there in the next, which is why init and cleanup both reset it.
    PlatformBridge &bridge = PlatformBridge::instance();

    QString root() const { return m_dir.filePath("dl"); }
    QString appData() const { return m_dir.filePath("support"); }
    // Has to name the same folder the bridge writes thumbnails to, under the temporary directory
    // given to AppPaths in init. The recording test looks there for the finished file.
    QString thumbnails() const { return QDir(m_dir.filePath("tmp")).filePath("velmo_thumbnails"); }

    // The scenario lives until cleanup has stopped the engine: the fake still
    // writes its record when it shuts down.
    std::unique_ptr<FakeEngineScenario> m_scenario;

    // A template so that a test can pass either literal JSON text or a QJsonObject built by
    // answering(). The member keeps ownership; the returned reference is valid until cleanup
    // resets it.
    template<typename Json>
    FakeEngineScenario &useScenario(const Json &json)
    {
        m_scenario = std::make_unique<FakeEngineScenario>(json);
        return *m_scenario;
    }

    // Turns the asynchronous invoke into a blocking step. A PlatformCallError raised by the bridge
    // comes out of here as an exception, which the tests for wrong argument kinds rely on.
    QVariant call(const QString &method, const QVariantMap &arguments = {})
    {
        return TestSupport::waitForOrThrow(bridge.invoke(method, arguments));
    }

    // Reads the file from disk, not the storage service's memory, so an entry counts only once it
    // has been written. A file that cannot be opened gives an empty array, the same as no entries.
    QJsonArray history() const
    {
        QFile file(QDir(appData()).filePath(DesktopStorageService::historyFileName()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    // The engine answers `action` once with `result` (ok true).
    static QJsonObject answering(const QString &action, const QJsonValue &reply)
    {
        // The reply value is the engine's whole answer, with its own ok field, so callers can
        // script refusals too. For tgLogout the script becomes
        // {"actions":{"tgLogout":[{"reply":{"ok":true}}]}}.
        return QJsonObject{{"actions", QJsonObject{{action, QJsonArray{QJsonObject{{"reply", reply}}}}}}};
    }

private slots:
    void initTestCase()
    {
        // One second of a generated test picture at 10 frames per second. The length matters:
        // mediaToolRows expects a duration between 900 and 1100 ms. Without a working ffmpeg this
        // step fails and no test runs.
        m_clip = m_dir.filePath("clip-source.mp4");
        const TestSupport::ProcessResult made = TestSupport::runProgram(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1",
                       "-pix_fmt", "yuv420p", m_clip});
        QCOMPARE(made.exitCode, 0);
    }

    void init()
    {
        AppPaths::resetForTesting();
        AppPaths::initWith({m_dir.filePath("docs"), appData(), m_dir.filePath("tmp"), root()});
        // The temporary folder outlives the single test, so a history file from the test before
        // would still be found and break the checks that expect no entry or exactly one.
        QFile::remove(QDir(appData()).filePath(DesktopStorageService::historyFileName()));
        DesktopStorageService::instance().resetForTesting();
        bridge.resetForTesting();
    }

    void cleanup()
    {
        // Waits until the engine has been disposed of before going on, because the scenario
        // released at the end of this function is still needed by the fake while it shuts down.
        QCoro::waitFor(bridge.disposeDesktopEngine());
        bridge.resetForTesting();
        m_scenario.reset();
    }

    void controlCommandsStartNoEngine()
    {
        FakeEngineScenario &scenario = useScenario("{}");
        for (const char *method : {"pauseDownload", "resumeDownload", "cancelDownload", "updateEngine"})
            QCOMPARE(call(method, {{"url", "link-1"}}), QVariant(true));
        // Two separate checks: hasProcess looks at the present moment only, while the list of
        // started process ids would also reveal an engine that was started and had already ended.
        QVERIFY(!DesktopEngineClient::instance().hasProcess());
        QVERIFY(scenario.startedPids().isEmpty());
    }

    void controlCommandsReachARunningEngine()
    {
        FakeEngineScenario &scenario = useScenario("{}");
        // Any engine-backed request would do here: it starts the process, since control commands
        // do not. It also takes place 0 in the records, so the three commands below are found at
        // 1, 2 and 3, four requests in all.
        call("tgLogout");
        QCOMPARE(call("pauseDownload", {{"url", "link-1"}}), QVariant(true));
        QCOMPARE(call("cancelDownload"), QVariant(true));
        QCOMPARE(call("updateEngine"), QVariant(true));
        const QList<QJsonObject> requests = scenario.records("request");
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[1].value("action").toString(), QString("pauseDownload"));
        QCOMPARE(requests[1].value("params").toObject(), QJsonObject({{"url", "link-1"}}));
        QCOMPARE(requests[2].value("params").toObject(), QJsonObject()); // no url given, none sent
        QCOMPARE(requests[3].value("action").toString(), QString("updateEngine"));
        // A single process id shows that the commands went to the engine already running and did
        // not launch another.
        QCOMPARE(scenario.startedPids().size(), 1);
    }

    void requestParameters_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        // The two placeholders are filled in by the test itself, because the temporary folder's
        // path is not known to the table. The whole params object is compared, so an extra key
        // fails a row just as a missing one does.
        QTest::addColumn<QByteArray>("params"); // ROOT: downloads root, SESSION: the Telegram folder
        QTest::newRow("download, defaults")
            << "downloadVideo" << QVariantMap{{"url", "link-1"}, {"path", ""}}
            << QByteArray(R"({"url":"link-1","outputPath":"ROOT","startTime":0,"endTime":0})");
        // Numbers keep their kind on the way through: formatId 137 arrives as a number and endTime
        // 7.5 keeps its fraction. In the row before, an empty path counts as not given and becomes
        // the downloads root.
        QTest::newRow("download, all given")
            << "downloadVideo"
            << QVariantMap{{"url", "link-1"}, {"path", "/tmp/x"}, {"formatId", 137}, {"startTime", 5}, {"endTime", 7.5}}
            << QByteArray(R"({"url":"link-1","outputPath":"/tmp/x","formatId":137,"startTime":5,"endTime":7.5})");
        // An explicit null is treated like an absent formatId, and the key is left out of the
        // request. A missing url, by contrast, is sent as empty text.
        QTest::newRow("download, null formatId") << "downloadVideo" << QVariantMap{{"formatId", QVariant::fromValue(nullptr)}}
                                                 << QByteArray(R"({"url":"","outputPath":"ROOT","startTime":0,"endTime":0})");
        QTest::newRow("gallery") << "downloadTikTokImages" << QVariantMap{{"images", QVariantList{"image-1"}}}
                                 << QByteArray(R"({"images":["image-1"],"outputPath":"ROOT","title":"gallery_photos"})");
        // The images value is passed on in the form it was given: a list stays a list, and the
        // text "[]" stays text. The optional musicUrl and url keys appear only when supplied, as
        // the plain gallery row shows.
        QTest::newRow("gallery with music")
            << "downloadTikTokImages" << QVariantMap{{"images", "[]"}, {"title", "t"}, {"musicUrl", "music-1"}, {"url", "page-1"}}
            << QByteArray(R"({"images":"[]","outputPath":"ROOT","title":"t","musicUrl":"music-1","url":"page-1"})");
        QTest::newRow("video info") << "getVideoInfo" << QVariantMap{} << QByteArray(R"({"url":""})");
        QTest::newRow("dialogs") << "tgGetDialogs" << QVariantMap{} << QByteArray(R"({"sessionDir":"SESSION","limit":100})");
        // The entity id needs more than 32 bits and must arrive digit for digit. The limit of 20.9
        // is cut to 20, not rounded to 21.
        QTest::newRow("media messages")
            << "tgGetMediaMessages" << QVariantMap{{"entityId", qint64(-1001234567890123)}, {"limit", 20.9}}
            << QByteArray(R"({"sessionDir":"SESSION","entityId":-1001234567890123,"offsetId":0,"limit":20})");
        // A code given as the number 12345 is sent as the text "12345". With no password argument
        // the key is absent, not empty.
        QTest::newRow("sign in without password")
            << "tgSignIn" << QVariantMap{{"phone", "+1"}, {"code", 12345}}
            << QByteArray(R"({"sessionDir":"SESSION","phone":"+1","phoneCodeHash":"","code":"12345"})");
        QTest::newRow("telegram download")
            << "tgDownloadMedia" << QVariantMap{{"entityId", 5}, {"messageId", 9}}
            << QByteArray(R"({"sessionDir":"SESSION","entityId":5,"messageId":9,"outputPath":"ROOT"})");
        // The bridge renames these arguments: input becomes inputPath and output becomes
        // outputPath. A missing startMs becomes 0.
        QTest::newRow("trim") << "nativeTrimVideo" << QVariantMap{{"input", "/a.mp4"}, {"output", "/b.mp4"}, {"endMs", 1500}}
                              << QByteArray(R"({"inputPath":"/a.mp4","outputPath":"/b.mp4","startMs":0,"endMs":1500})");
    }

    void requestParameters()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        QFETCH(QByteArray, params);
        FakeEngineScenario &scenario = useScenario("{}");
        call(method, arguments);
        const QString session = QDir(appData()).filePath("telegram");
        const QJsonObject expected =
            parseObject(QString::fromUtf8(params).replace("ROOT", root()).replace("SESSION", session).toUtf8());
        const QList<QJsonObject> requests = scenario.records("request");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].value("params").toObject(), expected);
        if (expected.contains("sessionDir")) {
            // Nothing in this class creates the folder, so it has to come from the bridge calls
            // that name it in their request.
            QVERIFY(QFileInfo(session).isDir());
            // The mask is hexadecimal, in the layout of QFileDevice's flags: 0x0070 covers the
            // group and 0x0007 everybody else. A Unix mode of 0700 leaves 0 here, while 0750 would
            // leave 0x0050 and fail.
            QCOMPARE(QFile::permissions(session) & 0x0077, QFileDevice::Permissions()); // owner only
        }
    }

    void wrongNumberKindFailsBeforeSending_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("arguments");
        // QVariant could convert each of these values to a number, "5" to 5 and true to 1, so the
        // rows pin down that the bridge checks the kind of the value and does not rely on
        // conversion.
        QTest::newRow("start time as text") << "downloadVideo" << QVariantMap{{"startTime", "5"}};
        QTest::newRow("limit as text") << "tgGetDialogs" << QVariantMap{{"limit", "100"}};
        QTest::newRow("trim end as boolean") << "nativeTrimVideo" << QVariantMap{{"endMs", true}};
    }

    void wrongNumberKindFailsBeforeSending()
    {
        QFETCH(QString, method);
        QFETCH(QVariantMap, arguments);
        FakeEngineScenario &scenario = useScenario("{}");
        QVERIFY_THROWS_EXCEPTION(PlatformCallError, call(method, arguments));
        // The exception alone would not be enough: the engine must not have seen a request with a
        // half-checked argument either.
        QVERIFY(scenario.records("request").isEmpty());
    }

    void replyForms_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("engineReply");
        QTest::addColumn<QByteArray>("reply");
        // An accepted answer yields its result as JSON text: an object stays an object, a plain
        // text keeps its quotes, and a missing result becomes null.
        QTest::newRow("result object") << "tgCheckAuth" << QByteArray(R"({"ok":true,"result":{"status":"SUCCESS","is_authorized":true}})")
                                       << QByteArray(R"({"status":"SUCCESS","is_authorized":true})");
        QTest::newRow("result text") << "tgLogout" << QByteArray(R"({"ok":true,"result":"bye"})") << QByteArray(R"("bye")");
        QTest::newRow("result list") << "tgLogout" << QByteArray(R"({"ok":true,"result":[1,2]})") << QByteArray("[1,2]");
        QTest::newRow("no result") << "tgLogout" << QByteArray(R"({"ok":true})") << QByteArray("null");
        // A refusal without a reason gets a fixed Arabic message. The next row has ok as the text
        // "true", which counts as a refusal because only the boolean is accepted.
        QTest::newRow("refused, no error") << "downloadVideo" << QByteArray(R"({"ok":false})")
                                           << QByteArray(R"({"status":"ERROR","message":"فشل تنفيذ العملية"})");
        QTest::newRow("ok not boolean") << "tgSendCode" << QByteArray(R"({"ok":"true","result":{}})")
                                        << QByteArray(R"({"status":"ERROR","message":"فشل تنفيذ العملية"})");
        QTest::newRow("refused") << "tgSendCode" << QByteArray(R"({"ok":false,"error":"FLOOD_WAIT"})")
                                 << QByteArray(R"({"status":"ERROR","message":"FLOOD_WAIT"})");
        // Video inspection has its own error form: the reason stands under error, not message, and
        // a placeholder title and an empty thumbnail are added.
        QTest::newRow("inspection refused")
            << "getVideoInfo" << QByteArray(R"({"ok":false,"error":"no video"})")
            << QByteArray(R"({"status":"ERROR","error":"no video","title":"رابط وسائط","thumbnail":""})");
    }

    void replyForms()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, engineReply);
        QFETCH(QByteArray, reply);
        useScenario(answering(method, parseObject(engineReply)));
        const QString text = call(method).toString();
        // Both sides are wrapped in brackets because QJsonDocument::fromJson accepts only an
        // object or an array at the top level. Bare null or "bye" would fail to parse on both
        // sides, and two empty documents would compare equal whatever the reply was.
        QCOMPARE(QJsonDocument::fromJson("[" + text.toUtf8() + "]"), QJsonDocument::fromJson("[" + reply + "]"));
    }

    void deadEngineAnswersErrors()
    {
        // The script writes one line to stderr and exits with code 1 during startup. The expected
        // text carries both facts; the checks use endsWith so that wording in front of it may
        // vary.
        useScenario(R"({"ready": null, "startup": [{"stderr": "no module yt_dlp"}, {"exit": 1}]})");
        const QString death = "توقف محرك التنزيل عن العمل برمز خروج 1 (no module yt_dlp)";

        const QJsonObject info = objectOf(call("getVideoInfo", {{"url", "link-1"}}));
        QCOMPARE(info.value("status").toString(), QString("ERROR"));
        QVERIFY2(info.value("error").toString().endsWith(death), qPrintable(info.value("error").toString()));
        QCOMPARE(info.value("title").toString(), QString("رابط وسائط"));
        QCOMPARE(info.value("thumbnail").toString(), QString());

        const QJsonObject download = objectOf(call("downloadVideo", {{"url", "link-1"}}));
        QCOMPARE(download.value("status").toString(), QString("ERROR"));
        QVERIFY(download.value("message").toString().endsWith(death));

        // Each method fails in its own way and none of them throws: trimming reports false, while
        // a control command still answers true because it needs no engine.
        QCOMPARE(call("nativeTrimVideo"), QVariant(false));
        QCOMPARE(call("pauseDownload"), QVariant(true));
    }

    void trimAnswer_data()
    {
        QTest::addColumn<QByteArray>("engineReply");
        QTest::addColumn<bool>("done");
        QTest::newRow("success") << QByteArray(R"({"ok":true,"result":{"status":"SUCCESS"}})") << true;
        // True requires both parts: ok is true and the result is an object whose status is
        // SUCCESS. The rows below break one condition at a time.
        QTest::newRow("ok but not SUCCESS") << QByteArray(R"({"ok":true,"result":{"status":"ERROR"}})") << false;
        QTest::newRow("ok without result") << QByteArray(R"({"ok":true})") << false;
        QTest::newRow("result not an object") << QByteArray(R"({"ok":true,"result":"SUCCESS"})") << false;
        QTest::newRow("refused") << QByteArray(R"({"ok":false,"result":{"status":"SUCCESS"}})") << false;
    }

    void trimAnswer()
    {
        QFETCH(QByteArray, engineReply);
        QFETCH(bool, done);
        // The script is keyed by trimVideo, the action the engine receives, while the caller uses
        // nativeTrimVideo. Keying it by the method name would leave the scripted reply unused.
        useScenario(answering("trimVideo", parseObject(engineReply)));
        QCOMPARE(call("nativeTrimVideo", {{"input", "/a.mp4"}, {"output", "/b.mp4"}}), QVariant(done));
    }

    void recording_data()
    {
        QTest::addColumn<QString>("file");       // made under the downloads root; videos are a real clip
        QTest::addColumn<QByteArray>("result");  // FILE stands for its path, SECOND for a second file
        QTest::addColumn<QByteArray>("entry");   // expected values of the head entry; empty: not recorded
        QTest::addColumn<QString>("event");      // "after reply", "before reply" or "none"
        QTest::newRow("video")
            << "VideoDownloader/clip.MP4"
            << QByteArray(R"({"status":"SUCCESS","filePath":"FILE","title":"Clip","fileSize":"0.1 MB","date":"2024-05-01 09:07"})")
            << QByteArray(R"({"title":"Clip","path":"FILE","size":"0.1 MB","date":"2024-05-01 09:07","thumb":"","url":"link-2"})")
            << "after reply";
        // Without a title the entry takes the file name minus its last suffix only: my.clip.webm
        // becomes "my.clip", not "my".
        QTest::newRow("video without title") << "VideoDownloader/my.clip.webm"
                                             << QByteArray(R"({"status":"SUCCESS","filePath":"FILE"})")
                                             << QByteArray(R"({"title":"my.clip","thumb":""})") << "after reply";
        // An image serves as its own thumbnail, so there is nothing to generate and no event to
        // send.
        QTest::newRow("image") << "VideoDownloader/photo.JPG" << QByteArray(R"({"status":"SUCCESS","filePath":"FILE"})")
                               << QByteArray(R"({"title":"photo","thumb":"FILE"})") << "none";
        QTest::newRow("audio") << "AudioDownloader/song.m4a" << QByteArray(R"({"status":"SUCCESS","filePath":"FILE"})")
                               << QByteArray(R"({"title":"song","thumb":""})") << "none";
        // The engine says isAlbum false and gives an empty albumDir, yet two usable paths decide
        // the matter. The empty string is dropped, so three listed paths become two, in their
        // original order.
        QTest::newRow("two paths make an album")
            << "gallery/1.jpg"
            << QByteArray(R"({"status":"SUCCESS","filePath":"FILE","isAlbum":false,"albumDir":"","allPaths":["FILE","","SECOND"],"itemCount":2})")
            << QByteArray(R"({"isAlbum":true,"allPaths":["FILE","SECOND"],"itemCount":2})") << "none";
        // An album folder is enough to make the entry an album even with a single file. No event
        // is expected, although the file is a video.
        QTest::newRow("album of videos") << "gallery/1.mp4"
                                         << QByteArray(R"({"status":"SUCCESS","filePath":"FILE","albumDir":"ALBUM"})")
                                         << QByteArray(R"({"isAlbum":true,"albumDir":"ALBUM"})") << "none";
        QTest::newRow("other file") << "VideoDownloader/readme.pdf" << QByteArray(R"({"status":"SUCCESS","filePath":"FILE"})")
                                    << QByteArray(R"({"title":"readme"})") << "before reply";
        QTest::newRow("paused") << "VideoDownloader/clip.mp4"
                                << QByteArray(R"({"status":"PAUSED","filePath":"FILE","downloaded":5})") << QByteArray() << "none";
        QTest::newRow("cancelled") << "VideoDownloader/clip.mp4" << QByteArray(R"({"status":"CANCELLED","filePath":"FILE"})")
                                   << QByteArray() << "none";
        QTest::newRow("error") << "VideoDownloader/clip.mp4" << QByteArray(R"({"status":"ERROR","filePath":"FILE","message":"x"})")
                               << QByteArray() << "none";
        QTest::newRow("success without file") << "VideoDownloader/clip.mp4" << QByteArray(R"({"status":"SUCCESS","filePath":""})")
                                              << QByteArray() << "none";
        // The text "two" cannot serve as a count, so nothing is recorded. The download itself
        // succeeded, and the caller must still get that answer.
        QTest::newRow("unusable item count") << "VideoDownloader/clip.mp4"
                                             << QByteArray(R"({"status":"SUCCESS","filePath":"FILE","itemCount":"two"})")
                                             << QByteArray() << "none";
    }

    void recording()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, result);
        QFETCH(QByteArray, entry);
        QFETCH(QString, event);
        const QString path = QDir(root()).filePath(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The clip's bytes are copied under each row's name, even for .jpg, .m4a and .pdf, so only
        // the name distinguishes the kinds of file. The second album path is just a name; no file
        // is made for it.
        QVERIFY(QFile::copy(m_clip, path));
        const QString second = QFileInfo(path).absolutePath() + "/2.jpg";
        // Takes its argument by value, so the table data stays unchanged. The replacement is
        // case-sensitive, which leaves keys such as filePath and albumDir alone.
        const auto fill = [&](QByteArray json) {
            return json.replace("FILE", path.toUtf8()).replace("SECOND", second.toUtf8())
                .replace("ALBUM", QFileInfo(path).absolutePath().toUtf8());
        };
        const QJsonObject engineResult = parseObject(fill(result));
        useScenario(answering("downloadVideo", QJsonObject{{"ok", true}, {"result", engineResult}}));
        EventLog log;
        bridge.setMethodCallHandler(log.handler());

        const QVariant reply = call("downloadVideo", {{"url", "link-2"}});
        QCOMPARE(objectOf(reply), engineResult); // a failed recording still answers the success
        // Must be read before anything runs the event loop again; the waiting comparison further
        // down would let a later event in and blur the line between "before reply" and "after
        // reply".
        const int eventsAtReply = log.count("onThumbnailsUpdated");

        const QJsonArray entries = history();
        if (entry.isEmpty()) {
            QVERIFY(entries.isEmpty());
        } else {
            QCOMPARE(entries.size(), 1);
            const QJsonObject head = entries[0].toObject();
            const QJsonObject expected = parseObject(fill(entry));
            // Only the keys named in the row are compared, so an entry may hold more. A key
            // missing from the entry gives an undefined value, which differs from "", so
            // "thumb":"" demands that the key is really there.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QCOMPARE(head.value(it.key()), it.value());
        }

        if (event == "before reply") {
            QCOMPARE(eventsAtReply, 1);
        } else if (event == "after reply") {
            QCOMPARE(eventsAtReply, 0);
            QTRY_COMPARE_WITH_TIMEOUT(log.count("onThumbnailsUpdated"), 1, 30000);
            const QString thumb = MediaFiles::thumbnailFileName(path);
            // The event announces a finished thumbnail, so by now the file must exist and have
            // content.
            QVERIFY2(QFileInfo(QDir(thumbnails()).filePath(thumb)).size() > 0, qPrintable(thumb));
        }
        // Whether an event follows is decided before the reply: the count is final now.
        if (event != "after reply")
            QCOMPARE(log.count("onThumbnailsUpdated"), eventsAtReply);
        // QFile::copy does not overwrite, and several rows use the same clip.mp4, so the next row
        // could not place its file if this one were left behind.
        QDir(root()).removeRecursively();
    }

    void mediaToolRows()
    {
        const qint64 duration = call("getVideoDurationMs", {{"path", m_clip}}).toLongLong();
        QVERIFY2(duration > 900 && duration < 1100, qPrintable(QString::number(duration)));
        const QString thumb = call("getVideoThumbnail", {{"path", m_clip}}).toString();
        QCOMPARE(QFileInfo(thumb).fileName(), MediaFiles::thumbnailFileName(m_clip));
        const QVariantMap thumbs = call("getVideoThumbnails", {{"paths", QVariantList{m_clip, "/gone.mp4"}}}).toMap();
        // The path that does not exist is left out of the map and does not fail the whole request.
        // The clip maps to the same file that the single-thumbnail call returned.
        QCOMPARE(thumbs, (QVariantMap{{m_clip, thumb}}));
        // The paths argument has to be a list: a single path given as text yields an empty map,
        // not an error.
        QCOMPARE(call("getVideoThumbnails", {{"paths", m_clip}}), QVariant(QVariantMap()));
        const QVariantList frames = call("extractTimelineThumbnails", {{"path", m_clip}, {"count", 3}}).toList();
        QVERIFY(!frames.isEmpty() && frames.size() <= 3);
        // FF D8 are the first two bytes of a JPEG image, so the frames come back as encoded
        // picture data, not as file paths. The count is an upper limit.
        QVERIFY(frames[0].toByteArray().startsWith("\xFF\xD8"));
        QVERIFY_THROWS_EXCEPTION(PlatformCallError, call("extractTimelineThumbnails", {{"path", m_clip}, {"count", "3"}}));
    }

    void galleryRecordsWithItsUrl()
    {
        const QString path = QDir(root()).filePath("gallery_photos/1.jpg");
        const QJsonObject result{{"status", "SUCCESS"}, {"filePath", path}, {"allPaths", QJsonArray{path}}};
        useScenario(answering("downloadTikTokImages", QJsonObject{{"ok", true}, {"result", result}}));
        // The page address serves two purposes: it goes to the engine with the request and ends up
        // in the history entry. The image is never created on disk here, and the entry is still
        // made.
        call("downloadTikTokImages", {{"images", "[]"}, {"url", "https://tiktok/p/1"}});
        QCOMPARE(history().size(), 1);
        QCOMPARE(history()[0].toObject().value("url").toString(), QString("https://tiktok/p/1"));
        QCOMPARE(history()[0].toObject().value("thumb").toString(), path);
    }

    void telegramDownloadIsRecordedWithItsExtension()
    {
        const QString path = QDir(root()).filePath("TelegramDownloader/photo_77.jpg");
        const QJsonObject result{{"status", "SUCCESS"}, {"filePath", path}, {"fileSize", "0.2 MB"}};
        useScenario(answering("tgDownloadMedia", QJsonObject{{"ok", true}, {"result", result}}));
        EventLog log;
        bridge.setMethodCallHandler(log.handler());
        call("tgDownloadMedia", {{"entityId", 1}, {"messageId", 77}});
        QCOMPARE(history().size(), 1);
        const QJsonObject head = history()[0].toObject();
        // Unlike an ordinary download, whose title drops the suffix (photo.JPG becomes "photo"), a
        // Telegram entry keeps the full file name.
        QCOMPARE(head.value("title").toString(), QString("photo_77.jpg"));
        QCOMPARE(head.value("size").toString(), QString("0.2 MB"));
        QCOMPARE(head.value("thumb").toString(), QString()); // not given for Telegram
        QCOMPARE(log.count("onThumbnailsUpdated"), 1);       // always sent
    }

    void progressReachesOnlyTheLatestReceiver()
    {
        useScenario(R"({"actions": {"downloadVideo": [
            {"progress": {"percent": "50%", "speed": "1.0MiB/s|512|1024", "eta": "00:01", "progress": 0.5}, "count": 3},
            {"afterMs": 50, "reply": {"ok": true, "result": {"status": "PAUSED"}}}]}})");
        EventLog first;
        EventLog second;
        bridge.setMethodCallHandler(first.handler());
        bridge.setMethodCallHandler(second.handler());
        call("downloadVideo", {{"url", "link-1"}});
        QCOMPARE(first.events.size(), 0);
        QCOMPARE(second.count("onProgress"), 3); // not doubled by the second registration
        const QVariantMap progress = second.events[0].arguments;
        QCOMPARE(progress.value("percent").toString(), QString("50%"));
        // The scripted speed field packs several values separated by bars. The bridge splits
        // "1.0MiB/s|512|1024" so that speed is the first part and downloaded is 512.
        QCOMPARE(progress.value("speed").toString(), QString("1.0MiB/s"));
        QCOMPARE(progress.value("downloaded").toLongLong(), 512);
        // The scripted progress has no url; the bridge adds the one from the running request so
        // that the receiver can tell which download is meant.
        QCOMPARE(progress.value("url").toString(), QString("link-1"));
    }

    void disposingDropsTheSubscriptionUntilTheNextReceiver()
    {
        useScenario(R"({"actions": {"downloadVideo": [
            {"progress": {"percent": "1%", "progress": 0.01}}, {"afterMs": 50, "reply": {"ok": true}}]}})");
        EventLog log;
        bridge.setMethodCallHandler(log.handler());
        QCoro::waitFor(bridge.disposeDesktopEngine());
        QVERIFY(!DesktopEngineClient::instance().hasProcess());
        call("downloadVideo");
        // The handler was registered before the disposal, yet the progress of this new request no
        // longer reaches it.
        QCOMPARE(log.count("onProgress"), 0);

        bridge.setMethodCallHandler(log.handler());
        call("downloadVideo");
        // The log is the same one and was at 0, so this single event comes from the second
        // download and depends on registering again.
        QCOMPARE(log.count("onProgress"), 1);
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file and not in a header.
VELMO_TEST_MAIN(TestPlatformBridgeEngine)
#include "tst_platform_bridge_engine.moc"
