/*
 * Checks how an album is built from a history entry and how its item count is put into Arabic
 * words. Most tests fill an entry with text values, convert it, and compare the resulting paths,
 * audio, cover, count and album flag. An existing folder decides the content, while paths stored
 * in the entry serve when the folder is gone. Files created on disk hold a single byte, as the
 * tests rely on names and existence alone.
 */
#include "services/album_info.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Returns true only if the byte was accepted, so callers can wrap it in QVERIFY. The folder is
// created first because QFile doesn't do that.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Entry values are text, so a list of paths is passed as one JSON array string.
QString pathsJson(const QStringList &paths)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

// Normalizing a null value gives the starting entry, and the named keys are then set over it.
// Numbers and flags are passed as text too, such as "9" and "true".
NormalizedHistoryEntry entryWith(std::initializer_list<std::pair<const char *, QString>> values)
{
    NormalizedHistoryEntry entry = AlbumInfo::normalizeHistoryItem(QJsonValue());
    for (const auto &[key, value] : values)
        entry[QLatin1String(key)] = value;
    return entry;
}

} // namespace

class TestAlbumInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The rows sit where the Arabic form changes: one and two have wordings of their own, 3 to 10
    // take the plural, and from 11 the singular follows the number. Images, videos and mixed
    // albums use different nouns.
    void countLabel_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << 0 << 0 << 0 << "ألبوم فارغ";
        QTest::newRow("one image") << 1 << 0 << 1 << "صورة واحدة";
        QTest::newRow("two images") << 2 << 0 << 2 << "صورتان";
        QTest::newRow("ten images") << 10 << 0 << 10 << "10 صور";
        QTest::newRow("eleven images") << 11 << 0 << 11 << "11 صورة";
        QTest::newRow("one video") << 0 << 1 << 1 << "فيديو واحد";
        QTest::newRow("two videos") << 0 << 2 << 2 << "مقطعان";
        QTest::newRow("three videos") << 0 << 3 << 3 << "3 مقاطع";
        QTest::newRow("twelve videos") << 0 << 12 << 12 << "12 مقطع";
        QTest::newRow("two mixed") << 1 << 1 << 2 << "عنصران";
        QTest::newRow("five mixed") << 2 << 3 << 5 << "5 عناصر";
        QTest::newRow("eleven mixed") << 10 << 1 << 11 << "11 عنصر";
    }

    // The paths don't exist on disk; their endings tell images from videos. The count is set by
    // hand because a directly built album derives nothing.
    void countLabel()
    {
        QFETCH(int, images);
        QFETCH(int, videos);
        QFETCH(int, itemCount);
        AlbumInfo album;
        for (int i = 0; i < images; ++i)
            album.mediaPaths.append(QStringLiteral("/a/%1.jpg").arg(i));
        for (int i = 0; i < videos; ++i)
            album.mediaPaths.append(QStringLiteral("/a/%1.mp4").arg(i));
        album.itemCount = itemCount;
        QTEST(album.countLabel(), "label");
    }

    void folderDecidesMediaAudioAndCount()
    {
        const QString folder = m_dir.filePath(QStringLiteral("post"));
        // The order found ignores case: C.png comes after b.JPG, where plain character order would
        // put it first. notes.txt is neither media nor audio.
        for (const char *name : {"b.JPG", "a.mp4", "C.png", "z.mp3", "b.mp3", "notes.txt"})
            QVERIFY(touch(QDir(folder).filePath(QLatin1String(name))));
        // A folder with an image's name; counting it would give four items instead of three.
        QVERIFY(QDir().mkpath(QDir(folder).filePath("sub.jpg")));
        const AlbumInfo album = AlbumInfo::fromHistoryItem(entryWith({
            {"albumDir", folder},
            {"itemCount", "9"},
            {"audioPath", "/elsewhere/stored.mp3"},
        }));
        const QStringList expected{QDir(folder).filePath("a.mp4"), QDir(folder).filePath("b.JPG"),
                                   QDir(folder).filePath("C.png")};
        QCOMPARE(album.mediaPaths, expected);
        // The first audio file by name wins over z.mp3 and over the stored path.
        QCOMPARE(album.audioPath, QDir(folder).filePath("b.mp3"));
        QCOMPARE(album.itemCount, 3);
        QVERIFY(album.isAlbum);
        // a.mp4 leads the media list, but the cover is the first image.
        QCOMPARE(album.coverPath, QDir(folder).filePath("b.JPG"));
        QCOMPARE(album.countLabel(), QStringLiteral("3 عناصر"));
    }

    void storedPathsWhenTheFolderIsGone()
    {
        const QString gone = m_dir.filePath(QStringLiteral("gone"));
        const QString first = m_dir.filePath(QStringLiteral("kept/2.jpg"));
        const QString second = m_dir.filePath(QStringLiteral("kept/1.jpg"));
        // Only this image exists on disk. Both are still listed in their stored order, so 2.jpg
        // stays ahead of 1.jpg.
        QVERIFY(touch(second));
        const AlbumInfo album = AlbumInfo::fromHistoryItem(entryWith({
            {"albumDir", gone},
            {"allPaths", pathsJson({first, "/m/track.m4a", second})},
            {"thumb", m_dir.filePath("no_thumb.jpg")},
        }));
        QCOMPARE(album.mediaPaths, (QStringList{first, second}));
        QCOMPARE(album.audioPath, QStringLiteral("/m/track.m4a"));
        QCOMPARE(album.albumDir, gone);
        // The stale thumbnail gives way to the first image that exists.
        QCOMPARE(album.coverPath, second);
    }

    void singleFilesAndDerivedFolder()
    {
        const AlbumInfo video = AlbumInfo::fromHistoryItem(entryWith({{"path", "/v/clip.mp4"}}));
        QCOMPARE(video.mediaPaths, QStringList{"/v/clip.mp4"});
        QCOMPARE(video.itemCount, 1);
        QVERIFY(!video.isAlbum);
        QVERIFY(video.albumDir.isEmpty());

        // The same single video as above; the stored flag alone turns it into an album.
        const AlbumInfo marked = AlbumInfo::fromHistoryItem(entryWith({{"path", "/v/clip.mp4"}, {"isAlbum", "true"}}));
        QVERIFY(marked.isAlbum);

        const AlbumInfo withAudio =
            AlbumInfo::fromHistoryItem(entryWith({{"path", "/p/one.jpg"}, {"audioPath", "/p/one.mp3"}}));
        // One image with audio counts as an album, yet the label counts the image only.
        QVERIFY(withAudio.isAlbum);
        QCOMPARE(withAudio.countLabel(), QStringLiteral("صورة واحدة"));

        // The audio file is not a media item and "x" is not a number, so the count ends at 0.
        const AlbumInfo audio = AlbumInfo::fromHistoryItem(entryWith({{"path", "/a/song.mp3"}, {"itemCount", "x"}}));
        QVERIFY(audio.mediaPaths.isEmpty());
        QCOMPARE(audio.itemCount, 0);
        QVERIFY(!audio.isAlbum);

        const AlbumInfo listed = AlbumInfo::fromHistoryItem(entryWith({{"allPaths", pathsJson({"/g/a/1.jpg", "/g/a/2.mp4"})}}));
        // No folder was stored, so it is taken from the listed files, which share the parent /g/a.
        QCOMPARE(listed.albumDir, QStringLiteral("/g/a"));
        QVERIFY(listed.isAlbum);
    }
};

VELMO_TEST_MAIN(TestAlbumInfo)
#include "tst_album_info.moc"
