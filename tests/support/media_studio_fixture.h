#pragma once

#include "dialog_test_window.h"
#include "recording_shell.h"
#include "scripted_file_picker.h"
#include "test_support.h"

#include "kit/app_toast.h"
#include "platform/app_paths.h"
#include "platform/completion.h"
#include "platform/desktop_ffmpeg_service.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/media_converter_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace MediaStudioTest {

// A clip made by FFmpeg from its test sources: a picture that moves, a key
// frame every second (so stream-copy parts start where asked) and, unless
// silent, a tone.
inline bool makeClip(const QString &path, int seconds, bool withAudio = true)
{
    QDir().mkpath(QFileInfo(path).path());
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc=duration=%1:size=160x120:rate=10").arg(seconds)};
    if (withAudio)
        arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-g" << "10" << "-pix_fmt" << "yuv420p";
    if (withAudio)
        arguments << "-c:a" << "aac" << "-shortest";
    arguments << path;
    return TestSupport::runProgram(QStringLiteral("ffmpeg"), arguments, {}, 120000).exitCode == 0;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Holds every FFmpeg run of the media studio until released, then runs the
// real FFmpeg: a test sees a job while it runs.
class FfmpegGate
{
public:
    FfmpegGate() : m_open(Completion::create())
    {
        MediaConverterService::setFfmpegRunnerForTesting(
            [open = m_open, waiting = m_waiting](QStringList arguments) { return run(open, waiting, std::move(arguments)); });
    }
    ~FfmpegGate() { MediaConverterService::setFfmpegRunnerForTesting({}); }
    FfmpegGate(const FfmpegGate &) = delete;
    FfmpegGate &operator=(const FfmpegGate &) = delete;

    void release() { m_open->succeed(); }
    int waiting() const { return *m_waiting; }

private:
    static QCoro::Task<bool> run(std::shared_ptr<Completion> open, std::shared_ptr<int> waiting, QStringList arguments)
    {
        ++*waiting;
        co_await Completion::wait(open);
        co_return co_await DesktopFfmpegService::instance().runFfmpeg(arguments);
    }

    std::shared_ptr<Completion> m_open;
    std::shared_ptr<int> m_waiting = std::make_shared<int>(0);
};

// Fresh folders (downloads root "Downloads", user videos in "videos"), an
// empty history, toasts that stay long enough to be read, the shell recorded.
class Folders
{
public:
    Folders()
    {
        AppPaths::resetForTesting();
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"),
                            m_dir.filePath("Downloads")});
        DesktopStorageService::instance().resetForTesting();
        PlatformBridge::instance().resetForTesting();
        AppToast::setLifetime(std::chrono::seconds(60));
        TestSupport::useRightToLeftApplication();
    }

    QString video(const QString &name) const { return m_dir.filePath(QStringLiteral("videos/") + name); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    RecordingShell shell;

private:
    QTemporaryDir m_dir;
};

// The dialog test window painted as the app's page is, without a style sheet
// that would fill every child.
inline std::unique_ptr<DialogTestWindow> studioWindow()
{
    auto window = std::make_unique<DialogTestWindow>();
    window->window->setStyleSheet(QString());
    QPalette palette = window->window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppPalette::page));
    window->window->setPalette(palette);
    window->window->setAutoFillBackground(true);
    DialogTestWindow::settle();
    return window;
}

// The shown widget under root with that accessible name (a button's label
// or an icon button's tooltip), else null.
inline QWidget *shown(const QWidget *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

inline void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    DialogTestWindow::settle();
}

} // namespace MediaStudioTest
