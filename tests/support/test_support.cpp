#include "test_support.h"

#include "platform/app_paths.h"

#include <QAbstractAnimation>
#include <QDebug>
#include <QPointer>

#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextLayout>

namespace TestSupport {

TestHome::TestHome()
{
    const QString root = m_dir.path();
    for (const char *sub : {"config", "data", "cache", "tmp", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(root).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(root).filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", QDir(root).filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("TMPDIR", QDir(root).filePath(QStringLiteral("tmp")).toUtf8());
    qunsetenv("USERPROFILE");
    qputenv("VELMO_TEST_MODE", "1");
}

TestHome &home()
{
    static TestHome h;
    return h;
}

void useRightToLeftApplication()
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

void useAppFolders(const QString &base)
{
    const QDir dir(base);
    AppPaths::resetForTesting();
    AppPaths::initWith({dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("support")),
                        dir.filePath(QStringLiteral("tmp")), dir.filePath(QStringLiteral("dl"))});
}

QString sourceDir()
{
    return QStringLiteral(VELMO_SOURCE_DIR);
}

QString binaryDir()
{
    return QStringLiteral(VELMO_BINARY_BIN_DIR);
}

ProcessResult runProgram(const QString &program, const QStringList &arguments, const QStringList &extraEnvironment,
                         int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : extraEnvironment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            environment.remove(entry);
        else
            environment.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

ScopedEnv::ScopedEnv(const char *name, const std::optional<QByteArray> &value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_old = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        qputenv(m_name, *m_old);
    else
        qunsetenv(m_name);
}

bool writeShellScript(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray makeZipArchive(const QJsonArray &entries, const QString &comment)
{
    QTemporaryDir dir;
    QFile spec(dir.filePath(QStringLiteral("fixture.json")));
    spec.open(QIODevice::WriteOnly);
    spec.write(QJsonDocument(QJsonObject{{"entries", entries}, {"comment", comment}}).toJson());
    spec.close();
    const QString out = dir.filePath(QStringLiteral("fixture.zip"));
    const ProcessResult result = runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QDir(sourceDir()).filePath(QStringLiteral("tests/fakes/zip_fixture.py")), out, spec.fileName()});
    if (result.exitCode != 0)
        qFatal("zip_fixture.py failed: %s", result.standardError.constData());
    QFile archive(out);
    archive.open(QIODevice::ReadOnly);
    return archive.readAll();
}

int runningAnimations(const QObject *root)
{
    int running = 0;
    // Endless ones (a spinner, a moving strip) never settle and are not counted.
    for (const QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>())
        running += animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0 ? 1 : 0;
    return running;
}

bool waitForAnimations(const QObject *root, int timeoutMs)
{
    const QPointer<const QObject> guard(root);
    return QTest::qWaitFor([&guard] { return !guard || runningAnimations(guard) == 0; }, timeoutMs);
}

bool saveScreenshot(const QImage &image, const QString &path, const QRect &region)
{
    if (image.isNull() || image.width() < 2 || image.height() < 2) {
        qWarning().noquote() << "screenshot" << path << "is empty";
        return false;
    }
    const QRect area = (region.isEmpty() ? image.rect() : region).intersected(image.rect());
    if (area.isEmpty()) {
        qWarning().noquote() << "screenshot" << path << "does not hold the region to check";
        return false;
    }
    // A grid of samples: a picture of anything has more than one colour there.
    const QRgb first = image.pixel(area.topLeft());
    bool varied = false;
    const int stepX = std::max(1, area.width() / 64);
    const int stepY = std::max(1, area.height() / 64);
    for (int y = area.top(); y <= area.bottom() && !varied; y += stepY) {
        for (int x = area.left(); x <= area.right() && !varied; x += stepX)
            varied = image.pixel(x, y) != first;
    }
    if (!varied) {
        qWarning().noquote() << "screenshot" << path << "shows one flat colour";
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

bool showsLeftOf(const QString &text, const QString &left, const QString &right, Qt::LayoutDirection direction)
{
    const qsizetype leftAt = text.indexOf(left);
    const qsizetype rightAt = text.indexOf(right);
    if (leftAt < 0 || rightAt < 0) {
        qWarning().noquote() << "showsLeftOf: not in the text:" << text;
        return false;
    }
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // The left edges of the two runs' first characters.
    const auto leftEdge = [&](qsizetype at) {
        return qMin(line.cursorToX(int(at)), line.cursorToX(int(at) + 1));
    };
    return leftEdge(leftAt) < leftEdge(rightAt);
}

bool saveScreenshot(QWidget *widget, const QString &path, const QWidget *content)
{
    if (!widget)
        return false;
    const qreal ratio = widget->devicePixelRatioF();
    QRect region;
    if (content && content != widget) {
        const QRect box(content->mapTo(widget, QPoint(0, 0)), content->size());
        region = QRect((box.topLeft() * ratio), (box.size() * ratio));
    }
    return saveScreenshot(widget->grab().toImage(), path, region);
}

} // namespace TestSupport
