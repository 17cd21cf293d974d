#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppTextBlock;

// The reminder card: a green badge and title, a close glyph, and one short
// reminder (it may come from the backend, so it is shown as plain text) over
// as many lines as it needs.
class IslamicReminderCard : public QWidget
{
    Q_OBJECT
public:
    // Without a reminder the card shows the first cached one and then the
    // next of the rotation. Without a close action the glyph does nothing.
    IslamicReminderCard(std::optional<QString> reminder, std::function<void()> onClose, QWidget *parent = nullptr);

    // The host draws the card again: a present text that differs replaces the
    // one shown; an absent one keeps it.
    void setReminder(const std::optional<QString> &reminder);
    QString text() const;

private:
    void showNextOfTheRotation();

    std::optional<QString> m_lastGiven;
    AppTextBlock *m_text;
};
