// corvanta on Windows: the console step and the COM apartment come before
// QApplication; the frame gets its dark colours when start-up returns and
// again whenever the accent colour changes.

#include "shell/app_main.h"
#include "win32/com_apartment.h"
#include "win32/frame_theme.h"
#include "win32/win32_console.h"
#include "win32/win32_text.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoroTask>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FrameThemeFilter final : public QAbstractNativeEventFilter
{
public:
    explicit FrameThemeFilter(HWND frame)
        : m_frame(frame)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "windows_generic_MSG")
            FollowFrameTheme(m_frame, *static_cast<const MSG *>(message));
        return false; // Qt handles the message as well
    }

private:
    HWND m_frame;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    AttachHostConsole();
    const ComApartment apartment;

    std::vector<std::string> arguments = CommandLineArgumentsUtf8();
    arguments.insert(arguments.begin(), ProgramPathUtf8());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    QApplication application(argc, argv.data());

    // The app's entry point does not read the command line.
    StartupResult started = QCoro::waitFor(velmoMain());
    if (!started.window) {
        std::fprintf(stderr, "Velmo Media could not start: %s\n", started.error.toLocal8Bit().constData());
        return 1;
    }
    const auto frame = reinterpret_cast<HWND>(started.window->winId());
    ApplyFrameTheme(frame);
    FrameThemeFilter themeFilter(frame);
    application.installNativeEventFilter(&themeFilter);
    application.exec();
    return 0;
}
