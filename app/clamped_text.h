#pragma once

#include "app_theme.h"

#include <QStringList>
#include <QWidget>

#include <optional>

// Plain text (it may come from outside: never markup) wrapped onto at most
// maxLines lines, the last one cut with an ellipsis, aligned to the start of
// its own direction.
class ClampedText : public QWidget
{
    Q_OBJECT
public:
    // lineHeight is a multiple of the font size; 0 keeps the font's spacing.
    ClampedText(QString text, TextStyle style, int maxLines, qreal lineHeight = 0, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The widget's own direction unless one was set.
    Qt::LayoutDirection textDirection() const { return m_direction.value_or(layoutDirection()); }
    void setTextDirection(Qt::LayoutDirection direction);

    // The lines as drawn at width.
    QStringList linesFor(qreal width) const;
    QStringList shownLines() const { return linesFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal lineSpacing() const;

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    qreal m_lineHeight;
    std::optional<Qt::LayoutDirection> m_direction;
};
