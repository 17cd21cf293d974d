#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QLinearGradient>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

// Painting shared by the kit: blurs, cached box shadows, gradients and icon
// glyphs. Glass is painted, never blurred live: the only blurs are the cached
// background and the snapshot behind a modal route.
namespace GlassPainting {

// A Gaussian blur (three box passes per axis, edges clamped) of an ARGB image.
QImage blurred(const QImage &image, qreal sigma);

// The blur of image at sigma, computed on a reduced copy so that the work stays
// small for large sigmas, then enlarged to the original size, covered with veil
// and dithered (smooth dark gradients show no bands).
QImage blurredScaled(const QImage &image, qreal sigma, const QColor &veil = Qt::transparent);

struct BoxShadow
{
    QColor color;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;
    QPointF offset;

    // The Gaussian sigma of a blur radius, as the toolkit converts it.
    qreal sigma() const { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }
    // How far the shadow reaches beyond the box on each side.
    QMarginsF extent() const;

    friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

// The area all shadows reach beyond a box.
QMarginsF shadowExtent(const QList<BoxShadow> &shadows);

// Paints the shadows of a rounded box, in order, from cached nine-slice pixmaps
// (a box of any size costs one small blur per shadow look).
void paintBoxShadows(QPainter &painter, const QRectF &box, qreal radius, const QList<BoxShadow> &shadows);

// A gradient from the top-left to the bottom-right corner of rect, its stops
// spread evenly.
QLinearGradient diagonalGradient(const QRectF &rect, const QList<QColor> &colors);
// A gradient from the left to the right edge of rect, its stops spread evenly.
QLinearGradient horizontalGradient(const QRectF &rect, const QList<QColor> &colors);

// The rounded rectangle of a 'width' border drawn inside box.
void paintRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QBrush &fill, const QColor &border,
                     qreal borderWidth);

// Draws the icon font's glyph of that name centred on center, size pixels tall.
// Returns false (drawing nothing) for an unknown name.
bool paintIcon(QPainter &painter, const QPointF &center, const QString &name, qreal size, const QColor &color);

} // namespace GlassPainting

// A mouse-transparent sibling of a widget that paints what lies outside the
// widget's own rectangle (shadows under it, a badge over its corner), as if
// the widget drew beyond its bounds. It follows the widget's geometry,
// visibility and parent, and dies with it.
class OverflowLayer : public QWidget
{
    Q_OBJECT
public:
    enum class Stacking { Below, Above };
    // owner is the rectangle of the owner in this layer's coordinates.
    using Painter = std::function<void(QPainter &painter, const QRectF &owner)>;

    static OverflowLayer *attach(QWidget *owner, Stacking stacking, QMargins extent, Painter painter);

    void setExtent(QMargins extent);
    QMargins extent() const { return m_extent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    OverflowLayer(QWidget *owner, Stacking stacking, QMargins extent, Painter painter);
    void follow();

    QPointer<QWidget> m_owner;
    Stacking m_stacking;
    QMargins m_extent;
    Painter m_painter;
};
