/*
 * Runs the DesktopFfmpegService singleton and ExecutableLookup against real FFmpeg and against
 * shell scripts that stand in for it. One-time setup finds the real program, points AppPaths at a
 * temporary tree and renders two clips that later tests share. Before each test the thumbnail
 * folder is removed and the service reset, so a thumbnail found afterwards was made by that test.
 * Tests that swap a program used by the service set its environment variable first and call
 * resetForTesting after it, then wait for each coroutine with QCoro::waitFor.
 */
#include "platform/app_paths.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/media_files.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

// QVERIFY returns from the function it stands in, so a failed write marks the test as failed but
// the caller still runs on. It also needs a void function, which is why this helper returns
// nothing.
void writeScript(const QString &path, const QByteArray &body)
{
    QVERIFY(TestSupport::writeShellScript(path, body));
}

// Looks at the two bytes that begin a JPEG and at nothing after them. Empty input gives false, so
// a file that readAll could not open fails the check as well.
bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8");
}

// An unreadable file and an empty file both come back as an empty array; callers tell them apart
// by the content they expect.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TestSupport::ScopedEnv;

} // namespace

class TestDesktopFfmpegService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;      // 3 s
    QString m_shortClip; // 0.5 s
    QString m_realFfmpeg;
    // The instance is shared by the whole process, so anything it remembers passes from test to
    // test until resetForTesting is called.
    DesktopFfmpegService &service = DesktopFfmpegService::instance();

    QString thumbnailsDir() const { return QDir(m_dir.filePath("tmp")).filePath("velmo_thumbnails"); }

    // The name comes from the video's path, so callers must pass the same path they gave the
    // service. Comparing with this value checks both the folder and the naming rule.
    QString thumbOf(const QString &video) const
    {
        return QDir(thumbnailsDir()).filePath(MediaFiles::thumbnailFileName(video));
    }

    // Renders a clip with FFmpeg's lavfi generator and gives back its path, or an empty string
    // when the run fails, which callers must check. The rate and duration are joined on with
    // colons, so the source must already carry an option: "testsrc=size=320x240" with "3" becomes
    // "testsrc=size=320x240:rate=25:duration=3". The -y flag lets a second call replace the clip.
    QString makeClip(const QString &name, const QString &duration, const QString &source = "testsrc=size=320x240")
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QStringList args{"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               source + ":rate=25:duration=" + duration, "-pix_fmt", "yuv420p", path};
        const auto result = TestSupport::runProgram(m_realFfmpeg, args);
        return result.exitCode == 0 ? path : QString();
    }

private slots:
    // A failed check here makes Qt Test skip all the test functions, so a machine without FFmpeg
    // on its search path reports one failure instead of many confusing ones. The paths are set
    // before any service call, because thumbOf expects thumbnails under the temporary tmp folder.
    void initTestCase()
    {
        m_realFfmpeg = QStandardPaths::findExecutable("ffmpeg");
        QVERIFY(!m_realFfmpeg.isEmpty());
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"),
                            m_dir.filePath("dl")});
        m_clip = makeClip("clip.mp4", "3");
        m_shortClip = makeClip("short.mp4", "0.5");
        QVERIFY(!m_clip.isEmpty() && !m_shortClip.isEmpty());
    }

    // Qt Test calls this before each test function and again before each data row, so no row can
    // pass on a thumbnail left by another.
    void init()
    {
        QDir(thumbnailsDir()).removeRecursively();
        service.resetForTesting();
    }

    void durationOfRealClip()
    {
        const qint64 ms = QCoro::waitFor(service.getVideoDurationMs(m_clip));
        // The container may round the length to whole frames or add a little, so 100 ms either way
        // is accepted. The message prints the value that was measured.
        QVERIFY2(qAbs(ms - 3000) <= 100, qPrintable(QString::number(ms)));
        // A missing file and an empty path both answer 0, not an error, so callers must read 0 as
        // an unknown duration.
        QCOMPARE(QCoro::waitFor(service.getVideoDurationMs(m_dir.filePath("missing.mp4"))), qint64(0));
        QCOMPARE(QCoro::waitFor(service.getVideoDurationMs(QString())), qint64(0));
    }

    void thumbnailIsCachedJpeg()
    {
        const QString thumb = QCoro::waitFor(service.getVideoThumbnail(m_clip));
        QCOMPARE(thumb, thumbOf(m_clip));
        QVERIFY(isJpeg(readAll(thumb)));
        QCOMPARE(QImage(thumb).width(), 320);

        // An existing thumbnail is answered as it is, without running FFmpeg.
        QFile file(thumb);
        // The thumbnail is overwritten with text that is no image. A second FFmpeg run would
        // replace it with a JPEG, so finding "cached" afterwards proves that no run touched the
        // file. The rewrite also leaves it newer than the clip, so it is not stale.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("cached");
        file.close();
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnail(m_clip)), thumb);
        QCOMPARE(readAll(thumb), QByteArray("cached"));
    }

    // The clip ends at 0.5 s, so a seek to 1.0 s lies past its last frame and gives nothing to
    // write.
    void clipUnderOneSecondGetsThumbnail()
    {
        // The run at 1.0 s leaves no file; the run at 0.0 s makes it.
        const QString thumb = QCoro::waitFor(service.getVideoThumbnail(m_shortClip));
        QCOMPARE(thumb, thumbOf(m_shortClip));
        QVERIFY(isJpeg(readAll(thumb)));
    }

    // The name is passed without a folder, so it reaches the service starting with a dash, which a
    // command line would take for an option. It resolves against the current directory, hence the
    // copy is placed there and not in the temporary tree.
    void pathsBeginningWithDashAreNotOptions()
    {
        const QString dashed = QDir::current().filePath("-dash.mp4");
        // QFile::copy refuses to overwrite, so a copy left by an interrupted run has to go first.
        QFile::remove(dashed);
        QVERIFY(QFile::copy(m_clip, dashed));
        QVERIFY(!QCoro::waitFor(service.getVideoThumbnail("-dash.mp4")).isEmpty());
        QVERIFY(QCoro::waitFor(service.getVideoDurationMs("-dash.mp4")) > 2900);
        QFile::remove(dashed);
    }

    // The colour in the middle of a thumbnail.
    static QColor middleColour(const QString &thumbnail)
    {
        // A thumbnail that cannot be loaded gives an invalid colour whose components are all 0, so
        // isRed and isBlue both reject it and the check fails without a crash.
        const QImage image(thumbnail);
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // The bounds are loose because YUV conversion and JPEG compression shift pure colours a
    // little; 255,0,0 rarely comes back exactly.
    static bool isRed(const QColor &c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }
    static bool isBlue(const QColor &c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; }

    // Same-named videos in two folders, a video replaced in place, and names
    // holding FFmpeg's pattern sign each get a thumbnail of their own.
    void eachVideoGetsItsOwnThumbnail()
    {
        // Both files are called same.mp4 and differ in folder and colour. If thumbnails were named
        // by file name alone, the second request would share or overwrite the first one's image.
        const QString red = makeClip("one/same.mp4", "2", "color=c=red:size=320x240");
        const QString blue = makeClip("two/same.mp4", "2", "color=c=blue:size=320x240");
        QVERIFY(!red.isEmpty() && !blue.isEmpty());
        const QString redThumb = QCoro::waitFor(service.getVideoThumbnail(red));
        const QString blueThumb = QCoro::waitFor(service.getVideoThumbnail(blue));
        QVERIFY(!redThumb.isEmpty() && redThumb != blueThumb);
        QVERIFY(isRed(middleColour(redThumb)));
        QVERIFY(isBlue(middleColour(blueThumb)));

        // The red video replaced by a blue one, newer than its thumbnail.
        QVERIFY(QFile::remove(red));
        QVERIFY(QFile::copy(blue, red));
        QFile replaced(red);
        // ReadWrite opens without truncating, so the copied video stays whole; setFileTime needs
        // an open file. The time is set five seconds past the thumbnail's, since a copy made in
        // the same moment might not count as newer.
        QVERIFY(replaced.open(QIODevice::ReadWrite));
        QVERIFY(replaced.setFileTime(QFileInfo(redThumb).lastModified().addSecs(5), QFileDevice::FileModificationTime));
        replaced.close();
        // The path has not changed, so the thumbnail's name has not either; the new image must
        // replace the old one in place.
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnail(red)), redThumb);
        QVERIFY(isBlue(middleColour(redThumb)));

        // FFmpeg's image writer reads %d in an output name as a frame number, so a name passed
        // through unchanged would come out with a 1, just like the neighbour "Part 1". The two
        // clips differ in colour to show such a mix-up.
        const QString pattern = makeClip("parts/Part %d.mp4", "2", "color=c=red:size=320x240");
        const QString first = makeClip("parts/Part 1.mp4", "2", "color=c=blue:size=320x240");
        QVERIFY(!pattern.isEmpty() && !first.isEmpty());
        // The neighbour's thumbnail is made first, so that an overwrite by the pattern's run would
        // show up as red in the last colour check.
        const QString firstThumb = QCoro::waitFor(service.getVideoThumbnail(first));
        const QString patternThumb = QCoro::waitFor(service.getVideoThumbnail(pattern));
        QVERIFY(!patternThumb.isEmpty() && patternThumb != firstThumb);
        QVERIFY(!QFileInfo(patternThumb).fileName().contains('%'));
        QVERIFY(isRed(middleColour(patternThumb)));
        // The pattern's run overwrote nothing of its neighbour's.
        QVERIFY(isBlue(middleColour(firstThumb)));
        // One each for the red path, the blue path, "Part 1" and "Part %d". The replaced video
        // reused its file, and a leftover temporary file would raise the count.
        QCOMPARE(QDir(thumbnailsDir()).entryList(QDir::Files).size(), 4);
    }

    // Two failures with the same answer: a file that exists but cannot be decoded, and one that
    // does not exist. The missing video must not leave a thumbnail behind either, since a later
    // request could find it.
    void thumbnailOfNonVideoIsEmpty()
    {
        const QString text = m_dir.filePath("broken.mp4");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video");
        file.close();
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnail(text)), QString());
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnail(m_dir.filePath("missing.mp4"))), QString());
        QVERIFY(!QFileInfo::exists(thumbOf(m_dir.filePath("missing.mp4"))));
    }

    void nineThumbnailsInGroupsOfFour()
    {
        // A wrapper around the real FFmpeg that logs each run's start and end.
        const QString log = m_dir.filePath("runs.log");
        QFile::remove(log);
        const QString wrapper = m_dir.filePath("wrap/ffmpeg");
        // The empty for loop leaves the last argument in $last, which is the output path FFmpeg
        // was given. The sleep keeps each run open long enough for parallel runs to overlap in the
        // log. The exit code is saved at once, because the echo after it would replace it and hide
        // the failure of video 6.
        writeScript(wrapper, QStringLiteral("for last; do :; done\n"
                                            "echo \"start $last\" >> '%1'\n"
                                            "sleep 1\n"
                                            "'%2' \"$@\"; rc=$?\n"
                                            "echo \"end $last\" >> '%1'\n"
                                            "exit $rc")
                                 .arg(log, m_realFfmpeg)
                                 .toUtf8());
        ScopedEnv env("VELMO_FFMPEG_PATH", wrapper.toUtf8());
        // init reset the service before the variable was set, so it is reset again here to make it
        // look up the wrapper.
        service.resetForTesting();

        QStringList videos;
        for (int i = 1; i <= 9; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("batch/v%1.mp4").arg(i));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::remove(path);
            if (i == 6) { // no thumbnail for this one: both runs fail
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a video");
            } else {
                QVERIFY(QFile::copy(m_clip, path));
            }
            videos << path;
        }
        const QMap<QString, QString> thumbs = QCoro::waitFor(service.getVideoThumbnails(videos));
        // The failed video is absent from the map instead of being mapped to an empty string, so
        // nine requests give eight entries.
        QCOMPARE(thumbs.size(), 8);
        QVERIFY(!thumbs.contains(videos[5]));
        QCOMPARE(thumbs.value(videos[0]), thumbOf(videos[0]));

        // Group of each run by its thumbnail name (vN_<hash>_thumb.jpg).
        const QStringList lines = QString::fromUtf8(readAll(log)).split('\n', Qt::SkipEmptyParts);
        int lastGroup = 0;
        int running = 0;
        int maxRunning = 0;
        for (const QString &line : lines) {
            // Splitting at "/v" and taking the last piece skips the "/v" in "/velmo_thumbnails". A
            // line ending in "/v6_ab_thumb.jpg" leaves "6_ab_thumb.jpg", whose part before the
            // first underscore is 6.
            const int n = line.section("/v", -1).section('_', 0, 0).toInt();
            // Integer division puts videos 1 to 4 in group 0, 5 to 8 in group 1 and 9 in group 2.
            const int group = (n - 1) / 4;
            QVERIFY2(group >= lastGroup, qPrintable(line)); // no group starts before the previous ended
            if (line.startsWith("start")) {
                // While anything is running, a new start must belong to the same group. The second
                // attempt for video 6 meets this too, because its group lasts until that attempt
                // ends.
                QVERIFY2(running == 0 || group == lastGroup, qPrintable(line));
                lastGroup = group;
                maxRunning = qMax(maxRunning, ++running);
            } else {
                --running;
            }
        }
        // Exactly four shows both that the limit holds and that a full group really runs in
        // parallel; a serial loop would give 1.
        QCOMPARE(maxRunning, 4);
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnails({})), (QMap<QString, QString>()));
    }

    void timelineOfRealClip()
    {
        const QList<QByteArray> frames = QCoro::waitFor(service.extractTimelineThumbnails(m_clip, 10));
        QVERIFY(!frames.isEmpty());
        // The count is an upper limit; a short clip may yield fewer frames than were asked for.
        QVERIFY(frames.size() <= 10);
        for (const QByteArray &frame : frames)
            QVERIFY(isJpeg(frame));
        // The clip is 320 wide, so a width of 160 shows that the frames are scaled down.
        QVERIFY(QImage::fromData(frames.first()).width() == 160);
        // The working folders must be gone by the time the frames are returned, which also means
        // the frames are held in memory and not read from disk later.
        QVERIFY(QDir(QDir::tempPath()).entryList({"velmo_filmstrip_*"}, QDir::Dirs).isEmpty());
        QVERIFY(QCoro::waitFor(service.extractTimelineThumbnails(m_clip, 0)).isEmpty());
        QVERIFY(QCoro::waitFor(service.extractTimelineThumbnails(m_dir.filePath("missing.mp4"), 10)).isEmpty());
    }

    // The rate is the count divided by the seconds, held between 0.05 and 30. 1000 frames of 2 s
    // would be 500 and becomes 30; 1 frame of 1000 s would be 0.001 and becomes 0.05. At 200 ms
    // the length is taken as 1 s, so 5 frames give 5 and not 25.
    void timelineFrameRate_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10 of 100 s") << qint64(100000) << 10 << "0.1000";
        QTest::newRow("unknown duration is 10 s") << qint64(0) << 10 << "1.0000";
        QTest::newRow("clamped high") << qint64(2000) << 1000 << "30.0000";
        QTest::newRow("clamped low") << qint64(1000000) << 1 << "0.0500";
        QTest::newRow("0.2 s or less is 1 s") << qint64(200) << 5 << "5.0000";
        QTest::newRow("fraction") << qint64(3000) << 10 << "3.3333";
    }

    void timelineFrameRate()
    {
        QFETCH(qint64, durationMs);
        QFETCH(int, count);
        QFETCH(QString, expected);
        // Comparing text with four decimals avoids an exact comparison of doubles, as 10 / 3
        // needs.
        QCOMPARE(QString::number(DesktopFfmpegService::timelineFrameRate(durationMs, count), 'f', 4), expected);
    }

    // 12.3456 s is 12345.6 ms, so 12346 shows rounding where truncation would give 12345. The
    // "inf" and negative rows are numbers a parser may accept, so they need a check of their own.
    // The last row prints a good value but exits with 1, and the exit code wins.
    void durationFromProbeOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("decimal") << QByteArray("12.3456\n") << 0 << qint64(12346);
        QTest::newRow("N/A") << QByteArray("N/A\n") << 0 << qint64(0);
        QTest::newRow("nothing") << QByteArray() << 0 << qint64(0);
        QTest::newRow("infinite") << QByteArray("inf") << 0 << qint64(0);
        QTest::newRow("negative") << QByteArray("-4.5") << 0 << qint64(0);
        QTest::newRow("failed run") << QByteArray("5.0") << 1 << qint64(0);
    }

    void durationFromProbeOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, exitCode);
        QFETCH(qint64, expected);
        const QString probe = m_dir.filePath("fakeprobe/ffprobe");
        // The output is placed inside single quotes in the script, so a row's text must not hold a
        // single quote. Passing it through %s keeps printf from reading percent signs in it.
        writeScript(probe, "printf '%s' '" + output + "'\nexit " + QByteArray::number(exitCode));
        ScopedEnv env("VELMO_FFPROBE_PATH", probe.toUtf8());
        service.resetForTesting();
        QCOMPARE(QCoro::waitFor(service.getVideoDurationMs(m_clip)), expected);
    }

    void runFfmpegResult()
    {
        const QString fake = m_dir.filePath("fakeff/ffmpeg");
        ScopedEnv env("VELMO_FFMPEG_PATH", fake.toUtf8());
        writeScript(fake, "exit 0");
        service.resetForTesting();
        QVERIFY(QCoro::waitFor(service.runFfmpeg({"-version"})));
        // The script is rewritten at the same path without a reset, so the second call runs the
        // new content and only the exit code differs.
        writeScript(fake, "exit 3");
        QVERIFY(!QCoro::waitFor(service.runFfmpeg({"-version"})));

        // With exec, sleep takes the place of the shell, so stopping the process at the timeout
        // stops the sleep itself and leaves no child behind.
        writeScript(fake, "exec sleep 30");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!QCoro::waitFor(service.runFfmpeg({}, 300ms)));
        // Far under the script's 30 s, yet generous enough for a slow machine, so passing means
        // that the timeout ended the run.
        QVERIFY(clock.elapsed() < 5000);
    }

    // Both variables and PATH name places that do not exist. The clip itself is a good one, so the
    // empty answers come from the lack of a program: false, an empty path, 0 and an empty list.
    void nothingFoundGivesFalse()
    {
        ScopedEnv path("PATH", m_dir.filePath("empty-path").toUtf8());
        ScopedEnv ffmpeg("VELMO_FFMPEG_PATH", m_dir.filePath("nowhere").toUtf8());
        ScopedEnv probe("VELMO_FFPROBE_PATH", m_dir.filePath("nowhere").toUtf8());
        service.resetForTesting();
        QCOMPARE(service.resolveFfmpeg(), std::optional<QString>());
        QVERIFY(!QCoro::waitFor(service.runFfmpeg({"-version"})));
        QCOMPARE(QCoro::waitFor(service.getVideoThumbnail(m_clip)), QString());
        QCOMPARE(QCoro::waitFor(service.getVideoDurationMs(m_clip)), qint64(0));
        QVERIFY(QCoro::waitFor(service.extractTimelineThumbnails(m_clip, 5)).isEmpty());
    }

    void lookupOrder_data()
    {
        QTest::addColumn<QStringList>("programs"); // files to create under the tree
        QTest::addColumn<QString>("envFirst");     // value of the first variable
        QTest::addColumn<QString>("expected");     // relative to the tree; "" = none
        // With a program in each of these places, a row shows which one wins and not merely which
        // one is found. "direct/ffmpeg" can be reached through the variable alone.
        const QStringList everywhere{"install/engine/bin/ffmpeg", "install/bin/ffmpeg", "envdir/ffmpeg",
                                     "path/ffmpeg", "direct/ffmpeg"};
        QTest::newRow("variable naming a file") << everywhere << "@/direct/ffmpeg" << "direct/ffmpeg";
        QTest::newRow("variable naming a folder") << everywhere << "@/envdir" << "envdir/ffmpeg";
        // A variable naming a path that does not exist must not end the search; it goes on with
        // the install folder.
        QTest::newRow("missing variable path ignored") << everywhere << "@/missing" << "install/engine/bin/ffmpeg";
        QTest::newRow("install bin") << QStringList{"install/bin/ffmpeg", "path/ffmpeg"} << "" << "install/bin/ffmpeg";
        QTest::newRow("beside the program") << QStringList{"install/ffmpeg", "path/ffmpeg"} << "" << "install/ffmpeg";
        QTest::newRow("development tree above")
            << QStringList{"desktop_engine/bin/ffmpeg", "path/ffmpeg"} << "" << "desktop_engine/bin/ffmpeg";
        QTest::newRow("search path") << QStringList{"path/ffmpeg"} << "" << "path/ffmpeg";
        QTest::newRow("nothing") << QStringList{} << "" << "";
    }

    void lookupOrder()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, envFirst);
        QFETCH(QString, expected);
        // The tree is declared before the ScopedEnv objects, so the variables are restored before
        // the folder they point into is deleted.
        QTemporaryDir tree;
        for (const QString &program : programs)
            writeScript(tree.filePath(program), "exit 0");
        QDir().mkpath(tree.filePath("install/sub"));
        QDir().mkpath(tree.filePath("path"));
        ScopedEnv path("PATH", tree.filePath("path").toUtf8());
        // "@" stands for the tree's path, which is not known until the test runs. The second
        // variable is empty in each row, so an empty value must be passed over like an unset one.
        ScopedEnv first("VELMO_TEST_LOOKUP_A", envFirst.replace("@", tree.path()).toUtf8());
        ScopedEnv second("VELMO_TEST_LOOKUP_B", QByteArray());
        // For the development row the program is looked up from install/sub, two levels below the
        // tree, so desktop_engine/bin is reached by climbing through the parent folders.
        const QString installDir = expected.startsWith("desktop_engine") ? tree.filePath("install/sub")
                                                                          : tree.filePath("install");
        ExecutableLookup lookup("ffmpeg", {"VELMO_TEST_LOOKUP_A", "VELMO_TEST_LOOKUP_B"}, installDir);
        const std::optional<QString> found = lookup.resolve();
        if (expected.isEmpty())
            QCOMPARE(found, std::optional<QString>());
        else
            QCOMPARE(found.value_or(QString()), tree.filePath(expected));
    }

    // The same lookup object is asked twice with the first answer deleted in between. A remembered
    // path must not outlive its file, so the second call has to fall through to the search path.
    void lookupSearchesAgainWhenTheFileIsGone()
    {
        QTemporaryDir tree;
        writeScript(tree.filePath("install/bin/ffmpeg"), "exit 0");
        writeScript(tree.filePath("path/ffmpeg"), "exit 0");
        ScopedEnv path("PATH", tree.filePath("path").toUtf8());
        ExecutableLookup lookup("ffmpeg", {}, tree.filePath("install"));
        QCOMPARE(lookup.resolve().value_or(QString()), tree.filePath("install/bin/ffmpeg"));
        QVERIFY(QFile::remove(tree.filePath("install/bin/ffmpeg")));
        QCOMPARE(lookup.resolve().value_or(QString()), tree.filePath("path/ffmpeg"));
    }
};

// The .moc file included after this line holds the meta-object code for the class, which has to be
// compiled here because a Q_OBJECT class in a .cpp file has no header for moc to handle.
VELMO_TEST_MAIN(TestDesktopFfmpegService)
#include "tst_desktop_ffmpeg_service.moc"
