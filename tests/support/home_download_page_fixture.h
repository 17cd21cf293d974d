/*
 * Resets the app's shared services, points them at the fixture's folders, swaps three pipeline
 * hooks, and only then builds and shows the page. The destructor takes this down in the opposite
 * direction: window first, then engine, then services and hooks. Because the services are
 * process-wide singletons, two fixtures must not be alive at once; a restart is played by
 * destroying one and building the next on the same root. Tests act on the page through the dialog
 * helpers, which process events while they wait.
 */
#pragma once

#include "services/active_downloads_service.h"
#include "kit/app_background.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "services/download_pipeline_services.h"
#include "services/download_service.h"
#include "home/home_download_view.h"
#include "home/home_download_view_state.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/saved_links_service.h"
#include "test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The main download page on a navigator in a right-to-left window, over the
// real download road (bridge, engine client, controller, registry, saved
// links) with fresh folders; the engine is whatever VELMO_ENGINE_EXE names.
// The self-heal repairs nothing and the heartbeats are counted. Given a
// root, the folders lie there, so a later fixture on it finds what an
// earlier one left (a restart of the app).
class HomeDownloadPageFixture
{
public:
    // With an empty root the folders lie in the fixture's own temporary directory and go with it.
    // A given root belongs to the caller and stays after the fixture ends.
    explicit HomeDownloadPageFixture(QSize size = {760, 900}, QString root = {})
        : m_root(root.isEmpty() ? m_dir.path() : root)
    {
        AppFonts::load();
        AppTheme::installApplicationStyle();
        // The folders are set before any service is initialised, so that state loaded from disk
        // comes from this root and not from an earlier test.
        AppPaths::resetForTesting();
        AppPaths::initWith({filePath("docs"), filePath("support"), filePath("tmp"), filePath("dl")});
        DesktopStorageService::instance().resetForTesting();
        PlatformBridge::instance().resetForTesting();
        DownloadService::instance().resetForTesting();
        DownloadService::instance().initialize();
        ActiveDownloadsService::instance().resetForTesting();
        // Runs the event loop until the coroutine has finished, so the registry is ready before
        // the page is created.
        QCoro::waitFor(ActiveDownloadsService::instance().init());
        SavedLinksService::instance().resetForTesting();
        QCoro::waitFor(SavedLinksService::instance().init());

        // This is a reference to the shared set, so the assignments below change what the page
        // will call. They come before the view is built so that its first calls already reach the
        // replacements.
        DownloadPipelineServices &services = DownloadPipelineServices::current();
        services.attemptSelfHeal = []() -> QCoro::Task<bool> { co_return false; };
        services.recordDownloadEvent = [](QString, QString, double) {};
        services.trackDeviceHeartbeat = [this](QWidget *) { ++heartbeats; };

        TestSupport::useRightToLeftApplication();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        nav = new AppNavigator;
        nav->setDurations({0, 0, 0});
        auto *background = new AppBackground(nav, window.get());
        view = new HomeDownloadView(std::nullopt, {[this] { ++savedLinksOpened; }, {}, [this] { ++finished; }});
        nav->push(view);
        window->resize(size);
        // The background is in no layout and gets the window's first size by hand; a later resize
        // of the window does not carry over to it.
        background->setGeometry(0, 0, size.width(), size.height());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the page's window was not exposed");
        settle();
    }

    ~HomeDownloadPageFixture()
    {
        // The page goes first, while the services and hooks it may still use are in place.
        window.reset();
        // Waits for the engine to be disposed of before the bridge that holds it is reset.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
        PlatformBridge::instance().resetForTesting();
        DownloadService::instance().resetForTesting();
        // The heartbeat hook captured this fixture, so it must not stay in the shared set after
        // the fixture is gone.
        DownloadPipelineServices::reset();
    }

    HomeDownloadViewState *state() const { return view->state(); }
    const HomeDownloadFields &fields() const { return view->state()->fields(); }
    QString downloadsRoot() const { return filePath("dl"); }
    QString supportDir() const { return filePath("support"); }

    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Waits (processing events) for a real process or server to answer.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
    {
        // Returns as soon as the condition holds, and false if it still fails when the time is up.
        return QTest::qWaitFor(condition, timeoutMs);
    }

    ModalRoute *topRoute() const { return nav->topRoute(); }
    AppGlassDialog *topDialog() const
    {
        ModalRoute *route = nav->topRoute();
        return route ? qobject_cast<AppGlassDialog *>(route->content()) : nullptr;
    }
    // The widget of that name on the top dialog, once it is there.
    QWidget *waitForDialogChild(const QString &name) const
    {
        QWidget *found = nullptr;
        // The top dialog is looked up again on every try, since it may open or be replaced during
        // the wait. On a timeout the result is null.
        waitFor([&] {
            AppGlassDialog *dialog = topDialog();
            found = dialog ? dialog->findChild<QWidget *>(name) : nullptr;
            return found != nullptr;
        });
        return found;
    }
    bool tapDialogChild(const QString &name) const
    {
        QWidget *target = waitForDialogChild(name);
        if (!target)
            return false;
        // True tells that the click was sent, not that the widget acted on it.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        settle();
        return true;
    }

    // build/screenshots/NAME.png
    bool saveScreenshot(const QString &name) const
    {
        // If the animations do not come to rest, no file is written and the result is false.
        if (!TestSupport::waitForAnimations(window.get()))
            return false;
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        return TestSupport::saveScreenshot(window.get(), QDir(dir).filePath(name + QStringLiteral(".png")), view);
    }

    int heartbeats = 0;
    int finished = 0;
    int savedLinksOpened = 0;
    std::unique_ptr<QWidget> window;
    AppNavigator *nav = nullptr;
    HomeDownloadView *view = nullptr;

private:
    QString filePath(const char *name) const { return QDir(m_root).filePath(QLatin1String(name)); }

    // Must stay declared before m_root, whose initialiser reads its path: members are initialised
    // in the order of declaration.
    QTemporaryDir m_dir;
    QString m_root;
};
