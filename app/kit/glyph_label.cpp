/*
 * Shows one icon, looked up by name at paint time, in a fixed-size widget that lets mouse events
 * through to what lies beneath. Setters store the new state and schedule a repaint.
 */
#include "kit/glyph_label.h"

#include "kit/glass_painting.h"

#include <QPainter>
#include <QtMath>

GlyphLabel::GlyphLabel(QString glyph, qreal size, QColor color, QWidget *parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_size(size), m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlyphLabel::setGlyph(const QString &glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    // The size hint depends on the size alone, so a repaint is enough and the layout stays as it
    // is.
    update();
}

void GlyphLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void GlyphLabel::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    update();
}

QSize GlyphLabel::sizeHint() const
{
    const int edge = qCeil(m_size);
    return QSize(edge, edge);
}

void GlyphLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_mirrored) {
        // Together these map x to width - x: in a widget 22 wide, 3 lands on 19. Without the shift
        // the glyph would fall outside on the left.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    GlassPainting::paintIcon(painter, QRectF(rect()).center(), m_glyph, m_size, m_color);
}
