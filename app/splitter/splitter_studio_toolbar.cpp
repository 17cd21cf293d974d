/*
 * Draws a row of five tool tiles and fades a tile from one look to another when its highlight or
 * its enabled state changes. The toolbar's build() turns the inputs into an icon, a label, a
 * handler and a highlight for each tile and passes them to setTool(). There the tile compares them
 * with what it holds and starts its transition if the look differs. While the transition runs, its
 * ticks mix the look it started from with the target and store the result as the current look,
 * which is what paintEvent() draws.
 */
#include "splitter/splitter_studio_toolbar.h"

#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/tap_surface.h"
#include "platform/app_fonts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SplitterToolTile::Style SplitterToolTile::styleFor(bool enabled, bool highlighted)
{
    // Tested first, so a disabled tile looks disabled even when it is highlighted.
    if (!enabled)
        return {withOpacity(AppPalette::white, 3), withOpacity(AppPalette::white, 3), withOpacity(AppPalette::white, 8), 1,
                withOpacity(AppPalette::white, 24), QFont::Medium, 0};
    if (highlighted)
        return {QColor::fromRgba(0xFF351B52), QColor::fromRgba(0xFF221035), withOpacity(AppPalette::lilac, 75), 1.2,
                QColor::fromRgba(AppPalette::white), QFont::Bold, 1};
    return {withOpacity(AppPalette::white, 6), withOpacity(AppPalette::white, 4), withOpacity(AppPalette::white, 14), 1,
            QColor::fromRgba(AppPalette::optionText), QFont::Medium, 0};
}

// Mixes every field of the two looks, with t = 0 giving from and t = 1 giving to. A glow from 0 to
// 1 stands at 0.25 when t is 0.25.
SplitterToolTile::Style SplitterToolTile::lerp(const Style &from, const Style &to, qreal t)
{
    return {lerpColor(from.fillStart, to.fillStart, t),
            lerpColor(from.fillEnd, to.fillEnd, t),
            lerpColor(from.borderColor, to.borderColor, t),
            std::lerp(from.borderWidth, to.borderWidth, t),
            lerpColor(from.content, to.content, t),
            lerpWeight(from.weight, to.weight, t),
            std::lerp(from.glowOpacity, to.glowOpacity, t)};
}

SplitterToolTile::SplitterToolTile(QWidget *parent)
    : QWidget(parent)
    , m_tap(new TapSurface(this))
    , m_current(styleFor(false, false))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A child of the tile, so whoever looks for the tile's running animations finds it.
    m_transition.setParent(this);
    // Runs over a plain fraction from 0 to 1, as the colours and widths are mixed by lerp() and
    // not by the animation.
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(kTransitionMs);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The target is asked for on each tick and not stored at the start, so the fade ends in
        // the look that fits the tile's state at that time.
        m_current = lerp(m_from, target(), value.toReal());
        update();
    });
}

SplitterToolTile::Style SplitterToolTile::target() const
{
    return styleFor(isEnabled(), m_highlighted);
}

void SplitterToolTile::setTool(QString icon, QString label, std::function<void()> onTap, bool isHighlighted)
{
    // Read before setOnTap() below, because the tap surface answers isEnabled() and a new handler
    // can change the answer.
    const bool wasEnabled = isEnabled();
    const bool wasHighlighted = m_highlighted;
    // The editor hands the tools over on every change: repaint only a new look.
    const bool textChanged = icon != m_icon || label != m_label;
    m_icon = std::move(icon);
    m_label = std::move(label);
    m_highlighted = isHighlighted;
    m_tap->setOnTap(std::move(onTap));
    const bool changed = wasEnabled != isEnabled() || wasHighlighted != m_highlighted;
    // The first tool is shown in its look: the page does not open on a fade.
    if (m_hasTool && changed) {
        // Starts from the look drawn now, which may lie between two looks. A highlight taken back
        // halfway through its fade thus turns round without a jump.
        m_from = m_current;
        // Needed because start() leaves a running animation as it is; stopping first makes the
        // fade run its full time again.
        m_transition.stop();
        m_transition.start();
    } else if (m_transition.state() != QAbstractAnimation::Running) {
        // Only when no fade is running: setting the target during one would jump to its end for a
        // moment, until the next tick.
        m_current = target();
    }
    const bool first = !m_hasTool;
    m_hasTool = true;
    if (first || changed || textChanged)
        update();
}

// Hides QWidget::isEnabled(), which is not virtual, so a call through a QWidget pointer answers
// the widget's own flag instead of the tap surface's.
bool SplitterToolTile::isEnabled() const
{
    return m_tap->isEnabled();
}

void SplitterToolTile::paintEvent(QPaintEvent *)
{
    const Style &style = m_current;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    // The halos' opacity follows the mixed glow value, so the glow fades in and out with the
    // colours. They are painted first and lie under the fill.
    if (style.glowOpacity > 0) {
        for (int i = 3; i >= 1; --i) {
            QPainterPath halo;
            halo.addRoundedRect(box.adjusted(-i, -i, i, i), 12 + i, 12 + i);
            painter.fillPath(halo, withOpacity(AppPalette::violet, 6 * style.glowOpacity));
        }
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, style.fillStart);
    fill.setColorAt(1, style.fillEnd);
    painter.fillPath(shape, fill);
    m_tap->paint(painter, shape);
    painter.setPen(QPen(style.borderColor, style.borderWidth));
    painter.drawPath(shape);

    QFont iconFont(AppFonts::iconFamily());
    iconFont.setPixelSize(17);
    painter.setFont(iconFont);
    painter.setPen(style.content);
    const QRectF iconBox(box.left(), box.top() + 8, box.width(), 20);
    painter.drawText(iconBox, Qt::AlignCenter, QString(AppFonts::iconGlyph(m_icon)));

    QFont labelFont = font();
    labelFont.setPixelSize(11);
    labelFont.setWeight(QFont::Weight(style.weight));
    // One line that shrinks to fit the tile.
    const qreal room = box.width() - 8;
    // Tries 10.5, 10, 9.5 and so on down to 6, measuring the label each time. A label too wide
    // even at 6 is drawn at that size. On a tile 64 px wide the room is 62 - 8 = 54.
    qreal size = 10.5;
    labelFont.setPointSizeF(size * 0.75);
    while (size > 6 && QFontMetricsF(labelFont).horizontalAdvance(m_label) > room) {
        size -= 0.5;
        labelFont.setPointSizeF(size * 0.75);
    }
    painter.setFont(labelFont);
    painter.drawText(QRectF(box.left() + 4, iconBox.bottom() + 2, room, box.bottom() - iconBox.bottom() - 6),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_label);
}

SplitterStudioToolbar::SplitterStudioToolbar(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    // build() addresses the tiles by index from 0 to 4, so this count and that list have to change
    // together. Equal stretch makes the tiles share the width evenly.
    for (int i = 0; i < 5; ++i) {
        auto *tile = new SplitterToolTile(this);
        row->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SplitterStudioToolbar::build(const Inputs &inputs)
{
    const bool included = inputs.segment.included;
    m_tiles[0]->setTool(QStringLiteral("play_circle"), QStringLiteral("معاينة"), inputs.onPreviewSegment,
                        inputs.isPreviewingSegment);
    m_tiles[1]->setTool(QStringLiteral("replay"), QStringLiteral("آخر 3 ثوانٍ"), inputs.onPreviewTail,
                        inputs.isPreviewingTail);
    // Always highlighted, though styleFor() shows that only while there is a handler.
    m_tiles[2]->setTool(QStringLiteral("content_cut"), QStringLiteral("قص"), inputs.onSplit, true);
    m_tiles[3]->setTool(QStringLiteral("merge"), QStringLiteral("دمج"),
                        inputs.segmentCount >= 2 ? inputs.onMerge : std::function<void()>(), false);
    // Offers the opposite of the segment's present state, and is highlighted while the segment is
    // excluded.
    m_tiles[4]->setTool(included ? QStringLiteral("delete_outline") : QStringLiteral("visibility"),
                        included ? QStringLiteral("استبعاد") : QStringLiteral("تضمين"), inputs.onToggleIncluded,
                        !included);
}

void SplitterStudioToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), 16, withOpacity(0xFF131528, 75),
                                   withOpacity(AppPalette::white, 8), 1);
}
