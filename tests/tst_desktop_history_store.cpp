/*
 * Builds trees of media files, cached thumbnails and stored history under a temporary root, runs
 * the storage service on them and compares its answers with the JSON it leaves on disk. Fixtures
 * are short text specs: expand fills in placeholders such as @root and @date, and file ages are
 * minutes before one fixed moment, so expected dates are exact. The paths are set once for the
 * process, and the folders are wiped before each test and data row, so each starts without files
 * or history. The later tests cover saving, deleting and the guard that decides which paths may be
 * deleted.
 */
#include "platform/app_paths.h"
#include "platform/deletion_guard.h"
#include "platform/desktop_storage_service.h"
#include "platform/media_files.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utime.h>

namespace {

// Every fixture time is this moment minus some minutes.
const QDateTime kBase(QDate(2024, 3, 5), QTime(10, 20));

// Sets access and modification time to kBase minus the given minutes, so 5 means 10:15 on that
// day. utime works on a path and so can date folders too, which cannot be opened as a QFile. Whole
// seconds are enough, since the fixtures differ by minutes.
void setTime(const QString &path, int minutesAgo)
{
    const qint64 seconds = kBase.addSecs(-60 * minutesAgo).toSecsSinceEpoch();
    utimbuf times{time_t(seconds), time_t(seconds)};
    QVERIFY(utime(QFile::encodeName(path).constData(), &times) == 0);
}

// Writes size bytes, which is exact for the default one-byte fill; a longer fill rounds down to a
// whole number of repeats. A size of 0 leaves an empty file, which some scan rows need. Parent
// folders are made on the way.
void writeFile(const QString &path, qint64 size, const QByteArray &fill = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (size > 0)
        file.write(fill.repeated(int(size / fill.size())));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDesktopHistoryStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DesktopStorageService &store = DesktopStorageService::instance();

    QString root() const { return m_dir.filePath("dl"); }
    QString thumbs() const { return QDir(m_dir.filePath("tmp")).filePath("velmo_thumbnails"); }
    QString historyPath() const { return QDir(m_dir.filePath("support")).filePath("desktop_history.json"); }

    // The cached thumbnail of a video given relative to the root.
    QString thumbOf(const QString &video) const
    {
        return QDir(thumbs()).filePath(MediaFiles::thumbnailFileName(QDir(root()).filePath(video)));
    }

    // "@thumbof:VIDEO;" (the cached thumbnail of that video), "@root",
    // "@thumbs", "@out" and "@date:N" (the date text N minutes before kBase).
    QByteArray expand(QByteArray text) const
    {
        // The semicolon ends the video's name, since a path in the middle of JSON has no other
        // clear end.
        const QRegularExpression thumbOfVideo("@thumbof:([^;]+);");
        // Each replacement changes the text and its offsets, so the search starts over until no
        // placeholder is left. A placeholder that occurs twice is replaced in one pass. The loop
        // ends because the inserted path contains no placeholder.
        for (QRegularExpressionMatch m = thumbOfVideo.match(QString::fromUtf8(text)); m.hasMatch();
             m = thumbOfVideo.match(QString::fromUtf8(text)))
            text.replace(m.captured(0).toUtf8(), thumbOf(m.captured(1)).toUtf8());
        // This is plain text replacement, so "@root2/a.mp4" becomes the root's path with a 2
        // appended; the guard test uses that to name a sibling folder.
        text.replace("@root", root().toUtf8()).replace("@thumbs", thumbs().toUtf8());
        text.replace("@out", m_dir.filePath("outside").toUtf8());
        const QRegularExpression date("@date:(\\d+)");
        QString result = QString::fromUtf8(text);
        for (QRegularExpressionMatch m = date.match(result); m.hasMatch(); m = date.match(result)) {
            // Dates go through the service's own formatter, so the tests check which moment was
            // chosen and not how it is written.
            const QString formatted =
                DesktopStorageService::formatHistoryDate(kBase.addSecs(-60 * m.captured(1).toInt()));
            result.replace(m.capturedStart(), m.capturedLength(), formatted);
        }
        return result.toUtf8();
    }

    // Placeholders are expanded before writing, so the stored history can name files in the
    // temporary tree.
    void writeHistory(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(historyPath()).absolutePath());
        QFile file(historyPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(expand(content));
    }

    // Reads the file anew at each call, so it shows what the service wrote and not what it
    // answered. A missing file, or one that holds no array, gives an empty array.
    QJsonArray storedHistory() const { return QJsonDocument::fromJson(readAll(historyPath())).array(); }

    // A tree spec is "relative/path[:size[:minutesAgo]]", or "relative/path->target" for a link.
    void buildTree(const QStringList &spec)
    {
        // The folders are gathered here and dated after the loop, because adding a file to a
        // folder would set the folder's time to now again.
        QStringList folders;
        for (const QString &item : spec) {
            if (item.contains("->")) {
                const QString link = QDir(root()).filePath(item.section("->", 0, 0));
                QDir().mkpath(QFileInfo(link).absolutePath());
                // The target is expanded, so a link may point at @out. The link is given no time,
                // and the loop moves on because size and age make no sense for it.
                QVERIFY(QFile::link(QString::fromUtf8(expand(item.section("->", 1).toUtf8())), link));
                continue;
            }
            const QStringList parts = item.split(':');
            const QString path = QDir(root()).filePath(parts[0]);
            // Parts left out of a spec default to 100 bytes and 30 minutes: "a.mp4" is the same as
            // "a.mp4:100:30".
            writeFile(path, parts.size() > 1 ? parts[1].toLongLong() : 100);
            setTime(path, parts.size() > 2 ? parts[2].toInt() : 30);
            // Climbs from the file's folder up to, but not including, the root:
            // VideoDownloader/alb/1.jpg adds alb and then VideoDownloader. Files that share a
            // folder add it more than once, which merely sets the same time again.
            for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(root() + "/");
                 folder = QFileInfo(folder).absolutePath())
                folders << folder;
        }
        // Folders older than what they hold, so an album's date is its newest file's.
        for (const QString &folder : folders)
            setTime(folder, 600);
    }

private slots:
    // AppPaths has to be set before the service touches any path, so that it works in the
    // temporary tree. The reset drops whatever the shared instance may already hold.
    void initTestCase()
    {
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"), root()});
        store.resetForTesting();
    }

    // Removing the support folder also takes the history and any copy kept of a corrupt one, which
    // the scan test counts. The root is gone as well, so a test that needs it must make it.
    void init()
    {
        QDir(root()).removeRecursively();
        QDir(thumbs()).removeRecursively();
        QDir(m_dir.filePath("outside")).removeRecursively();
        QDir(m_dir.filePath("support")).removeRecursively();
    }

    // The thumbnails column names videos and not thumbnail files: "VideoDownloader/clip.mp4:10"
    // writes 10 bytes under that video's thumbnail name, with an optional age in minutes after
    // them. A stored value of QByteArray() is null and means that there is no history file.
    void scan_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("thumbnails"); // name:size in the thumbnails folder
        QTest::addColumn<QByteArray>("stored");     // desktop_history.json before, or none
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no folders") << QStringList() << QStringList() << QByteArray() << QByteArray("[]");
        // The text file is there so that the folder exists; it is no media file and must not be
        // listed.
        QTest::newRow("empty folders") << QStringList{"VideoDownloader/.keep.txt"} << QStringList() << QByteArray()
                                       << QByteArray("[]");
        // 1572864 bytes are 1.5 times 1048576, hence "1.5 MB". The thumbnail has no age in its
        // spec, so it is dated now and counts as newer than the video.
        QTest::newRow("clip with cached thumbnail")
            << QStringList{"VideoDownloader/clip.mp4:1572864:5"} << QStringList{"VideoDownloader/clip.mp4:10"}
            << QByteArray()
            << QByteArray(R"([{"title":"clip","path":"@root/VideoDownloader/clip.mp4","size":"1.5 MB",
                              "date":"@date:5","thumb":"@thumbof:VideoDownloader/clip.mp4;"}])");
        // The video is 5 minutes old and its thumbnail 9, so the image is stale and is dropped
        // although the stored entry names it. The second thumbnail belongs to elsewhere/clip.mp4,
        // whose path gives another name than other/clip.mp4. The empty stored size and date are
        // filled in from the file. A folder in VideoDownloader counts as an album even with a
        // single video.
        QTest::newRow("a thumbnail older than its video, or of another folder's namesake, is not taken")
            << QStringList{"VideoDownloader/clip.mp4:100:5", "VideoDownloader/other/clip.mp4:100:6"}
            << QStringList{"VideoDownloader/clip.mp4:10:9", "VideoDownloader/elsewhere/clip.mp4:10"}
            << QByteArray(R"([{"title":"clip","path":"@root/VideoDownloader/clip.mp4","size":"","date":"",
                              "thumb":"@thumbof:VideoDownloader/clip.mp4;"}])")
            << QByteArray(R"([{"title":"clip","path":"@root/VideoDownloader/clip.mp4","size":"0.0 MB",
                              "date":"@date:5","thumb":""},
                             {"title":"other","path":"@root/VideoDownloader/other/clip.mp4","size":"0.0 MB",
                              "date":"@date:6","thumb":"","isAlbum":true,
                              "albumDir":"@root/VideoDownloader/other",
                              "allPaths":["@root/VideoDownloader/other/clip.mp4"],"itemCount":1}])");
        // An empty thumbnail is no picture, so it is not used. An empty video is still listed,
        // with a size of 0.0 MB.
        QTest::newRow("empty thumbnail and empty file")
            << QStringList{"VideoDownloader/clip.mkv:0:5"} << QStringList{"VideoDownloader/clip.mkv:0"} << QByteArray()
            << QByteArray(R"([{"title":"clip","path":"@root/VideoDownloader/clip.mkv","size":"0.0 MB",
                              "date":"@date:5","thumb":""}])");
        // The stored path contains "./" and still matches, because paths are cleaned before they
        // are compared, and the clean form is answered. The title, size, date and link survive
        // although the file is really 100 bytes. The album fields go, because the path is a single
        // file, and the entry for gone.mp4 goes with its file.
        QTest::newRow("stored facts kept, album fields and removed files dropped")
            << QStringList{"VideoDownloader/clip.mp4"} << QStringList()
            << QByteArray(R"([{"title":"My clip","path":"@root/VideoDownloader/./clip.mp4","size":"9.9 MB",
                              "date":"old","thumb":"@root/VideoDownloader/clip.mp4","url":"link-a1",
                              "isAlbum":true,"itemCount":3},
                             {"title":"gone","path":"@root/VideoDownloader/gone.mp4","size":"1 MB","date":"d",
                              "thumb":""}])")
            << QByteArray(R"([{"title":"My clip","path":"@root/VideoDownloader/clip.mp4","size":"9.9 MB",
                              "date":"old","thumb":"@root/VideoDownloader/clip.mp4","url":"link-a1"}])");
        // Both names follow the pattern of split parts, one with its extension in capitals, so the
        // folder is taken for pieces of one video and not for an album.
        QTest::newRow("folder of split parts only is skipped")
            << QStringList{"VideoDownloader/video/video_part_01.mp4", "VideoDownloader/video/video_part_02.MP4"}
            << QStringList() << QByteArray() << QByteArray("[]");
        // One file that is not a part turns the same folder into an album. The sizes add up to 1 +
        // 1 + 0.5 = 2.5 MB and the date is that of the newest file, 3 minutes, not the folder's
        // 600. The image comes first in allPaths and serves as both path and thumbnail.
        QTest::newRow("split parts with a cover are an album")
            << QStringList{"VideoDownloader/video/video_part_02.MP4:1048576:20",
                           "VideoDownloader/video/video_part_01.mp4:1048576:3",
                           "VideoDownloader/video/cover.jpg:524288:9"}
            << QStringList() << QByteArray()
            << QByteArray(R"([{"title":"video","path":"@root/VideoDownloader/video/cover.jpg","size":"2.5 MB",
                              "date":"@date:3","thumb":"@root/VideoDownloader/video/cover.jpg","isAlbum":true,
                              "albumDir":"@root/VideoDownloader/video",
                              "allPaths":["@root/VideoDownloader/video/cover.jpg",
                                          "@root/VideoDownloader/video/video_part_01.mp4",
                                          "@root/VideoDownloader/video/video_part_02.MP4"],
                              "itemCount":3}])");
        // With no picture or video, the song becomes the album's path. It appears in allPaths but
        // is not counted, so itemCount is 0.
        QTest::newRow("audio-only folder")
            << QStringList{"VideoDownloader/songs/song.mp3:100:7"} << QStringList() << QByteArray()
            << QByteArray(R"([{"title":"songs","path":"@root/VideoDownloader/songs/song.mp3","size":"0.0 MB",
                              "date":"@date:7","thumb":"","isAlbum":true,"albumDir":"@root/VideoDownloader/songs",
                              "allPaths":["@root/VideoDownloader/songs/song.mp3"],
                              "audioPath":"@root/VideoDownloader/songs/song.mp3","itemCount":0}])");
        // Names are sorted without regard to case, so a.webm comes before B.mp4, which a plain
        // byte order would reverse, and the audio goes last. The date is that of B.mp4, the
        // newest. The stored entry is found by its albumDir in spite of the trailing slash, and
        // its path "x" plays no part; the title and link are carried over.
        QTest::newRow("album of videos: cached thumbnail, stored title and link")
            << QStringList{"VideoDownloader/show/B.mp4:10:4", "VideoDownloader/show/a.webm:10:8",
                           "VideoDownloader/show/z.m4a:10:6"}
            << QStringList{"VideoDownloader/show/a.webm:5"}
            << QByteArray(R"([{"title":"Show","path":"x","size":"","date":"","thumb":"",
                              "albumDir":"@root/VideoDownloader/show/","url":"link-a2"}])")
            << QByteArray(R"([{"title":"Show","path":"@root/VideoDownloader/show/a.webm","size":"0.0 MB",
                              "date":"@date:4","thumb":"@thumbof:VideoDownloader/show/a.webm;","isAlbum":true,
                              "albumDir":"@root/VideoDownloader/show",
                              "allPaths":["@root/VideoDownloader/show/a.webm","@root/VideoDownloader/show/B.mp4",
                                          "@root/VideoDownloader/show/z.m4a"],
                              "audioPath":"@root/VideoDownloader/show/z.m4a","itemCount":2,
                              "url":"link-a2"}])");
        // f.JPG alone is left. Folder names such as TELEGRAMDownloader are recognised in any case,
        // subfolders of the audio and Telegram folders are not read, and x holds no media
        // directly, only a deeper folder. A picture serves as its own thumbnail.
        QTest::newRow("hidden, reserved and nested folders skipped")
            << QStringList{"VideoDownloader/.hidden/a.mp4", "VideoDownloader/Audio/b.mp3",
                           "VideoDownloader/TELEGRAMDownloader/c.mp4", "VideoDownloader/telegram/d.mp4",
                           "AudioDownloader/sub/e.mp3", "TelegramDownloader/sub/g.mp4",
                           "VideoDownloader/x/deeper/h.mp4", "TelegramDownloader/f.JPG:100:2"}
            << QStringList() << QByteArray()
            << QByteArray(R"([{"title":"f","path":"@root/TelegramDownloader/f.JPG","size":"0.0 MB",
                              "date":"@date:2","thumb":"@root/TelegramDownloader/f.JPG"}])");
        // ".mp4" is a hidden file without a name before the suffix. The linked file and folder
        // really exist outside the root, so they are left out for being links and not for being
        // broken.
        QTest::newRow("other kinds and links skipped")
            << QStringList{"VideoDownloader/notes.txt", "VideoDownloader/.mp4", "@out/real.mp4",
                           "VideoDownloader/link.mp4->@out/real.mp4", "VideoDownloader/linkdir->@out"}
            << QStringList() << QByteArray() << QByteArray("[]");
        // The three kinds of folder are merged into one list sorted by age: 1, 5 and then 10
        // minutes, whatever order they are read in.
        QTest::newRow("newest first across folders")
            << QStringList{"AudioDownloader/a.mp3:100:10", "VideoDownloader/b.mp4:100:1",
                           "TelegramDownloader/c.png:100:5"}
            << QStringList() << QByteArray()
            << QByteArray(R"([{"title":"b","path":"@root/VideoDownloader/b.mp4","size":"0.0 MB","date":"@date:1",
                              "thumb":""},
                             {"title":"c","path":"@root/TelegramDownloader/c.png","size":"0.0 MB",
                              "date":"@date:5","thumb":"@root/TelegramDownloader/c.png"},
                             {"title":"a","path":"@root/AudioDownloader/a.mp3","size":"0.0 MB",
                              "date":"@date:10","thumb":""}])");
        // The JSON is valid but is an object and not an array, so its title "T" is not used and
        // the clip is listed afresh. The scan test also expects one copy of such a file to have
        // been kept.
        QTest::newRow("history holding an object counts as empty")
            << QStringList{"VideoDownloader/clip.mp4:100:5"} << QStringList()
            << QByteArray(R"({"title":"T","path":"@root/VideoDownloader/clip.mp4"})")
            << QByteArray(R"([{"title":"clip","path":"@root/VideoDownloader/clip.mp4","size":"0.0 MB",
                              "date":"@date:5","thumb":""}])");
    }

    void scan()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, thumbnails);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        QStringList inRoot;
        // Files under @out lie outside the root, and buildTree places everything under it, so they
        // are written here first. Links to them therefore have a target by the time they are made.
        for (const QString &item : tree) {
            if (item.startsWith("@out/"))
                writeFile(QString::fromUtf8(expand(item.toUtf8())), 100);
            else
                inRoot << item;
        }
        QVERIFY(QDir().mkpath(root())); // the root is there; a missing one has its own test
        buildTree(inRoot);
        for (const QString &thumb : thumbnails) {
            const QStringList parts = thumb.split(':');
            writeFile(thumbOf(parts[0]), parts[1].toLongLong());
            // Runs after the write, since writing would set the time to now. Thumbnails without an
            // age keep the current time.
            if (parts.size() > 2)
                setTime(thumbOf(parts[0]), parts[2].toInt());
        }
        if (!stored.isNull())
            writeHistory(stored);

        const QString result = QCoro::waitFor(store.scanAndSyncHistory());
        // Parsed documents are compared, so key order and spacing in the expected text do not
        // matter; the next check covers the exact bytes.
        QCOMPARE(QJsonDocument::fromJson(result.toUtf8()), QJsonDocument::fromJson(expand(expected)));
        QCOMPARE(readAll(historyPath()), result.toUtf8()); // the exact text written
        // A stored text starting with a brace is the row holding an object. Exactly one renamed
        // copy must be left, so the unreadable history can still be recovered and is not saved
        // twice.
        if (stored.startsWith('{')) {
            const QStringList kept = QDir(m_dir.filePath("support")).entryList({"desktop_history.json.corrupt-*"});
            QCOMPARE(kept.size(), 1);
        }
    }

    // Another downloads root's entries: kept in the file while their files
    // exist, never answered.
    void entriesOfAnotherRootAreKeptUnanswered()
    {
        buildTree({"VideoDownloader/here.mp4:100:5"});
        // This file exists while gone.mp4 does not, which separates the two entries below. The
        // album's folder is left empty, as its being there is enough for the entry to be kept.
        writeFile(m_dir.filePath("outside/VideoDownloader/there.mp4"), 100);
        QDir().mkpath(m_dir.filePath("outside/VideoDownloader/album"));
        writeHistory(R"([{"title":"There","path":"@out/VideoDownloader/there.mp4","url":"link-b"},
                         {"title":"Gone","path":"@out/VideoDownloader/gone.mp4","url":"link-c"},
                         {"title":"Album","path":"x","albumDir":"@out/VideoDownloader/album","url":"link-d"}])");
        const QJsonArray answered = QJsonDocument::fromJson(QCoro::waitFor(store.scanAndSyncHistory()).toUtf8()).array();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().toObject().value("title"), QJsonValue("here"));
        QStringList keptTitles;
        for (const QJsonValue &entry : storedHistory())
            keptTitles << entry.toObject().value("title").toString();
        // The entries of the current root come first, then the kept ones in their stored order.
        // "Gone" is dropped, since its file no longer exists.
        QCOMPARE(keptTitles, (QStringList{"here", "There", "Album"}));
    }

    // An unplugged drive or a removed root lists as nothing: the history
    // keeps what it knew, and a custom root whose parent is gone is not made.
    void unreachableRootKeepsTheHistory_data()
    {
        QTest::addColumn<QString>("customRoot"); // none: the standard root, removed
        QTest::newRow("root folder removed") << QString();
        QTest::newRow("custom root on a drive that is gone") << QStringLiteral("unplugged/Videos");
    }

    void unreachableRootKeepsTheHistory()
    {
        QFETCH(QString, customRoot);
        // In the first row nothing creates the root, which init has just removed. In the second,
        // the parent folder "unplugged" is never made and plays the drive that is gone.
        const QString rootPath = customRoot.isEmpty() ? root() : m_dir.filePath(customRoot);
        if (!customRoot.isEmpty())
            AppPaths::setCustomDownloadsRoot(rootPath);
        const QJsonObject entry{{"title", "My clip"}, {"path", QDir(rootPath).filePath("VideoDownloader/clip.mp4")},
                                {"size", "1.5 MB"}, {"date", "d"}, {"thumb", ""}, {"url", "https://a.test/v"}};
        // The file is compared byte for byte further down, so the scan may neither drop the entry
        // nor reformat it.
        const QByteArray stored = QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact);
        writeHistory(stored);

        const QString result = QCoro::waitFor(store.scanAndSyncHistory());
        // The clip does not exist on disk, yet its entry is still answered. An empty listing from
        // an unreachable root must not be read as proof that the files were deleted.
        QCOMPARE(QJsonDocument::fromJson(result.toUtf8()), QJsonDocument::fromJson(stored));
        QCOMPARE(readAll(historyPath()), stored);
        if (!customRoot.isEmpty()) {
            // Nothing is made on a drive that is gone: the getter falls back to the root itself.
            QCOMPARE(AppPaths::getVideoDownloadDirSync(), rootPath);
            QVERIFY(!QFileInfo::exists(QFileInfo(rootPath).absolutePath()));
            // The custom root is shared by the whole process, so it is cleared for the tests that
            // follow, which work under root().
            AppPaths::setCustomDownloadsRoot(std::nullopt);
        }
    }

    // The list answered comes from the scan itself, so a history that cannot be saved must not
    // cost the user the list on screen.
    void failedWriteStillAnswersTheList()
    {
        buildTree({"VideoDownloader/clip.mp4"});
        QVERIFY(QDir().mkpath(historyPath())); // a folder in the file's place: the write fails
        const QJsonArray list = QJsonDocument::fromJson(QCoro::waitFor(store.scanAndSyncHistory()).toUtf8()).array();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toObject().value("title"), QJsonValue("clip"));
    }

    void saveBuildsTheEntry()
    {
        // Fields that are not named keep their defaults. The whole object is compared, so an extra
        // key such as an empty url or albumDir would fail; thumb is the one key that is written
        // even when empty.
        QCoro::waitFor(store.saveToHistory({.title = "t", .path = "/a/one.mp4", .size = "1.0 MB", .date = "d"}));
        QCOMPARE(storedHistory().first().toObject(),
                 QJsonObject({{"title", "t"}, {"path", "/a/one.mp4"}, {"size", "1.0 MB"}, {"date", "d"},
                              {"thumb", ""}}));

        // Two paths are enough to make an album, even without a folder. An item count of 0 is
        // taken as not given and is left out.
        QCoro::waitFor(store.saveToHistory({.title = "t", .path = "/a/two.jpg", .size = "s", .date = "d",
                                            .allPaths = {"/a/two.jpg", "/a/three.jpg"}, .itemCount = 0}));
        // New entries go to the front, so the first one is the entry just saved.
        QJsonObject album = storedHistory().first().toObject();
        QCOMPARE(album.value("isAlbum"), QJsonValue(true));
        QCOMPARE(album.value("allPaths").toArray().size(), 2);
        QVERIFY(!album.contains("itemCount") && !album.contains("url") && !album.contains("albumDir"));

        // A list with a single path is not an album, but a count of 1 is still stored. An empty
        // url is left out just like one that was never given.
        QCoro::waitFor(store.saveToHistory({.title = "t", .path = "/b/one.jpg", .size = "s", .date = "d",
                                            .allPaths = {"/b/one.jpg"}, .itemCount = 1, .url = QString()}));
        album = storedHistory().first().toObject();
        QVERIFY(!album.contains("isAlbum") && !album.contains("url"));
        QCOMPARE(album.value("itemCount"), QJsonValue(1));

        // An album folder alone marks the entry as an album, without any allPaths.
        QCoro::waitFor(store.saveToHistory({.title = "t", .path = "/c/x.mp4", .size = "s", .date = "d",
                                            .albumDir = "/c/./", .audioPath = "/c/a.mp3", .thumb = "/c/t.jpg"}));
        album = storedHistory().first().toObject();
        QCOMPARE(album.value("isAlbum"), QJsonValue(true));
        QCOMPARE(album.value("albumDir"), QJsonValue("/c/./")); // kept as given
        QCOMPARE(album.value("audioPath"), QJsonValue("/c/a.mp3"));
        QCOMPARE(album.value("thumb"), QJsonValue("/c/t.jpg"));
        // The four saves share no path, folder or link, so none of them replaced another.
        QCOMPARE(storedHistory().size(), 4);
    }

    // One save can replace several entries. N takes the place of A by its link, of B because
    // /v/x/../b.mp4 cleans to /v/b.mp4, and of C because /v/c/ and /v/c are the same folder. D
    // shares nothing with it. E shows that empty paths and folders never count as a match.
    void saveReplacesByPathAlbumOrUrl()
    {
        writeHistory(R"([{"title":"A","path":"/v/a.mp4","url":"link-1"},
                         {"title":"B","path":"/v/b.mp4"},
                         {"title":"C","path":"/v/c/1.jpg","albumDir":"/v/c"},
                         {"title":"D","path":"/v/d.mp4","url":"link-2"},
                         {"title":"E","path":"","albumDir":""}])");
        QCoro::waitFor(store.saveToHistory({.title = "N", .path = "/v/x/../b.mp4", .size = "s", .date = "d",
                                            .albumDir = "/v/c/", .url = QString("link-1")}));
        QStringList titles;
        for (const QJsonValue &entry : storedHistory())
            titles << entry.toObject().value("title").toString();
        QCOMPARE(titles, (QStringList{"N", "D", "E"}));
    }

    // Neither a path nor a folder is given, so what to delete has to come from the entries
    // themselves. Both entries with link-x go: the file with its .part leftover, and the album
    // with its whole folder. The third has another link and keeps its file and its entry.
    void deleteByUrlOnly()
    {
        buildTree({"VideoDownloader/one.mp4", "VideoDownloader/one.part", "VideoDownloader/alb/1.jpg",
                   "VideoDownloader/alb/2.jpg", "VideoDownloader/keep.mp4"});
        writeHistory(R"([{"title":"1","path":"@root/VideoDownloader/one.mp4","url":"link-x"},
                         {"title":"2","path":"@root/VideoDownloader/alb/1.jpg","albumDir":"@root/VideoDownloader/alb",
                          "allPaths":["@root/VideoDownloader/alb/1.jpg","@root/VideoDownloader/alb/2.jpg"],
                          "url":"link-x"},
                         {"title":"3","path":"@root/VideoDownloader/keep.mp4","url":"link-y"}])");
        QVERIFY(QCoro::waitFor(store.deleteHistoryItem(std::nullopt, std::nullopt, QString("link-x"))));
        QCOMPARE(storedHistory().size(), 1);
        QCOMPARE(storedHistory().first().toObject().value("title"), QJsonValue("3"));
        const QDir video(QDir(root()).filePath("VideoDownloader"));
        QVERIFY(!video.exists("one.mp4") && !video.exists("one.part") && !video.exists("alb"));
        QVERIFY(video.exists("keep.mp4"));
    }

    // The path has no entry in the history, but the file is removed all the same. Leftovers are
    // found in both forms, with the suffix replaced (x.part) and with it appended (x.mp4.part),
    // while y.mp4 and its entry stay.
    void deleteUnknownPathRemovesFileAndParts()
    {
        buildTree({"VideoDownloader/x.mp4", "VideoDownloader/x.part", "VideoDownloader/x.mp4.part",
                   "VideoDownloader/y.mp4"});
        writeHistory(R"([{"title":"y","path":"@root/VideoDownloader/y.mp4"}])");
        const QString path = QDir(root()).filePath("VideoDownloader/x.mp4");
        QVERIFY(QCoro::waitFor(store.deleteHistoryItem(std::nullopt, path, std::nullopt)));
        const QDir video(QDir(root()).filePath("VideoDownloader"));
        QVERIFY(!video.exists("x.mp4") && !video.exists("x.part") && !video.exists("x.mp4.part"));
        QVERIFY(video.exists("y.mp4"));
        QCOMPARE(storedHistory().size(), 1);
    }

    // Tries four ways to delete too much: a folder outside the root, a file reached through a link
    // inside it, a whole kind folder, and the root itself. The answer is true each time although
    // no file goes, so the result does not tell whether anything was deleted from disk.
    void deleteRefusesOutsideTheRoot()
    {
        const QString outside = m_dir.filePath("outside");
        writeFile(QDir(outside).filePath("victim.mp4"), 10);
        buildTree({"VideoDownloader/in.mp4"});
        // The link lies inside the root but leads out of it, so the text of a path through it
        // looks harmless; the path has to be followed to see where it ends.
        QVERIFY(QFile::link(outside, QDir(root()).filePath("VideoDownloader/link")));
        writeHistory(R"([{"title":"o","path":"@out/victim.mp4","albumDir":"@out","allPaths":["@out/victim.mp4"]},
                         {"title":"l","path":"@root/VideoDownloader/link/victim.mp4"}])");
        QVERIFY(QCoro::waitFor(store.deleteHistoryItem(outside, std::nullopt, std::nullopt)));
        QVERIFY(QCoro::waitFor(
            store.deleteHistoryItem(std::nullopt, QDir(root()).filePath("VideoDownloader/link/victim.mp4"), {})));
        QVERIFY(QCoro::waitFor(store.deleteHistoryItem(QDir(root()).filePath("VideoDownloader"), {}, {})));
        QVERIFY(QCoro::waitFor(store.deleteHistoryItem(root(), {}, {})));
        QVERIFY(QFile::exists(QDir(outside).filePath("victim.mp4")));
        QVERIFY(QFile::exists(QDir(root()).filePath("VideoDownloader/in.mp4")));
        QVERIFY(storedHistory().isEmpty()); // the entries are forgotten all the same
    }

    // The file and album paths in the allowed rows are never created, so permission does not
    // depend on the target's existence. The root and its kind folders are refused because deleting
    // one would take all the downloads in it.
    void guardAllows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("file in a kind folder") << "@root/VideoDownloader/a.mp4" << true;
        QTest::newRow("album folder") << "@root/VideoDownloader/alb" << true;
        QTest::newRow("file in the root") << "@root/a.mp4" << true;
        QTest::newRow("the root") << "@root" << false;
        QTest::newRow("a kind folder") << "@root/AudioDownloader/" << false;
        // From the root, the path goes down one folder and up two, ending at the real outside
        // folder. It begins with the root's path, so the dots must be resolved before comparing.
        QTest::newRow("escape with ..") << "@root/VideoDownloader/../../outside" << false;
        QTest::newRow("outside") << "@out/victim.mp4" << false;
        QTest::newRow("a link") << "@root/VideoDownloader/link" << false;
        QTest::newRow("through a link") << "@root/VideoDownloader/link/victim.mp4" << false;
        // Expands to the root's path with a 2 on the end, a sibling folder. A plain prefix check
        // would accept it, so the comparison must stop at a folder boundary.
        QTest::newRow("root's sibling with a common prefix") << "@root2/a.mp4" << false;
        QTest::newRow("empty") << "" << false;
    }

    void guardAllows()
    {
        QFETCH(QString, path);
        QFETCH(bool, allowed);
        // The link and the folder it points to are made on disk, because the two link rows can be
        // told from ordinary paths only by looking there.
        QDir().mkpath(QDir(root()).filePath("VideoDownloader"));
        QDir().mkpath(m_dir.filePath("outside"));
        QFile::link(m_dir.filePath("outside"), QDir(root()).filePath("VideoDownloader/link"));
        QCOMPARE(DeletionGuard(root()).allows(QString::fromUtf8(expand(path.toUtf8()))), allowed);
    }

    // The files go but the folder stays, so a thumbnail can be written straight afterwards without
    // making it again.
    void clearThumbnails()
    {
        writeFile(QDir(thumbs()).filePath("a_thumb.jpg"), 10);
        QVERIFY(QCoro::waitFor(store.clearThumbnailsCache()));
        QVERIFY(QDir(thumbs()).exists());
        QVERIFY(QDir(thumbs()).isEmpty());
    }
};

VELMO_TEST_MAIN(TestDesktopHistoryStore)
#include "tst_desktop_history_store.moc"
