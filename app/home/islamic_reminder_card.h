#pragma once

#include <QWidget>

#include <functional>

class AppTextBlock;

// The reminder above the latest download: a short text (it may come from the
// backend, so it is shown as plain text) and a close glyph.
class IslamicReminderCard : public QWidget
{
    Q_OBJECT
public:
    IslamicReminderCard(QString text, std::function<void()> onClose, QWidget *parent = nullptr);

    // The host draws the card again, perhaps with another text.
    void setText(const QString &text);
    QString text() const;

private:
    AppTextBlock *m_text;
};
