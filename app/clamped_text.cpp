/*
 * Wraps a plain text onto a limited number of lines and paints them. linesFor() does the wrapping
 * for both the height calculation and the painting, so the space asked for and the lines drawn
 * agree as long as both use the same width, font and direction. Nothing is cached: the lines are
 * laid out anew on each call.
 */
#include "clamped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

ClampedText::ClampedText(QString text, TextStyle style, int maxLines, qreal lineHeight, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_maxLines(qMax(1, maxLines)),
      m_lineHeight(lineHeight)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ClampedText::setTextDirection(Qt::LayoutDirection direction)
{
    m_direction = direction;
    update();
}

qreal ClampedText::lineSpacing() const
{
    // A multiple of 1.5 at size 14 gives 21 per line; zero or less falls back to the font's own
    // spacing.
    return m_lineHeight > 0 ? m_style.size * m_lineHeight : QFontMetricsF(m_style.font()).lineSpacing();
}

QStringList ClampedText::linesFor(qreal width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFont font = m_style.font();
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(textDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> laid;
    while (laid.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        laid.append(line);
    }
    layout.endLayout();
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const QTextLine &line = laid[i];
        const bool last = i == laid.size() - 1;
        // Tells whether text remains after this line. With 50 characters, a last line that starts
        // at 20 and holds 18 ends at 38, so everything from 20 on is cut with an ellipsis.
        const bool more = line.textStart() + line.textLength() < m_text.size();
        if (last && more) {
            // The rest of the text, cut to the line's width.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        } else {
            lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    return lines;
}

QSize ClampedText::sizeHint() const
{
    const qreal natural = QFontMetricsF(m_style.font()).horizontalAdvance(m_text);
    // One extra pixel guards against rounding that would wrap the last word: 120.2 gives 122.
    // Longer texts stop at 400 and grow in height instead.
    const int width = qMin(qCeil(natural) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    return {0, qCeil(lineSpacing())};
}

int ClampedText::heightForWidth(int width) const
{
    // An empty text still takes one line, so the layout doesn't jump when text arrives.
    const qsizetype count = qMax<qsizetype>(1, linesFor(width).size());
    return qCeil(count * lineSpacing());
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_style.font());
    painter.setPen(m_style.color);
    const Qt::LayoutDirection direction = textDirection();
    painter.setLayoutDirection(direction);
    const qreal spacing = lineSpacing();
    // AlignAbsolute keeps the painter from mirroring left and right a second time in a
    // right-to-left text.
    const Qt::Alignment align =
        (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const QStringList lines = shownLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF box(0, i * spacing, width(), spacing);
        painter.drawText(box, align | Qt::TextSingleLine, lines[i]);
    }
}
