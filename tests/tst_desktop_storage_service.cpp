/*
 * Runs the preference store against a real JSON file in a temporary folder and checks both its
 * answers and the bytes on disk. The store is a singleton that loads its file in init(), so a file
 * written by a test takes effect only after restart(). Writes go the other way: once setPref() has
 * finished, the tests read the file back without going through the store. Before each test the
 * files are removed and the store is loaded again from nothing.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

class TestDesktopStorageService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One instance serves all tests, so its loaded values carry over until restart() resets them.
    DesktopStorageService &store = DesktopStorageService::instance();

    QString prefsPath() const { return QDir(m_dir.filePath("support")).filePath("desktop_prefs.json"); }

    // Changes only the disk. The store keeps the values it has loaded until restart() is called.
    void writePrefs(const QByteArray &content)
    {
        QDir().mkpath(m_dir.filePath("support"));
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Gives an empty object for a missing file as well as for an empty one, so a test that cares
    // about the difference must check that the file exists.
    QJsonObject filePrefs() const
    {
        QFile file(prefsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // A fresh process: folders looked up again, the file loaded again.
    void restart()
    {
        // The folders have to be in place before init(), which looks for the preference file in
        // them.
        TestSupport::useAppFolders(m_dir.path());
        store.resetForTesting();
        QCoro::waitFor(store.init());
    }

private slots:
    void init()
    {
        // Deleting comes before restart(), or the store would load the previous test's values
        // again. Copies set aside earlier go too, because later tests count them.
        QFile::remove(prefsPath());
        for (const QString &name : QDir(m_dir.filePath("support")).entryList({"*.corrupt-*"}, QDir::Files))
            QFile::remove(QDir(m_dir.filePath("support")).filePath(name));
        restart();
    }

    void defaultsWithoutFile()
    {
        QCOMPARE(QCoro::waitFor(store.getPref<QString>("last_seen_dialog_id")), std::optional<QString>());
        const QVariantMap ban = QCoro::waitFor(store.getLocalBanStatus());
        QCOMPARE(ban.value("isBanned").toBool(), false);
        QCOMPARE(ban.value("banReason").toString(), QString());
        // The answer is JSON text. Parsing it keeps the comparison independent of key order and
        // spacing.
        const QJsonObject share =
            QJsonDocument::fromJson(QCoro::waitFor(store.getShareAppsPreferences()).toUtf8()).object();
        QCOMPARE(share, QJsonObject({{"notifApps", ""}, {"inAppApps", ""}}));
        // Reading defaults must not create the file. The first write then stores just the key that
        // was set, without the defaults.
        QVERIFY(!QFile::exists(prefsPath()));

        QCoro::waitFor(store.setPref("quick_service_enabled", QJsonValue(true)));
        QCOMPARE(filePrefs(), QJsonObject({{"quick_service_enabled", true}}));
    }

    void valuesSurviveRestart()
    {
        QCoro::waitFor(store.setPref("last_seen_dialog_id", QJsonValue("d-7")));
        // The reason comes before the flag here, and the lock below starts with the download URL,
        // although the maps read back list them differently.
        QCoro::waitFor(store.setLocalBanStatus("spam", true));
        QCoro::waitFor(store.setLocalUpdateLock("https://x/y", true, "2.1.0", "2.0.5", "notes"));
        restart();
        QCOMPARE(QCoro::waitFor(store.getPref<QString>("last_seen_dialog_id")), std::optional<QString>("d-7"));
        QCOMPARE(QCoro::waitFor(store.getLocalBanStatus()),
                 (QVariantMap{{"isBanned", true}, {"banReason", "spam"}}));
        QCOMPARE(QCoro::waitFor(store.getLocalUpdateLock()),
                 (QVariantMap{{"isLocked", true},
                              {"latestVersion", "2.1.0"},
                              {"minSupportedVersion", "2.0.5"},
                              {"releaseNotes", "notes"},
                              {"downloadUrl", "https://x/y"}}));
    }

    // A value of another JSON type counts as absent and is not converted: the string "3" is no
    // integer, 3.5 is not cut to 3, and the number 3 is not handed out as text. Likewise the
    // string "true" does not ban anyone.
    void typedReads()
    {
        writePrefs(R"({"app_launch_count":3,"quick_downloads_count":"3","local_is_banned":"true","x":3.5})");
        restart();
        QCOMPARE(QCoro::waitFor(store.getPref<qint64>("app_launch_count")), std::optional<qint64>(3));
        QCOMPARE(QCoro::waitFor(store.getPref<qint64>("quick_downloads_count")), std::optional<qint64>());
        QCOMPARE(QCoro::waitFor(store.getPref<qint64>("x")), std::optional<qint64>());
        QCOMPARE(QCoro::waitFor(store.getPref<QString>("app_launch_count")), std::optional<QString>());
        QCOMPARE(QCoro::waitFor(store.getLocalBanStatus()).value("isBanned").toBool(), false);
    }

    void removingAnAbsentKeyStillWrites()
    {
        // Setting nullopt removes a key. Even when there is nothing to remove the file is written,
        // here as an empty object.
        QCoro::waitFor(store.setPref("absent", std::nullopt));
        QVERIFY(QFile::exists(prefsPath()));
        QCOMPARE(filePrefs(), QJsonObject());
    }

    void storedRootMovesDownloads()
    {
        writePrefs(QJsonDocument(QJsonObject{{"custom_downloads_dir", m_dir.filePath("mine")}}).toJson());
        restart();
        // Loading the store is enough to move the downloads root; no separate call to AppPaths is
        // needed.
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), m_dir.filePath("mine"));

        writePrefs(R"({"custom_downloads_dir":"   "})");
        // Drops the root set by the first half, so that the dl folder expected below shows that a
        // blank stored value was ignored.
        AppPaths::setCustomDownloadsRoot(std::nullopt);
        restart();
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), m_dir.filePath("dl"));
    }

    void unusableFilesAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The first row is cut off in the middle of a string. The other two are valid JSON but not
        // objects, and are treated the same way.
        QTest::newRow("not json") << QByteArray("{\"unique_device_id\": \"win-");
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("null") << QByteArray("null");
    }

    void unusableFilesAreKeptAside()
    {
        QFETCH(QByteArray, content);
        writePrefs(content);
        restart();
        QCOMPARE(QCoro::waitFor(store.getPref<QString>("unique_device_id")), std::optional<QString>());
        // The store stays usable after a bad file: it starts empty, and this write leaves a file
        // with only the new key.
        QCoro::waitFor(store.setPref("k", QJsonValue("v")));
        QCOMPARE(filePrefs(), QJsonObject({{"k", "v"}}));
        const QStringList copies = QDir(m_dir.filePath("support")).entryList({"desktop_prefs.json.corrupt-*"});
        // Exactly one copy is expected, and below it must match the original byte for byte, so
        // nothing the user had is lost.
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(m_dir.filePath("support")).filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
    }

    void blankFileIsEmptyWithoutCopy()
    {
        // A file of nothing but whitespace holds nothing worth keeping, so it counts as empty and
        // not as damaged.
        writePrefs("  \n ");
        restart();
        QCoro::waitFor(store.setPref("k", QJsonValue(1)));
        QVERIFY(QDir(m_dir.filePath("support")).entryList({"*.corrupt-*"}).isEmpty());
    }
};

VELMO_TEST_MAIN(TestDesktopStorageService)
#include "tst_desktop_storage_service.moc"
