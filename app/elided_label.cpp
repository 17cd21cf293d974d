/*
 * Shows a text on at most a set number of lines, with an ellipsis where it doesn't fit.
 * shownLines() does the wrapping for both heightForWidth() and paintEvent(), which keeps the
 * height and the drawing in step. The setters only store a value and ask for a repaint, and for a
 * new layout where the height can change.
 */
#include "elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent)
{
    // The layout sets the width regardless of the text, which is then cut to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(1, lines);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::shownLines(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font());
    // Outside text may hold line breaks; they are shown as spaces.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just its wrapped part, so
        // elidedText() can tell whether something is left over. With two lines, the second one
        // ends in an ellipsis only if the rest is too wide.
        if (lines.size() == m_maxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

int ElidedLabel::heightForWidth(int width) const
{
    // An empty text still keeps the height of one line.
    return qMax<int>(1, int(shownLines(width).size())) * QFontMetrics(font()).height();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    const int lineHeight = QFontMetrics(font()).height();
    const QStringList lines = shownLines(width());
    // Centres the block: two lines of 18 in a height of 60 start at 12. If the lines are taller
    // than the widget, the start is negative and both ends are cut alike.
    const int top = (height() - int(lines.size()) * lineHeight) / 2;
    // Resolves the alignment for the widget's direction, so a left alignment becomes right in a
    // right-to-left layout.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment & Qt::AlignHorizontal_Mask);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(0, top + i * lineHeight, width(), lineHeight), int(horizontal | Qt::AlignVCenter),
                         lines.at(i));
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // The wrapping and the line height depend on the font, so the old size hint no longer holds.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
