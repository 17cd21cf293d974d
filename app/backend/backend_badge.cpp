/*
 * Paints a filled disc with either an icon glyph or an SVG centred on it. The constructor makes
 * the glyph form, withAsset adds an asset to it, and paintEvent chooses by whether m_asset is
 * empty.
 */
#include "backend/backend_badge.h"

#include "kit/glass_painting.h"
#include "kit/svg_logo.h"

#include <QPainter>

BackendBadge::BackendBadge(QString glyph, qreal glyphSize, QColor glyphColor, QColor disc, qreal diameter,
                           QWidget *parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_glyphSize(glyphSize), m_glyphColor(glyphColor), m_disc(disc),
      m_diameter(diameter)
{
    setFixedSize(sizeHint());
}

BackendBadge *BackendBadge::withAsset(QString asset, std::optional<QColor> tint, qreal assetSize, QColor disc,
                                      qreal diameter, QWidget *parent)
{
    // The empty glyph and the white are not painted while an asset is set. m_glyphSize serves both
    // forms.
    auto *badge = new BackendBadge(QString(), assetSize, Qt::white, disc, diameter, parent);
    badge->m_asset = std::move(asset);
    badge->m_tint = tint;
    return badge;
}

QSize BackendBadge::sizeHint() const
{
    // Rounded up so that a fractional diameter fits: 41.5 gives 42.
    return QSize(qCeil(m_diameter), qCeil(m_diameter));
}

void BackendBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_disc);
    painter.drawEllipse(QRectF(rect()));
    const QPointF centre = QRectF(rect()).center();
    if (!m_asset.isEmpty()) {
        // An asset of 22 on a disc of 42 starts at 21 - 11 = 10.
        const QRectF box(centre.x() - m_glyphSize / 2, centre.y() - m_glyphSize / 2, m_glyphSize, m_glyphSize);
        paintSvgLogo(painter, box, m_asset, m_tint);
    } else {
        GlassPainting::paintIcon(painter, centre, m_glyph, m_glyphSize, m_glyphColor);
    }
}
