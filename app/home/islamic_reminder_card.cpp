/*
 * Lays out a gold icon, a wrapping text and a close button in one row inside a glass card. The
 * close button only runs the given callback; the card does not hide itself, so that is left to the
 * owner. Later text changes go straight to the existing text block, without rebuilding the row.
 */
#include "home/islamic_reminder_card.h"

#include "kit/app_cards.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr QRgb reminderGold = 0xFFFBBF24;
} // namespace

IslamicReminderCard::IslamicReminderCard(QString text, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_text(new AppTextBlock(std::move(text), {withOpacity(AppPalette::white, 88), 13,
                                                                 QFont::DemiBold},
                                               1.6, this))
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new AppFieldIcon(QStringLiteral("auto_stories"), QColor::fromRgba(reminderGold), 22, content), 0,
                   Qt::AlignTop);
    // The row's layout moves m_text from this widget to content, while the member pointer stays
    // valid for setText(). The stretch of 1 gives the text all spare width.
    row->addWidget(m_text, 1);
    // Top alignment keeps the button beside the first line when the text wraps.
    row->addWidget(new AppFieldIconButton({QStringLiteral("close"), std::move(onClose), QStringLiteral("إغلاق"),
                                           withOpacity(AppPalette::white, 55), 18},
                                          content),
                   0, Qt::AlignTop);
    AppGlassCard::Options card;
    card.padding = QMargins(14, 12, 6, 12);
    card.borderRadius = 16;
    card.accentColor = QColor::fromRgba(reminderGold);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppGlassCard(content, card, this));
}

void IslamicReminderCard::setText(const QString &text)
{
    m_text->setText(text);
}

QString IslamicReminderCard::text() const
{
    return m_text->text();
}
