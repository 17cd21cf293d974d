#include "platform/process_runner.h"
#include "test_support.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;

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
        const QString marker = dir.filePath("still-running");
        const QStringList args{"-c", QStringLiteral("sleep 1; touch '%1'").arg(marker)};
        const ProcessOutcome outcome = QCoro::waitFor(runProcess("/bin/sh", args, 200ms));
        QCOMPARE(outcome.kind, ProcessOutcome::Kind::TimedOut);
        QTest::qWait(1300);
        QVERIFY(!QFile::exists(marker));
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
