/*
 * Runs DownloadsRootSwitch on real files in a fresh temporary directory per test, with folder "A"
 * as the downloads root that AppPaths starts from. The lower-level tests call movePartialFiles and
 * isWritableFolder directly and check the returned values against the disk. The last test goes
 * through switchTo and checks that the paused task, its JSON record and AppPaths all follow. The
 * path and registry singletons outlive a test, so they are reset around it, and the paths must be
 * set before the registry is initialised.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/active_downloads_service.h"
#include "services/downloads_root_switch.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A failed open makes QVERIFY return from this helper only; the calling test is marked failed but
// runs on.
void writeFile(const QString &path, const QByteArray &content = "partial bytes")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file reads as empty, so comparing with non-empty content also proves that the file
// exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDownloadsRootSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString at(const QString &relative) const { return m_dir->filePath(relative); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        AppPaths::resetForTesting();
        // The fourth path is the downloads root, which getBaseDownloadsRootSync() gives back in
        // the last test.
        AppPaths::initWith({at("docs"), at("support"), at("tmp"), at("A")});
        DesktopStorageService::instance().resetForTesting();
        ActiveDownloadsService::instance().resetForTesting();
    }

    void cleanup() { ActiveDownloadsService::instance().resetForTesting(); }

    void partialFilesMoveIntoTheSameFolders()
    {
        writeFile(at("A/VideoDownloader/.temp/clip.mp4.part"), "video part");
        writeFile(at("A/VideoDownloader/.temp/clip.mp4.ytdl"), "state");
        writeFile(at("A/.temp/song.m4a.part"), "audio part");
        writeFile(at("A/VideoDownloader/stray.mp4.part"), "beside the videos");
        writeFile(at("elsewhere/outside.part"), "not ours");
        // A name taken under the new root: that file stays.
        writeFile(at("A/.temp/taken.part"), "old");
        writeFile(at("B/.temp/taken.part"), "new");

        // Files in the two ".temp" folders move without being named. The list adds files outside
        // them: the stray one moves because it lies under the old root, while the outside path and
        // the null string are passed over.
        const QHash<QString, QString> moved = DownloadsRootSwitch::movePartialFiles(
            at("A"), at("B"), {at("A/VideoDownloader/stray.mp4.part"), at("elsewhere/outside.part"), QString()});
        const QHash<QString, QString> expected{
            {at("A/VideoDownloader/.temp/clip.mp4.part"), at("B/VideoDownloader/.temp/clip.mp4.part")},
            {at("A/VideoDownloader/.temp/clip.mp4.ytdl"), at("B/VideoDownloader/.temp/clip.mp4.ytdl")},
            {at("A/.temp/song.m4a.part"), at("B/.temp/song.m4a.part")},
            {at("A/VideoDownloader/stray.mp4.part"), at("B/VideoDownloader/stray.mp4.part")},
        };
        // The map runs from old to new path and holds moved files only, so taken.part must be
        // absent from it.
        QCOMPARE(moved, expected);
        QCOMPARE(readAll(at("B/VideoDownloader/.temp/clip.mp4.part")), QByteArray("video part"));
        QVERIFY(!QFileInfo::exists(at("A/VideoDownloader/.temp/clip.mp4.part")));
        QCOMPARE(readAll(at("A/.temp/taken.part")), QByteArray("old"));
        QCOMPARE(readAll(at("B/.temp/taken.part")), QByteArray("new"));
        QVERIFY(QFileInfo::exists(at("elsewhere/outside.part")));
    }

    // The new root inside the old one: its ".temp" is the old video
    // folder's, and no file moves twice.
    void nestedRootsMoveEachFileOnce()
    {
        writeFile(at("A/VideoDownloader/.temp/v.part"), "v");
        writeFile(at("A/.temp/a.part"), "a");
        // Here a.part lands in a folder that is itself a source. Were that folder listed only
        // after the move, a.part would be carried on one level deeper.
        const QHash<QString, QString> moved =
            DownloadsRootSwitch::movePartialFiles(at("A"), at("A/VideoDownloader"), {});
        QCOMPARE(moved.value(at("A/VideoDownloader/.temp/v.part")), at("A/VideoDownloader/VideoDownloader/.temp/v.part"));
        QCOMPARE(moved.value(at("A/.temp/a.part")), at("A/VideoDownloader/.temp/a.part"));
        QCOMPARE(readAll(at("A/VideoDownloader/VideoDownloader/.temp/v.part")), QByteArray("v"));
        QCOMPARE(readAll(at("A/VideoDownloader/.temp/a.part")), QByteArray("a"));
    }

    void writableFolders()
    {
        QVERIFY(DownloadsRootSwitch::isWritableFolder(at("new/folder")));
        QVERIFY(QFileInfo(at("new/folder")).isDir());
        // Hidden entries are listed too, so a probe file left behind would show up even with a
        // leading dot.
        QVERIFY(QDir(at("new/folder")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        // The kernel lets nobody create folders in /proc, so this fails for root as well.
        QVERIFY(!DownloadsRootSwitch::isWritableFolder(QStringLiteral("/proc/velmo-root-switch")));
        QVERIFY(!DownloadsRootSwitch::isWritableFolder(QString()));
        writeFile(at("a file"));
        QVERIFY(!DownloadsRootSwitch::isWritableFolder(at("a file")));
    }

    // The registry follows the move, in memory and in its file.
    void pausedTaskFollowsItsPartialFile()
    {
        QCoro::waitFor(ActiveDownloadsService::instance().init());
        const QString partial = at("A/VideoDownloader/.temp/clip.mp4.part");
        writeFile(partial, QByteArray(30000, 'p'));
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        QCoro::waitFor(registry.markPaused("https://media.example/clip", "clip", 30000, 90000, {}, partial));

        QCOMPARE(QCoro::waitFor(DownloadsRootSwitch::switchTo(at("B"))), DownloadsRootSwitch::Outcome::changed);
        const QString moved = at("B/VideoDownloader/.temp/clip.mp4.part");
        QCOMPARE(registry.pausedTasks().first()->partFilePath, moved);
        QVERIFY(QFileInfo(moved).isFile());
        // Reading the file itself shows that the new path was saved and not just changed in
        // memory.
        const QJsonArray stored = QJsonDocument::fromJson(
            readAll(QDir(at("docs")).filePath(ActiveDownloadsService::storageFileName()))).array();
        QCOMPARE(stored.first().toObject().value("partFilePath").toString(), moved);

        // And back with the reset.
        QCOMPARE(QCoro::waitFor(DownloadsRootSwitch::switchTo(std::nullopt)), DownloadsRootSwitch::Outcome::changed);
        // Without a chosen root the switch returns to "A", and the partial file regains its first
        // path.
        QCOMPARE(registry.pausedTasks().first()->partFilePath, partial);
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), at("A"));
    }
};

VELMO_TEST_MAIN(TestDownloadsRootSwitch)
#include "tst_downloads_root_switch.moc"
