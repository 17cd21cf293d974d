#pragma once

#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The local HTTP server with Range support (tests/fakes/range_http_server.py)
// serving clips made by FFmpeg, throttled so that a pause lands part-way.
class RangeServer
{
public:
    ~RangeServer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // An H.264/AAC clip with its index in front, so its first part plays.
    bool makeClip(const QString &name, int seconds)
    {
        const TestSupport::ProcessResult made = TestSupport::runProgram(
            "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                       QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds), "-f", "lavfi", "-i",
                       QStringLiteral("sine=duration=%1").arg(seconds), "-c:v", "libx264", "-g", "25", "-pix_fmt",
                       "yuv420p", "-c:a", "aac", "-shortest", "-movflags", "+faststart", filePath(name)});
        return made.exitCode == 0;
    }

    // Starts serving; false when the server does not answer with its port.
    bool start(int bytesPerSecond)
    {
        m_server.start("/usr/bin/python3",
                       {QDir(TestSupport::sourceDir()).filePath("tests/fakes/range_http_server.py"), "--dir",
                        m_dir.path(), "--port", "0", "--throttle-bytes-per-sec", QString::number(bytesPerSecond)});
        if (!m_server.waitForStarted(10000) || !QTest::qWaitFor([&] { return m_server.canReadLine(); }, 15000))
            return false;
        const QByteArray port = m_server.readLine().trimmed();
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port));
        return !port.isEmpty();
    }

    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString link(const QString &name) const { return m_base + name; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_base;
};
