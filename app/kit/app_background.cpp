/*
 * Paints a blurred picture of coloured glows behind a child widget that fills it. paintEvent()
 * draws the cached picture and renders a new one only when the cache does not fit and no resize is
 * under way; otherwise the settle timer calls refresh().
 */
#include "kit/app_background.h"

#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal kBlurSigma = 75;
constexpr int kResizeSettleMs = 120;
} // namespace

AppBackground::AppBackground(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    // Qt does not clear the background first, so paintEvent() has to cover the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kResizeSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &AppBackground::refresh);
}

AppBackground::Glows AppBackground::glowsFor(QSize size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // The violet and deep violet glows follow the right edge: at a width of 1000 the violet circle
    // spans 740 to 1030, so 30 pixels fall outside.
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
        // The inner block ends the painter before the image is handed to the blur.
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
    // The blur works on device pixels, so sigma grows with the pixel ratio to look the same on
    // each screen.
    return GlassPainting::blurredScaled(image, kBlurSigma * devicePixelRatio, withOpacity(0xFF080C14, 52));
}

void AppBackground::refresh()
{
    m_cache = QPixmap::fromImage(render(size(), devicePixelRatioF()));
    update();
}

void AppBackground::resizeEvent(QResizeEvent *)
{
    // Before the first paint there is nothing to stretch, so the timer stays off and paintEvent()
    // renders at once. Later, each resize restarts the wait.
    if (!m_cache.isNull())
        m_settle.start();
}

void AppBackground::paintEvent(QPaintEvent *)
{
    const bool current = !m_cache.isNull() && m_cache.deviceIndependentSize().toSize() == size() &&
                         qFuzzyCompare(m_cache.devicePixelRatio(), devicePixelRatioF());
    if (!current && !m_settle.isActive())
        m_cache = QPixmap::fromImage(render(size(), devicePixelRatioF()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_cache);
}
