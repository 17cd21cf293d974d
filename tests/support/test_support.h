#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <QApplication>
#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <clocale>
#include <exception>
#include <optional>

// QVERIFY and QCOMPARE return from the function, which a coroutine cannot do.
#define CO_VERIFY(condition)                                                                       \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, "", __FILE__, __LINE__))     \
            co_return;                                                                             \
    } while (false)

#define CO_COMPARE(actual, expected)                                                               \
    do {                                                                                           \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            co_return;                                                                             \
    } while (false)

namespace TestSupport {

// A private HOME (with its XDG folders and TMPDIR) for one test process, so
// nothing touches the real user's folders.
class TestHome
{
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

TestHome &home();

// Clears the test-mode variable for a scope: for tests of what the user gets
// where test mode would skip the real operation.
class TestModeOff
{
public:
    TestModeOff() { qunsetenv("VELMO_TEST_MODE"); }
    ~TestModeOff() { qputenv("VELMO_TEST_MODE", "1"); }
    TestModeOff(const TestModeOff &) = delete;
    TestModeOff &operator=(const TestModeOff &) = delete;
};

QString sourceDir();  // the repository root
// Sets the application's direction to right to left as the app's start does:
// painters and plain-text alignment take theirs from the application.
void useRightToLeftApplication();
// Points the app's folders at docs, support, tmp and dl (the downloads
// root) under base, forgetting the ones set before.
void useAppFolders(const QString &base);
QString binaryDir();  // build/bin

// Runs a program to its end (at most timeoutMs); returns its exit code, -1 when
// it did not start or did not end in time.
struct ProcessResult
{
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};
ProcessResult runProgram(const QString &program, const QStringList &arguments,
                         const QStringList &extraEnvironment = {}, int timeoutMs = 30000);

// Sets an environment variable (or removes it, given none) for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// The animations below root (its own and its children's) that are running now.
int runningAnimations(const QObject *root);

// Waits until no animation below root runs (transitions, slides, fades; not
// the endless spinners), so a screenshot or a check sees the settled look;
// false when they kept running.
bool waitForAnimations(const QObject *root, int timeoutMs = 20000);

// Saves a screenshot as PNG, refusing a picture that shows nothing: false when
// the image is empty or when `region` (the whole image when empty) is one flat
// colour, so a screenshot test cannot pass on a failed or blank grab.
bool saveScreenshot(const QImage &image, const QString &path, const QRect &region = {});
// The same for a widget's grab, checking the region of `content` (a child
// of widget, or widget itself when none) for something drawn.
bool saveScreenshot(QWidget *widget, const QString &path, const QWidget *content = nullptr);

// Whether `left` shows left of `right` when text is laid out on one line in
// a paragraph of direction, as the app draws it: the check that a size, a
// speed or a link reads in its own order ("176.9 KB", never "KB 176.9").
bool showsLeftOf(const QString &text, const QString &left, const QString &right, Qt::LayoutDirection direction);

// Writes an executable /bin/sh script (folders created); false on failure.
bool writeShellScript(const QString &path, const QByteArray &body);

// QCoro::waitFor, except that a task which throws rethrows here instead of
// leaving waitFor's event loop running for ever.
template<typename T>
T waitForOrThrow(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    auto guarded = [](QCoro::Task<T> inner, std::exception_ptr *error) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            *error = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(guarded(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

// A ZIP archive made by Python's zipfile from entries as tests/fakes/zip_fixture.py
// describes them ({"name", "text" or "base64", "method", ...}).
QByteArray makeZipArchive(const QJsonArray &entries, const QString &comment = {});

} // namespace TestSupport

#define VELMO_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestSupport::home();                                                                       \
        QApplication app(argc, argv);                                                              \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
