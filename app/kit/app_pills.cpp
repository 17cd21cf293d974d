/*
 * Paints three small decorative widgets: an icon tile, a label pill and a strip of metadata items.
 * Positions are computed left to right first and mirrored by directed() just before drawing, so
 * right-to-left needs no second set of coordinates. The label pill copes with too little width by
 * cutting its text, while the metadata strip measures itself once in the constructor and from then
 * on scales that fixed geometry. Size hints and painting share the same font and spacing values,
 * and must keep doing so for the contents to fit.
 */
#include "kit/app_pills.h"

#include "kit/glass_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A rectangle laid out left to right, mirrored inside width for right to left.
QRectF directed(const QWidget *widget, const QRectF &rect, qreal width)
{
    if (widget->layoutDirection() != Qt::RightToLeft)
        return rect;
    // The right edge becomes the left one: in a width of 100, a rectangle from 10 to 30 lands at
    // 70 to 90.
    return QRectF(width - rect.right(), rect.top(), rect.width(), rect.height());
}

void drawOneLine(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
                 Qt::LayoutDirection direction)
{
    painter.setFont(font);
    painter.setPen(color);
    QTextOption option(Qt::AlignVCenter | Qt::AlignLeading);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    painter.drawText(box, text, option);
}

} // namespace

// ---------------------------------------------------------------- icon avatar

namespace {
constexpr qreal kBadgeIconSize = 10;
constexpr qreal kBadgePadding = 3;
constexpr qreal kBadgeBorder = 1;
// 10 + 2 * (3 + 1) = 18 px across, border included.
constexpr qreal kBadgeDiameter = kBadgeIconSize + 2 * (kBadgePadding + kBadgeBorder);
constexpr int kBadgeReach = 2;
} // namespace

AppIconAvatar::AppIconAvatar(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setFixedSize(m_options.size, m_options.size);
    if (m_options.badgeIcon.isEmpty())
        return;
    // A widget's own painting is clipped to its rectangle, so the badge goes on an overlay that
    // extends 2 px past the left and bottom edges. The margins must cover what badgeRect() reaches
    // outside.
    OverflowLayer::attach(this, OverflowLayer::Stacking::Above, QMargins(kBadgeReach, 0, 0, kBadgeReach),
                          [this](QPainter &painter, const QRectF &owner) {
                              const QRectF badge = badgeRect().translated(owner.topLeft());
                              painter.setRenderHint(QPainter::Antialiasing);
                              painter.setPen(QPen(withOpacity(m_options.badgeColor, 65), kBadgeBorder));
                              painter.setBrush(QColor::fromRgba(AppPalette::cardStop3));
                              // The pen is centred on the outline, so the ellipse shrinks by half
                              // the border to keep the whole stroke inside the badge circle.
                              const qreal half = kBadgeBorder / 2;
                              painter.drawEllipse(badge.adjusted(half, half, -half, -half));
                              GlassPainting::paintIcon(painter, badge.center(), m_options.badgeIcon,
                                                       kBadgeIconSize, m_options.badgeColor);
                          });
}

QRectF AppIconAvatar::badgeRect() const
{
    // For a tile of 40 this is x = -2 and y = 40 + 2 - 18 = 24, so the circle ends at 42, 2 px
    // below the tile. It is not mirrored: the badge stays at the left in both directions.
    return QRectF(-kBadgeReach, m_options.size + kBadgeReach - kBadgeDiameter, kBadgeDiameter, kBadgeDiameter);
}

void AppIconAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const qreal radius = m_options.isCircle ? box.width() / 2 : m_options.borderRadius;
    GlassPainting::paintRoundedBox(
        painter, box, radius,
        GlassPainting::diagonalGradient(box, {withOpacity(m_options.color, 22), withOpacity(m_options.color, 8)}),
        withOpacity(m_options.color, 38), 1);
    GlassPainting::paintIcon(painter, box.center(), m_options.icon, m_options.iconSize, m_options.color);
}

// ---------------------------------------------------------------- badge pill

namespace {
constexpr qreal kBadgeIconGap = 4;
}

// An explicit text colour wins, then the violet exception, then the pill's own colour. The violet
// test compares alpha too, so a translucent violet keeps its own colour.
QColor AppBadgePill::textColorFor(const Options &options)
{
    if (options.textColor)
        return *options.textColor;
    if (options.color.rgba() == AppPalette::violet)
        return QColor::fromRgba(AppPalette::lilac);
    return options.color;
}

AppBadgePill::AppBadgePill(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    // The size hint is the upper limit for the width: a layout may squeeze the pill down to
    // minimumSizeHint(), but does not stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

qreal AppBadgePill::leadWidth() const
{
    // With a font size of 10 the icon takes 11.5 and the gap 4, so 15.5 in all. paintEvent()
    // advances by the same sum; if the two differ, the label is cut too early or runs into the
    // padding.
    return m_options.icon.isEmpty() ? 0 : m_options.fontSize + 1.5 + kBadgeIconGap;
}

QSize AppBadgePill::sizeHint() const
{
    const QFontMetricsF metrics(uiFont(m_options.fontSize, QFont::Bold));
    const qreal content = qMax(metrics.height(), m_options.icon.isEmpty() ? 0.0 : m_options.fontSize + 1.5);
    // toSize() rounds to the nearest integer and may drop a fraction: 61.4 becomes 61, which would
    // already cut the label. The extra pixel of width makes it 62.
    return QSizeF(m_options.padding.left() + leadWidth() + metrics.horizontalAdvance(m_options.label) +
                      m_options.padding.right(),
                  m_options.padding.top() + content + m_options.padding.bottom())
        .toSize()
        .grownBy(QMargins(0, 0, 1, 0));
}

QSize AppBadgePill::minimumSizeHint() const
{
    const QFontMetricsF metrics(uiFont(m_options.fontSize, QFont::Bold));
    // Room for the padding, the icon and a lone ellipsis, rounded up; the height stays that of the
    // full pill because the text never wraps.
    const qreal width = m_options.padding.left() + leadWidth() + metrics.horizontalAdvance(QStringLiteral("…")) +
                        m_options.padding.right();
    return QSize(int(std::ceil(width)), sizeHint().height());
}

QString AppBadgePill::shownLabel() const
{
    const QFontMetricsF metrics(uiFont(m_options.fontSize, QFont::Bold));
    // Uses the current width, so the result changes with each resize. Below the width of padding
    // and icon the remainder turns negative and is clamped to 0.
    const qreal available = width() - m_options.padding.left() - m_options.padding.right() - leadWidth();
    return metrics.elidedText(m_options.label, Qt::ElideRight, qMax(0.0, available));
}

void AppBadgePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius, withOpacity(m_options.color, 13),
                                   withOpacity(m_options.color, 30), 0.9);
    const QColor text = textColorFor(m_options);
    const QRectF inner = box.marginsRemoved(m_options.padding);
    // x runs from the left in either direction; each box is mirrored on its own against the full
    // widget width, which puts the icon at the right in right-to-left.
    qreal x = inner.left();
    if (!m_options.icon.isEmpty()) {
        const qreal iconSize = m_options.fontSize + 1.5;
        const QRectF slot = directed(this, QRectF(x, inner.top(), iconSize, inner.height()), width());
        GlassPainting::paintIcon(painter, slot.center(), m_options.icon, iconSize, text);
        x += iconSize + kBadgeIconGap;
    }
    const QRectF label = directed(this, QRectF(x, inner.top(), inner.right() - x, inner.height()), width());
    drawOneLine(painter, label, shownLabel(), uiFont(m_options.fontSize, QFont::Bold), text, layoutDirection());
}

// ---------------------------------------------------------------- metadata pill

namespace {
constexpr qreal kPillPadH = 9;
constexpr qreal kPillPadV = 4.5;
constexpr qreal kItemGap = 3;
constexpr qreal kSeparatorSize = 10;
constexpr qreal kSeparatorSpace = 5;
const QString kSeparator = QStringLiteral("|");

QFont itemFont(const AppMetadataPill::Item &item, qreal fontSize)
{
    // An item with its own colour is set in bold. measure() and paintEvent() both take the font
    // from here, so the measured widths match the drawn text.
    return uiFont(fontSize, item.color ? QFont::Bold : QFont::Medium);
}
} // namespace

// Finds the common row height first, then walks x through the items. At a font size of 10.5 the
// icon is 11 wide: the first slot starts at 9 and its text at 9 + 11 + 3 = 23. If that text is 40
// wide, x reaches 63 and the separator starts at 68. Icon slots and texts get one entry per item,
// in item order, which paintEvent() relies on when it indexes them; separators get one fewer.
AppMetadataPill::Geometry AppMetadataPill::measure(const QList<Item> &items, qreal fontSize)
{
    Geometry g;
    const qreal iconSize = fontSize + 0.5;
    const QFontMetricsF separator(uiFont(kSeparatorSize));
    qreal rowHeight = 0;
    for (const Item &item : items)
        rowHeight = qMax(rowHeight, qMax(iconSize, QFontMetricsF(itemFont(item, fontSize)).height()));
    // A single item has no separator, so the separator's font must not raise the row then.
    if (items.size() > 1)
        rowHeight = qMax(rowHeight, separator.height());

    qreal x = kPillPadH;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            x += kSeparatorSpace;
            const qreal w = separator.horizontalAdvance(kSeparator);
            g.separators.append(QRectF(x, kPillPadV, w, rowHeight));
            x += w + kSeparatorSpace;
        }
        g.iconSlots.append(QRectF(x, kPillPadV, iconSize, rowHeight));
        x += iconSize + kItemGap;
        const qreal w = QFontMetricsF(itemFont(items[i], fontSize)).horizontalAdvance(items[i].text);
        g.texts.append(QRectF(x, kPillPadV, w, rowHeight));
        x += w;
    }
    g.size = QSizeF(x + kPillPadH, rowHeight + 2 * kPillPadV);
    return g;
}

qreal AppMetadataPill::scaleFor(qreal naturalWidth, qreal available)
{
    if (naturalWidth <= 0)
        return 1;
    // A pill of 200 in 150 gets 0.75; in 300 the ratio of 1.5 is capped at 1. An empty width gives
    // 0.
    return qBound(0.0, available / naturalWidth, 1.0);
}

AppMetadataPill::AppMetadataPill(QList<Item> items, qreal fontSize, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_fontSize(fontSize), m_geometry(measure(m_items, fontSize))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize AppMetadataPill::sizeHint() const
{
    return QSize(int(std::ceil(m_geometry.size.width())), int(std::ceil(m_geometry.size.height())));
}

QSize AppMetadataPill::minimumSizeHint() const
{
    // Scaling can absorb any shortage, so the strip never forces its parent to be wider.
    return QSize(0, 0);
}

int AppMetadataPill::heightForWidth(int width) const
{
    // The height shrinks along with the width: a natural 200 x 24 pill given 150 asks for 18.
    return int(std::ceil(m_geometry.size.height() * scaleFor(m_geometry.size.width(), width)));
}

QRectF AppMetadataPill::pillRect() const
{
    const qreal scale = currentScale();
    const QSizeF size = m_geometry.size * scale;
    const qreal x = layoutDirection() == Qt::RightToLeft ? width() - size.width() : 0;
    // Spare height is split evenly above and below the pill.
    return QRectF(QPointF(x, (height() - size.height()) / 2), size);
}

void AppMetadataPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF pill = pillRect();
    // The move comes before the scaling, so it counts in widget pixels; everything drawn
    // afterwards is in the pill's natural units. That is why the mirroring below uses w, the
    // natural width, and not width().
    painter.translate(pill.topLeft());
    painter.scale(currentScale(), currentScale());
    const qreal w = m_geometry.size.width();
    const QRectF box(QPointF(0, 0), m_geometry.size);
    GlassPainting::paintRoundedBox(painter, box, 20, withOpacity(AppPalette::white, 5),
                                   withOpacity(AppPalette::white, 7), 1);
    const Qt::LayoutDirection direction = layoutDirection();
    for (const QRectF &separator : m_geometry.separators)
        drawOneLine(painter, directed(this, separator, w), kSeparator, uiFont(kSeparatorSize),
                    withOpacity(AppPalette::white, 24), direction);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const QRectF slot = directed(this, m_geometry.iconSlots[i], w);
        if (!item.icon.isEmpty())
            GlassPainting::paintIcon(painter, slot.center(), item.icon, m_fontSize + 0.5,
                                     item.color.value_or(withOpacity(AppPalette::white, 60)));
        drawOneLine(painter, directed(this, m_geometry.texts[i], w), item.text, itemFont(item, m_fontSize),
                    item.color.value_or(withOpacity(AppPalette::white, 70)), direction);
    }
}
