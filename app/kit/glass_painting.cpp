/*
 * Blurs images, paints box shadows, gradients, rounded boxes and icon glyphs, and gives a widget a
 * sibling layer that paints around it. A blur turns the image into float planes, runs box passes
 * over rows and columns, and rounds to bytes once at the end. Shadows use the same blur: a pixmap
 * comes from a shared cache, or is rendered on a miss, and is stretched over the box in nine
 * slices. The cache is a static without a lock, so shadows belong on one thread. OverflowLayer
 * filters its owner's events and copies geometry, stacking and visibility from it.
 */
#include "kit/glass_painting.h"

#include "kit/app_theme.h"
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
    constexpr int passes = 3;
    // For sigma 5 the ideal width is sqrt(101), about 10.05, so the widths are 9 and 11. The count
    // comes out as 1.5, rounded to 2, and the radii are 4, 4 and 5.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    // A box needs an odd width to have a centre pixel; an even one would shift the picture by half
    // a pixel per pass.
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

// Premultiplied ARGB as floats, so that blurs of dark, smooth pictures keep
// their gradations until the one final rounding.
struct Planes
{
    int width = 0;
    int height = 0;
    std::vector<float> data; // 4 per pixel: b, g, r, a as stored in ARGB32

    // Points at the first of the pixel's four floats, without a range check. Rows are packed, so
    // the pixel below is width * 4 floats further on.
    float *at(int x, int y) { return data.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const float *at(int x, int y) const { return data.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

Planes toPlanes(const QImage &source)
{
    // Premultiplied colours let the blur average pixels by their opacity; otherwise the hidden
    // colour of transparent pixels would bleed into the edges.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Planes planes{image.width(), image.height(), std::vector<float>(size_t(image.width()) * image.height() * 4)};
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        float *out = planes.at(0, y);
        for (int i = 0; i < image.width() * 4; ++i)
            out[i] = line[i];
    }
    return planes;
}

// A 4x4 ordered dither (offsets in 0..1, added before truncation): smooth
// gradients end without visible bands.
constexpr float kDither[4][4] = {{0.5f / 16, 8.5f / 16, 2.5f / 16, 10.5f / 16},
                                 {12.5f / 16, 4.5f / 16, 14.5f / 16, 6.5f / 16},
                                 {3.5f / 16, 11.5f / 16, 1.5f / 16, 9.5f / 16},
                                 {15.5f / 16, 7.5f / 16, 13.5f / 16, 5.5f / 16}};

// Truncates, so a caller that wants rounding or dithering adds its offset first. The limit is 255
// for alpha and the pixel's own alpha for a colour.
inline uchar toByte(float value, int limit)
{
    const int v = int(value);
    return uchar(v < 0 ? 0 : (v > limit ? limit : v));
}

QImage toImage(const Planes &planes, qreal devicePixelRatio)
{
    QImage image(planes.width, planes.height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    for (int y = 0; y < planes.height; ++y) {
        uchar *line = image.scanLine(y);
        const float *in = planes.at(0, y);
        for (int x = 0; x < planes.width; ++x) {
            // Alpha is settled first because a premultiplied colour must not exceed it; rounding
            // each channel alone could break that.
            const float alpha = qBound(0.0f, std::round(in[x * 4 + 3]), 255.0f);
            for (int c = 0; c < 4; ++c) {
                const float value = c == 3 ? alpha : qBound(0.0f, std::round(in[x * 4 + c]), alpha);
                line[x * 4 + c] = uchar(value);
            }
        }
    }
    return image;
}

// One box pass along a line of 'length' pixels 'step' floats apart, edges
// clamped, into a packed line.
void boxLine(const float *in, float *out, int length, int step, int radius)
{
    const float window = float(2 * radius + 1);
    for (int c = 0; c < 4; ++c) {
        auto value = [&](int i) { return in[qBound(0, i, length - 1) * step + c]; };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += value(i);
        for (int i = 0; i < length; ++i) {
            out[i * 4 + c] = sum / window;
            // Slides the window: the pixel entering on the right is added and the one leaving on
            // the left is subtracted.
            sum += value(i + radius + 1) - value(i - radius);
        }
    }
}

void blurPlanes(Planes &planes, qreal sigma)
{
    if (sigma <= 0 || planes.width == 0 || planes.height == 0)
        return;
    const int w = planes.width;
    const int h = planes.height;
    // One scratch line serves both directions, so it is as long as the longer side.
    std::vector<float> line(size_t(qMax(w, h)) * 4);
    for (const int radius : boxRadii(sigma)) {
        // A small sigma can give radius 0, a box of one pixel that changes nothing: sigma 0.3
        // yields three of them and leaves the picture as it was.
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            boxLine(planes.at(0, y), line.data(), w, 4, radius);
            std::copy(line.begin(), line.begin() + w * 4, planes.at(0, y));
        }
        for (int x = 0; x < w; ++x) {
            // Neighbours in a column lie one row, w * 4 floats, apart. The result is packed, so it
            // is copied back pixel by pixel.
            boxLine(planes.at(x, 0), line.data(), h, w * 4, radius);
            for (int y = 0; y < h; ++y)
                std::copy_n(line.data() + y * 4, 4, planes.at(x, y));
        }
    }
}

// The bilinear enlargement of small (sampling pixel centres) to width x height,
// covered with a premultiplied veil (b, g, r, a) of opacity veilAlpha, dithered
// and rounded to 8 bits, in one pass.
QImage enlargedImage(const Planes &small, int width, int height, const float veil[4], float veilAlpha,
                     qreal devicePixelRatio)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // The veil is laid source-over: the picture keeps 1 - veilAlpha of itself and the
    // premultiplied veil is added on top.
    const float keep = 1.0f - veilAlpha;
    std::vector<int> x0(static_cast<size_t>(width)), x1(static_cast<size_t>(width));
    std::vector<float> tx(static_cast<size_t>(width));
    const float sx = float(small.width) / float(width);
    for (int x = 0; x < width; ++x) {
        // Going from 2 to 4 pixels gives the positions 0, 0.25, 0.75 and 1: the outer two are
        // clamped from -0.25 and 1.25, so the border repeats and nothing is read outside the row.
        const float fx = qBound(0.0f, (x + 0.5f) * sx - 0.5f, float(small.width - 1));
        x0[x] = int(fx);
        x1[x] = qMin(x0[x] + 1, small.width - 1);
        tx[x] = fx - float(x0[x]);
    }
    std::vector<float> row(size_t(small.width) * 4);
    const float sy = float(small.height) / float(height);
    for (int y = 0; y < height; ++y) {
        const float fy = qBound(0.0f, (y + 0.5f) * sy - 0.5f, float(small.height - 1));
        const int y0 = int(fy);
        const int y1 = qMin(y0 + 1, small.height - 1);
        const float ty = fy - float(y0);
        const float *top = small.at(0, y0);
        const float *bottom = small.at(0, y1);
        // The vertical blend and the veil's share are worked out once per row of the small
        // picture, leaving one interpolation per channel for each output pixel.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = (top[i] * (1 - ty) + bottom[i] * ty) * keep;
        uchar *line = image.scanLine(y);
        const float *dither = kDither[y & 3];
        const float *r = row.data();
        for (int x = 0; x < width; ++x) {
            const float *a = r + x0[x] * 4;
            const float *b = r + x1[x] * 4;
            const float t = tx[x];
            // The offsets average 0.5, so truncation rounds correctly on average: a value of 10.25
            // becomes 11 at 4 of the 16 positions and 10 at the others.
            const float offset = dither[x & 3];
            uchar *out = line + x * 4;
            // Alpha comes first because it is the upper limit for the three colours below.
            out[3] = toByte(a[3] + (b[3] - a[3]) * t + veil[3] + offset, 255);
            out[0] = toByte(a[0] + (b[0] - a[0]) * t + veil[0] + offset, out[3]);
            out[1] = toByte(a[1] + (b[1] - a[1]) * t + veil[1] + offset, out[3]);
            out[2] = toByte(a[2] + (b[2] - a[2]) * t + veil[2] + offset, out[3]);
        }
    }
    return image;
}

} // namespace

// Sigma counts image pixels, not logical ones, so a caller with a scaled image multiplies by the
// pixel ratio itself. A sigma of 0 or less only converts the format.
QImage blurred(const QImage &image, qreal sigma)
{
    Planes planes = toPlanes(image);
    blurPlanes(planes, sigma);
    return toImage(planes, image.devicePixelRatio());
}

QImage blurredScaled(const QImage &image, qreal sigma, const QColor &veil)
{
    // The enlargement divides by the width and height, so a null image must leave here.
    if (image.isNull())
        return image;
    // Sigma 20 gives factor 6 and a blur of about 3.3 on the copy; below sigma 6 the image keeps
    // its size, and from 24 on the factor stays 8.
    const int factor = qBound(1, int(sigma / 3.0), 8);
    // Rounding up keeps at least one pixel per side: 1000 pixels at factor 6 become 167.
    const QSize small((image.width() + factor - 1) / factor, (image.height() + factor - 1) / factor);
    Planes planes = toPlanes(factor == 1 ? image
                                         : image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    blurPlanes(planes, sigma / factor);
    const float a = float(veil.alphaF());
    const float premultiplied[4] = {float(veil.blue()) * a, float(veil.green()) * a, float(veil.red()) * a,
                                    255.0f * a};
    return enlargedImage(planes, image.width(), image.height(), premultiplied, a, image.devicePixelRatio());
}

QMarginsF BoxShadow::extent() const
{
    // Three sigmas must match the pad in paintOneShadow, or a layer sized by this would cut the
    // shadow off. Blur radius 20 with offset (0, 8) and no spread gives sigma 12.05 and reach 37,
    // so the top is 29, the bottom 45 and the sides 37.
    const qreal reach = std::ceil(3.0 * sigma()) + spreadRadius;
    return QMarginsF(qMax(0.0, reach - offset.x()), qMax(0.0, reach - offset.y()), qMax(0.0, reach + offset.x()),
                     qMax(0.0, reach + offset.y()));
}

QMarginsF shadowExtent(const QList<BoxShadow> &shadows)
{
    // Each side takes the largest reach, not the sum, since the shadows overlap. An empty list
    // gives zero margins.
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
    // The mask is in device pixels but keeps a pixel ratio of 1; the painter is scaled by hand,
    // and mask.rect() below therefore covers it whole.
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
    mask = blurred(mask, sigma * dpr);
    {
        QPainter p(&mask);
        // SourceIn keeps the blurred coverage as alpha and replaces the black by the shadow
        // colour, whose own alpha scales it further.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(mask);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The pad is left out because paintOneShadow derives it from sigma. A new input that changes the
// picture must be added here, or different shadows would share one pixmap.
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

// The returned reference is good only until the next call, which may evict the pixmap or overwrite
// the static one. Use it up before asking for another.
const QPixmap &cachedShadow(int w, int h, qreal radius, qreal sigma, const QColor &color, int pad, qreal dpr)
{
    const QString key = shadowKey(w, h, radius, sigma, color, dpr);
    if (QPixmap *hit = shadowCache().object(key))
        return *hit;
    auto *pixmap = new QPixmap(renderShadow(w, h, radius, sigma, color, pad, dpr));
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height());
    shadowCache().insert(key, pixmap, cost);
    // QCache owns the pixmap after insert and deletes it at once if its cost exceeds the whole
    // budget, so the pointer is not used again and the key is looked up anew.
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
    // Whole logical pixels let the slices meet without gaps. A strongly negative spread can leave
    // the shape empty, and then there is no shadow.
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
    const int minimal = 2 * corner + 1;
    if (shape.width() < minimal || shape.height() < minimal) {
        // Too small to be sliced: the shadow is rendered at the exact size, and each such size has
        // its own cache entry.
        painter.drawPixmap(target, cachedShadow(shape.width(), shape.height(), shapeRadius, sigma, shadow.color,
                                                pad, dpr));
        return;
    }
    const QPixmap &patch = cachedShadow(minimal, minimal, shapeRadius, sigma, shadow.color, pad, dpr);
    const int edge = pad + corner; // logical size of a corner slice
    // QRect::right() is the last pixel inside, hence the + 1 for the outer edge and the - 1 when a
    // slice is built from two edges.
    const int cols[4] = {target.left(), target.left() + edge, target.right() + 1 - edge, target.right() + 1};
    const int rows[4] = {target.top(), target.top() + edge, target.bottom() + 1 - edge, target.bottom() + 1};
    // In the example above the edge is 40 and the patch 81 wide, cut at 0, 40, 41 and 81; the
    // single middle pixel is what gets stretched.
    const int src[4] = {0, edge, edge + 1, 2 * edge + 1};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QRect dst(QPoint(cols[c], rows[r]), QPoint(cols[c + 1] - 1, rows[r + 1] - 1));
            // The source rectangle counts the pixmap's device pixels, while the destination is
            // logical.
            const QRectF from(src[c] * dpr, src[r] * dpr, (src[c + 1] - src[c]) * dpr, (src[r + 1] - src[r]) * dpr);
            if (!dst.isEmpty())
                painter.drawPixmap(QRectF(dst), patch, from);
        }
    }
}

QLinearGradient evenGradient(QPointF from, QPointF to, const QList<QColor> &colors)
{
    QLinearGradient gradient(from, to);
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i)
        gradient.setColorAt(n == 1 ? 0.0 : qreal(i) / qreal(n - 1), colors[i]);
    return gradient;
}

} // namespace

// Later shadows cover earlier ones. The area under the box is painted too, so draw the box
// afterwards; a translucent one lets the shadow show through.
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
        // A pen straddles its path, so the path moves in by half the width and the radius shrinks
        // with it: width 1 and radius 14 draw at an inset of 0.5 with radius 13.5.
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
    // The box is twice the glyph size, which leaves room for font metrics larger than the glyph;
    // only its centre matters.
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

// The owner must not be null. Without a parent the layer stays hidden until the owner gets one. It
// is no child of the owner, so the destroyed signal has to remove it.
OverflowLayer::OverflowLayer(QWidget *owner, Stacking stacking, QMargins extent, Painter painter)
    : QWidget(owner->parentWidget()), m_owner(owner), m_stacking(stacking), m_extent(extent),
      m_painter(std::move(painter))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    owner->installEventFilter(this);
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
            // setParent hides a widget, so follow() must come after it to show the layer again.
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
    // The event is only observed; the owner still handles it.
    return QWidget::eventFilter(watched, event);
}

void OverflowLayer::follow()
{
    QWidget *parent = parentWidget();
    if (!m_owner || !parent) {
        hide();
        return;
    }
    // Siblings share their parent's coordinates, so the owner's geometry can be used directly.
    setGeometry(m_owner->geometry().marginsAdded(m_extent));
    if (m_stacking == Stacking::Below) {
        stackUnder(m_owner);
    } else {
        // Directly above the owner: under the first widget that follows it.
        const QObjectList &siblings = parent->children();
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
    // isVisibleTo ignores a hidden parent. With isVisible the layer would be hidden explicitly and
    // would not appear along with the parent.
    setVisible(m_owner->isVisibleTo(parent));
    update();
}

void OverflowLayer::paintEvent(QPaintEvent *)
{
    if (!m_owner || !m_painter)
        return;
    QPainter painter(this);
    // The owner starts where the left and top margins end: with margins of 37 and 29, its
    // rectangle lies at (37, 29).
    m_painter(painter, QRectF(QPointF(m_extent.left(), m_extent.top()), QSizeF(m_owner->size())));
}
