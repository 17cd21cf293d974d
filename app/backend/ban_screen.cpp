/*
 * Builds the page shown to a banned device: a badge, a title, the given reason and a close button
 * in one column. The button closes the window the page lies in, and the page paints its own full
 * background.
 */
#include "backend/ban_screen.h"

#include "backend/backend_badge.h"
#include "kit/app_buttons.h"
#include "kit/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

BanScreen::BanScreen(QString reason, QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the area first, so paintEvent fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QColor red = QColor::fromRgba(0xFFEF4444);
    auto *badge = new BackendBadge(QStringLiteral("block"), 64, red, withOpacity(red, 15), 112);
    auto *title = plainLabel(QStringLiteral("تم حظر هذا الجهاز"),
                             TextStyle{QColor::fromRgba(AppPalette::white), 22, QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    m_reason = plainLabel(reason, TextStyle{QColor::fromRgba(AppPalette::dialogText), 14});
    m_reason->setAlignment(Qt::AlignCenter);
    // The reason can have any length, so it wraps instead of widening the page.
    m_reason->setWordWrap(true);
    m_close = new AppLuxuryButton(AppLuxuryButton::Options{
        .label = QStringLiteral("إغلاق التطبيق"),
        // The path of the window's own close button.
        .onTap = [this] { window()->close(); },
        .color = red,
        .secondColor = QColor::fromRgba(0xFFB91C1C),
        .labelColor = QColor::fromRgba(AppPalette::white),
        .height = 50,
        .isDanger = true,
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // With no automatic spacing, the gaps are exactly the 24, 16 and 40 added below.
    column->setSpacing(0);
    // This stretch and the equal one at the end keep the block vertically centred at any window
    // height.
    column->addStretch(1);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(title);
    column->addSpacing(16);
    column->addWidget(m_reason);
    column->addSpacing(40);
    column->addWidget(m_close);
    column->addStretch(1);
}

void BanScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(AppPalette::page));
}
