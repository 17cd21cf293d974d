/*
 * Joins a widget to a TapSurface: the surface handles the input, and the widget paints its ink
 * clipped to a rounded rectangle.
 */
#include "kit/tap_area.h"

#include "kit/tap_surface.h"

#include <QPainter>
#include <QPainterPath>

TapArea::TapArea(std::function<void()> onTap, qreal radius, QWidget *parent)
    : QWidget(parent), m_tap(new TapSurface(this, std::move(onTap))), m_radius(radius)
{
}

void TapArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    m_tap->paint(painter, clip);
}
