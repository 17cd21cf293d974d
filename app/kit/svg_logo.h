#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

// Draws an SVG asset fitted into box; with a tint every drawn pixel takes
// that colour (keeping its coverage), without one the drawing keeps its own.
void paintSvgLogo(QPainter &painter, const QRectF &box, const QString &asset, const std::optional<QColor> &tint);
