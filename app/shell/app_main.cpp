/*
 * Takes the program from bare QApplication to a visible main window. Names, locale, layout
 * direction, fonts and style are set first; loading libmpv then decides whether to go on; paths,
 * storage and the installed version are awaited in turn before MyApp is built. A failed load ends
 * it early with a null window and the error text, otherwise the caller receives ownership of the
 * shown window.
 */
#include "shell/app_main.h"

#include "services/active_downloads_service.h"
#include "kit/app_theme.h"
#include "services/app_update_service.h"
#include "shell/my_app.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/detached_task.h"
#include "platform/desktop_storage_service.h"
#include "platform/mpv_library.h"

#include <QApplication>
#include <QScreen>

#include <clocale>

namespace {

void prepareWindow(QWidget &window)
{
    window.setWindowTitle(MyApp::windowTitleText());
    window.setMinimumSize(380, 620);
    window.resize(960, 740);
    // Centres within the available geometry, which leaves out taskbars: in a 1920 by 1040 area at
    // 0,0 the 960 by 740 window lands at 480,150.
    if (QScreen *screen = window.screen()) {
        QRect frame(QPoint(0, 0), window.size());
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

void showAndFocus(QWidget &window)
{
    // A minimised window would stay minimised under show() alone.
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
    window.setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

void applyAppIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmo"));
    QCoreApplication::setApplicationName(QStringLiteral("VelmoMedia"));
    // libmpv refuses to start under a numeric locale other than C.
    std::setlocale(LC_NUMERIC, "C");
}

void useOffscreenPlatformWithoutDisplay()
{
    // Any one non-empty variable leaves the platform choice to Qt, so an explicit QT_QPA_PLATFORM
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QCoro::Task<StartupResult> velmoMain()
{
    // The UI binding: names first, so the app-data folder is stable.
    applyAppIdentity();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppFonts::load();
    AppTheme::installApplicationStyle();

    const MpvLibrary::LoadResult mpv = MpvLibrary::load();
    if (!mpv.ok) {
        qCritical().noquote() << mpv.error;
        co_return StartupResult{nullptr, mpv.error};
    }

    co_await AppPaths::init();
    co_await DesktopStorageService::instance().init();
    co_await AppUpdateService::initInstalledVersion();
    // Started without waiting; a failure only means no paused downloads are shown.
    startDetached(ActiveDownloadsService::instance().init(), "restoring paused downloads");

    auto window = std::make_unique<MyApp>();
    prepareWindow(*window);
    showAndFocus(*window);
    co_return StartupResult{std::move(window), {}};
}
