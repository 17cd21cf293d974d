/*
 * Lays out a fixed-height bar with a menu button, a title and an action button, and paints its own
 * background. The options are stored first, because the constructor builds the widgets from them
 * and openDrawer() reads the destination and the choice handler from them at each opening. The
 * drawer is built anew each time, so the bar keeps no drawer state.
 */
#include "library/library_page_bar.h"

#include "kit/app_navigator.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "shell/app_navigation_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

AppFieldIconButton *barButton(const QString &icon, const QString &tooltip, std::function<void()> onTap, QWidget *parent)
{
    AppFieldIconButton::Options options;
    options.icon = icon;
    options.tooltip = tooltip;
    options.onTap = std::move(onTap);
    options.color = AppTheme::darkTheme().appBarTheme.iconColor;
    options.iconSize = 24;
    auto *button = new AppFieldIconButton(options, parent);
    button->setFixedSize(44, 44);
    // The button shows just an icon, so the tooltip text doubles as the name that assistive
    // technology reads out.
    button->setAccessibleName(tooltip);
    return button;
}

} // namespace

LibraryPageBar::LibraryPageBar(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    // With no vertical margins the 44-pixel buttons leave (56 - 44) / 2 = 6 pixels above and
    // below, equal to the side margins.
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    m_menu = barButton(QStringLiteral("menu"), QStringLiteral("القائمة الرئيسية"), [this] { openDrawer(); }, this);
    m_action = barButton(m_options.actionIcon, m_options.actionTooltip, m_options.onAction, this);
    const AppBarTheme appBar = AppTheme::darkTheme().appBarTheme;
    m_title = plainLabel(m_options.title, appBar.titleTextStyle, this);
    m_title->setAlignment(Qt::AlignCenter);
    row->addWidget(m_menu);
    // Only the title stretches; between two equally wide buttons its centred text falls in the
    // middle of the bar.
    row->addWidget(m_title, 1);
    row->addWidget(m_action);
}

QString LibraryPageBar::title() const
{
    return m_title->text();
}

void LibraryPageBar::openDrawer()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return;
    // The page's own drawer shows no badges.
    AppNavigationDrawer::Options drawer;
    drawer.currentIndex = m_options.destination;
    drawer.onTabSelected = m_options.onTabSelected;
    navigator->openDrawer(new AppNavigationDrawer(drawer));
}

void LibraryPageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::darkTheme().appBarTheme.backgroundColor);
}

QLabel *centredText(const QString &text, const TextStyle &style, QWidget *parent)
{
    QLabel *label = plainLabel(text, style, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
