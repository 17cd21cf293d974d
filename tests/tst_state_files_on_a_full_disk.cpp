/*
 * Checks that saving state on a full disk leaves the files as they were. init() places the
 * documents and support folders on a small disk made for that run, points the temporary and
 * download folders elsewhere, and resets the services so that they start from these paths. Each
 * case then saves once while there is room, keeps the file's bytes, fills the disk, tries another
 * change and compares. Since a filled disk is of no further use, every test and every table row
 * starts with a new one.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/json_state_file.h"
#include "services/active_downloads_service.h"
#include "services/saved_links_service.h"
#include "small_disk.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A file that cannot be opened gives a marker text and not empty bytes, so a state file lost in a
// failed save differs from one that was emptied, and both differ from the old content.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A write that fails (here for lack of space) never replaces a state file:
// the old one stays byte for byte, and the writer says it failed.
class TestStateFilesOnAFullDisk : public QObject
{
    Q_OBJECT

    std::unique_ptr<SmallDisk> m_disk;
    // Holds the temporary and download folders, so these are not affected when the small disk
    // fills up.
    QTemporaryDir m_elsewhere;
    // The store is one shared instance for all the tests, so what an earlier test left in its
    // memory must be reset around each of them.
    DesktopStorageService &store = DesktopStorageService::instance();

    // Worked out at each call, because init() replaces the disk and its path for every test.
    // Neither may be called before m_disk is set.
    QString documents() const { return m_disk->filePath(QStringLiteral("docs")); }
    QString support() const { return m_disk->filePath(QStringLiteral("support")); }

private slots:
    void init()
    {
        m_disk = std::make_unique<SmallDisk>();
        if (!m_disk->skipReason().isEmpty())
            QSKIP(qPrintable(m_disk->skipReason()));
        AppPaths::resetForTesting();
        // The paths must be in place before store.init() runs below, or the store would start up
        // without the folders on the small disk.
        AppPaths::initWith({documents(), support(), m_elsewhere.filePath("tmp"), m_elsewhere.filePath("dl")});
        store.resetForTesting();
        QCoro::waitFor(store.init());
        ActiveDownloadsService::instance().resetForTesting();
        SavedLinksService::instance().resetForTesting();
    }

    void cleanup()
    {
        ActiveDownloadsService::instance().resetForTesting();
        SavedLinksService::instance().resetForTesting();
        store.resetForTesting();
        // The disk goes last, after the services that worked with files on it have been reset.
        m_disk.reset();
    }

    void jsonStateFileLeavesNothingBehind()
    {
        JsonStateFile file(m_disk->filePath(QStringLiteral("state.json")));
        QVERIFY(file.save(QJsonDocument(QJsonArray{1, 2, 3})));
        const QByteArray before = bytesOf(file.path());
        m_disk->fill();
        // The new content is far longer than the first array, so it cannot slip into a few bytes
        // that filling may have left over.
        QVERIFY(!file.save(QJsonDocument(QJsonArray{QString(3000, QLatin1Char('x'))})));
        QCOMPARE(bytesOf(file.path()), before);
        // Hidden files are listed too, so a partly written temporary file would show up here. The
        // only extra name allowed is the filler that used up the space.
        const QStringList left = QDir(m_disk->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{QStringLiteral(".filler"), QStringLiteral("state.json")}));
    }

    void everyWriterKeepsItsOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("preferences") << "preferences";
        QTest::newRow("history") << "history";
        QTest::newRow("downloads registry") << "registry";
        QTest::newRow("saved links") << "savedLinks";
    }

    void everyWriterKeepsItsOldFile()
    {
        QFETCH(QString, writer);
        const QString prefsFile = QDir(support()).filePath(QStringLiteral("desktop_prefs.json"));
        if (writer == "preferences") {
            // The first save has to succeed, otherwise the comparison below would prove nothing
            // about keeping an old file.
            QVERIFY(QCoro::waitFor(store.setPref(QStringLiteral("last_seen_dialog_id"), QJsonValue("d-1"))));
            const QByteArray before = bytesOf(prefsFile);
            m_disk->fill();
            // The result reports whether the value reached the disk, so it is false here although
            // the store accepts the new value in memory.
            QVERIFY(!QCoro::waitFor(store.setPref(QStringLiteral("last_seen_dialog_id"), QJsonValue("d-2"))));
            QCOMPARE(bytesOf(prefsFile), before);
            // The value in memory changed all the same: reads in this run see it.
            QCOMPARE(QCoro::waitFor(store.getPref<QString>(QStringLiteral("last_seen_dialog_id"))), QString("d-2"));
        } else if (writer == "history") {
            const QString historyFile = QDir(support()).filePath(QStringLiteral("desktop_history.json"));
            QVERIFY(QCoro::waitFor(store.saveToHistory({.title = "one", .path = "/a/one.mp4", .size = "1.0 MB",
                                                        .date = "d", .url = QStringLiteral("https://a.test/1")})));
            const QByteArray before = bytesOf(historyFile);
            m_disk->fill();
            QVERIFY(!QCoro::waitFor(store.saveToHistory({.title = "two", .path = "/a/two.mp4", .size = "1.0 MB",
                                                         .date = "d"})));
            // Removing an entry has to be saved as well, so on a full disk it must report failure
            // just like adding one, and the file still lists the first entry.
            QVERIFY(!QCoro::waitFor(store.deleteHistoryItem(std::nullopt, QStringLiteral("/a/one.mp4"), std::nullopt)));
            QCOMPARE(bytesOf(historyFile), before);
        } else if (writer == "registry") {
            const QString registryFile = QDir(documents()).filePath(QStringLiteral("active_paused_downloads.json"));
            ActiveDownloadsService &registry = ActiveDownloadsService::instance();
            QCoro::waitFor(registry.init());
            QCoro::waitFor(registry.markStarted(QStringLiteral("https://a.test/1"), QStringLiteral("One"), std::nullopt,
                                                std::nullopt));
            const QByteArray before = bytesOf(registryFile);
            // The results of init() and markStarted() are not checked, so this proves that the
            // first save reached the file. Without it, two reads of a missing file would compare
            // as equal.
            QVERIFY(before.contains("https://a.test/1"));
            m_disk->fill();
            // Here the failure shows in a debug message, not in a checked result. ignoreMessage
            // must come before the call, and it fails the test if the message never arrives, so it
            // also proves that the save was tried and failed.
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^\\[ACTIVE_DOWNLOADS_SERVICE\\]: Error saving storage")));
            QCoro::waitFor(registry.markPaused(QStringLiteral("https://a.test/1"), QStringLiteral("One"), 1024, 4096,
                                               std::nullopt));
            QCOMPARE(bytesOf(registryFile), before);
        } else {
            const QString linksFile = QDir(documents()).filePath(QStringLiteral("saved_links.json"));
            SavedLinksService &links = SavedLinksService::instance();
            QCoro::waitFor(links.init());
            // Adding one link writes two files: the list in the documents folder and a copy under
            // saved_links_list in the preferences. Both are captured before the disk is filled.
            QCoro::waitFor(links.addLink(std::nullopt, QStringLiteral("https://a.test/1")));
            const QByteArray before = bytesOf(linksFile);
            const QByteArray prefsBefore = bytesOf(prefsFile);
            QVERIFY(before.contains("https://a.test/1") && prefsBefore.contains("saved_links_list"));
            m_disk->fill();
            // The call's result is not looked at; the test relies on the two files alone, and
            // neither may contain the second link.
            QCoro::waitFor(links.addLink(std::nullopt, QStringLiteral("https://a.test/2")));
            QCOMPARE(bytesOf(linksFile), before);
            QCOMPARE(bytesOf(prefsFile), prefsBefore); // the bridge's copy in the preferences too
        }
    }
};

QTEST_MAIN(TestStateFilesOnAFullDisk)
#include "tst_state_files_on_a_full_disk.moc"
