/*
 * Builds the reminder card and keeps its single text block up to date. The text comes from the
 * host when it gives one; otherwise a first text is shown immediately and a detached coroutine
 * replaces it once the service answers. Later changes by the host go through setReminder(), which
 * rewrites the same text block instead of rebuilding the card.
 */
#include "backend/islamic_reminder_card.h"

#include "kit/app_cards.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "platform/app_fonts.h"
#include "platform/detached_task.h"
#include "services/reminders_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr QRgb reminderGreen = 0xFF10B981;

// The leaf on a round green-tinted badge.
class ReminderBadge : public QLabel
{
public:
    explicit ReminderBadge(QWidget *parent) : QLabel(QStringLiteral("🌿"), parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setFixedSize(30, 30);
        setFont(uiFont(15));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(reminderGreen, 45), 1));
        painter.setBrush(withOpacity(reminderGreen, 16));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // Ended explicitly because QLabel opens its own painter on this widget, and a widget
        // accepts only one active painter at a time. The glyph then lands on top of the circle.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The card can be closed while the service is still working. The guarded pointer lives in the
// coroutine and is checked after the wait, so a late answer is dropped.
QCoro::Task<> pickNext(QPointer<AppTextBlock> text)
{
    const QString next = co_await RemindersService::instance().getNextReminderForNewDownload();
    if (text)
        text->setText(next);
}
} // namespace

IslamicReminderCard::IslamicReminderCard(std::optional<QString> reminder, std::function<void()> onClose,
                                         QWidget *parent)
    : QWidget(parent), m_lastGiven(reminder),
      m_text(new AppTextBlock(reminder.value_or(getNextIslamicReminder()),
                              {withOpacity(AppPalette::white, 90), 13.5, QFont::Normal, 0,
                               AppFonts::reminderTextFamily()},
                              1.7, this))
{
    m_text->setObjectName(QStringLiteral("reminderText"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ReminderBadge(content));
    QLabel *title = plainLabel(QStringLiteral("تذكرة إيمانية وموعظة"),
                               {QColor::fromRgba(reminderGreen), 14, QFont::Bold, 0, AppFonts::reminderTitleFamily()},
                               content);
    title->setObjectName(QStringLiteral("reminderTitle"));
    header->addWidget(title, 1);
    auto *close = new AppFieldIconButton({QStringLiteral("close"),
                                          [onClose = std::move(onClose)] {
                                              // The host may pass no action, and calling an empty
                                              // std::function throws.
                                              if (onClose)
                                                  onClose();
                                          },
                                          QStringLiteral("إغلاق"), withOpacity(AppPalette::white, 55), 18},
                                         content);
    close->setObjectName(QStringLiteral("reminderClose"));
    close->setFixedSize(30, 30);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(m_text);

    AppGlassCard::Options card;
    card.padding = QMargins(14, 12, 10, 14);
    card.borderRadius = 16;
    card.accentColor = QColor::fromRgba(reminderGreen);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppGlassCard(content, card, this));

    // A text given by the host must not be replaced by the rotation, so the request starts only
    // without one.
    if (!reminder)
        showNextOfTheRotation();
}

void IslamicReminderCard::showNextOfTheRotation()
{
    startDetached(pickNext(QPointer<AppTextBlock>(m_text)), "the reminder card's next reminder");
}

void IslamicReminderCard::setReminder(const std::optional<QString> &reminder)
{
    // Compares with the last text the host gave, not with the one on display. After "A", another
    // "A" or an absent value changes nothing, while "B" replaces it. A card that began without a
    // reminder accepts the first one it gets.
    if (!reminder || reminder == m_lastGiven)
        return;
    m_lastGiven = reminder;
    m_text->setText(*reminder);
}

QString IslamicReminderCard::text() const
{
    return m_text->text();
}
