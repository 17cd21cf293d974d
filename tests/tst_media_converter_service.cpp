// The media converter service on a recording FFmpeg runner: argument lists,
// ranges, labels, progress, what stays on disk when runs fail, and which
// files a split or a delete may touch.
#include "fake_engine_scenario.h"
#include "test_support.h"

#include "platform/app_paths.h"
#include "platform/desktop_engine_client.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/desktop_storage_service.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/media_converter_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// What the recording runner does with one run: write the output (the last
// argument) with some bytes, write it empty, or fail after leaving a stub.
enum class RunOutcome { Write, WriteEmpty, Fail };

// A latch that a test opens by hand to hold a cut in mid-run. Once released it stays open, so a
// cut that arrives later passes without waiting.
class Gate : public QObject
{
    Q_OBJECT
public:
    bool open = false;
    void release()
    {
        // The flag is set before the signal: code resumed by the signal may start another cut at
        // once, and that cut must find the gate open instead of waiting for a signal already sent.
        open = true;
        emit opened();
    }
signals:
    void opened();
};

struct Recorder
{
    QList<QStringList> runs;
    std::function<RunOutcome(const QStringList &)> decide = [](const QStringList &) { return RunOutcome::Write; };
    // A QPointer because the gate is a local of one test: when it is destroyed the pointer turns
    // null, and later runs do not wait.
    QPointer<Gate> gate; // when set, each cut waits until it opens
};

// A coroutine that plays FFmpeg. The arguments come by value so that they outlive a suspension at
// the gate; the recorder comes by pointer and has to outlive the run.
QCoro::Task<bool> recordRun(Recorder *recorder, QStringList arguments)
{
    // Recorded before any wait, so a test can count a run that is still held at the gate.
    recorder->runs.append(arguments);
    // Cuts carry this flag and MP3 conversions do not, so a closed gate holds a split while a
    // conversion passes.
    if (recorder->gate && !recorder->gate->open && arguments.contains("-noaccurate_seek"))
        co_await waitForSignalOf(recorder->gate.data(), &Gate::opened);
    const RunOutcome outcome = recorder->decide(arguments);
    QFile output(arguments.last());
    // Opening for writing creates or truncates the file, so WriteEmpty needs no further step: it
    // leaves zero bytes.
    if (output.open(QIODevice::WriteOnly)) {
        // The content names the path the run was given. Read back from the final path, it shows
        // that the file was made at the work path and then moved.
        if (outcome == RunOutcome::Write)
            output.write("new " + arguments.last().toUtf8());
        if (outcome == RunOutcome::Fail)
            output.write("half");
        output.close();
    }
    // WriteEmpty still reports success, which leaves it to the service to notice that the output
    // has no bytes.
    co_return outcome != RunOutcome::Fail;
}

// One call of the split's progress callback, kept so that whole sequences can be compared.
struct Progress
{
    double fraction;
    int part;
    int count;
    // Fractions are compared exactly. That holds for values such as 3/5 against 0.6, since both
    // round to the same double.
    bool operator==(const Progress &) const = default;
};

} // namespace


namespace QTest {
// Lets QCOMPARE print the values when they differ. The text is a qstrdup copy because QTest frees
// it with delete[].
template<>
char *toString(const Progress &p)
{
    return qstrdup(QString("(%1, %2, %3)").arg(p.fraction).arg(p.part).arg(p.count).toUtf8());
}
} // namespace QTest

// Each test, and each data row, runs the real service against a fresh temporary folder, a fresh
// recorder and an engine that refuses to trim. A test changes only the piece it is about: the
// recorder's decision, the probed duration, or the engine.
class TestMediaConverterService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeEngineScenario> m_engine;
    // The installed runner holds this member's address. Assigning a new Recorder in init resets
    // the contents and leaves the address valid.
    Recorder m_recorder;
    QList<Progress> m_progress;

    QString root() const { return AppPaths::getBaseDownloadsRootSync(); }
    QString videoDir() const { return AppPaths::getVideoDownloadDirSync(); }

    // Creates the parent folders first, so a test can place a file in a parts folder that does not
    // exist yet. A short write counts as failure.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // A missing file gives a marker instead of empty bytes, so a comparison can tell it from an
    // empty file.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Relative paths in sorted order, hidden ones included, so that anything left in .velmo-work
    // shows up. Empty folders do not appear. The sort is case-sensitive: "Trip_part_01.mp4" comes
    // before "holiday.mp4".
    static QStringList filesUnder(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    // A duration answered by a stand-in FFprobe that prints it.
    void useDuration(const QString &seconds)
    {
        // The script ignores its arguments and echoes the text, so a file holding just the word
        // "video" passes for a video of that length.
        const QString probe = m_dir->filePath("bin/ffprobe");
        QVERIFY(TestSupport::writeShellScript(probe, "#!/bin/sh\necho " + seconds.toUtf8() + "\n"));
        qputenv("VELMO_FFPROBE_PATH", probe.toUtf8());
        DesktopFfmpegService::instance().resetForTesting();
    }

    // Appends to m_progress, which is cleared only in init; two splits in one test add to the same
    // list.
    SplitProgressCallback splitProgress()
    {
        return [this](double fraction, int part, int count) { m_progress.append({fraction, part, count}); };
    }

    // Blocks in an event loop until the job ends. A job held at a closed gate would never return
    // from here, so such a job has to be started directly and awaited after the release.
    VideoSplitResult split(const QString &source, int seconds)
    {
        return QCoro::waitFor(MediaConverterService::splitVideo(source, splitProgress(), seconds));
    }

    VideoSplitResult customSplit(const QString &source, const QList<TimeRange> &ranges)
    {
        return QCoro::waitFor(MediaConverterService::splitVideoByCustomSegments(source, splitProgress(), ranges));
    }

    MediaConversionResult toMp3(const QString &source)
    {
        return QCoro::waitFor(MediaConverterService::convertToMp3(source, [](double) {}));
    }

    // The command expected for one cut. -ss stands before -i, so the seek is done on the input,
    // and -t takes a length, not an end: the range 5.1 to 12.1 gives "5.10" and "7.00". -c copy
    // takes the streams over without encoding.
    static QStringList cutArguments(const QString &start, const QString &source, const QString &length,
                                    const QString &output)
    {
        return {"-y", "-noaccurate_seek", "-ss", start, "-i", source, "-t", length, "-c", "copy", output};
    }

    // Where a run writes before its result is moved into place: /v/clip/clip_part_01.mp4 is first
    // made as /v/clip/.velmo-work/clip_part_01.mp4. Being beside the target, a half-written file
    // never bears the final name.
    static QString workPath(const QString &target)
    {
        return QFileInfo(target).path() + "/.velmo-work/" + QFileInfo(target).fileName();
    }

    // File names only, in the order of the result, so a gap left by a failed range is visible.
    static QStringList paths(const VideoSplitResult &result)
    {
        QStringList list;
        for (const VideoSegmentPart &part : result.parts)
            list << QFileInfo(part.path).fileName();
        return list;
    }

private slots:
    // QTest calls this before each test function and each data row, so no row sees the files or
    // settings of another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        AppPaths::resetForTesting();
        // All four base folders lie inside the temporary folder, so files written through AppPaths
        // disappear with it.
        AppPaths::initWith({m_dir->filePath("docs"), m_dir->filePath("support"), m_dir->filePath("tmp"),
                            m_dir->filePath("Downloads")});
        DesktopStorageService::instance().resetForTesting();
        PlatformBridge::instance().resetForTesting();
        // Also drops the decision and the gate that an earlier test may have set.
        m_recorder = Recorder();
        m_progress.clear();
        MediaConverterService::setFfmpegRunnerForTesting(
            [recorder = &m_recorder](QStringList arguments) { return recordRun(recorder, std::move(arguments)); });
        // A trim that the engine refuses: the fallback fails too.
        m_engine = std::make_unique<FakeEngineScenario>("{}");
    }

    // Runs after a failed test too, so a test that stops early cannot leave its runner or probe to
    // the next one.
    void cleanup()
    {
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
        MediaConverterService::setFfmpegRunnerForTesting({});
        // Without this a test that never calls useDuration would still be pointed at the script of
        // an earlier one.
        qunsetenv("VELMO_FFPROBE_PATH");
        DesktopFfmpegService::instance().resetForTesting();
    }

    void quickSplitCutsRangesOfThePartLength_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QStringList>>("startsAndLengths");
        QTest::newRow("exact multiple") << "180.0" << QStringList{"00:00 - 01:30", "01:30 - 03:00"}
                                        << QList<QStringList>{{"0.00", "90.00"}, {"90.00", "90.00"}};
        // 180.5 s in steps of 90 leaves a third range of 0.50 s from 180. Its label rounds the end
        // up to 181 s, which gives 03:01; rounded down, the label would read 03:00 - 03:00.
        QTest::newRow("half a second more")
            << "180.5" << QStringList{"00:00 - 01:30", "01:30 - 03:00", "03:00 - 03:01"}
            << QList<QStringList>{{"0.00", "90.00"}, {"90.00", "90.00"}, {"180.00", "0.50"}};
    }

    void quickSplitCutsRangesOfThePartLength()
    {
        QFETCH(QString, duration);
        QFETCH(QStringList, labels);
        QFETCH(QList<QStringList>, startsAndLengths);
        useDuration(duration);
        const QString source = videoDir() + "/Long trip.mp4";
        QVERIFY(writeFile(source, "video"));

        const VideoSplitResult result = split(source, 90);
        QVERIFY(result.success);
        QCOMPARE(result.errorMessage, std::nullopt);
        const QString folder = videoDir() + "/Long trip";
        QCOMPARE(result.outputDir, folder);
        QCOMPARE(result.folderName, "Long trip");
        // The count is checked first because the loop indexes runs and parts by label.
        QCOMPARE(m_recorder.runs.size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            const QString part = folder + QString("/Long trip_part_0%1.mp4").arg(i + 1);
            QCOMPARE(m_recorder.runs[i],
                     cutArguments(startsAndLengths[i][0], source, startsAndLengths[i][1], workPath(part)));
            QCOMPARE(result.parts[i].partNumber, i + 1);
            QCOMPARE(result.parts[i].path, part);
            QCOMPARE(result.parts[i].timeLabel, labels[i]);
            // The bytes name the work path although they are read from the final one, so the part
            // was moved and not written in place.
            QCOMPARE(readFile(part), "new " + workPath(part).toUtf8());
        }
        QCOMPARE(m_progress.last(), (Progress{1.0, int(labels.size()), int(labels.size())}));
        QCOMPARE(filesUnder(folder).size(), labels.size()); // no work folder left
    }

    void quickSplitRefusesUnusableLengths_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message");
        // Zero and negative lengths get different messages. The one for zero is only a prefix, so
        // the test compares just the start.
        QTest::newRow("zero") << 0 << "خطأ أثناء التقطيع: ";
        QTest::newRow("negative") << -5 << "مدة التقطيع غير صالحة";
    }

    void quickSplitRefusesUnusableLengths()
    {
        QFETCH(int, seconds);
        QFETCH(QString, message);
        // The duration is a usable one, so the refusal can only come from the length.
        useDuration("180");
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        const VideoSplitResult result = split(source, seconds);
        QVERIFY(!result.success);
        QVERIFY2(result.errorMessage->startsWith(message), qPrintable(*result.errorMessage));
        QVERIFY(result.outputDir.isEmpty() && result.folderName.isEmpty() && result.parts.isEmpty());
        QVERIFY(m_recorder.runs.isEmpty());
    }

    void splitsWithoutSourceOrDurationFail()
    {
        QCOMPARE(split(videoDir() + "/none.mp4", 90).errorMessage, "الملف المصدر غير موجود");
        QCOMPARE(customSplit(videoDir() + "/none.mp4", {{0, 5}}).errorMessage, "الملف المصدر غير موجود");
        QCOMPARE(toMp3(videoDir() + "/none.mp4").errorMessage, "الملف المصدر غير موجود");
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        // A duration of 0 stops the quick split, which needs it to lay out its ranges. The custom
        // split brings its own ranges and fails for another reason below.
        useDuration("0");
        QCOMPARE(split(source, 90).errorMessage, "تعذر تحديد مدة الفيديو");
        // The first range is only 0.1 s long and the second ends before it starts, so no range is
        // left to cut.
        QCOMPARE(customSplit(source, {{0, 0.1}, {3, 2}}).errorMessage, "لا توجد أجزاء صالحة للتقطيع");
        QVERIFY(m_recorder.runs.isEmpty());
    }

    void aRangeFailedBothWaysLeavesAGapAndNoFile()
    {
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        // Only the third part fails, recognised by its output name. The engine from init refuses
        // the trim as well, so both ways are closed for it.
        m_recorder.decide = [](const QStringList &arguments) {
            return arguments.last().endsWith("_part_03.mp4") ? RunOutcome::Fail : RunOutcome::Write;
        };
        const VideoSplitResult result = customSplit(source, {{0, 5}, {5, 10}, {10, 15}, {15, 20}, {20, 25}});
        QVERIFY(result.success);
        QCOMPARE(paths(result), (QStringList{"clip_part_01.mp4", "clip_part_02.mp4", "clip_part_04.mp4",
                                             "clip_part_05.mp4"}));
        // A part keeps the number of its range: the third entry in the result is part 4, from 15
        // to 20 s.
        QCOMPARE(result.parts[2].partNumber, 4);
        QCOMPARE(result.parts[2].timeLabel, "00:15.0 - 00:20.0");
        // The fraction is the share of ranges before the current one, so part 3 of 5 reports 2/5 =
        // 0.4. The failed range is reported like the others, and a closing call gives 1.0.
        QCOMPARE(m_progress, (QList<Progress>{{0.0, 1, 5}, {0.2, 2, 5}, {0.4, 3, 5}, {0.6, 4, 5}, {0.8, 5, 5},
                                              {1.0, 5, 5}}));
        QCOMPARE(filesUnder(videoDir() + "/clip"), (QStringList{"clip_part_01.mp4", "clip_part_02.mp4",
                                                               "clip_part_04.mp4", "clip_part_05.mp4"}));
        // The engine is asked once, for the failed range alone, with its limits in milliseconds:
        // 10 s becomes 10000.
        const QList<QJsonObject> trims = m_engine->records("request");
        QCOMPARE(trims.size(), 1);
        QCOMPARE(trims[0]["action"].toString(), "trimVideo");
        QCOMPARE(trims[0]["params"].toObject()["startMs"].toInteger(), 10000);
        QCOMPARE(trims[0]["params"].toObject()["endMs"].toInteger(), 15000);
    }

    void anEmptyCopyFallsBackToTheEnginesTrim()
    {
        // The refusing engine is let go before the variable names the one in the source tree.
        m_engine.reset();
        const TestSupport::ScopedEnv engine(
            "VELMO_ENGINE_EXE", QDir(TestSupport::sourceDir()).filePath("desktop_engine/velmo_engine").toUtf8());
        const QString source = videoDir() + "/clip.mp4";
        QDir().mkpath(videoDir());
        // The engine does a real trim here, so the source has to be a real video: three seconds of
        // a test pattern, longer than the two that are cut.
        const TestSupport::ProcessResult made = TestSupport::runProgram(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=3",
                       "-pix_fmt", "yuv420p", source});
        QCOMPARE(made.exitCode, 0);
        // The copy reports success with an empty file, so the fallback has to be triggered by the
        // size and not by the result of the run.
        m_recorder.decide = [](const QStringList &) { return RunOutcome::WriteEmpty; };

        const VideoSplitResult result = customSplit(source, {{0, 2}});
        QVERIFY(result.success);
        // The trim does not go through the recorder, so the one run is the failed copy.
        QCOMPARE(m_recorder.runs.size(), 1);
        const QString part = videoDir() + "/clip/clip_part_01.mp4";
        QCOMPARE(result.parts[0].path, part);
        QVERIFY(QFileInfo(part).size() > 0);
        QVERIFY(readFile(part) != "new " + workPath(part).toUtf8());
        QCOMPARE(filesUnder(videoDir() + "/clip"), QStringList{"clip_part_01.mp4"});
    }

    void customRangesUnderAFifthOfASecondAreDroppedBeforeNumbering_data()
    {
        QTest::addColumn<QList<TimeRange>>("ranges");
        QTest::addColumn<QStringList>("labels");
        // The middle range is about 0.1 s and is dropped, so the third range becomes part 2 and
        // the numbers have no gap. This differs from a range that fails while being cut, which
        // keeps its number.
        QTest::newRow("5, 0.1 and 7 s") << QList<TimeRange>{{0, 5}, {5, 5.1}, {5.1, 12.1}}
                                        << QStringList{"00:00.0 - 00:05.0", "00:05.1 - 00:12.1"};
        // In doubles 1.0 - 0.8 is slightly less than 0.2, yet the range is kept: the limit has to
        // allow for rounding. The reversed range before it is dropped.
        QTest::newRow("0.2 s as a difference") << QList<TimeRange>{{1.0, 0.8}, {0.8, 1.0}}
                                               << QStringList{"00:00.8 - 00:01.0"};
    }

    void customRangesUnderAFifthOfASecondAreDroppedBeforeNumbering()
    {
        QFETCH(QList<TimeRange>, ranges);
        QFETCH(QStringList, labels);
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        const VideoSplitResult result = customSplit(source, ranges);
        QCOMPARE(result.parts.size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(result.parts[i].partNumber, i + 1);
            QCOMPARE(result.parts[i].timeLabel, labels[i]);
        }
        // Only the first row has two labels. Its second run starts at 5.1 s and lasts 12.1 - 5.1 =
        // 7 s.
        if (labels.size() == 2)
            QCOMPARE(m_recorder.runs[1], cutArguments("5.10", source, "7.00", workPath(result.parts[1].path)));
        // The count covers the ranges that were kept, not those passed in.
        QCOMPARE(m_progress.last(), (Progress{1.0, int(labels.size()), int(labels.size())}));
    }

    void failedCutsKeepTheOlderParts()
    {
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        const QString folder = videoDir() + "/clip";
        for (int i = 1; i <= 3; ++i)
            QVERIFY(writeFile(folder + QString("/clip_part_0%1.mp4").arg(i), "old"));

        // Every copy fails and the engine refuses too, so nothing new is made and all three older
        // parts must remain, even the third, which this split did not ask for.
        m_recorder.decide = [](const QStringList &) { return RunOutcome::Fail; };
        const VideoSplitResult failed = customSplit(source, {{0, 5}, {5, 10}});
        QCOMPARE(failed.errorMessage, "لم يتم إنشاء أي أجزاء صالحة");
        QCOMPARE(filesUnder(folder), (QStringList{"clip_part_01.mp4", "clip_part_02.mp4", "clip_part_03.mp4"}));

        // 270 s in steps of 90 gives three ranges, one for each older part.
        useDuration("270");
        m_recorder.decide = [](const QStringList &arguments) {
            return arguments.last().endsWith("_part_02.mp4") ? RunOutcome::Fail : RunOutcome::Write;
        };
        const VideoSplitResult quick = split(source, 90);
        // The older second part stays on disk but is not listed in the result, which names only
        // what this split made.
        QCOMPARE(paths(quick), (QStringList{"clip_part_01.mp4", "clip_part_03.mp4"}));
        QCOMPARE(readFile(folder + "/clip_part_02.mp4"), "old");
        QVERIFY(readFile(folder + "/clip_part_01.mp4").startsWith("new "));
        QCOMPARE(filesUnder(folder).size(), 3);
    }

    void customSplitReplacesOnlyPartFiles()
    {
        // A source outside the downloads root: its parts lie beside it.
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath("Trip.mp4");
        QVERIFY(writeFile(source, "video"));
        const QString folder = elsewhere.filePath("Trip");
        QVERIFY(writeFile(folder + "/holiday.mp4", "mine"));
        QVERIFY(writeFile(folder + "/notes.txt", "mine"));
        // An older part with another extension, whose name differs from the new Trip_part_01.mp4.
        // It would not be overwritten, so it has to be removed.
        QVERIFY(writeFile(folder + "/Trip_part_01.mkv", "old"));
        QVERIFY(writeFile(folder + "/Trip_part_07.mp4", "old"));

        const std::optional<VideoSplitResult> before = MediaConverterService::getExistingParts(source);
        QVERIFY(before);
        QCOMPARE(paths(*before), (QStringList{"Trip_part_01.mkv", "Trip_part_07.mp4"}));
        // Existing parts are numbered by their place in the list, so the file ending in _07 is
        // part 2. The label says only "part 2", since the file name holds no times.
        QCOMPARE(before->parts[1].partNumber, 2);
        QCOMPARE(before->parts[1].timeLabel, "الجزء 2");

        const VideoSplitResult result = customSplit(source, {{0, 5}, {5, 10}});
        QCOMPARE(result.outputDir, folder);
        QCOMPARE(paths(result), (QStringList{"Trip_part_01.mp4", "Trip_part_02.mp4"}));
        // Both older parts are gone once all ranges have been cut, including number 07, which the
        // new split does not reach. The two files without a part name are untouched.
        QCOMPARE(filesUnder(folder),
                 (QStringList{"Trip_part_01.mp4", "Trip_part_02.mp4", "holiday.mp4", "notes.txt"}));

        // Deleting the parts succeeds although the folder stays, because other files are still in
        // it.
        QVERIFY(QCoro::waitFor(MediaConverterService::deleteAllParts(folder)));
        QCOMPARE(filesUnder(folder), (QStringList{"holiday.mp4", "notes.txt"}));
        QVERIFY(!MediaConverterService::getExistingParts(source));
    }

    void deleteAllPartsRefusesFoldersThatAreNotPartsFolders_data()
    {
        QTest::addColumn<QString>("which");
        // These names are the keys of the map in the test. A name without an entry there would
        // look up an empty path and quietly test the wrong case.
        for (const char *which : {"empty", "relative", "file system root", "downloads root", "VideoDownloader",
                                  "link to the parts folder", "missing"})
            QTest::newRow(which) << QString(which);
    }

    void deleteAllPartsRefusesFoldersThatAreNotPartsFolders()
    {
        QFETCH(QString, which);
        const QString kindFolder = videoDir();
        const QString parts = kindFolder + "/clip";
        QVERIFY(writeFile(parts + "/clip_part_01.mp4", "part"));
        // This file and the next are named like parts of the very folder they lie in, so a check
        // of file names alone would delete them. The folder itself has to be refused.
        QVERIFY(writeFile(kindFolder + "/VideoDownloader_part_01.mp4", "a download"));
        QVERIFY(writeFile(root() + "/Downloads_part_01.mp4", "a download"));
        // The link leads to a folder whose parts could be deleted, so the refusal must come from
        // its being a link.
        const QString link = m_dir->filePath("link");
        QVERIFY(QFile::link(parts, link));
        const QMap<QString, QString> folders{{"empty", ""},
                                             {"relative", "Downloads/VideoDownloader/clip"},
                                             {"file system root", "/"},
                                             {"downloads root", root()},
                                             {"VideoDownloader", kindFolder},
                                             {"link to the parts folder", link},
                                             {"missing", kindFolder + "/none"}};
        // The listing covers the whole temporary folder, so a deletion anywhere in it would show.
        const QStringList before = filesUnder(m_dir->path());
        QVERIFY(!QCoro::waitFor(MediaConverterService::deleteAllParts(folders[which])));
        QCOMPARE(filesUnder(m_dir->path()), before);
    }

    void deleteAllPartsRemovesAnEmptiedFolder()
    {
        const QString parts = videoDir() + "/clip";
        QVERIFY(writeFile(parts + "/clip_part_01.mp4", "part"));
        // Part names may have more than two digits and another video extension; if this one were
        // not recognised, the folder would not become empty.
        QVERIFY(writeFile(parts + "/clip_part_100.mkv", "part"));
        QVERIFY(QCoro::waitFor(MediaConverterService::deleteAllParts(parts)));
        QVERIFY(!QFileInfo::exists(parts));
    }

    void mp3ReplacesItsFileOnlyAfterAGoodRun()
    {
        const QString source = videoDir() + "/My clip.mp4";
        QVERIFY(writeFile(source, "video"));
        const QString output = AppPaths::getAudioDownloadDirSync() + "/My clip.mp3";
        QVERIFY(writeFile(output, "old mp3"));

        m_recorder.decide = [](const QStringList &) { return RunOutcome::Fail; };
        const MediaConversionResult failed = toMp3(source);
        QCOMPARE(failed.errorMessage, "فشل استخراج وتحويل الصوت");
        QVERIFY(!failed.outputPath && !failed.fileName && !failed.sizeLabel);
        // Two attempts in a fixed order: variable quality with libmp3lame, then 320k with no
        // encoder named. Both write to the work path, which is why the older MP3 survives when
        // both fail.
        QCOMPARE(m_recorder.runs, (QList<QStringList>{
                                      {"-y", "-i", source, "-vn", "-c:a", "libmp3lame", "-q:a", "0", workPath(output)},
                                      {"-y", "-i", source, "-vn", "-b:a", "320k", workPath(output)}}));
        QCOMPARE(readFile(output), "old mp3");
        QCOMPARE(filesUnder(AppPaths::getAudioDownloadDirSync()), QStringList{"My clip.mp3"});

        // A run that succeeds with an empty file gets its own message, and the empty file must not
        // replace the older one.
        m_recorder.decide = [](const QStringList &) { return RunOutcome::WriteEmpty; };
        QCOMPARE(toMp3(source).errorMessage, "الملف الناتج غير صالح أو فارغ");
        QCOMPARE(readFile(output), "old mp3");

        // The runs of the two failed conversions are dropped so that the count below covers only
        // the next one.
        m_recorder.runs.clear();
        m_recorder.decide = [](const QStringList &arguments) {
            return arguments.contains("libmp3lame") ? RunOutcome::Fail : RunOutcome::Write;
        };
        const MediaConversionResult made = toMp3(source);
        QVERIFY(made.success);
        QCOMPARE(m_recorder.runs.size(), 2);
        QCOMPARE(made.outputPath, output);
        QCOMPARE(made.fileName, "My clip.mp3");
        // The output is only a few bytes long, so its size in megabytes rounds to 0.
        QCOMPARE(made.sizeLabel, "0 MB");
        QVERIFY(readFile(output).startsWith("new "));

        const QByteArray history = readFile(AppPaths::appDataDirSync() + "/desktop_history.json");
        const QJsonObject head = QJsonDocument::fromJson(history).array().first().toObject();
        QCOMPARE(head["title"].toString(), "My clip");
        QCOMPARE(head["path"].toString(), output);
        // The history entry comes from a local file, so it has no url key at all, not even an
        // empty one.
        QVERIFY(!head.contains("url"));
    }

    void mp3OfItsOwnOutputFails()
    {
        // The source already lies where its own MP3 would be written. The job has to stop before
        // the first run, or the result would replace its source.
        const QString source = AppPaths::getAudioDownloadDirSync() + "/song.mp3";
        QVERIFY(writeFile(source, "song"));
        const MediaConversionResult result = toMp3(source);
        QVERIFY(result.errorMessage->startsWith("خطأ أثناء المعالجة: "));
        QVERIFY(m_recorder.runs.isEmpty());
        QCOMPARE(readFile(source), "song");
    }

    void aSecondJobOnTheSameOutputIsRefusedWhileOneRuns()
    {
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        Gate gate;
        m_recorder.gate = &gate;
        // A named local, so that the list outlives the suspended job whichever way the service
        // takes it.
        const QList<TimeRange> ranges{{0, 5}};
        // Started without waitFor: the task runs at once up to the closed gate and returns
        // suspended, with its cut already recorded. The empty braces pass no progress callback.
        auto first = MediaConverterService::splitVideoByCustomSegments(source, {}, ranges);
        QCOMPARE(m_recorder.runs.size(), 1);

        QCOMPARE(customSplit(source, {{0, 5}}).errorMessage, "هذا الفيديو قيد المعالجة حالياً");
        useDuration("100");
        // The quick split is refused as well, since it would write to the same parts folder as the
        // custom one.
        QCOMPARE(split(source, 30).errorMessage, "هذا الفيديو قيد المعالجة حالياً");
        const MediaConversionResult mp3 = toMp3(source); // another output: runs beside it
        // One held cut and one conversion: neither refused split reached the runner.
        QCOMPARE(m_recorder.runs.size(), 2);

        // The release has to come before the wait below, which could not end while the cut is
        // held.
        gate.release();
        const VideoSplitResult result = QCoro::waitFor(std::move(first));
        QVERIFY(result.success);
        QVERIFY(mp3.success);
        // The output is free again once the first job is over, and the gate is still open, so this
        // cut does not wait.
        QVERIFY(customSplit(source, {{0, 5}}).success); // free again
    }

    void leftoverWorkFilesGoWithTheNextJob()
    {
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        const QString folder = videoDir() + "/clip";
        // The leftover is number 09 while the new job makes only part 01, so it would not be
        // overwritten and has to be cleared away.
        QVERIFY(writeFile(folder + "/.velmo-work/clip_part_09.mp4", "stopped at quit"));
        QVERIFY(customSplit(source, {{0, 5}}).success);
        QCOMPARE(filesUnder(folder), QStringList{"clip_part_01.mp4"});
    }

    void sanitizeFolderName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forbidden characters") << "a/b\\c:d*e?f\"g<h>i|j" << 35 << "a_b_c_d_e_f_g_h_i_j";
        // A run of white space, tabs and line breaks included, becomes one space and a run of
        // underscores becomes one underscore; the ends are trimmed.
        QTest::newRow("runs") << "  a \t\n b __ c___d  " << 35 << "a _ b _ c_d";
        // The first 35 characters end in "ab..", and the dots go too. Trimming therefore has to
        // follow the cut, or the name would end in dots.
        QTest::newRow("cut at 35") << QString(30, 'x') + " ab.. __zzz" << 35 << QString(30, 'x') + " ab";
        QTest::newRow("cut at 50") << QString(60, 'z') << 50 << QString(50, 'z');
        QTest::newRow("trailing dots") << "clip..._ ." << 35 << "clip";
        QTest::newRow("Arabic kept") << "رحلة العائلة" << 35 << "رحلة العائلة";
        // The emoji takes two UTF-16 units, so the name is 36 long and a cut at 35 would split it.
        // The whole character is dropped, leaving 34.
        QTest::newRow("no half character") << QString(34, 'a') + QString::fromUcs4(U"\U0001F600") << 35
                                           << QString(34, 'a');
    }

    void sanitizeFolderName()
    {
        QFETCH(QString, name);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(MediaConverterService::sanitizeFolderName(name, maxLength), expected);
    }

    // A name with nothing usable in it gets a numbered fallback. The number depends on the input
    // and repeats for the same input, so the same source leads to the same folder name, while a
    // different name gives another one.
    void nothingLeftGivesAStableFallbackName()
    {
        const QString fallback = MediaConverterService::sanitizeFolderName("??? ... ***", 35);
        QVERIFY2(QRegularExpression("^Video_Split_[0-9]+$").match(fallback).hasMatch(), qPrintable(fallback));
        QCOMPARE(MediaConverterService::sanitizeFolderName("??? ... ***", 35), fallback);
        QVERIFY(MediaConverterService::sanitizeFolderName("...", 35) != fallback);
    }

    void timeLabels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("precise");
        QTest::newRow("zero") << 0.0 << "00:00" << "00:00.0";
        // 90.25 is exact in binary, so this row fixes how a tie is rounded: up, to 30.3.
        QTest::newRow("90.25") << 90.25 << "01:30" << "01:30.3";
        // The value is rounded before it is split into fields: 59.6 becomes 60 and carries to
        // 01:00, never 00:60.
        QTest::newRow("59.6") << 59.6 << "01:00" << "00:59.6";
        // The same carry reaches the hours, which appear only from 3600 s on. The precise form
        // rounds to tenths and stays below that.
        QTest::newRow("hour less 0.4 s") << 3599.6 << "01:00:00" << "59:59.6";
        QTest::newRow("1:02:05") << 3725.0 << "01:02:05" << "01:02:05.0";
        QTest::newRow("negative") << -3.0 << "00:00" << "00:00.0";
        // 360000 s is 100 hours; the hours field grows to three digits instead of being cut or
        // wrapped.
        QTest::newRow("over 99 hours") << 360000.0 << "100:00:00" << "100:00:00.0";
    }

    void timeLabels()
    {
        QFETCH(double, seconds);
        QFETCH(QString, plain);
        QFETCH(QString, precise);
        QCOMPARE(MediaConverterService::formatTime(seconds), plain);
        QCOMPARE(MediaConverterService::formatPreciseTime(seconds), precise);
    }

    // These calls report failure through their value, 0.0 or an empty list, so callers need no
    // error path. A good probe result keeps its decimals.
    void wrappersAnswerEmptyValuesOnFailure()
    {
        QCOMPARE(QCoro::waitFor(MediaConverterService::getVideoDuration(m_dir->filePath("none.mp4"))), 0.0);
        QVERIFY(QCoro::waitFor(MediaConverterService::getVideoThumbnails({})).isEmpty());
        QVERIFY(QCoro::waitFor(MediaConverterService::extractTimelineThumbnails(m_dir->filePath("none.mp4"), 5))
                    .isEmpty());
        useDuration("12.345");
        const QString source = videoDir() + "/clip.mp4";
        QVERIFY(writeFile(source, "video"));
        QCOMPARE(QCoro::waitFor(MediaConverterService::getVideoDuration(source)), 12.345);
    }
};

VELMO_TEST_MAIN(TestMediaConverterService)
#include "tst_media_converter_service.moc"
