#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QPixmap;
class QRectF;

// Draws an SVG asset fitted into box; with a tint every drawn pixel takes
// that colour (keeping its coverage), without one the drawing keeps its own.
void paintSvgLogo(QPainter &painter, const QRectF &box, const QString &asset, const std::optional<QColor> &tint);

// An SVG logo as a one-colour mark at an edge length: its white parts (the
// plane inside the Telegram disc) become holes, the rest takes the colour.
QPixmap tintedSvgMark(const QString &resource, qreal edge, const QColor &colour, qreal dpr);
