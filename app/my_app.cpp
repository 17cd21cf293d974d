#include "my_app.h"

#include "app_background.h"
#include "app_navigator.h"
#include "app_theme.h"
#include "app_update_service.h"
#include "platform/desktop_window_manager.h"
#include "platform/desktop_window_title_bar.h"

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
    // The home page; an empty box until there is one.
    m_navigator->push(new QWidget);
    AppUpdateService::navigatorKey() = m_navigator;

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
    if (AppNavigator::isBackKey(event) && m_navigator->back())
        return;
    QWidget::keyPressEvent(event);
}
