/*
 * Drives EngineHotfixService from end to end against a local HTTP server and a fake engine script.
 * A test publishes a manifest, files and a package index into the served folder, runs a check,
 * then compares the result, the hotfix folder, the saved state file and the server's request log.
 * The server and two wheels last for the whole run, while the app data, engine client and service
 * are rebuilt for each test. Time comes from m_now, so a check becomes due by moving that value.
 * The last two tests call the state parser and the address filter directly.
 */
#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/engine_hotfix_service.h"
#include "platform/hotfix_http_client.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Both versions lie between the 2023.03.04 that the fake engine announces by default and the
// 2025.01.01 used for an engine that is ahead.
const QString kNewest = "2024.05.01";
const QString kOlder = "2024.01.01";

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A missing file reads as empty. The request log and state helpers rely on this, as neither file
// need exist yet.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating lets a test publish a second manifest or index at the same path without a tail of the
// longer old text.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QJsonObject zipEntry(const QString &name, const QString &text)
{
    return {{"name", name}, {"text", text}};
}

// Builds a small wheel with the package and its dist-info folder side by side, so that a test can
// tell whether only the package was unpacked. Extra entries go last.
QByteArray wheelFor(const QString &version, const QJsonArray &extraEntries = {})
{
    QJsonArray entries{zipEntry("yt_dlp/__init__.py", "__version__ = '" + version + "'\n"),
                       zipEntry("yt_dlp/version.py", "__version__ = '" + version + "'\n"),
                       zipEntry("yt_dlp/extractor/common.py", "class InfoExtractor: pass\n"),
                       zipEntry("yt_dlp-" + version + ".dist-info/METADATA", "Name: yt-dlp\n")};
    for (const QJsonValue &extra : extraEntries)
        entries.append(extra);
    return TestSupport::makeZipArchive(entries);
}

// Matches the text form in the state file: 10:00 UTC on 1 May 2024 becomes
// "2024-05-01T10:00:00.000Z".
QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// tests/fakes/hotfix_server.py on a free port, serving a folder.
class HotfixServer
{
public:
    // Blocks until the script has printed its first line, which is the port number. Without that
    // line no address can be formed, so a failed start aborts the whole run.
    HotfixServer(const QString &root, const QString &log)
    {
        m_process.start("/usr/bin/python3",
                        {QDir(TestSupport::sourceDir()).filePath("tests/fakes/hotfix_server.py"), root, log});
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
            qFatal("hotfix_server.py did not start");
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~HotfixServer()
    {
        // Waiting after the kill lets the process end before QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The path goes in without a leading slash, because the format already has one; a trailing
    // slash is kept.
    QString url(const QString &path) const { return QString("http://127.0.0.1:%1/%2").arg(m_port).arg(path); }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace

class TestEngineHotfixService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Folder that the server serves; publishing a file means writing it here.
    QString m_www;
    // Request log, one JSON object per line, read back by requests().
    QString m_log;
    std::unique_ptr<HotfixServer> m_server;
    QByteArray m_newestWheel;
    QByteArray m_olderWheel;

    std::unique_ptr<QTemporaryDir> m_appData;
    // The service's clock reads this member at each call, so changing it moves time for a service
    // that already exists.
    QDateTime m_now;
    // Declared before m_service, which holds a raw pointer to it, so that the service is also
    // destroyed first if cleanup() has not run.
    std::unique_ptr<DesktopEngineClient> m_engine;
    std::unique_ptr<EngineHotfixService> m_service;

    // Without a name this gives the hotfix folder itself.
    QString hotfixPath(const QString &name = {}) const
    {
        const QString dir = QDir(m_appData->path()).filePath("support/velmo_hotfix");
        return name.isEmpty() ? dir : QDir(dir).filePath(name);
    }

    // Replaces the current service. The clock is set here in any case, so a test that passes its
    // own limits still runs on m_now.
    void makeService(EngineHotfixSettings settings = {})
    {
        settings.clock = [this] { return m_now; };
        m_service = std::make_unique<EngineHotfixService>(settings, m_engine.get());
    }

    struct Published
    {
        QString url;
        QString sha256;
    };
    // The digest is taken from the bytes as served, so a published file matches its digest unless
    // a test swaps one of them on purpose.
    Published publish(const QString &path, const QByteArray &bytes)
    {
        writeFile(QDir(m_www).filePath(path), bytes);
        return {m_server->url(path), sha256Hex(bytes)};
    }

    // With an empty prefix the keys are "url" and "sha256", as a module entry needs them; the
    // rules use prefixed keys at the top level of the manifest.
    QJsonObject offer(const QString &versionKey, int version, const Published &file, const QString &prefix = {})
    {
        return {{versionKey, version}, {prefix + "url", file.url}, {prefix + "sha256", file.sha256}};
    }

    // A manifest offering rules and downloader of these versions.
    QJsonObject manifestFor(int rulesVersion, int downloaderVersion)
    {
        const Published rules = publish(QString("files/rules_v%1.json").arg(rulesVersion), rulesContent(rulesVersion));
        // Tests that want only the rules pass 0 here. The file is published and offered all the
        // same, but version 0 is not newer than what a fresh state holds, so it is not fetched.
        const Published downloader =
            publish(QString("files/downloader_v%1.py").arg(downloaderVersion), downloaderContent(downloaderVersion));
        // The minimum of 1.0.0 lies below the installed 2.0.0, so a manifest from here passes the
        // version gate.
        QJsonObject manifest{{"min_app_version", "1.0.0"},
                             {"rules_version", rulesVersion},
                             {"rules_url", rules.url},
                             {"rules_sha256", rules.sha256}};
        manifest["modules"] = QJsonObject{{"downloader", offer("version", downloaderVersion, downloader)}};
        return manifest;
    }
    // The text contains the version, so two versions differ in both bytes and digest.
    static QByteArray rulesContent(int version) { return QString(R"({"rules":%1})").arg(version).toUtf8(); }
    static QByteArray downloaderContent(int version) { return QString("VERSION = %1\n").arg(version).toUtf8(); }

    void publishManifest(const QJsonObject &manifest)
    {
        // The path must match the base address set in initTestCase().
        publish("hotfix/hotfix_manifest.json", QJsonDocument(manifest).toJson());
    }

    // The index names an sdist and a platform wheel before the universal one.
    void publishRelease(const QString &version, const QByteArray &wheel, std::optional<QString> digest = {})
    {
        const QString name = "yt_dlp-" + version + "-py3-none-any.whl";
        const Published file = publish("files/" + name, wheel);
        // The first two entries carry the wheel's digest but point to files that are not
        // published, so choosing either by mistake cannot end in an install. The universal wheel's
        // digest is upper case by default, so a successful install also shows that case does not
        // matter.
        const QJsonArray urls{
            QJsonObject{{"filename", "yt_dlp-" + version + ".tar.gz"}, {"packagetype", "sdist"},
                        {"url", m_server->url("files/none.tar.gz")}, {"digests", QJsonObject{{"sha256", file.sha256}}}},
            QJsonObject{{"filename", "yt_dlp-" + version + "-cp311-cp311-win_amd64.whl"}, {"packagetype", "bdist_wheel"},
                        {"url", m_server->url("files/none.whl")}, {"digests", QJsonObject{{"sha256", file.sha256}}}},
            QJsonObject{{"filename", name}, {"packagetype", "bdist_wheel"}, {"url", file.url},
                        {"digests", QJsonObject{{"sha256", digest.value_or(file.sha256.toUpper())}}}}};
        const QJsonObject index{{"info", QJsonObject{{"version", version}}}, {"urls", urls}};
        publish("index/pypi/yt-dlp/json", QJsonDocument(index).toJson());
    }

    // Splitting after the final newline leaves an empty last piece, which is skipped. A missing
    // log gives an empty list.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> found;
        for (const QByteArray &line : readFile(m_log).split('\n')) {
            if (!line.isEmpty())
                found.append(QJsonDocument::fromJson(line).object());
        }
        return found;
    }
    // Keeps the order and any repeats, so tests can compare the exact sequence of fetches.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const QJsonObject &request : requests())
            paths.append(request.value("path").toString());
        return paths;
    }
    // Removing a log that does not exist merely returns false, so init() can call this before the
    // first request.
    void clearLog() { QFile::remove(m_log); }

    // A missing file gives an empty object, whose numbers read as 0. A test that expects the
    // default rules_version of 1 thus also proves that the state was saved.
    QJsonObject stateFile() const { return QJsonDocument::fromJson(readFile(hotfixPath("hotfix_state.json"))).object(); }
    // Used after init() has built the service, so the tests count on the state being read when a
    // check runs and not in the constructor.
    void writeStateFile(const QJsonObject &state) { writeFile(hotfixPath("hotfix_state.json"), QJsonDocument(state).toJson()); }

    EngineHotfixCheckResult check(bool force = false)
    {
        return QCoro::waitFor(m_service->checkAndApplyUpdates(force));
    }

    // The engine process is started by the first command, hence the ping. Tests that later look at
    // hasProcess() need it running beforehand.
    void startEngine()
    {
        const EngineCommandResult reply = QCoro::waitFor(m_engine->sendCommand("ping", QJsonObject(), 10s));
        QVERIFY(!reply.failed());
        QVERIFY(m_engine->hasProcess());
    }

    // Tests write the scenario before sending the first command, since that command is what starts
    // the fake engine.
    void useEngineScenario(const QJsonObject &scenario)
    {
        writeFile(m_dir.filePath("scenario.json"), QJsonDocument(scenario).toJson());
    }

    // Nothing of an install attempt is left beside the live package.
    void verifyNoLeftovers()
    {
        // The names cover both ways of installing: staging and backup folders for the package,
        // ".tmp" files for the single files. The message names the one that was left.
        for (const char *name : {".staging_yt_dlp", ".backup_yt_dlp", "extractors_rules.json.tmp", "downloader.py.tmp"})
            QVERIFY2(!QFileInfo::exists(hotfixPath(name)), name);
    }

private slots:
    void initTestCase()
    {
        m_www = m_dir.filePath("www");
        m_log = m_dir.filePath("requests.jsonl");
        QDir().mkpath(m_www);
        m_server = std::make_unique<HotfixServer>(m_www, m_log);
        // The manifest base ends in a slash and the index base does not; the request paths
        // expected in the tests depend on both forms.
        qputenv("VELMO_HOTFIX_BASE_URL", m_server->url("hotfix/").toUtf8());
        qputenv("VELMO_PACKAGE_INDEX_URL", m_server->url("index").toUtf8());
        qputenv("VELMO_ENGINE_EXE", QDir(TestSupport::sourceDir()).filePath("tests/fakes/fake_engine.py").toUtf8());
        qputenv("FAKE_ENGINE_SCENARIO", m_dir.filePath("scenario.json").toUtf8());
        m_newestWheel = wheelFor(kNewest);
        m_olderWheel = wheelFor(kOlder);
    }

    void init()
    {
        // Emptying the folder also drops routes.json, so a delay or redirect from one test does
        // not reach the next.
        QDir(m_www).removeRecursively();
        QDir().mkpath(m_www);
        clearLog();
        // This version is older than both wheels, so whichever one a test publishes counts as an
        // upgrade.
        useEngineScenario(QJsonObject{{"ready", QJsonObject{{"ytdlpVersion", "2023.03.04"}}}});
        m_appData = std::make_unique<QTemporaryDir>();
        AppPaths::resetForTesting();
        const QDir data(m_appData->path());
        AppPaths::initWith({data.filePath("docs"), data.filePath("support"), data.filePath("tmp"), data.filePath("dl")});
        m_now = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
        m_engine = std::make_unique<DesktopEngineClient>();
        makeService();
    }

    void cleanup()
    {
        // The service goes first because it points to the engine client; a running process is then
        // shut down before the client is deleted.
        m_service.reset();
        if (m_engine->hasProcess())
            QCoro::waitFor(m_engine->dispose());
        m_engine.reset();
    }

    void firstRunInstallsEverythingAndRestartsTheEngine()
    {
        publishManifest(manifestFor(2, 3));
        publishRelease(kNewest, m_newestWheel);
        startEngine();

        const EngineHotfixCheckResult result = check();
        QVERIFY(result.rulesUpdated && result.downloaderUpdated && result.ytdlpUpdated);
        QCOMPARE(result.newRulesVersion, std::optional<qint64>(2));
        QCOMPARE(result.newDownloaderVersion, std::optional<qint64>(3));
        QCOMPARE(result.newYtdlpVersion, std::optional<QString>(kNewest));
        // An install ends with the old engine process gone, so the next command has to start a new
        // one.
        QVERIFY(!m_engine->hasProcess());

        QCOMPARE(readFile(hotfixPath("extractors_rules.json")), rulesContent(2));
        QCOMPARE(readFile(hotfixPath("downloader.py")), downloaderContent(3));
        QCOMPARE(readFile(hotfixPath("yt_dlp/__init__.py")), ("__version__ = '" + kNewest + "'\n").toUtf8());
        QVERIFY(QFileInfo::exists(hotfixPath("yt_dlp/extractor/common.py")));
        // Only the package folder is unpacked from the wheel, not the metadata beside it.
        QVERIFY(!QFileInfo::exists(hotfixPath("yt_dlp-" + kNewest + ".dist-info")));
        verifyNoLeftovers();

        const QJsonObject state = stateFile();
        QCOMPARE(state.value("rules_version").toInteger(), 2);
        QCOMPARE(state.value("downloader_version").toInteger(), 3);
        QCOMPARE(state.value("ytdlp_version").toString(), kNewest);
        // The tag is stored with its quotes, just as the server sent it, and goes back unchanged
        // in If-None-Match.
        QVERIFY(state.value("manifest_etag").toString().startsWith(QStringLiteral("\"")));
        QCOMPARE(state.value("last_check_utc").toString(), QString("2024-05-01T10:00:00.000Z"));
        QCOMPARE(state.value("last_ytdlp_check_utc").toString(), QString("2024-05-01T10:00:00.000Z"));
        // isNull() is false for a missing key, so the key itself must be in the file, with a null
        // value.
        QVERIFY(state.value("last_self_heal_utc").isNull());

        // The order is fixed: manifest, then the files it offers, then the package index and the
        // wheel.
        QCOMPARE(requestedPaths(), QStringList({"/hotfix/hotfix_manifest.json", "/files/rules_v2.json",
                                                "/files/downloader_v3.py", "/index/pypi/yt-dlp/json",
                                                "/files/yt_dlp-" + kNewest + "-py3-none-any.whl"}));
        for (const QJsonObject &request : requests())
            QCOMPARE(request.value("user_agent").toString(), QString("VelmoMedia-Hotfix/2.0"));
        // A first run has no stored tag and therefore sends none.
        QVERIFY(requests().first().value("if_none_match").isNull());
    }

    void announcedEngineVersionDecides_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("installs");
        // An equal or newer engine needs no wheel. The index is still asked, but the process must
        // be left running.
        QTest::newRow("engine has the newest") << kNewest << false;
        QTest::newRow("engine is newer") << "2025.01.01" << false;
        QTest::newRow("engine is older") << "2023.03.04" << true;
    }

    void announcedEngineVersionDecides()
    {
        QFETCH(QString, announced);
        QFETCH(bool, installs);
        // One hour since the last manifest check keeps the manifest out of the log. No package
        // check time is stored, so the index is due.
        writeStateFile({{"last_check_utc", isoTime(m_now.addSecs(-3600))}});
        publishRelease(kNewest, m_newestWheel);
        // The engine announces its version on its ready line; blanks around it are trimmed.
        useEngineScenario(QJsonObject{{"ready", QJsonObject{{"ytdlpVersion", "  " + announced + " "}}}});
        startEngine();

        const EngineHotfixCheckResult result = check();
        QCOMPARE(result.ytdlpUpdated, installs);
        QCOMPARE(m_engine->hasProcess(), !installs);
        QStringList expected{"/index/pypi/yt-dlp/json"};
        if (installs)
            expected << "/files/yt_dlp-" + kNewest + "-py3-none-any.whl";
        QCOMPARE(requestedPaths(), expected);
        // The time moves whether or not a wheel was installed.
        QCOMPARE(stateFile().value("last_ytdlp_check_utc").toString(), isoTime(m_now));
    }

    void notModifiedKeepsTheTagAndMovesTheTime()
    {
        publishManifest(manifestFor(2, 3));
        // No release is published here, yet this check still stamps last_ytdlp_check_utc: an index
        // that has nothing to give counts as asked.
        check();
        const QString etag = stateFile().value("manifest_etag").toString();
        const QDateTime first = m_now;
        clearLog();
        m_now = m_now.addSecs(7 * 3600);  // the manifest is due, the package index (12 h) is not

        const EngineHotfixCheckResult result = check();
        // A 304 answer gives the plain result, with nothing updated and no failure.
        QCOMPARE(result, EngineHotfixCheckResult());
        QCOMPARE(requests().size(), 1);
        QCOMPARE(requests().first().value("path").toString(), QString("/hotfix/hotfix_manifest.json"));
        QCOMPARE(requests().first().value("if_none_match").toString(), etag);
        QCOMPARE(requests().first().value("status").toInt(), 304);
        const QJsonObject state = stateFile();
        QCOMPARE(state.value("manifest_etag").toString(), etag);
        QCOMPARE(state.value("last_check_utc").toString(), isoTime(m_now));
        // The package time must stay at the first check. Moving it along with the manifest's would
        // keep putting off the 12-hour index check.
        QCOMPARE(state.value("last_ytdlp_check_utc").toString(), isoTime(first));
    }

    void notDueChecksFetchNothing()
    {
        publishManifest(manifestFor(2, 3));
        check();
        clearLog();
        // Five hours is too soon and seven hours, used in other tests, is late enough, so the two
        // bracket the manifest interval.
        m_now = m_now.addSecs(5 * 3600);
        QCOMPARE(check(), EngineHotfixCheckResult());
        QVERIFY(requests().isEmpty());
    }

    void equalVersionsFetchNothingMore()
    {
        publishManifest(manifestFor(2, 3));
        check();
        clearLog();
        QJsonObject changed = manifestFor(2, 3);
        // The extra key changes the body and with it the tag, so the server answers 200 and the
        // versions themselves have to be compared.
        changed["note"] = "same versions, new text";
        publishManifest(changed);
        m_now = m_now.addSecs(7 * 3600);

        QCOMPARE(check(), EngineHotfixCheckResult());
        QCOMPARE(requestedPaths(), QStringList({"/hotfix/hotfix_manifest.json"}));
        QCOMPARE(requests().first().value("status").toInt(), 200);
    }

    void minAppVersionGatesTheManifest_data()
    {
        QTest::addColumn<QJsonValue>("minAppVersion");
        QTest::addColumn<bool>("applied");
        QTest::newRow("above the installed version") << QJsonValue("99.0.0") << false;
        // A JSON number is accepted as a version too, and 3 is above 2.0.0.
        QTest::newRow("above, as a number") << QJsonValue(3) << false;
        // Blanks around the version are ignored, and an equal version passes the gate.
        QTest::newRow("equal to the installed version") << QJsonValue(" 2.0.0 ") << true;
        QTest::newRow("empty") << QJsonValue("") << true;
    }

    void minAppVersionGatesTheManifest()
    {
        QFETCH(QJsonValue, minAppVersion);
        QFETCH(bool, applied);
        QJsonObject manifest = manifestFor(5, 0);
        manifest["min_app_version"] = minAppVersion;
        publishManifest(manifest);

        const EngineHotfixCheckResult result = check();
        QCOMPARE(result.rulesUpdated, applied);
        QCOMPARE(requestedPaths().contains("/files/rules_v5.json"), applied);
        const QJsonObject state = stateFile();
        // 1 is the rules version of a state to which nothing has been applied.
        QCOMPARE(state.value("rules_version").toInteger(), applied ? 5 : 1);
        // A gated manifest must not leave its tag behind. With the tag stored, later checks would
        // get 304 and would not see the manifest again, even once the app is new enough.
        QCOMPARE(state.value("manifest_etag").toString().isEmpty(), !applied);
        QCOMPARE(state.value("last_check_utc").toString(), isoTime(m_now));
    }

    void rulesDigestIsChecked_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("written");
        const QString good = sha256Hex(rulesContent(4));
        QTest::newRow("upper case") << good.toUpper() << true << true;
        QTest::newRow("padded") << "  " + good + "\n" << true << true;
        // A digest must have 64 characters. One that is too short is refused before any request,
        // whereas a well-formed but wrong one is noticed only after the download.
        QTest::newRow("63 characters") << good.left(63) << false << false;
        QTest::newRow("another file's") << sha256Hex("something else") << true << false;
    }

    void rulesDigestIsChecked()
    {
        QFETCH(QString, digest);
        QFETCH(bool, requested);
        QFETCH(bool, written);
        QJsonObject manifest = manifestFor(4, 0);
        manifest["rules_sha256"] = digest;
        publishManifest(manifest);

        const EngineHotfixCheckResult result = check();
        QCOMPARE(result.rulesUpdated, written);
        QCOMPARE(requestedPaths().contains("/files/rules_v4.json"), requested);
        QCOMPARE(QFileInfo::exists(hotfixPath("extractors_rules.json")), written);
        QCOMPARE(stateFile().value("rules_version").toInteger(), written ? 4 : 1);
        verifyNoLeftovers();
    }

    void badWheelsLeaveTheInstalledPackage_data()
    {
        QTest::addColumn<QByteArray>("wheel");
        QTest::addColumn<bool>("digestOfAnother");
        QTest::addColumn<bool>("checkFails");
        // The wheel is already built at this point, because Qt Test runs initTestCase() before it
        // calls the data functions.
        QTest::newRow("digest of another file") << m_newestWheel << true << false;
        // The digest matches the served bytes here, so it is the unpacking that has to refuse the
        // entry. Followed literally, its path leads out of the package into the hotfix folder.
        QTest::newRow("traversal entry")
            << wheelFor(kNewest, {zipEntry("yt_dlp/../evil.py", "import os\n")}) << false << true;
        // A zip archive keeps its directory at the end, so the first half cannot be opened.
        QTest::newRow("truncated wheel") << m_newestWheel.left(m_newestWheel.size() / 2) << false << true;
        QTest::newRow("no __init__.py")
            << TestSupport::makeZipArchive({zipEntry("yt_dlp/utils.py", "x = 1\n")}) << false << true;
    }

    void badWheelsLeaveTheInstalledPackage()
    {
        QFETCH(QByteArray, wheel);
        QFETCH(bool, digestOfAnother);
        QFETCH(bool, checkFails);
        // An older package is installed first, so that there is something to lose when the second
        // wheel is bad.
        publishRelease(kOlder, m_olderWheel);
        QVERIFY(check().ytdlpUpdated);
        const QByteArray installed = readFile(hotfixPath("yt_dlp/__init__.py"));
        const QJsonObject before = stateFile();

        publishRelease(kNewest, wheel, digestOfAnother ? std::optional(sha256Hex("other")) : std::nullopt);
        // Thirteen hours is past the 12-hour package interval, so the second check asks the index
        // again.
        m_now = m_now.addSecs(13 * 3600);
        const EngineHotfixCheckResult result = check();

        QCOMPARE(result, EngineHotfixCheckResult::failure());
        QCOMPARE(readFile(hotfixPath("yt_dlp/__init__.py")), installed);
        verifyNoLeftovers();
        // Looks one level above the hotfix folder as well, in case the entry climbed further than
        // its path suggests.
        QVERIFY(!QFileInfo::exists(QDir(m_appData->path()).filePath("support/evil.py")));
        QVERIFY(!QFileInfo::exists(hotfixPath("evil.py")));
        const QJsonObject after = stateFile();
        QCOMPARE(after.value("ytdlp_version").toString(), kOlder);
        // A failed check saves nothing; a refused download only moves its time.
        QCOMPARE(after.value("last_ytdlp_check_utc").toString(),
                 checkFails ? before.value("last_ytdlp_check_utc").toString() : isoTime(m_now));
    }

    void overlappingCallsShareOneCheck()
    {
        publishManifest(manifestFor(2, 3));
        publishRelease(kNewest, m_newestWheel);
        // A QCoro task starts running when it is called, so the first check is already under way
        // when the second call comes. The second then joins it, although it asks for a forced
        // check.
        QCoro::Task<EngineHotfixCheckResult> first = m_service->checkAndApplyUpdates();
        QCoro::Task<EngineHotfixCheckResult> second = m_service->checkAndApplyUpdates(true);
        const EngineHotfixCheckResult a = QCoro::waitFor(first);
        const EngineHotfixCheckResult b = QCoro::waitFor(second);
        QVERIFY(a.ytdlpUpdated);
        QCOMPARE(a, b);
        const QStringList paths = requestedPaths();
        // Five requests with five different paths: a second check would have repeated some of
        // them.
        QCOMPARE(paths.size(), 5);
        QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()).size(), 5);
    }

    void selfHealWaitsFifteenMinutes()
    {
        const QDateTime lastHeal = m_now.addSecs(-10 * 60);
        // Both regular checks have just been made, so any request in this test can only come from
        // the self-heal.
        writeStateFile({{"last_check_utc", isoTime(m_now)},
                        {"last_ytdlp_check_utc", isoTime(m_now)},
                        {"last_self_heal_utc", isoTime(lastHeal)}});
        publishManifest(manifestFor(2, 0));

        QVERIFY(!QCoro::waitFor(m_service->attemptSelfHealAfterFailure()));
        QVERIFY(requests().isEmpty());
        // A refused attempt must not move the stamp. If it did, repeated failures would keep
        // pushing the next heal away.
        QCOMPARE(stateFile().value("last_self_heal_utc").toString(), isoTime(lastHeal));

        m_now = m_now.addSecs(6 * 60);  // 16 minutes after the last one: a forced check
        QVERIFY(QCoro::waitFor(m_service->attemptSelfHealAfterFailure()));
        // With no release published the index is asked but no wheel follows, and downloader
        // version 0 is not fetched.
        QCOMPARE(requestedPaths(), QStringList({"/hotfix/hotfix_manifest.json", "/files/rules_v2.json",
                                                "/index/pypi/yt-dlp/json"}));
        QCOMPARE(stateFile().value("last_self_heal_utc").toString(), isoTime(m_now));
    }

    void selfHealJoiningACheckKeepsItsStamp()
    {
        publishManifest(manifestFor(2, 0));
        QCoro::Task<EngineHotfixCheckResult> running = m_service->checkAndApplyUpdates();
        // The clock moves while the check is waiting, so the heal's stamp differs from the time at
        // which the check began.
        m_now = m_now.addSecs(30);
        const bool healed = QCoro::waitFor(m_service->attemptSelfHealAfterFailure());
        QVERIFY(healed);
        QVERIFY(QCoro::waitFor(running).rulesUpdated);
        // The running check saves the same state file, and its save must not overwrite the stamp
        // that the heal set meanwhile.
        QCOMPARE(stateFile().value("last_self_heal_utc").toString(), isoTime(m_now));
        QCOMPARE(requests().size(), 3);  // one check: manifest, rules, index
    }

    void manifestNumberOfAnotherTypeFailsTheWholeCheck()
    {
        QJsonObject manifest = manifestFor(2, 3);
        QJsonObject modules = manifest["modules"].toObject();
        QJsonObject downloader = modules["downloader"].toObject();
        // The version is now text. It is not converted, and the error reaches beyond this module:
        // the check fails, no state is saved and the index is not asked, although the rules entry
        // is well formed.
        downloader["version"] = "3";
        modules["downloader"] = downloader;
        manifest["modules"] = modules;
        publishManifest(manifest);
        publishRelease(kNewest, m_newestWheel);
        startEngine();

        QCOMPARE(check(), EngineHotfixCheckResult::failure());
        QVERIFY(m_engine->hasProcess());
        QVERIFY(!QFileInfo::exists(hotfixPath("hotfix_state.json")));
        QVERIFY(!requestedPaths().contains("/index/pypi/yt-dlp/json"));
    }

    // A hotfix never cuts off a running download: the engine restarts once
    // the engine is idle.
    void reloadWaitsForPendingRequests()
    {
        // The fake engine holds this reply back for 2500 ms. The install has to be finished within
        // that time, or the checks below would no longer see a pending request.
        const QJsonObject reply{{"ok", true}, {"result", QJsonObject{{"status", "SUCCESS"}}}};
        useEngineScenario(
            {{"requests", QJsonArray{QJsonArray{QJsonObject{{"afterMs", 2500}, {"reply", reply}}}}}});
        publishRelease(kNewest, m_newestWheel);
        // Sending the command starts both the engine and the task, so the request is pending
        // before the check begins.
        QCoro::Task<EngineCommandResult> download =
            m_engine->sendCommand("downloadVideo", QJsonObject{{"url", "https://example.com/v"}}, 60s);
        QCoro::Task<EngineHotfixCheckResult> running = m_service->checkAndApplyUpdates();

        // The state is saved as soon as the package is in place, before the restart. That makes
        // the file a signal that only the restart is still outstanding.
        QVERIFY(QTest::qWaitFor([this] { return stateFile().value("ytdlp_version").toString() == kNewest; }, 20000));
        QVERIFY(m_engine->hasProcess());
        QVERIFY(!running.isReady());
        // The answer must arrive whole; only then does the waiting check end the process and
        // complete.
        const EngineCommandResult answered = QCoro::waitFor(download);
        QVERIFY(!answered.failed());
        QCOMPARE(answered.reply->value("ok").toBool(), true);
        QVERIFY(QCoro::waitFor(running).ytdlpUpdated);
        QVERIFY(!m_engine->hasProcess());
    }

    void refusedFetchesChangeNothing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("plainHttpElsewhere");
        // The server's delay far outlasts the 150 ms limit that the test sets for the manifest.
        QTest::newRow("stalled manifest") << R"({"/hotfix/hotfix_manifest.json": {"delay": 3}})" << false;
        QTest::newRow("rules over the size cap") << "" << false;
        QTest::newRow("rules over plain http elsewhere") << "" << true;
    }

    void refusedFetchesChangeNothing()
    {
        QFETCH(QString, route);
        QFETCH(bool, plainHttpElsewhere);
        EngineHotfixSettings settings;
        settings.manifestTimeLimit = 150ms;
        settings.maxFileBytes = 2000;
        makeService(settings);
        // The file has 3002 bytes against a cap of 2000. Its digest is correct, so only the size
        // can be the reason for refusing it.
        const Published rules = publish("files/big_rules.json", QByteArray(3000, ' ') + "{}");
        QJsonObject manifest{{"rules_version", 2}, {"rules_url", rules.url}, {"rules_sha256", rules.sha256}};
        // Names under .invalid are reserved and do not resolve, so this row does not depend on an
        // outside server.
        if (plainHttpElsewhere)
            manifest["rules_url"] = "http://example.invalid/rules.json";
        publishManifest(manifest);
        writeFile(QDir(m_www).filePath("routes.json"), route.toUtf8());

        // Fetches refused here count as nothing updated and not as a failed check, and the check
        // time still moves, even when the manifest itself stalled.
        QCOMPARE(check(), EngineHotfixCheckResult());
        QVERIFY(!QFileInfo::exists(hotfixPath("extractors_rules.json")));
        QCOMPARE(stateFile().value("rules_version").toInteger(), 1);
        QCOMPARE(stateFile().value("last_check_utc").toString(), isoTime(m_now));
        verifyNoLeftovers();
    }

    void redirectsMustLeadToAllowedAddresses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("written");
        QTest::newRow("to the loopback server") << "files/rules_v2.json" << true;
        QTest::newRow("to plain http elsewhere") << "http://example.invalid/rules_v2.json" << false;
    }

    void redirectsMustLeadToAllowedAddresses()
    {
        QFETCH(QString, target);
        QFETCH(bool, written);
        QJsonObject manifest = manifestFor(2, 0);
        manifest["rules_url"] = m_server->url("moved/rules.json");
        publishManifest(manifest);
        // Relative targets become addresses on the local server, whose port is known only at run
        // time.
        const QString location = target.startsWith("http") ? target : m_server->url(target);
        writeFile(QDir(m_www).filePath("routes.json"),
                  QJsonDocument(QJsonObject{{"/moved/rules.json", QJsonObject{{"redirect", location}}}}).toJson());

        QCOMPARE(check().rulesUpdated, written);
        // The manifest keeps the digest of rules version 2, so a followed redirect has to deliver
        // exactly that file. In the other row the missing file reads as empty.
        QCOMPARE(readFile(hotfixPath("extractors_rules.json")), written ? rulesContent(2) : QByteArray());
        // The first address is requested in both rows, which shows that it is the redirect's
        // target that gets refused.
        QVERIFY(requestedPaths().contains("/moved/rules.json"));
    }

    void unusableStateFileGivesDefaultsAndIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{broken");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        QTest::newRow("a number field as text") << QByteArray(R"({"rules_version": "7"})");
    }

    void unusableStateFileGivesDefaultsAndIsKeptAside()
    {
        QFETCH(QByteArray, content);
        writeFile(hotfixPath("hotfix_state.json"), content);
        // Loading sets the bad file aside, and the check then writes a new one. The copy must
        // exist once and hold the old bytes unchanged.
        QCOMPARE(QCoro::waitFor(m_service->loadState()), EngineHotfixState());
        check();
        QCOMPARE(stateFile().value("rules_version").toInteger(), 1);
        const QStringList aside = QDir(hotfixPath()).entryList({"hotfix_state.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(hotfixPath(aside.first())), content);
    }

    void stateFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<qint64>("rulesVersion");
        QTest::addColumn<qint64>("hotfixRulesVersion");
        QTest::addColumn<QString>("lastCheck");
        QTest::newRow("empty") << QByteArray("{}") << true << qint64(1) << qint64(0) << "";
        // Fractions are cut towards zero: 2.9 becomes 2 and -1.5 becomes -1, not -2.
        QTest::newRow("fraction cut") << QByteArray(R"({"rules_version": 2.9, "hotfix_rules_version": -1.5})") << true
                                      << qint64(2) << qint64(-1) << "";
        QTest::newRow("null number") << QByteArray(R"({"rules_version": null})") << true << qint64(1) << qint64(0) << "";
        QTest::newRow("carried over") << QByteArray(R"({"hotfix_rules_version": 7})") << true << qint64(1) << qint64(7)
                                      << "";
        // 14:00 at two hours ahead of UTC is 12:00 UTC.
        QTest::newRow("offset time to UTC") << QByteArray(R"({"last_check_utc": "2024-05-01T14:00:00+02:00"})") << true
                                            << qint64(1) << qint64(0) << "2024-05-01T12:00:00.000Z";
        // Times are kept to the millisecond, so .123456 becomes .123.
        QTest::newRow("microseconds") << QByteArray(R"({"last_check_utc": "2024-05-01T12:00:00.123456Z"})") << true
                                      << qint64(1) << qint64(0) << "2024-05-01T12:00:00.123Z";
        // An unreadable time is merely dropped, and the rest of the state stays usable.
        QTest::newRow("not a time") << QByteArray(R"({"last_check_utc": "yesterday"})") << true << qint64(1)
                                    << qint64(0) << "";
        QTest::newRow("time as number") << QByteArray(R"({"last_check_utc": 5})") << true << qint64(1) << qint64(0)
                                        << "";
        // A number of the wrong type makes the whole state unusable, unlike a bad time or a null.
        // The version columns of these rows are not compared.
        QTest::newRow("number as text") << QByteArray(R"({"downloader_version": "3"})") << false << qint64(0)
                                        << qint64(0) << "";
        QTest::newRow("number as bool") << QByteArray(R"({"hotfix_rules_version": true})") << false << qint64(0)
                                        << qint64(0) << "";
    }

    void stateFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, usable);
        QFETCH(qint64, rulesVersion);
        QFETCH(qint64, hotfixRulesVersion);
        QFETCH(QString, lastCheck);
        const std::optional<EngineHotfixState> state = EngineHotfixState::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(state.has_value(), usable);
        if (!usable)
            return;
        QCOMPARE(state->rulesVersion, rulesVersion);
        QCOMPARE(state->hotfixRulesVersion, hotfixRulesVersion);
        // An unset time is compared as a null string, which equals the empty text in the data
        // rows.
        QCOMPARE(state->lastCheckUtc ? isoTime(*state->lastCheckUtc) : QString(), lastCheck);
        // Writing the state out and reading it back must give the same state, including cut
        // numbers and converted times.
        QCOMPARE(EngineHotfixState::fromJson(state->toJson()), state);
    }

    void onlyHttpsOrLoopbackIsFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://pypi.org/pypi/yt-dlp/json" << true;
        // QUrl turns the scheme into lower case, so its spelling makes no difference.
        QTest::newRow("HTTPS upper case") << "HTTPS://pypi.org/x" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http elsewhere") << "http://pypi.org/x" << false;
        // Only the literal loopback address may use plain http; a host name depends on how it is
        // resolved.
        QTest::newRow("http to localhost name") << "http://localhost/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://example.com/x" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyHttpsOrLoopbackIsFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // Strict parsing makes a malformed address invalid, where the default mode would try to
        // correct it.
        QCOMPARE(HotfixHttpClient::isAllowedAddress(QUrl(address, QUrl::StrictMode)), allowed);
    }
};

VELMO_TEST_MAIN(TestEngineHotfixService)
#include "tst_engine_hotfix_service.moc"
