#include "shell/my_app.h"

#include "platform/detached_task.h"

#include "kit/app_background.h"
#include "kit/app_navigator.h"
#include "kit/app_theme.h"
#include "services/app_update_service.h"
#include "home/home_screen.h"
#include "splitter/smart_video_splitter_screen.h"
#include "studio/video_parts_sheet.h"
#include "backend/analytics_screens.h"
#include "backend/in_app_reminder_banner.h"
#include "backend/remote_config_screens.h"
#include "backend/update_dialog_content.h"
#include "services/remote_config_manager.h"
#include "services/analytics_service.h"
#include "platform/desktop_window_manager.h"
#include "platform/desktop_window_title_bar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(windowTitleText());

    // Pages draw no background of their own: the backdrop shows through.
    const ThemeData theme = AppTheme::darkTheme();
    QPalette palette = theme.palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    setPalette(palette);

    m_navigator = new AppNavigator;
    m_navigator->setPageTransitionsBuilder(theme.pageTransitionsBuilder);
    AppUpdateService::navigatorKey() = m_navigator;
    static AnalyticsScreens analyticsScreens;
    AnalyticsService::setPresenter(&analyticsScreens);
    static RemoteConfigScreens remoteConfigScreens;
    RemoteConfigManager::setPresenter(&remoteConfigScreens);
    // The timeline editor's export opens the parts sheet of the media studio.
    SmartVideoSplitterScreen::setPartsSheetPresenter(
        [](QWidget *context, SmartVideoSplitterScreen::PlayCallback onPlay,
           SmartVideoSplitterScreen::ShareCallback onShare, VideoSplitResult result) {
            startDetached(VideoPartsSheet::show(context, std::move(onPlay), std::move(onShare), std::move(result), {}, {}),
                          "the parts sheet");
        });
    static UpdateDialogScreens updateDialogScreens;
    AppUpdateService::setUpdateDialogPresenter(&updateDialogScreens);
    static InAppBannerPresenter bannerPresenter;
    AlertBannerPresenter::install(&bannerPresenter);
    m_home = new HomeScreen;
    m_navigator->push(m_home);
    // A page that replaces the whole stack (the ban screen, the remote
    // configuration's blocking screen) disposes of the home screen, which
    // shuts the download engine down: nothing of the app stays behind it.
    connect(m_navigator, &AppNavigator::pagesChanged, this, [this] {
        if (m_home && !m_navigator->pages().contains(m_home))
            startDetached(m_home->dispose(), "disposing of the replaced home screen");
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new DesktopWindowFrame(windowTitleText(), m_navigator, new QtDesktopWindowManager(this, this));
    layout->addWidget(new AppBackground(m_frame));
}

QString MyApp::windowTitleText()
{
    return QStringLiteral("ڤيلمو المَيديا");
}

void MyApp::keyPressEvent(QKeyEvent *event)
{
    // Back keys that reached the window itself (focus outside the navigator).
    if (m_navigator->handleKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void MyApp::closeEvent(QCloseEvent *event)
{
    if (m_shutDown || !m_home) {
        QWidget::closeEvent(event);
        return;
    }
    // The window goes at once; the close itself waits for the engine.
    event->ignore();
    hide();
    if (!m_closing) {
        m_closing = true;
        startDetached(shutDownThenClose(), "closing the window");
    }
}

QCoro::Task<> MyApp::shutDownThenClose()
{
    const QPointer<MyApp> self(this);
    try {
        if (m_home)
            co_await m_home->dispose();
    } catch (...) {
        // The window closes even when the engine's shutdown failed.
        logDetachedTaskFailure("the engine shutdown");
    }
    if (!self)
        co_return;
    m_shutDown = true;
    close();
    // The window was hidden already, so its close no longer counts as the
    // last window closing.
    if (QGuiApplication::quitOnLastWindowClosed())
        QCoreApplication::quit();
}

HomeScreen *MyApp::home() const
{
    return m_home;
}
