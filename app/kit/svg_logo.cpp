/*
 * Renders SVG files to images at device pixel size, in two ways. paintSvgLogo draws through a
 * cache held for the life of the process, where a tint replaces the colour and leaves the
 * coverage. tintedSvgMark renders anew at each call and turns lightness into transparency. Both
 * fit the drawing into the target without distortion and centre it.
 */
#include "kit/svg_logo.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtMath>

namespace {

QImage renderLogo(const QString &asset, QSize pixels, const std::optional<QColor> &tint)
{
    // A few logos in a few sizes: keep each rendering.
    static QHash<QString, QImage> cache;
    // Pixel size and tint alpha are part of the key, as either changes the result. The static
    // cache has no lock, so calls belong on one thread.
    const QString key = asset + QLatin1Char('|') + QString::number(pixels.width()) + QLatin1Char('x') +
                        QString::number(pixels.height()) + QLatin1Char('|') +
                        (tint ? tint->name(QColor::HexArgb) : QString());
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(asset);
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF size = renderer.defaultSize();
        size.scale(pixels, Qt::KeepAspectRatio);
        const QRectF target(QPointF((pixels.width() - size.width()) / 2, (pixels.height() - size.height()) / 2), size);
        renderer.render(&p, target);
        if (tint) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), *tint);
        }
    }
    // An asset that fails to load is kept too, as a transparent image, and is not tried again.
    cache.insert(key, image);
    return image;
}

} // namespace

void paintSvgLogo(QPainter &painter, const QRectF &box, const QString &asset, const std::optional<QColor> &tint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // An edge of 24 at ratio 1.25 needs 30 pixels; an empty box still gets 1.
    const QSize pixels(qMax(1, qCeil(box.width() * ratio)), qMax(1, qCeil(box.height() * ratio)));
    painter.drawImage(box, renderLogo(asset, pixels, tint));
}

QPixmap tintedSvgMark(const QString &resource, qreal edge, const QColor &colour, qreal dpr)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    const int pixels = qCeil(edge * dpr);
    // Unpremultiplied, so the loop below reads and writes plain colour values.
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF size = renderer.defaultSize();
        size.scale(pixels, pixels, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((pixels - size.width()) / 2, (pixels - size.height()) / 2), size));
    }
    for (int y = 0; y < pixels; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels; ++x) {
            const QRgb pixel = line[x];
            const int lightest = qMin(qMin(qRed(pixel), qGreen(pixel)), qBlue(pixel));
            // The darker the pixel, the more it covers. With an opaque colour, an opaque pixel
            // whose smallest channel is 55 gives alpha 200, white gives 0, and pure red counts as
            // fully dark.
            const int alpha = qAlpha(pixel) * (255 - lightest) / 255 * colour.alpha() / 255;
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), alpha);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}
