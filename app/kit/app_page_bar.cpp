/*
 * Shows or hides the menu button of a page's top bar by the width of the surrounding navigator,
 * and opens and closes the page's drawer through that navigator. The bar looks the navigator up
 * when it is shown and installs an event filter on it, so a resize of the navigator runs
 * applyLayout() again. m_drawer remembers the drawer last opened from here and is compared with
 * the navigator's current one before anything is closed.
 */
#include "kit/app_page_bar.h"

#include "kit/app_navigator.h"
#include "kit/app_theme.h"
#include "kit/app_text_fields.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>


AppPageBar::AppPageBar(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setFixedHeight(kHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(6, 0, 16, 0);
    m_row->setSpacing(4);
    AppFieldIconButton::Options menu;
    menu.icon = QStringLiteral("menu");
    menu.tooltip = QStringLiteral("القائمة الرئيسية");
    menu.color = AppTheme::darkTheme().appBarTheme.iconColor;
    menu.iconSize = 24;
    menu.onTap = [this] { openDrawer(); };
    m_menuButton = new AppFieldIconButton(menu, this);
    m_menuButton->setFixedSize(44, 44);
    m_title = plainLabel(m_options.title, AppTheme::darkTheme().appBarTheme.titleTextStyle, this);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_row->addWidget(m_menuButton);
    m_row->addSpacing(6);
    m_row->addWidget(m_title, 1);
    applyLayout();
}

void AppPageBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_row->addWidget(action, 0, Qt::AlignVCenter);
}

bool AppPageBar::isNarrow() const
{
    const AppNavigator *navigator = AppNavigator::of(this);
    // Without a navigator above the bar, the top-level window's width stands in. A width of 879 is
    // narrow, 880 is not.
    const int width = navigator ? navigator->width() : window()->width();
    return width < kWideLayoutWidth;
}

QWidget *AppPageBar::openedDrawer() const
{
    const AppNavigator *navigator = AppNavigator::of(this);
    // The navigator may be holding a drawer opened from elsewhere; that one is not reported, so
    // applyLayout() leaves it open.
    if (!navigator || !m_drawer || navigator->drawer() != m_drawer)
        return nullptr;
    return m_drawer;
}

void AppPageBar::applyLayout()
{
    const bool narrow = isNarrow();
    m_menuButton->setVisible(narrow);
    if (!narrow && openedDrawer())
        AppNavigator::of(this)->closeDrawer();
}

void AppPageBar::openDrawer()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || !isNarrow() || !m_options.makeDrawer)
        return;
    m_drawer = m_options.makeDrawer();
    navigator->openDrawer(m_drawer);
}

void AppPageBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    AppNavigator *navigator = AppNavigator::of(this);
    // The bar can be shown again under another navigator, so the filter moves with it.
    // m_watchedNavigator is a QPointer and reads null once the old navigator is destroyed.
    if (navigator != m_watchedNavigator) {
        if (m_watchedNavigator)
            m_watchedNavigator->removeEventFilter(this);
        m_watchedNavigator = navigator;
        if (navigator)
            navigator->installEventFilter(this);
    }
    applyLayout();
}

bool AppPageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedNavigator && event->type() == QEvent::Resize)
        applyLayout();
    return QWidget::eventFilter(watched, event);
}

void AppPageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::darkTheme().appBarTheme.backgroundColor);
}
