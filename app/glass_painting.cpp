/*
 * Paints soft shadows, gradients, bordered rounded boxes and glyph icons, and keeps a see-through
 * sibling widget aligned with an owner so that paint can spill past the owner's bounds. A shadow
 * is drawn as an opaque mask, blurred, tinted and kept in one shared cache. Boxes that are large
 * enough reuse a small cached shadow, cut into nine slices and stretched; smaller ones get a
 * shadow of their exact size. The sibling layer watches its owner's events, copies its geometry,
 * stacking and visibility, and calls the stored painter with the owner's box.
 */
#include "glass_painting.h"

#include "app_theme.h"
#include "platform/app_fonts.h"

#include <QCache>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>

namespace GlassPainting {

namespace {

// Widths of three box blurs whose sum of variances approximates a Gaussian.
std::array<int, 3> boxRadii(qreal sigma)
{
    // Worked for sigma 8: the ideal width is sqrt(257), about 16.03, which floors to 16 and drops
    // to the odd 15, so upper is 17. idealCount is -96 / -64 = 1.5, rounded to 2, which gives two
    // boxes of 15 and one of 17, or radii 7, 7 and 8.
    constexpr int passes = 3;
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    // Widths must be odd so that a box is centred on its pixel; an even one would shift the image
    // by half a pixel.
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal idealCount =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int count = int(std::lround(idealCount));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < count ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along rows (or, with transposed strides, columns), clamping
// at the edges. Channels are the four bytes of a premultiplied ARGB pixel.
void boxPass(const uchar *src, uchar *dst, int length, int lines, int step, int lineStep, int radius)
{
    // Radius 0 comes up for small sigmas, and the copy is still needed because blurred() reads its
    // next pass from dst.
    if (radius <= 0) {
        for (int line = 0; line < lines; ++line)
            for (int i = 0; i < length; ++i)
                for (int c = 0; c < 4; ++c)
                    dst[line * lineStep + i * step + c] = src[line * lineStep + i * step + c];
        return;
    }
    // src and dst must not overlap: the running sum subtracts the pixel at i - radius after out
    // has been written there.
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const uchar *in = src + line * lineStep;
        uchar *out = dst + line * lineStep;
        int sums[4] = {0, 0, 0, 0};
        auto at = [&](int i, int c) { return int(in[qBound(0, i, length - 1) * step + c]); };
        // Fills the window around pixel 0, which clamping counts radius + 1 times.
        for (int c = 0; c < 4; ++c)
            for (int i = -radius; i <= radius; ++i)
                sums[c] += at(i, c);
        for (int i = 0; i < length; ++i) {
            for (int c = 0; c < 4; ++c) {
                out[i * step + c] = uchar((sums[c] + window / 2) / window);
                sums[c] += at(i + radius + 1, c) - at(i - radius, c);
            }
        }
    }
}

} // namespace

// Each radius runs along rows into scratch and then along columns back into result, so the
// finished image ends up in result. Sigma is in image pixels, whatever the device pixel ratio. A
// null image or a sigma of zero or less comes back only converted.
QImage blurred(const QImage &image, qreal sigma)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0 || result.isNull())
        return result;
    QImage scratch(result.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(result.devicePixelRatio());
    const int w = result.width();
    const int h = result.height();
    const int line = int(result.bytesPerLine());
    for (const int radius : boxRadii(sigma)) {
        boxPass(result.constBits(), scratch.bits(), w, h, 4, line, radius);
        // For columns the strides swap: the next sample is one scan line away and the next line
        // starts 4 bytes on.
        boxPass(scratch.constBits(), result.bits(), h, w, line, 4, radius);
    }
    return result;
}

// Blurs a reduced copy and scales it back, which costs less for a wide blur. Sigma 12 gives factor
// 4 and a blur of 3 on a quarter-size image; below 6 the factor is 1, and from 24 up it stays at
// 8.
QImage blurredScaled(const QImage &image, qreal sigma)
{
    const int factor = qBound(1, int(sigma / 3.0), 8);
    if (factor == 1)
        return blurred(image, sigma);
    const QSize small((image.width() + factor - 1) / factor, (image.height() + factor - 1) / factor);
    const QImage reduced = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result = blurred(reduced, sigma / factor)
                        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

// The offset moves reach from one side to the opposite: sigma 4, no spread and offset (0, 2) give
// 12 left and right, 10 above and 14 below. A side never goes negative.
QMarginsF BoxShadow::extent() const
{
    const qreal reach = std::ceil(3.0 * sigma()) + spreadRadius;
    return QMarginsF(qMax(0.0, reach - offset.x()), qMax(0.0, reach - offset.y()), qMax(0.0, reach + offset.x()),
                     qMax(0.0, reach + offset.y()));
}

// Takes the largest need per side, so one set of margins holds all the shadows; an empty list
// gives zero margins.
QMarginsF shadowExtent(const QList<BoxShadow> &shadows)
{
    QMarginsF all;
    for (const BoxShadow &shadow : shadows) {
        const QMarginsF e = shadow.extent();
        all = QMarginsF(qMax(all.left(), e.left()), qMax(all.top(), e.top()), qMax(all.right(), e.right()),
                        qMax(all.bottom(), e.bottom()));
    }
    return all;
}

namespace {

// The shadow of a w x h rounded shape, with 'pad' pixels of blur around it.
QPixmap renderShadow(int w, int h, qreal radius, qreal sigma, const QColor &color, int pad, qreal dpr)
{
    QImage mask(QSize(w + 2 * pad, h + 2 * pad) * dpr, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, w, h), radius, radius);
    }
    // The mask is in device pixels, so sigma has to be scaled with it.
    mask = blurred(mask, sigma * dpr);
    {
        QPainter p(&mask);
        // SourceIn keeps the blurred alpha and replaces the black with color, whose own alpha
        // multiplies in.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(mask);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// pad is left out because paintOneShadow derives it from sigma, which is in the key; a pad chosen
// in another way would have to be added.
QString shadowKey(int w, int h, qreal radius, qreal sigma, const QColor &color, qreal dpr)
{
    return QStringLiteral("%1x%2 r%3 s%4 c%5 d%6").arg(w).arg(h).arg(radius).arg(sigma).arg(color.rgba()).arg(dpr);
}

QCache<QString, QPixmap> &shadowCache()
{
    // Cost is in pixels: room for many nine-slices and a few exact-size shadows.
    static QCache<QString, QPixmap> cache(8 * 1024 * 1024);
    return cache;
}

// Use the returned reference before the next call, since an insert may evict the pixmap behind it.
const QPixmap &cachedShadow(int w, int h, qreal radius, qreal sigma, const QColor &color, int pad, qreal dpr)
{
    const QString key = shadowKey(w, h, radius, sigma, color, dpr);
    if (QPixmap *hit = shadowCache().object(key))
        return *hit;
    auto *pixmap = new QPixmap(renderShadow(w, h, radius, sigma, color, pad, dpr));
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height());
    // The cache owns the pixmap from here and deletes it at once if its cost exceeds the limit, as
    // for 3000 x 3000 pixels. The pointer is therefore not used again and the key is looked up
    // afresh.
    shadowCache().insert(key, pixmap, cost);
    if (QPixmap *stored = shadowCache().object(key))
        return *stored;
    // Too large to keep: hand out a copy that lives until the next call.
    static QPixmap uncached;
    uncached = renderShadow(w, h, radius, sigma, color, pad, dpr);
    return uncached;
}

void paintOneShadow(QPainter &painter, const QRectF &box, qreal radius, const BoxShadow &shadow)
{
    const QRectF shapeF = box.translated(shadow.offset)
                              .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius,
                                        shadow.spreadRadius);
    const QRect shape = shapeF.toAlignedRect();
    if (shape.isEmpty() || shadow.color.alpha() == 0)
        return;
    const qreal shapeRadius = qMax(0.0, radius + shadow.spreadRadius);
    const qreal sigma = shadow.sigma();
    const int pad = int(std::ceil(3.0 * sigma));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect target = shape.adjusted(-pad, -pad, pad, pad);

    // A box no smaller than its corners and blur is stretched from a minimal
    // one: along the straight middle of the edges the blur is constant.
    const int corner = int(std::ceil(shapeRadius)) + pad;
    // With radius 16 and sigma 4, pad is 12, corner 28 and minimal 57. The patch with its blur is
    // then 81 wide: two edges of 40 and one pixel between them to stretch.
    const int minimal = 2 * corner + 1;
    if (shape.width() < minimal || shape.height() < minimal) {
        painter.drawPixmap(target, cachedShadow(shape.width(), shape.height(), shapeRadius, sigma, shadow.color,
                                                pad, dpr));
        return;
    }
    const QPixmap &patch = cachedShadow(minimal, minimal, shapeRadius, sigma, shadow.color, pad, dpr);
    const int edge = pad + corner; // logical size of a corner slice
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 here and the - 1 in
    // dst.
    const int cols[4] = {target.left(), target.left() + edge, target.right() + 1 - edge, target.right() + 1};
    const int rows[4] = {target.top(), target.top() + edge, target.bottom() + 1 - edge, target.bottom() + 1};
    const int src[4] = {0, edge, edge + 1, 2 * edge + 1};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QRect dst(QPoint(cols[c], rows[r]), QPoint(cols[c + 1] - 1, rows[r + 1] - 1));
            // Source rectangles are in the pixmap's device pixels, unlike the target.
            const QRectF from(src[c] * dpr, src[r] * dpr, (src[c + 1] - src[c]) * dpr, (src[r + 1] - src[r]) * dpr);
            if (!dst.isEmpty())
                painter.drawPixmap(QRectF(dst), patch, from);
        }
    }
}

// Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which avoids
// dividing by zero.
QLinearGradient evenGradient(QPointF from, QPointF to, const QList<QColor> &colors)
{
    QLinearGradient gradient(from, to);
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : qreal(i) / qreal(n - 1), colors[i]);
    return gradient;
}

} // namespace

void paintBoxShadows(QPainter &painter, const QRectF &box, qreal radius, const QList<BoxShadow> &shadows)
{
    for (const BoxShadow &shadow : shadows)
        paintOneShadow(painter, box, radius, shadow);
}

QLinearGradient diagonalGradient(const QRectF &rect, const QList<QColor> &colors)
{
    return evenGradient(rect.topLeft(), rect.bottomRight(), colors);
}

QLinearGradient horizontalGradient(const QRectF &rect, const QList<QColor> &colors)
{
    return evenGradient(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()), colors);
}

void paintRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QBrush &fill, const QColor &border,
                     qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (borderWidth > 0 && border.alpha() > 0) {
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // border inside box: width 1 and radius 16 are drawn 0.5 further in with radius 15.5.
        const qreal half = borderWidth / 2.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, borderWidth));
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), qMax(0.0, radius - half),
                                qMax(0.0, radius - half));
    }
    painter.restore();
}

bool paintIcon(QPainter &painter, const QPointF &center, const QString &name, qreal size, const QColor &color)
{
    const QChar glyph = AppFonts::iconGlyph(name);
    if (glyph.isNull())
        return false;
    painter.save();
    painter.setFont(iconFont(size));
    painter.setPen(color);
    const QRectF box(center.x() - size, center.y() - size, 2 * size, 2 * size);
    painter.drawText(box, Qt::AlignCenter, QString(glyph));
    painter.restore();
    return true;
}

} // namespace GlassPainting

OverflowLayer *OverflowLayer::attach(QWidget *owner, Stacking stacking, QMargins extent, Painter painter)
{
    return new OverflowLayer(owner, stacking, extent, std::move(painter));
}

OverflowLayer::OverflowLayer(QWidget *owner, Stacking stacking, QMargins extent, Painter painter)
    : QWidget(owner->parentWidget()), m_owner(owner), m_stacking(stacking), m_extent(extent),
      m_painter(std::move(painter))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    owner->installEventFilter(this);
    // The layer is a sibling of its owner, not a child, so deleting the owner would not delete it
    // by itself.
    connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void OverflowLayer::setExtent(QMargins extent)
{
    if (extent == m_extent)
        return;
    m_extent = extent;
    follow();
}

bool OverflowLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::ParentChange:
            // setParent() hides a widget, so follow() has to come after it to show the layer
            // again.
            setParent(m_owner->parentWidget());
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverflowLayer::follow()
{
    QWidget *parent = parentWidget();
    if (!m_owner || !parent) {
        hide();
        return;
    }
    setGeometry(m_owner->geometry().marginsAdded(m_extent));
    if (m_stacking == Stacking::Below) {
        stackUnder(m_owner);
    } else {
        // Directly above the owner: under the first widget that follows it.
        const QObjectList &siblings = parent->children();
        // children() lists sibling widgets from the bottom of the stack to the top, mixed with
        // layouts and other objects that the cast drops.
        const qsizetype at = siblings.indexOf(m_owner);
        QWidget *next = nullptr;
        for (qsizetype i = at + 1; i < siblings.size() && !next; ++i) {
            auto *w = qobject_cast<QWidget *>(siblings[i]);
            if (w && w != this && !w->isWindow())
                next = w;
        }
        if (next)
            stackUnder(next);
        else
            raise();
    }
    // isVisibleTo() tells whether the owner would show once its parent does, so a layer made
    // before the window opens is not left hidden.
    setVisible(m_owner->isVisibleTo(parent));
    update();
}

void OverflowLayer::paintEvent(QPaintEvent *)
{
    if (!m_owner || !m_painter)
        return;
    QPainter painter(this);
    // The owner's box in the layer's coordinates: an extent of 12 on each side and an owner of 200
    // x 24 give a layer of 224 x 48 and a box at (12, 12).
    m_painter(painter, QRectF(QPointF(m_extent.left(), m_extent.top()), QSizeF(m_owner->size())));
}
