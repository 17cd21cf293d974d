/*
 * Checks that an exception in a detached coroutine ends up as a logged warning, and that
 * waitForSignalOf answers true for a signal and false for a deleted sender or a timeout. Waits run
 * either detached, reporting through pointers, or under QCoro::waitFor.
 */
#include "platform/detached_task.h"
#include "test_support.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void happened();
};

QCoro::Task<> throwing()
{
    // Suspends first, so the throw comes from the event loop after startDetached has returned.
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("broken on purpose");
}

// Records the wait's answer; the frame ends right after it resumes.
QCoro::Task<> recordWait(Emitter *emitter, int *answers, bool *lastAnswer)
{
    *lastAnswer = co_await waitForSignalOf(emitter, &Emitter::happened);
    // Counted after the answer is stored, so a test that sees the new count can read the answer.
    ++*answers;
}
} // namespace

class TestDetachedTask : public QObject
{
    Q_OBJECT

private slots:
    void aThrowingTaskIsLoggedNotLost()
    {
        // Static because a message handler is a plain function pointer, and its lambda can capture
        // nothing.
        static QStringList warnings;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtWarningMsg)
                    warnings.append(text);
            });
        startDetached(throwing(), "a test task");
        QTRY_COMPARE(warnings, QStringList{QStringLiteral("a test task failed: broken on purpose")});
        qInstallMessageHandler(previous);
    }

    void signalWaitEndsOnTheSignalAndOnDeletion()
    {
        int answers = 0;
        bool last = false;
        auto *emitter = new Emitter;
        // Several waiters that end inside the emission itself.
        startDetached(recordWait(emitter, &answers, &last), "a wait");
        startDetached(recordWait(emitter, &answers, &last), "a wait");
        emit emitter->happened();
        QTRY_COMPARE(answers, 2);
        QVERIFY(last);

        startDetached(recordWait(emitter, &answers, &last), "a wait");
        delete emitter;
        QTRY_COMPARE(answers, 3);
        QVERIFY(!last);
    }

    void signalWaitTimesOut()
    {
        Emitter emitter;
        QVERIFY(!QCoro::waitFor(waitForSignalOf(&emitter, &Emitter::happened, 10ms)));
        // Fires only once waitFor runs the event loop, so the signal cannot precede the wait.
        QTimer::singleShot(0, &emitter, [&emitter] { emit emitter.happened(); });
        QVERIFY(QCoro::waitFor(waitForSignalOf(&emitter, &Emitter::happened, 20s)));
    }
};

VELMO_TEST_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
