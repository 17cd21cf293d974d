/*
 * Provides the shared parts of painted buttons: a turning arc, a row of content and a base widget
 * that joins them with taps and shadows. A subclass describes its content in contentRow(); the
 * base derives the size hints from it and places it in contentBox(). ContentRow::layout() does all
 * measuring, and paint() draws only what layout() placed, so contentLayout() agrees with the
 * drawing as long as the row and box are the same. Shadows are painted by a separate layer that
 * reads the button's members at paint time.
 */
#include "kit/app_button_base.h"

#include "kit/tap_surface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kSpinnerTurnMs = 1400;

QMargins outerMargins(const QMarginsF &reach)
{
    // Rounded up to whole pixels, so that a fractional reach such as 7.2 gets 8 and the shadow's
    // edge is not cut.
    return QMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                    int(std::ceil(reach.bottom())));
}
} // namespace

// ---------------------------------------------------------------- spinner

KitSpinner::KitSpinner(QWidget *owner)
    : QObject(owner), m_owner(owner), m_turn(new WhileVisibleAnimation(owner, kSpinnerTurnMs, this))
{
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] {
        if (m_owner)
            m_owner->update();
    });
}

void KitSpinner::setRunning(bool running)
{
    m_turn->setRunning(running);
}

bool KitSpinner::isRunning() const
{
    return m_turn->isWanted();
}

void KitSpinner::paint(QPainter &painter, const QRectF &box, const QColor &color, qreal strokeWidth) const
{
    const qreal t = m_turn->currentValue().toReal();
    // The arc turns twice per cycle while its sweep breathes between 40 and 260 degrees.
    const qreal sweep = 40 + 220 * (0.5 - 0.5 * std::cos(2 * M_PI * t));
    // 720 degrees are two whole turns, so t = 0 and t = 1 give the same start angle, at the top of
    // the circle, and the loop has no jump.
    const qreal start = 90 - 720 * t;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the box shrinks by half the stroke to keep the arc inside
    // it.
    const qreal half = strokeWidth / 2;
    // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(box.adjusted(half, half, -half, -half), int(start * 16), int(-sweep * 16));
    painter.restore();
}

// ---------------------------------------------------------------- content row

ContentRow::Item ContentRow::Item::label(QString text, QFont font, QColor color, qreal gapBefore)
{
    Item item;
    item.kind = Kind::Label;
    item.text = std::move(text);
    item.font = std::move(font);
    item.color = color;
    item.gapBefore = gapBefore;
    return item;
}

ContentRow::Item ContentRow::Item::icon(QString name, qreal size, QColor color, qreal gapBefore)
{
    Item item;
    item.kind = Kind::Icon;
    item.text = std::move(name);
    item.size = size;
    item.color = color;
    item.gapBefore = gapBefore;
    return item;
}

ContentRow::Item ContentRow::Item::spinner(qreal size, QColor color, qreal gapBefore)
{
    Item item;
    item.kind = Kind::Spinner;
    item.size = size;
    item.color = color;
    item.gapBefore = gapBefore;
    return item;
}

namespace {
QSizeF itemSize(const ContentRow::Item &item)
{
    if (item.kind != ContentRow::Item::Kind::Label)
        return QSizeF(item.size, item.size);
    const QFontMetricsF metrics(item.font);
    return QSizeF(metrics.horizontalAdvance(item.text), metrics.height());
}
} // namespace

QSizeF ContentRow::naturalSize() const
{
    QSizeF size(0, 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QSizeF one = itemSize(items[i]);
        // The first item's gap is ignored, here and in layout(); the two must agree or the row
        // would not be centred.
        size.rwidth() += one.width() + (i > 0 ? items[i].gapBefore : 0);
        size.rheight() = qMax(size.height(), one.height());
    }
    return size;
}

ContentRow::Layout ContentRow::layout(const QRectF &box) const
{
    Layout result;
    QList<QSizeF> sizes;
    for (const Item &item : items)
        sizes.append(itemSize(item));
    const QSizeF natural = naturalSize();
    qreal width = natural.width();
    QList<QString> shown;
    for (const Item &item : items)
        shown.append(item.text);

    if (fit == Fit::ScaleDown) {
        // A row of 200 x 20 in a box of 100 x 40 gives min(1, min(0.5, 2)) = 0.5. The test for
        // zero avoids dividing by the size of an empty row.
        if (natural.width() > 0 && natural.height() > 0)
            result.scale = qMin(1.0, qMin(box.width() / natural.width(), box.height() / natural.height()));
    } else if (width > box.width()) {
        // The first label gives up the overflow, cut with an ellipsis.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].kind != Item::Kind::Label)
                continue;
            // With a row of 150, a box of 120 and a first label of 100, the label keeps 100 - 30 =
            // 70. If the overflow exceeds the label, room is 0 and the row stays wider than the
            // box. Later labels are never cut.
            const qreal room = qMax(0.0, sizes[i].width() - (width - box.width()));
            shown[i] = QFontMetricsF(items[i].font).elidedText(items[i].text, Qt::ElideRight, room);
            width -= sizes[i].width() - room;
            sizes[i].setWidth(room);
            break;
        }
    }

    const qreal s = result.scale;
    const QPointF centre = box.center();
    // Widths and x stay unscaled throughout; the scale is applied only when a position or
    // rectangle is formed.
    const qreal rowLeft = centre.x() - width * s / 2;
    qreal x = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            x += items[i].gapBefore;
        const qreal w = sizes[i].width() * s;
        const qreal h = sizes[i].height() * s;
        qreal left = rowLeft + x * s;
        // Mirrors the item within the row, not the box: in a row from 10 to 110, an item of width
        // 30 at 10 moves to 80.
        if (direction == Qt::RightToLeft)
            left = 2 * rowLeft + width * s - left - w;
        result.items.append(Placed{items[i], QRectF(left, centre.y() - h / 2, w, h), shown[i]});
        x += sizes[i].width();
    }
    return result;
}

void ContentRow::paint(QPainter &painter, const QRectF &box, const KitSpinner *spinner) const
{
    const Layout placed = layout(box);
    for (const Placed &p : placed.items) {
        switch (p.item.kind) {
        case Item::Kind::Label: {
            painter.save();
            painter.setPen(p.item.color);
            painter.setFont(p.item.font);
            painter.translate(p.rect.topLeft());
            // The text is shrunk through the painter and keeps its font, so the rectangle is
            // divided by the scale to get back the size that was measured.
            painter.scale(placed.scale, placed.scale);
            const QRectF local(0, 0, p.rect.width() / placed.scale, p.rect.height() / placed.scale);
            painter.drawText(local, Qt::AlignCenter | Qt::TextSingleLine, p.shown);
            painter.restore();
            break;
        }
        case Item::Kind::Icon:
            GlassPainting::paintIcon(painter, p.rect.center(), p.item.text, p.rect.height(), p.item.color);
            break;
        case Item::Kind::Spinner:
            // Without a KitSpinner nothing is drawn, but the item keeps its place in the row.
            if (spinner)
                spinner->paint(painter, p.rect, p.item.color, p.item.strokeWidth * placed.scale);
            break;
        }
    }
}

// ---------------------------------------------------------------- button base

KitButton::KitButton(QWidget *parent) : QWidget(parent), m_tap(new TapSurface(this))
{
}

bool KitButton::isTappable() const
{
    return m_tap->isEnabled();
}

ContentRow::Layout KitButton::contentLayout() const
{
    return contentRow().layout(contentBox());
}

QSize KitButton::sizeHint() const
{
    const qreal natural = contentRow().naturalSize().width() + 2 * horizontalPadding();
    return QSize(qMax(minimumWidth(), int(std::ceil(natural))), minimumHeight());
}

QSize KitButton::minimumSizeHint() const
{
    // Leaves out the content, so a layout may squeeze the button below its natural width; the row
    // then elides or scales.
    return QSize(qMax(minimumWidth(), int(std::ceil(2 * horizontalPadding()))), minimumHeight());
}

QRectF KitButton::contentBox() const
{
    const qreal padding = horizontalPadding();
    return QRectF(rect()).adjusted(padding, 0, -padding, 0);
}

void KitButton::setTapHandler(std::function<void()> handler)
{
    m_tap->setOnTap(std::move(handler));
}

void KitButton::setShadows(QList<GlassPainting::BoxShadow> shadows, qreal radius, qreal opacity)
{
    m_shadows = std::move(shadows);
    m_shadowRadius = radius;
    m_shadowOpacity = opacity;
    // Reads the member because the parameter has already been moved from.
    const QMargins extent = outerMargins(GlassPainting::shadowExtent(m_shadows));
    // The layer is created with the first non-empty list and then kept. An empty list given later
    // shrinks its extent and repaints it rather than removing it.
    if (!m_shadowLayer) {
        if (m_shadows.isEmpty())
            return;
        m_shadowLayer = OverflowLayer::attach(this, OverflowLayer::Stacking::Below, extent,
                                              [this](QPainter &painter, const QRectF &owner) {
                                                  // Opacity, radius and shadows are read from the
                                                  // button at each paint, so later calls need only a
                                                  // new extent and an update.
                                                  painter.setOpacity(m_shadowOpacity);
                                                  GlassPainting::paintBoxShadows(painter, owner, m_shadowRadius,
                                                                                 m_shadows);
                                              });
        return;
    }
    m_shadowLayer->setExtent(extent);
    m_shadowLayer->update();
}

QPainterPath KitButton::boxPath(qreal radius) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    return path;
}

void KitButton::paintInk(QPainter &painter, qreal radius) const
{
    m_tap->paint(painter, boxPath(radius));
}
