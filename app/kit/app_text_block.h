#pragma once

#include "kit/app_theme.h"

#include <QWidget>

class QPainter;

// Plain text (never markup: it may come from outside) wrapped onto as many
// lines as it needs, aligned to the start of its direction, with an optional
// line height as a multiple of the font size.
class AppTextBlock : public QWidget
{
    Q_OBJECT
public:
    // lineHeight 0 keeps the font's own line spacing.
    AppTextBlock(QString text, TextStyle style, qreal lineHeight = 0, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    const TextStyle &style() const { return m_style; }
    void setText(const QString &text);
    // At most maxLines lines, the last one cut with an ellipsis; 0 for no limit.
    void setMaxLines(int maxLines);
    // The text as laid out at width (cut when it needs more lines than allowed).
    QString shownText(qreal width) const;

    // The characters laid out for text: its links, sizes, versions and paths
    // isolated left to right, so they read in their own order in any paragraph.
    static QString displayedText(const QString &text);
    // Lays text out in lines of width, returning the height it takes; with a
    // painter, also draws it at origin.
    static qreal layoutText(const QString &text, const TextStyle &style, qreal lineHeight, qreal width,
                            Qt::LayoutDirection direction, QPainter *painter = nullptr, QPointF origin = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    TextStyle m_style;
    qreal m_lineHeight;
    int m_maxLines = 0;
};
