/*
 * Checks how names and paths are turned into extensions, thumbnail names and split part names,
 * each by plain text input without touching the disk. The part names that are built here are also
 * fed back to the check that recognises them, so the two have to agree.
 */
#include "platform/media_files.h"
#include "test_support.h"

class TestMediaFiles : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("withoutExtension");
        QTest::addColumn<bool>("media");
        QTest::newRow("upper case") << "Clip.MP4" << ".mp4" << "Clip" << true;
        QTest::newRow("two dots") << "a.b.jpeg" << ".jpeg" << "a.b" << true;
        // A leading dot starts a name, not an extension, so this is not media.
        QTest::newRow("dot file") << ".mp4" << "" << ".mp4" << false;
        QTest::newRow("no extension") << "clip" << "" << "clip" << false;
        QTest::newRow("other kind") << "notes.txt" << ".txt" << "notes" << false;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, withoutExtension);
        QFETCH(bool, media);
        QCOMPARE(MediaFiles::lowerExtension(name), extension);
        QCOMPARE(MediaFiles::nameWithoutExtension(name), withoutExtension);
        QCOMPARE(MediaFiles::isMedia(name), media);
    }

    void derivedNames()
    {
        QCOMPARE(MediaFiles::replaceExtension("/d.x/clip.mp4", ".part"), QString("/d.x/clip.part"));
        // The dot in the folder name must not be taken for the extension's.
        QCOMPARE(MediaFiles::replaceExtension("/d.x/clip", ".part"), QString("/d.x/clip.part"));
        const QString thumb = MediaFiles::thumbnailFileName("/a/my.clip.webm");
        QVERIFY(thumb.startsWith("my.clip_") && thumb.endsWith("_thumb.jpg"));
        // Files of the same name in different folders get different thumbnails.
        QVERIFY(thumb != MediaFiles::thumbnailFileName("/b/my.clip.webm"));
        // The path is normalised first, so both spellings share one thumbnail.
        QCOMPARE(MediaFiles::thumbnailFileName("/a/x/../my.clip.webm"), thumb);
        // FFmpeg can read a percent sign in an image output name as a number pattern.
        QVERIFY(!MediaFiles::thumbnailFileName("/a/Part %d.mp4").contains('%'));
        QCOMPARE(MediaFiles::splitPartFileName("clip", 1), QString("clip_part_01.mp4"));
        // Two digits are a minimum, not a limit.
        QCOMPARE(MediaFiles::splitPartFileName("clip", 123), QString("clip_part_123.mp4"));
        QVERIFY(MediaFiles::isSplitPartFileName(MediaFiles::splitPartFileName("clip", 7)));
        QVERIFY(MediaFiles::isSplitPartFileName("x_PART_3.MKV"));
        QVERIFY(!MediaFiles::isSplitPartFileName("x_part_3.jpg"));
        QVERIFY(!MediaFiles::isSplitPartFileName("x_part_.mp4"));
    }
};

VELMO_TEST_MAIN(TestMediaFiles)
#include "tst_media_files.moc"
