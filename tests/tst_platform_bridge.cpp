/*
 * Calls the platform bridge by method name with a map of arguments, and checks both the reply and
 * what is left behind in the preferences, the history file, the clipboard or the recorded shell
 * calls. The bridge and the storage service are single shared objects, so init() points them at a
 * temporary folder and clears the state before each test. Replies are untyped variants: an invalid
 * one stands for no answer, which is not the same as false or an empty text. Wrong types passed or
 * asked for end in a PlatformCallError.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "recording_shell.h"
#include "test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The dispatcher's storage, shell and fixed rows, and the argument reading.
class TestPlatformBridge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Writes down each request to the system as a verb and its target, such as "open" or "reveal"
    // with a path, so no program is started.
    RecordingShell m_shell;
    PlatformBridge &bridge = PlatformBridge::instance();

    // Waits for the asynchronous reply, so tests read as plain calls. Tests that expect an
    // exception use waitForOrThrow() instead.
    QVariant call(const QString &method, const QVariantMap &arguments = {})
    {
        return QCoro::waitFor(bridge.invoke(method, arguments));
    }

    // Makes an empty file together with its parent folders. The bridge's choices tested here
    // depend on name and existence, so no content is needed.
    QString touch(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

private slots:
    void init()
    {
        TestSupport::useAppFolders(m_dir.path());
        // The stored file goes before the service is reset, so the service cannot pick up old
        // values again. Only the preferences are removed: history entries stay from test to test.
        QFile::remove(QDir(m_dir.filePath("support")).filePath(DesktopStorageService::prefsFileName()));
        DesktopStorageService::instance().resetForTesting();
        m_shell.calls.clear();
    }

    // Names must match exactly, including their case. The name of an event is not a method either.
    void unknownNamesAnswerNone_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("other case") << "GetSavedLinks";
        QTest::newRow("lower case") << "getsavedlinks";
        QTest::newRow("empty") << "";
        QTest::newRow("not in the table") << "deleteEverything";
        QTest::newRow("event name") << "onProgress";
    }

    void unknownNamesAnswerNone()
    {
        QFETCH(QString, method);
        // An invalid variant is the sign for an unknown name, so a reply of false would not pass
        // here.
        QVERIFY(!call(method).isValid());
    }

    void fixedAndDefaultReplies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("reply");
        // Lists travel as JSON text, so an empty list is the two characters "[]" and not an empty
        // variant list.
        QTest::newRow("getSavedLinks") << "getSavedLinks" << QVariant("[]");
        QTest::newRow("getPendingDownloads") << "getPendingDownloads" << QVariant("[]");
        QTest::newRow("getSeenDialogId") << "getSeenDialogId" << QVariant("");
        QTest::newRow("getLastProcessedUrl") << "getLastProcessedUrl" << QVariant("");
        QTest::newRow("getSharedText") << "getSharedText" << QVariant();
        QTest::newRow("getWhatsAppStatuses") << "getWhatsAppStatuses" << QVariant("[]");
        QTest::newRow("scanMediaFile") << "scanMediaFile" << QVariant(true);
        QTest::newRow("installApk") << "installApk" << QVariant(false);
        QTest::newRow("getAppVersionInfo") << "getAppVersionInfo" << QVariant(false);
        QTest::newRow("requestAddQuickTile") << "requestAddQuickTile" << QVariant(false);
        QTest::newRow("openXiaomiAutostart") << "openXiaomiAutostart" << QVariant(false);
        QTest::newRow("requestIgnoreBatteryOptimizations") << "requestIgnoreBatteryOptimizations" << QVariant(false);
        // Compared as plain text, so the order of the keys counts here. The round trip test parses
        // the reply instead.
        QTest::newRow("getShareAppsPreferences")
            << "getShareAppsPreferences" << QVariant(R"({"inAppApps":"","notifApps":""})");
    }

    void fixedAndDefaultReplies()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, reply);
        QCOMPARE(call(method), reply);
    }

    void whatsAppStatusIsRefused()
    {
        const QJsonObject reply = QJsonDocument::fromJson(call("saveWhatsAppStatus").toString().toUtf8()).object();
        QCOMPARE(reply, QJsonObject({{"status", "ERROR"}, {"message", "ميزة حالات واتساب متاحة على نظام أندرويد فقط"}}));
    }

    void preferencesRoundTrip()
    {
        QCOMPARE(call("saveSavedLinks", {{"json", R"([{"id":"1"}])"}}), QVariant(true));
        QCOMPARE(call("getSavedLinks"), QVariant(R"([{"id":"1"}])"));
        QCOMPARE(call("savePendingDownloads"), QVariant(true)); // no json: "[]"
        QCOMPARE(call("getPendingDownloads"), QVariant("[]"));
        // The id goes in as a number and comes back as the text "42".
        QCOMPARE(call("setSeenDialogId", {{"dialogId", 42}}), QVariant(true));
        QCOMPARE(call("getSeenDialogId"), QVariant("42"));
        QCOMPARE(call("updateSelectedShareApps", {{"apps", R"([{"name":"a"}])"}}), QVariant(true));
        // Without an argument this list becomes "[]", while the other one keeps its entry: the two
        // are stored separately.
        QCOMPARE(call("updateInAppShareApps"), QVariant(true));
        QCOMPARE(QJsonDocument::fromJson(call("getShareAppsPreferences").toString().toUtf8()).object(),
                 QJsonObject({{"notifApps", R"([{"name":"a"}])"}, {"inAppApps", "[]"}}));

        QCOMPARE(call("toggleQuickService", {{"enable", true}}), QVariant(true));
        QCOMPARE(DesktopStorageService::instance().prefs().value("quick_service_enabled"), QJsonValue(true));
        call("toggleQuickService", {{"enable", "true"}}); // only the boolean true counts
        QCOMPARE(DesktopStorageService::instance().prefs().value("quick_service_enabled"), QJsonValue(false));
    }

    void banAndLockRecords()
    {
        QCOMPARE(call("getLocalBanStatus"), QVariant(QVariantMap{{"isBanned", false}, {"banReason", ""}}));
        QCOMPARE(call("setLocalBanStatus", {{"isBanned", true}, {"banReason", "spam"}}), QVariant(true));
        QCOMPARE(call("getLocalBanStatus"), QVariant(QVariantMap{{"isBanned", true}, {"banReason", "spam"}}));
        // The text "true" does not count as a ban. The call also replaces the whole record, so the
        // earlier reason "spam" is gone although no new one was given.
        call("setLocalBanStatus", {{"isBanned", "true"}});
        QCOMPARE(call("getLocalBanStatus"), QVariant(QVariantMap{{"isBanned", false}, {"banReason", ""}}));

        QCOMPARE(call("setLocalUpdateLock", {{"isLocked", true}, {"latestVersion", "2.1.0"}, {"downloadUrl", "https://u/p.exe"}}),
                 QVariant(true));
        // Fields that were not sent come back as empty texts, so a reader always finds all five
        // keys.
        QCOMPARE(call("getLocalUpdateLock"), QVariant(QVariantMap{{"isLocked", true},
                                                                  {"latestVersion", "2.1.0"},
                                                                  {"minSupportedVersion", ""},
                                                                  {"releaseNotes", ""},
                                                                  {"downloadUrl", "https://u/p.exe"}}));
    }

    void typedReplies()
    {
        QCOMPARE(QCoro::waitFor(bridge.invokeAs<QString>("getSavedLinks")), std::optional<QString>("[]"));
        // No reply becomes an empty optional and not an error. Only a reply of another type
        // throws, as in the last two checks, where a text is asked for as a bool and a bool as a
        // map.
        QCOMPARE(QCoro::waitFor(bridge.invokeAs<QString>("getSharedText")), std::optional<QString>());
        QVERIFY(QCoro::waitFor(bridge.invokeAs<QVariantMap>("getLocalBanStatus")).has_value());
        QVERIFY_THROWS_EXCEPTION(PlatformCallError, TestSupport::waitForOrThrow(bridge.invokeAs<bool>("getSavedLinks")));
        QVERIFY_THROWS_EXCEPTION(PlatformCallError, TestSupport::waitForOrThrow(bridge.invokeAs<QVariantMap>("scanMediaFile")));
    }

    void deviceAndNotificationRows()
    {
        // Test mode: no hardware queries and no notification shown.
        const QVariantMap device = call("getDeviceInfo").toMap();
        // A fixed count, so adding or dropping a field in the reply has to be matched here.
        QCOMPARE(device.size(), 26);
        QVERIFY(device.value("id").toString().startsWith("win-"));
        QCOMPARE(call("showBroadcastNotification", {{"body", "مرحبا"}}), QVariant(true));
    }

    void shareText()
    {
        QCOMPARE(call("shareText", {{"text", ""}}), QVariant(false));
        // A missing text is treated like an empty one: nothing is shared and the answer is false.
        QCOMPARE(call("shareText"), QVariant(false));
        QCOMPARE(call("shareText", {{"text", "سلام"}}), QVariant(true));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("سلام"));
    }

    void shareFileCopiesThePathAndReveals()
    {
        const QString file = touch("dl/VideoDownloader/clip.mp4");
        QCOMPARE(call("shareFile", {{"path", file}, {"package", "com.whatsapp"}}), QVariant(true));
        QCOMPARE(QGuiApplication::clipboard()->text(), file);
        // Sharing a file shows it in its folder and puts its path on the clipboard. The package
        // that was named leaves no trace in the recorded call.
        QCOMPARE(m_shell.calls, QStringList{"reveal " + file});
        QCOMPARE(call("shareFile", {{"path", ""}}), QVariant(false));
    }

    void openUrlOnlyForWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        // The address the shell should receive, or an empty text when the bridge must refuse.
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.com/a?b=1" << "https://example.com/a?b=1";
        // Blanks around the address are cut off before it is checked and passed on. In the next
        // row the scheme also comes out in lower case.
        QTest::newRow("http, blanks around") << "  http://example.com  " << "http://example.com";
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << "https://example.com/";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("ftp") << "ftp://example.com/x" << "";
        QTest::newRow("no host") << "http:///path" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("no scheme") << "example.com" << "";
        QTest::newRow("empty") << "" << "";
    }

    void openUrlOnlyForWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        QCOMPARE(call("openUrl", {{"url", url}}), QVariant(!opened.isEmpty()));
        // The whole list is compared, so a refused address must leave no call at all and an
        // accepted one exactly one.
        QCOMPARE(m_shell.calls, opened.isEmpty() ? QStringList() : QStringList{"url " + opened});
    }

    void openFileOpensMediaAndRevealsTheRest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::newRow("video") << "a/clip.MP4" << "open";
        QTest::newRow("audio") << "a/song.m4a" << "open";
        QTest::newRow("image") << "a/photo.webp" << "open";
        // The last extension decides: "clip.mp4.sh" is a script despite the ".mp4" inside its
        // name, so it is shown in its folder and not opened. Case makes no difference, as the
        // ".MP4" row shows.
        QTest::newRow("script") << "a/clip.mp4.sh" << "reveal";
        QTest::newRow("desktop entry") << "a/run.desktop" << "reveal";
        QTest::newRow("document") << "a/notes.pdf" << "reveal";
    }

    void openFileOpensMediaAndRevealsTheRest()
    {
        QFETCH(QString, name);
        QFETCH(QString, action);
        const QString file = touch(name);
        QCOMPARE(call("openFile", {{"path", file}}), QVariant(true));
        QCOMPARE(m_shell.calls, QStringList{action + " " + file});
    }

    void openFileRefusesMissingFiles()
    {
        QCOMPARE(call("openFile", {{"path", ""}}), QVariant(false));
        QCOMPARE(call("openFile", {{"path", m_dir.filePath("gone.mp4")}}), QVariant(false));
        QCOMPARE(call("openFile", {{"path", m_dir.path()}}), QVariant(false)); // a folder is no file
        // The answer false is not enough: none of the three refused paths may have reached the
        // shell either.
        QVERIFY(m_shell.calls.isEmpty());
    }

    void openFolderCreatesIt()
    {
        const QString folder = m_dir.filePath("new/deeper");
        // The path is tidied before use: "new/./x/../deeper" becomes "new/deeper", and the shell
        // gets that form.
        QCOMPARE(call("openFolder", {{"path", m_dir.filePath("new/./x/../deeper")}}), QVariant(true));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_shell.calls, QStringList{"open " + folder});

        m_shell.calls.clear();
        QCOMPARE(call("openFolder", {{"path", touch("plain.mp4")}}), QVariant(false)); // a file is not opened
        QCOMPARE(call("openFolder", {{"path", ""}}), QVariant(false));
        QVERIFY(m_shell.calls.isEmpty());
    }

    void revealingAMissingFileOpensItsFolder()
    {
        const QString folder = m_dir.filePath("removed/later");
        // The answer is true even though the file is gone. Its folder is created if needed and
        // opened, since there is nothing left to point at inside it.
        QCOMPARE(call("shareFile", {{"path", folder + "/gone.mp4"}}), QVariant(true));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_shell.calls, QStringList{"open " + folder});
    }

    void historyRows()
    {
        const QString file = touch("dl/gallery/1.jpg");
        // Each value has a loose form on purpose: the text "true" is accepted for isAlbum here, a
        // value that is no list drops allPaths, and 3.0 is stored as 3.
        QCOMPARE(call("saveToHistory", {{"title", "Gallery"}, {"path", file}, {"isAlbum", "true"},
                                        {"allPaths", "not a list"}, {"itemCount", 3.0}, {"url", "u-1"}}),
                 QVariant(true));
        // Reads the file from disk on each call, so it shows what was really saved. New entries go
        // to the front, which makes index 0 the latest one.
        const auto headEntry = [this] {
            QFile stored(QDir(m_dir.filePath("support")).filePath("desktop_history.json"));
            stored.open(QIODevice::ReadOnly);
            return QJsonDocument::fromJson(stored.readAll()).array().at(0).toObject();
        };
        const QJsonObject entry = headEntry();
        QCOMPARE(entry.value("isAlbum"), QJsonValue(true));
        QVERIFY(!entry.contains("allPaths"));
        QCOMPARE(entry.value("itemCount").toInteger(), 3);
        QCOMPARE(entry.value("url").toString(), QString("u-1"));

        // "yes" is not taken as true, and then the key is left out instead of being stored as
        // false. The empty path is dropped from the list.
        QCOMPARE(call("saveToHistory", {{"path", file}, {"isAlbum", "yes"}, {"allPaths", QVariantList{file, ""}}}),
                 QVariant(true));
        const QJsonObject single = headEntry();
        QVERIFY(!single.contains("isAlbum"));
        QCOMPARE(single.value("allPaths").toArray(), QJsonArray{file});

        // A count given as text is an error and is not converted, even when it holds a number.
        QVERIFY_THROWS_EXCEPTION(PlatformCallError,
                                 TestSupport::waitForOrThrow(bridge.invoke("saveToHistory", {{"itemCount", "3"}})));
        QCOMPARE(call("getHistory").typeId(), QMetaType::QString);
        // Deleting an address that is not in the history still counts as done.
        QCOMPARE(call("deleteHistoryItem", {{"url", "u-none"}}), QVariant(true));
        QCOMPARE(call("clearThumbnailsCache"), QVariant(true));
    }

    void argumentReading_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("integer"); // invalid: fails
        QTest::addColumn<bool>("isTrue");
        QTest::newRow("missing") << QVariant() << "<none>" << QVariant(7) << false;
        QTest::newRow("null counts as missing") << QVariant::fromValue(nullptr) << "<none>" << QVariant(7) << false;
        QTest::newRow("text") << QVariant("5") << "5" << QVariant() << false;
        QTest::newRow("true") << QVariant(true) << "true" << QVariant() << true;
        QTest::newRow("text true") << QVariant("true") << "true" << QVariant() << false;
        // This is 2^53 + 1, the first whole number a double cannot hold. Passing through one would
        // turn the final 3 into a 2.
        QTest::newRow("whole number") << QVariant(qint64(9007199254740993)) << "9007199254740993"
                                      << QVariant(qint64(9007199254740993)) << false;
        QTest::newRow("real truncated") << QVariant(3.9) << "3.9" << QVariant(3) << false;
        // The fraction is cut off towards zero, so -3.9 gives -3 and not -4.
        QTest::newRow("negative real") << QVariant(-3.9) << "-3.9" << QVariant(-3) << false;
        // Infinity has no usable text and no integer, so it reads as an empty text and as an
        // error, not as the fallback.
        QTest::newRow("not finite") << QVariant(qInf()) << "" << QVariant() << false;
        QTest::newRow("list") << QVariant(QVariantList{1}) << "" << QVariant() << false;
    }

    void argumentReading()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(QVariant, integer);
        QFETCH(bool, isTrue);
        QVariantMap map;
        // The "missing" row leaves the key out, while the null row puts it in with a null value.
        // Both must read the same.
        if (value.isValid())
            map.insert("k", value);
        const PlatformArguments args(map);
        // The marker keeps an absent value apart from an empty text, which value_or("") would
        // blur.
        QCOMPARE(args.text("k").value_or("<none>"), text);
        QCOMPARE(args.boolean("k"), isTrue);
        // The fallback of 7 is returned only for an absent value. A value that is present but no
        // number throws.
        if (integer.isValid())
            QCOMPARE(args.integerOr("k", 7), integer.toLongLong());
        else
            QVERIFY_THROWS_EXCEPTION(PlatformCallError, args.integerOr("k", 7));
    }

    void textLists()
    {
        const PlatformArguments args({{"list", QVariantList{"a", "", 3, QVariant()}}, {"text", "a,b"}});
        // With true as the second argument, empty entries are dropped, and the null entry goes too
        // because it reads as empty. With false both stay, which keeps the positions: four entries
        // in, four out.
        QCOMPARE(args.textList("list", true), (QStringList{"a", "3"}));
        QCOMPARE(args.textList("list", false), (QStringList{"a", "", "3", ""}));
        // A text is not split at its commas: anything but a list gives an empty list.
        QCOMPARE(args.textList("text", true), QStringList());
        QCOMPARE(args.textList("missing", true), QStringList());
    }
};

VELMO_TEST_MAIN(TestPlatformBridge)
#include "tst_platform_bridge.moc"
