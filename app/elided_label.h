#pragma once

#include <QLabel>

// A label of plain outside text cut with an ellipsis to at most maxLines lines
// (one by default) at its present width. text() keeps the whole text.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setMaxLines(int lines);
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);

    // The lines as drawn at width.
    QStringList shownLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    int m_maxLines = 1;
    QColor m_color = Qt::white;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};
