/*
 * Measures and draws texts whose digits may change without their box changing width. drawAtEnd()
 * sizes its box with steadyWidth().
 */
#include "splitter/splitter_time_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace SplitterTimeText {

// Works on its own copy of the text: "12:34" is measured as "00:00".
qreal steadyWidth(const QFontMetricsF &metrics, QString text)
{
    for (QChar &c : text) {
        if (c.isDigit())
            c = QLatin1Char('0');
    }
    return metrics.horizontalAdvance(text) + 2;
}

QRectF drawAtEnd(QPainter &painter, const QRectF &room, const QString &text, bool atRightEnd)
{
    // Uses the painter's current font, so callers set it before the call.
    const qreal width = steadyWidth(QFontMetricsF(painter.font()), text);
    const QRectF box(atRightEnd ? room.right() - width : room.left(), room.top(), width, room.height());
    painter.save();
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, (atRightEnd ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine
                              | Qt::TextForceLeftToRight,
                     text);
    painter.restore();
    return box;
}

} // namespace SplitterTimeText
