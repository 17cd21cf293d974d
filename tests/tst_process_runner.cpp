#include "platform/process_runner.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>

using namespace std::chrono_literals;

namespace {
// True while the process exists and is not a zombie waiting to be reaped.
bool processRuns(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.size() > end + 2 && text.at(end + 2) != 'Z';
}
} // namespace

class TestProcessRunner : public QObject
{
    Q_OBJECT

private slots:
    void finishedWithOutput()
    {
        const QStringList args{"-c", "printf out; printf err >&2; exit 3"};
        const ProcessOutcome outcome = QCoro::waitFor(runProcess("/bin/sh", args, 10s));
        QCOMPARE(outcome.kind, ProcessOutcome::Kind::Finished);
        QCOMPARE(outcome.exitCode, 3);
        QCOMPARE(outcome.standardOutput, QByteArray("out"));
        QCOMPARE(outcome.standardError, QByteArray("err"));
        QVERIFY(!outcome.succeeded());
    }

    void missingProgramFailsAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        const ProcessOutcome outcome = QCoro::waitFor(runProcess("/nonexistent/velmo-no-program", {}, 20s));
        QCOMPARE(outcome.kind, ProcessOutcome::Kind::FailedToStart);
        QVERIFY(!outcome.errorText.isEmpty());
        QVERIFY(clock.elapsed() < 5000); // not the whole time-out
    }

    void timeOutStopsTheProcess()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        const QStringList args{"-c", QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile)};
        const ProcessOutcome outcome = QCoro::waitFor(runProcess("/bin/sh", args, 200ms));
        QCOMPARE(outcome.kind, ProcessOutcome::Kind::TimedOut);
        QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, 20000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t pid = file.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 20000);
    }

    void startWaitsOnlyForTheStart()
    {
        QProcess process;
        const QStringList args{"2"};
        QVERIFY(QCoro::waitFor(startProcess(&process, "/bin/sleep", args, 5s)));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        QProcess missing;
        QVERIFY(!QCoro::waitFor(startProcess(&missing, "/nonexistent/velmo-no-program", {}, 5s)));
    }
};

VELMO_TEST_MAIN(TestProcessRunner)
#include "tst_process_runner.moc"
