#include "platform/desktop_window_manager.h"

#include <QEvent>
#include <QWindow>

QtDesktopWindowManager::QtDesktopWindowManager(QWidget *window, QObject *parent)
    : DesktopWindowManager(parent), m_window(window), m_wasMaximized(window && window->isMaximized())
{
    if (window)
        window->installEventFilter(this);
}

bool QtDesktopWindowManager::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

void QtDesktopWindowManager::maximize()
{
    if (m_window)
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void QtDesktopWindowManager::unmaximize()
{
    if (m_window)
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
}

void QtDesktopWindowManager::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void QtDesktopWindowManager::close()
{
    if (m_window)
        m_window->close();
}

void QtDesktopWindowManager::startDragging()
{
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemMove();
}

void QtDesktopWindowManager::startResizing(Qt::Edges edges)
{
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemResize(edges);
}

bool QtDesktopWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const bool now = m_window->isMaximized();
        if (now != m_wasMaximized) {
            m_wasMaximized = now;
            if (now)
                emit maximized();
            else
                emit unmaximized();
        }
    }
    return DesktopWindowManager::eventFilter(watched, event);
}
