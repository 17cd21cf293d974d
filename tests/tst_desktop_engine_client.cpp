/*
 * Runs DesktopEngineClient against a fake engine whose behaviour each test scripts in JSON. The
 * scenario is set up before the client sends its first command, because that command starts the
 * process. The fake engine records its starts and the requests it receives, and the tests read
 * these records back to check ids, process counts and order. Results come in two kinds: a reply
 * object, which may itself say ok false, and a failure, which means that the engine could not be
 * started or did not get ready. Tests that leave an engine running end by waiting for dispose().
 */
#include "platform/desktop_engine_client.h"
#include "platform/engine_hotfix_service.h"
#include "platform/engine_process.h"
#include "fake_engine_scenario.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Malformed JSON, or JSON whose top level is not an object, gives an empty object and no error, so
// a typing slip in a script shows up as a failed comparison later.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A process that has ended but has not been collected by its parent still has a /proc entry, with
// state Z. It counts as dead here, so the mere existence of the file is not enough.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state letter follows the command name, which is in brackets.
    const QByteArray text = stat.readAll();
    // The name may itself contain a bracket, so the last one is searched for. In "42 (engine) Z 1"
    // the state is two characters after it, past the bracket and the space.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

using Scenario = FakeEngineScenario;

// The start gets a generous 10s, since a real process is launched, while the shutdown steps are
// kept short. Tests that need a wait to run out lower that one field on their own copy.
EngineClientSettings quickSettings()
{
    EngineClientSettings settings;
    settings.readyWait = 10s;
    settings.shutdownReplyWait = 2s;
    settings.exitWait = 2s;
    settings.killWait = 1s;
    return settings;
}

// Blocks until the command has its result, while the event loop keeps running. Tests that need
// several commands in flight call sendCommand() themselves and wait for the tasks later.
EngineCommandResult send(DesktopEngineClient &client, const QString &action, const QJsonObject &params = {},
                         std::chrono::milliseconds timeout = 10s)
{
    return QCoro::waitFor(client.sendCommand(action, params, timeout));
}

// The marker tells a command that got no reply at all from one whose reply has no error text,
// which gives an empty string.
QString replyError(const EngineCommandResult &result)
{
    return result.reply ? result.reply->value(QStringLiteral("error")).toString() : QStringLiteral("<failed>");
}

// The exit code follows this prefix, and then the last non-blank error line in brackets if there
// was one.
const QString kDeathPrefix = QStringLiteral("توقف محرك التنزيل عن العمل برمز خروج ");

} // namespace

class TestDesktopEngineClient : public QObject
{
    Q_OBJECT

private slots:
    void repliesInAnyOrderCarryTheWholeResponse()
    {
        // The entries of "requests" are matched to the commands by position. The first answer is
        // held back for 300 ms and the second goes out at once, so the replies arrive in reverse
        // order and have to be matched by id.
        Scenario scenario(R"({
            "ready": {"ytdlpVersion": "  2024.05.01 "},
            "requests": [
                [{"afterMs": 300, "reply": {"ok": true, "result": {"n": 1}, "extra": "kept"}}],
                [{"reply": {"ok": false, "error": "bad link"}}]
            ]})");
        DesktopEngineClient client(quickSettings());
        QVERIFY(!client.hasProcess());
        QSignalSpy idle(&client, &DesktopEngineClient::idle);

        auto first = client.sendCommand(QStringLiteral("getVideoInfo"), parseObject(R"({"url": "video-1"})"), 10s);
        auto second = client.sendCommand(QStringLiteral("tgSignIn"),
                                         parseObject(R"({"phone": "+1", "code": "12345", "password": "secret"})"), 10s);
        // Both commands count as pending as soon as they are called, before the event loop has run
        // and the engine has reported ready.
        QCOMPARE(client.pendingRequestCount(), 2);
        const EngineCommandResult secondResult = QCoro::waitFor(std::move(second));
        // A refusal by the engine is still a reply: failed() stays false and the caller finds the
        // error inside the object, together with any extra fields the engine sent.
        QVERIFY(!secondResult.failed());
        QCOMPARE(*secondResult.reply, parseObject(R"({"type": "response", "id": "req_2", "ok": false, "error": "bad link"})"));
        QCOMPARE(client.pendingRequestCount(), 1);
        const EngineCommandResult firstResult = QCoro::waitFor(std::move(first));
        QCOMPARE(*firstResult.reply, parseObject(R"({"type": "response", "id": "req_1", "ok": true,
                                                    "result": {"n": 1}, "extra": "kept"})"));
        QVERIFY(client.hasProcess());
        QCOMPARE(client.pendingRequestCount(), 0);
        // The signal is expected once for the two commands, when nothing is pending any more, and
        // not once per reply.
        QTRY_COMPARE(idle.count(), 1);

        const QList<QJsonObject> requests = scenario.records(QStringLiteral("request"));
        QCOMPARE(requests.size(), 2);
        // The recorded keys are compared as an ordered list, so adding a field to the request or
        // reordering it breaks this check.
        QCOMPARE(requests[0].value("keys").toArray(), QJsonArray({"id", "action", "params"}));
        QCOMPARE(requests[0].value("id").toString(), QStringLiteral("req_1"));
        QCOMPARE(requests[1].value("params").toObject(),
                 parseObject(R"({"phone": "+1", "code": "12345", "password": "secret"})"));

        // The engine's environment and folder, and the version it announced.
        const QJsonObject start = scenario.records(QStringLiteral("start")).value(0);
        const QJsonObject env = start.value("env").toObject();
        QCOMPARE(env.value("PYTHONIOENCODING").toString(), QStringLiteral("utf-8"));
        QCOMPARE(env.value("PYTHONUNBUFFERED").toString(), QStringLiteral("1"));
        const QString hotfixDir = env.value("VELMO_HOTFIX_DIR").toString();
        QVERIFY(hotfixDir.endsWith(QStringLiteral("/velmo_hotfix")));
        QVERIFY(QFileInfo(hotfixDir).isDir());
        QCOMPARE(start.value("cwd").toString(), QFileInfo(FakeEngineScenario::enginePath()).absolutePath());
        // The scripted version has blanks around it, and the client is expected to trim them.
        QCOMPARE(client.announcedYtdlpVersion(), QStringLiteral("2024.05.01"));
        QCoro::waitFor(client.dispose());
    }

    void junkLinesAreIgnored()
    {
        // Blank lines, plain text, JSON that is not an object, objects without a known type, and a
        // reply to an id that was never given out must each be skipped without disturbing the
        // start.
        QJsonObject scenarioJson = parseObject(R"({
            "startup": [{"line": ""}, {"line": "   "}, {"line": "not json: x"}, {"json": [1, 2]}, {"json": 7},
                        {"json": "text"}, {"json": {"no": "type"}}, {"json": {"type": "other"}},
                        {"json": {"type": "response", "id": "req_99", "ok": true}}]})");
        // Line ends of every kind, a second ready line, then the reply.
        const QJsonArray steps{
            QJsonObject{{QStringLiteral("raw"), QStringLiteral("\r\n\r{\"type\":\"weird\"}\r")}},
            QJsonObject{{QStringLiteral("ready"), QJsonObject{{QStringLiteral("ytdlpVersion"), QString()}}}},
            QJsonObject{{QStringLiteral("raw"),
                         QStringLiteral("{\"type\":\"response\",\"id\":\"req_1\",\"ok\":true,\"result\":{\"a\":1}}\r\n")}}};
        scenarioJson.insert(QStringLiteral("requests"), QJsonArray{steps});
        Scenario scenario(scenarioJson);
        DesktopEngineClient client(quickSettings());
        const EngineCommandResult result = send(client, QStringLiteral("getVideoInfo"));
        QVERIFY2(!result.failed(), qPrintable(result.failure));
        QCOMPARE(result.reply->value("result").toObject(), parseObject(R"({"a": 1})"));
        // A second ready line changed nothing: the next command is answered as usual.
        const EngineCommandResult next = send(client, QStringLiteral("getVideoInfo"));
        QCOMPARE(next.reply->value("id").toString(), QStringLiteral("req_2"));
        QCOMPARE(scenario.startedPids().size(), 1);
        QCoro::waitFor(client.dispose());
    }

    void progressEvents_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // empty: the line is dropped

        // The speed field packs three values separated by bars: the text to show, the bytes loaded
        // and the total. The client splits it, so "2.1MiB/s|1048576|5242880" becomes the speed and
        // two numbers.
        QTest::newRow("packed bytes")
            << R"({"percent": "42.0%", "speed": "2.1MiB/s|1048576|5242880", "eta": "00:03", "progress": 0.42, "url": "u"})"
            << R"({"percent": "42.0%", "speed": "2.1MiB/s", "eta": "00:03", "progress": 0.42, "url": "u", "downloaded": 1048576, "total": 5242880})";
        // A part that is not a whole number, like x, and a missing part both count as 0. The
        // missing eta becomes dashes.
        QTest::newRow("bytes not whole numbers")
            << R"({"percent": "1%", "speed": "2.1MiB/s|x", "progress": 0.01, "url": "u"})"
            << R"({"percent": "1%", "speed": "2.1MiB/s", "eta": "--:--", "progress": 0.01, "url": "u", "downloaded": 0, "total": 0})";
        QTest::newRow("defaults")
            << R"({"url": "u"})"
            << R"({"percent": "0%", "speed": "", "eta": "--:--", "progress": 0.0, "url": "u", "downloaded": 0, "total": 0})";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the byte counts
        // must be parsed as integers. The number 55 becomes text, and the empty last part gives 0.
        QTest::newRow("numbers as text")
            << R"({"percent": 55, "speed": "1|9007199254740993|", "eta": null, "progress": 1, "url": "u"})"
            << R"({"percent": "55", "speed": "1", "eta": "--:--", "progress": 1.0, "url": "u", "downloaded": 9007199254740993, "total": 0})";
        QTest::newRow("progress not a number") << R"({"progress": "half", "url": "u"})" << QString();
    }

    void progressEvents()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QJsonObject progress = QJsonDocument::fromJson(line.toUtf8()).object();
        progress.insert(QStringLiteral("type"), QStringLiteral("progress"));
        QJsonObject scenarioJson;
        // The progress line is written before the reply, so once send() returns the event has been
        // delivered or dropped, and no further wait is needed.
        const QJsonArray steps{QJsonObject{{QStringLiteral("json"), progress}},
                               QJsonObject{{QStringLiteral("reply"), QJsonObject{{QStringLiteral("ok"), true}}}}};
        scenarioJson.insert(QStringLiteral("requests"), QJsonArray{steps});
        Scenario scenario(scenarioJson);
        DesktopEngineClient client(quickSettings());
        QList<QVariantMap> events;
        connect(&client, &DesktopEngineClient::progress, this, [&events](const QVariantMap &e) { events.append(e); });
        QVERIFY(!send(client, QStringLiteral("downloadVideo")).failed());
        if (expected.isEmpty()) {
            QVERIFY(events.isEmpty());
        } else {
            QCOMPARE(events.size(), 1);
            const QVariantMap want = QJsonDocument::fromJson(expected.toUtf8()).object().toVariantMap();
            // Both key lists come from sorted maps, so this compares the full set of keys and an
            // extra key fails too.
            QCOMPARE(events[0].keys(), want.keys());
            // Values are compared as text because the expected numbers come from JSON and may have
            // another numeric type. The two checks after the loop pin down the types that
            // receivers get.
            for (const QString &key : want.keys())
                QCOMPARE(events[0].value(key).toString(), want.value(key).toString());
            QCOMPARE(events[0].value("downloaded").typeId(), QMetaType::LongLong);
            QCOMPARE(events[0].value("progress").typeId(), QMetaType::Double);
        }
        QCoro::waitFor(client.dispose());
    }

    void lateReplyIsIgnoredAfterTheTimeout()
    {
        Scenario scenario(R"({"requests": [[{"afterMs": 1000, "reply": {"ok": true, "result": "late"}}],
                                           [{"afterMs": 1200, "reply": {"ok": true, "result": "second"}}]]})");
        DesktopEngineClient client(quickSettings());
        QElapsedTimer clock;
        clock.start();
        const EngineCommandResult timedOut = send(client, QStringLiteral("getVideoInfo"), {}, 150ms);
        // The scripted reply takes at least 1000 ms, so a result within 800 ms must come from the
        // client's own 150 ms limit. It is a reply with ok false, not a failure, and carries no
        // id.
        QVERIFY(clock.elapsed() < 800);
        QCOMPARE(*timedOut.reply,
                 parseObject(R"({"ok": false, "error": "انتهت مهلة تنفيذ الأمر: getVideoInfo"})"));
        // The late reply for req_1 arrives while req_2 waits, and is not taken for it.
        const EngineCommandResult second = send(client, QStringLiteral("trimVideo"));
        QCOMPARE(second.reply->value("result").toString(), QStringLiteral("second"));
        QCOMPARE(second.reply->value("id").toString(), QStringLiteral("req_2"));
        QCoro::waitFor(client.dispose());
    }

    void downloadTimeoutCountsFromTheLastProgress()
    {
        // The download reports at about 0, 150, 300, 450 and 600 ms and replies at 750 ms. That is
        // past the 600 ms limit, so it succeeds only if each report restarts the clock.
        Scenario scenario(R"({"actions": {
            "downloadVideo": [{"progress": {"percent": "1%"}}, {"afterMs": 150, "progress": {"percent": "2%"}},
                              {"afterMs": 150, "progress": {"percent": "3%"}}, {"afterMs": 150, "progress": {"percent": "4%"}},
                              {"afterMs": 150, "progress": {"percent": "5%"}},
                              {"afterMs": 150, "reply": {"ok": true, "result": {"status": "SUCCESS"}}}],
            "downloadTikTokImages": [{"progress": {"url": "other-video"}}, {"afterMs": 150, "progress": {"url": "other-video"}},
                                     {"afterMs": 150, "progress": {"url": "other-video"}},
                                     {"afterMs": 150, "progress": {"url": "other-video"}},
                                     {"afterMs": 450, "reply": {"ok": true}}]}})");
        DesktopEngineClient client(quickSettings());
        QVERIFY(!send(client, QStringLiteral("getVideoInfo")).failed()); // engine up before timing
        const QJsonObject params = parseObject(R"({"url": "video-1"})");
        const EngineCommandResult download = send(client, QStringLiteral("downloadVideo"), params, 600ms);
        QCOMPARE(download.reply->value("result").toObject().value("status").toString(), QStringLiteral("SUCCESS"));
        // Progress of another download does not keep this one alive.
        const EngineCommandResult images = send(client, QStringLiteral("downloadTikTokImages"), params, 600ms);
        QCOMPARE(replyError(images), QStringLiteral("انتهت مهلة تنفيذ الأمر: downloadTikTokImages"));
        QCoro::waitFor(client.dispose());
    }

    void deathAnswersEveryPendingRequest_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("message");
        // The message quotes the last error line that is not blank, so the two blank lines after
        // the ValueError are passed over.
        QTest::newRow("with error lines")
            << R"([{"stderr": "Traceback"}, {"stderr": "ValueError: boom"}, {"stderr": "   "}, {"stderr": ""}, {"afterMs": 100, "exit": 1}])"
            << kDeathPrefix + QStringLiteral("1 (ValueError: boom)");
        QTest::newRow("without error lines") << R"([{"afterMs": 100, "exit": 1}])" << kDeathPrefix + QStringLiteral("1");
        // Death by a signal is reported as the negative signal number, here -9 for signal 9.
        QTest::newRow("killed by a signal") << R"([{"afterMs": 100, "kill": 9}])" << kDeathPrefix + QStringLiteral("-9");
    }

    void deathAnswersEveryPendingRequest()
    {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        QJsonObject actions{{QStringLiteral("tgGetDialogs"), QJsonArray()},
                            {QStringLiteral("getVideoInfo"), QJsonDocument::fromJson(steps.toUtf8()).array()}};
        Scenario scenario(QJsonObject{{QStringLiteral("actions"), actions}});
        DesktopEngineClient client(quickSettings());
        auto waiting = client.sendCommand(QStringLiteral("tgGetDialogs"), {}, 30s);  // never answered
        auto dying = client.sendCommand(QStringLiteral("getVideoInfo"), {}, 30s);
        QElapsedTimer clock;
        clock.start();
        // Both commands get the same answer, although just one of them made the engine exit.
        const QJsonObject expected{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
        QCOMPARE(*QCoro::waitFor(std::move(waiting)).reply, expected);
        QCOMPARE(*QCoro::waitFor(std::move(dying)).reply, expected);
        // The bound lies well below the 30s limits of the commands, so the answers must come from
        // the exit and not from a timeout.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!client.hasProcess());
        // The next command starts a new engine.
        QVERIFY(!send(client, QStringLiteral("trimVideo")).failed());
        QCOMPARE(scenario.startedPids().size(), 2);
        QCoro::waitFor(client.dispose());
    }

    void deathBeforeReadyFailsTheStart()
    {
        Scenario scenario(R"({"ready": null, "startup": [{"stderr": "ImportError: yt_dlp"}, {"afterMs": 50, "exit": 3}]})");
        DesktopEngineClient client(quickSettings());
        const EngineCommandResult result = send(client, QStringLiteral("getVideoInfo"));
        // Before the ready line there is no engine to give an answer, so the command fails
        // outright. After it, as in the test above, the same exit produces a reply with ok false.
        QVERIFY(result.failed());
        QCOMPARE(result.failure, QStringLiteral("Bad state: ") + kDeathPrefix + QStringLiteral("3 (ImportError: yt_dlp)"));
        QVERIFY(!client.hasProcess());
    }

    void stderrTailKeepsTheLastThirtyNonBlankLines()
    {
        QJsonArray startup;
        for (int i = 1; i <= 40; ++i) {
            startup.append(QJsonObject{{QStringLiteral("stderr"), QStringLiteral("line %1").arg(i)}});
            startup.append(QJsonObject{{QStringLiteral("stderr"), QStringLiteral(" ")}});
        }
        startup.append(QJsonObject{{QStringLiteral("exit"), 0}});
        Scenario scenario(QJsonObject{{QStringLiteral("startup"), startup}});
        EngineProcess *engine = EngineProcess::create(1, 1024);
        QSignalSpy exited(engine, &EngineProcess::exited);
        engine->process()->start(FakeEngineScenario::enginePath());
        // The tail is read straight after this signal, so the error output has to be taken in
        // completely before exited is emitted.
        QVERIFY(exited.wait(10000));
        QStringList expected;
        for (int i = 11; i <= 40; ++i)
            expected.append(QStringLiteral("line %1").arg(i));
        QCOMPARE(engine->stderrTail(), expected);
        delete engine->process();
    }

    void lateReadyIsUsedByTheNextCommand()
    {
        Scenario scenario(R"({"ready": {"delayMs": 800, "ytdlpVersion": "2024.02.02"}})");
        EngineClientSettings settings = quickSettings();
        // The engine reports ready after 800 ms, so a 300 ms wait gives up while the process is
        // still starting normally.
        settings.readyWait = 300ms;
        DesktopEngineClient client(settings);
        const EngineCommandResult first = send(client, QStringLiteral("getVideoInfo"));
        QVERIFY(first.failed());
        QCOMPARE(first.failure, QStringLiteral("TimeoutException: تأخر تشغيل محرك التنزيل المستقل عن الحد المتوقع"));
        // Giving up on the wait does not stop the process. It is kept, so that a slow machine does
        // not have to begin the start again with each command.
        QVERIFY(client.hasProcess());
        // The late ready line is read: the version it announces is known.
        QTRY_COMPARE_WITH_TIMEOUT(client.announcedYtdlpVersion(), QStringLiteral("2024.02.02"), 20000);
        QVERIFY(!send(client, QStringLiteral("getVideoInfo")).failed());
        QCOMPARE(scenario.startedPids().size(), 1);
        QCoro::waitFor(client.dispose());
    }

    void processThatNeverGotReadyIsStoppedBeforeTheNext()
    {
        // This engine never reports ready and ignores both the terminate signal and the closing of
        // its input, so it has to be killed.
        Scenario scenario(R"({"ready": null, "ignoreTerm": true, "onEof": "ignore"})");
        EngineClientSettings settings = quickSettings();
        // Long enough for a Python start on a loaded machine: each engine must
        // have recorded its start before the client gives up on it.
        settings.readyWait = 3s;
        settings.exitWait = 200ms;
        DesktopEngineClient client(settings);
        QVERIFY(send(client, QStringLiteral("getVideoInfo")).failed());
        QVERIFY(send(client, QStringLiteral("getVideoInfo")).failed());
        QTRY_COMPARE_WITH_TIMEOUT(scenario.startedPids().size(), 2, 20000);
        const QList<qint64> pids = scenario.startedPids();
        // The second command must have ended the first process before starting its own. The second
        // process has run out of time as well, but it stays alive until another command or
        // dispose() deals with it.
        QVERIFY(!processAlive(pids[0]));
        QVERIFY(processAlive(pids[1]));
        QCoro::waitFor(client.dispose());
        QVERIFY(!processAlive(pids[1]));
    }

    void concurrentFirstCallsShareOneStart()
    {
        Scenario scenario(R"({"ready": {"delayMs": 200}})");
        DesktopEngineClient client(quickSettings());
        std::vector<QCoro::Task<EngineCommandResult>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(client.sendCommand(QStringLiteral("getVideoInfo"), {}, 10s));
        QStringList ids;
        for (auto &call : calls)
            ids.append(QCoro::waitFor(std::move(call)).reply->value("id").toString());
        // Completion order is not fixed, so the ids are sorted. Sorting as text works while the
        // numbers have one digit; req_10 would come before req_2.
        ids.sort();
        QCOMPARE(ids, QStringList({"req_1", "req_2", "req_3", "req_4", "req_5"}));
        QCOMPARE(scenario.startedPids().size(), 1);
        QCoro::waitFor(client.dispose());
    }

    void disposeAnswersPendingAndTheNextCommandStartsANewEngine()
    {
        Scenario scenario(R"({"actions": {"downloadVideo": [],
                                         "getVideoInfo": [{"afterMs": 500, "reply": {"ok": true, "result": "new"}}]}})");
        DesktopEngineClient client(quickSettings());
        auto download = client.sendCommand(QStringLiteral("downloadVideo"), parseObject(R"({"url": "video-2"})"), 1800s);
        // Waits until the engine has recorded the download, so that dispose() meets a request that
        // was really sent and not one still waiting for the start.
        QTRY_COMPARE(scenario.records(QStringLiteral("request")).size(), 1);
        QElapsedTimer clock;
        clock.start();
        auto disposing = client.dispose();
        // The client lets go of the process as soon as dispose() is called, not when it ends. This
        // is what allows the next command to start a new engine meanwhile.
        QVERIFY(!client.hasProcess());
        // A command during the disposal starts a new engine; the old one's exit
        // while this request waits fails nothing.
        auto next = client.sendCommand(QStringLiteral("getVideoInfo"), {}, 10s);
        // A wanted stop uses a message without an exit code, unlike a death. It must not wait for
        // the old engine to finish, and far less for the 1800s limit of the download.
        QCOMPARE(*QCoro::waitFor(std::move(download)).reply,
                 parseObject(R"({"ok": false, "error": "توقف محرك التنزيل عن العمل"})"));
        QVERIFY(clock.elapsed() < 1500);
        QCoro::waitFor(std::move(disposing));
        const EngineCommandResult nextResult = QCoro::waitFor(std::move(next));
        QCOMPARE(nextResult.reply->value("result").toString(), QStringLiteral("new"));
        // The shutdown request took req_2, and the numbering goes on across engines, so ids of the
        // old and the new process cannot be confused.
        QCOMPARE(nextResult.reply->value("id").toString(), QStringLiteral("req_3"));

        const QList<QJsonObject> requests = scenario.records(QStringLiteral("request"));
        const QList<qint64> pids = scenario.startedPids();
        QCOMPARE(pids.size(), 2);
        QVERIFY(!processAlive(pids[0]));
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[1].value("action").toString(), QStringLiteral("shutdown"));
        QCOMPARE(requests[1].value("id").toString(), QStringLiteral("req_2"));
        // The shutdown has to reach the old process. The new one may already be running by then,
        // so the process id is compared as well as the action.
        QCOMPARE(requests[1].value("pid").toInteger(), pids[0]);
        QCoro::waitFor(client.dispose());
    }

    void disposeKillsAnEngineThatIgnoresShutdown()
    {
        Scenario scenario(R"({"shutdown": "ignore", "onEof": "ignore", "ignoreTerm": true})");
        EngineClientSettings settings = quickSettings();
        settings.shutdownReplyWait = 200ms;
        settings.exitWait = 200ms;
        DesktopEngineClient client(settings);
        QVERIFY(!send(client, QStringLiteral("getVideoInfo")).failed());
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(client.dispose());
        // The engine ignores the shutdown request and the end of its input, so the 200 ms wait for
        // a reply and the 200 ms wait for the exit both run out in full, 400 ms together, before
        // it is killed.
        QVERIFY(clock.elapsed() >= 350); // both waits, less the coarse timers' slack
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(!processAlive(scenario.startedPids().value(0)));
    }

    void overlongLineIsDroppedAndReadingGoesOn()
    {
        const QString padding(3000, QLatin1Char('x'));
        QJsonObject scenarioJson;
        // Both padded lines exceed the 1024 byte limit set below. The second is a valid reply to
        // this very request, yet it is dropped like the first, and the command stays pending until
        // the short reply arrives.
        const QJsonArray steps{
            QJsonObject{{QStringLiteral("line"), padding}},
            QJsonObject{{QStringLiteral("reply"), QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("pad"), padding}}}},
            QJsonObject{{QStringLiteral("reply"), QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("result"), "short"}}}}};
        scenarioJson.insert(QStringLiteral("requests"), QJsonArray{steps});
        Scenario scenario(scenarioJson);
        EngineClientSettings settings = quickSettings();
        settings.maxLineBytes = 1024;
        DesktopEngineClient client(settings);
        const EngineCommandResult result = send(client, QStringLiteral("getVideoInfo"));
        QCOMPARE(result.reply->value("result").toString(), QStringLiteral("short"));
        QCoro::waitFor(client.dispose());
    }

    void programThatCannotStartFails()
    {
        QTemporaryDir dir;
        // The file is created without permission to execute, so it exists but launching it fails.
        // No scenario is used here; the environment variable points the client straight at this
        // file.
        QFile notExecutable(dir.filePath(QStringLiteral("velmo_engine")));
        QVERIFY(notExecutable.open(QIODevice::WriteOnly));
        notExecutable.close();
        qputenv("VELMO_ENGINE_EXE", notExecutable.fileName().toUtf8());
        DesktopEngineClient client(quickSettings());
        const EngineCommandResult result = send(client, QStringLiteral("getVideoInfo"));
        QVERIFY(result.failed());
        // An engine that cannot be launched gives a failure with its own prefix, unlike "Bad
        // state: " for an exit during the start and "TimeoutException: " for a slow one.
        QVERIFY2(result.failure.startsWith(QStringLiteral("ProcessException: ")), qPrintable(result.failure));
        QVERIFY(!client.hasProcess());
    }
};

VELMO_TEST_MAIN(TestDesktopEngineClient)
#include "tst_desktop_engine_client.moc"
