/*
 * Paints the backdrop behind a single child widget: three coloured shapes on a plain fill, blurred
 * and then tinted into one image. The image is rendered on the first paint and kept in m_cache, so
 * later repaints just draw a pixmap until the size or pixel ratio changes.
 */
#include "app_background.h"

#include "app_theme.h"
#include "glass_painting.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal kBlurSigma = 75;
}

AppBackground::AppBackground(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    // Qt no longer erases the area before painting, so paintEvent has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

AppBackground::Glows AppBackground::glowsFor(QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // At 400 x 800 the violet circle starts at x 140 and ends at 430, 30 past the right edge; the
    // blue one starts at y 280.
    return Glows{QRectF(w + 30 - 290, -30, 290, 290), QRectF(-40, 0.35 * h, 240, 240),
                 QRectF(w - 20 - 300, h + 30 - 250, 300, 250)};
}

QImage AppBackground::render(QSize size, qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(QColor::fromRgba(AppPalette::backdrop));
    const Glows glows = glowsFor(size);
    {
        // The block ends this painter before the image is reassigned below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppPalette::violet, 28));
        painter.drawEllipse(glows.violet);
        painter.setBrush(withOpacity(0xFF0284C7, 22));
        painter.drawEllipse(glows.blue);
        painter.setBrush(withOpacity(0xFF4C1D95, 28));
        painter.drawRoundedRect(glows.deepViolet, 125, 125);
    }
    // The blur works on device pixels: at ratio 2 the sigma is 150.
    image = GlassPainting::blurredScaled(image, kBlurSigma * devicePixelRatio);
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), withOpacity(0xFF080C14, 52));
    return image;
}

void AppBackground::resizeEvent(QResizeEvent *)
{
    m_cache = QPixmap();
}

void AppBackground::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    if (m_cache.isNull() || m_cache.deviceIndependentSize().toSize() != size() ||
        !qFuzzyCompare(m_cache.devicePixelRatio(), dpr))
        m_cache = QPixmap::fromImage(render(size(), dpr));
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}
