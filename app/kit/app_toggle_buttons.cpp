/*
 * Two buttons whose looks are plain Style values and whose changes are blends between two of them.
 * New options go through setOptions(), which stores them, passes the label and tap handler on, and
 * either starts the transition or shows the final look at once. While the transition runs, each
 * tick blends from m_from towards the look of the current options and stores the result in
 * m_current, which contentRow() and paintEvent() read. A change that comes halfway therefore
 * starts from what is on screen.
 */
#include "kit/app_toggle_buttons.h"

#include <QPainter>

#include <cmath>

using GlassPainting::BoxShadow;
using Item = ContentRow::Item;

namespace {

qreal lerpReal(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

// The transition is the owner's child, so whoever looks for the owner's
// running animations finds it.
void setUpTransition(QVariantAnimation &transition, QObject *owner, int ms)
{
    transition.setParent(owner);
    transition.setStartValue(0.0);
    transition.setEndValue(1.0);
    transition.setDuration(ms);
    // Linear, so the tick value is the elapsed share: after 80 of 160 ms it is 0.5.
    transition.setEasingCurve(QEasingCurve::Linear);
}

int ceilSize(qreal value)
{
    // Rounded up, as a size cut down to whole pixels would be too small for the content: 51.2
    // becomes 52.
    return int(std::ceil(value));
}

} // namespace

// ---------------------------------------------------------------- choice chip

AppChoiceChip::Style AppChoiceChip::styleFor(bool selected)
{
    using namespace AppPalette;
    if (selected)
        return Style{withOpacity(violet, 22), QColor::fromRgba(lilac), 1.4, 1, QColor::fromRgba(white), QFont::Bold};
    return Style{withOpacity(white, 5), withOpacity(white, 12), 1, 0, withOpacity(white, 70), QFont::Medium};
}

AppChoiceChip::Style AppChoiceChip::lerp(const Style &from, const Style &to, qreal t)
{
    // Halfway from unselected to selected the border is 1 + 0.4 * 0.5 = 1.2 wide and the shadow is
    // at half its opacity.
    return Style{lerpColor(from.fill, to.fill, t),
                 lerpColor(from.borderColor, to.borderColor, t),
                 lerpReal(from.borderWidth, to.borderWidth, t),
                 lerpReal(from.shadowOpacity, to.shadowOpacity, t),
                 lerpColor(from.labelColor, to.labelColor, t),
                 lerpWeight(from.labelWeight, to.labelWeight, t)};
}

AppChoiceChip::AppChoiceChip(Options options, QWidget *parent) : KitButton(parent), m_options(std::move(options))
{
    m_current = styleFor(m_options.isSelected);
    setUpTransition(m_transition, this, kTransitionMs);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        showStyle(lerp(m_from, styleFor(m_options.isSelected), value.toReal()));
    });
    // The options equal the stored ones here, so nothing counts as changed and the look is shown
    // without a transition.
    setOptions(m_options);
}

void AppChoiceChip::setOptions(Options options)
{
    // Compared before the move below overwrites the old options.
    const bool changed = options.isSelected != m_options.isSelected;
    m_options = std::move(options);
    setAccessibleName(m_options.label);
    setTapHandler(m_options.onTap);
    if (changed) {
        // The blend begins at the look on screen, even midway through an earlier one. start() does
        // nothing on a running animation, hence the stop() first.
        m_from = m_current;
        m_transition.stop();
        m_transition.start();
    } else if (m_transition.state() != QAbstractAnimation::Running) {
        // Skipped while a transition runs: its next tick picks up the new options, and showing the
        // final look here would make it jump.
        showStyle(styleFor(m_options.isSelected));
    }
    updateGeometry();
}

void AppChoiceChip::setSelected(bool selected)
{
    Options options = m_options;
    options.isSelected = selected;
    setOptions(std::move(options));
}

void AppChoiceChip::showStyle(const Style &style)
{
    m_current = style;
    // The shadow itself stays the same; only its opacity changes with the look, from 0 unselected
    // to 1 selected.
    setShadows({BoxShadow{withOpacity(AppPalette::violet, 25), 8, 0, QPointF(0, 2)}}, m_options.borderRadius,
               m_current.shadowOpacity);
    update();
}

ContentRow AppChoiceChip::contentRow() const
{
    ContentRow row;
    row.fit = ContentRow::Fit::ScaleDown;
    row.direction = layoutDirection();
    row.items.append(Item::label(m_options.label, uiFont(11.8, m_current.labelWeight), m_current.labelColor));
    return row;
}

QRectF AppChoiceChip::contentBox() const
{
    return QRectF(rect()).marginsRemoved(m_options.padding);
}

QSize AppChoiceChip::sizeHint() const
{
    // Measured in the selected weight, so that selecting never needs more room.
    ContentRow row = contentRow();
    // contentRow() puts the label at index 0; only its font differs from what is painted.
    row.items[0].font = uiFont(11.8, QFont::Bold);
    const QSizeF natural = row.naturalSize();
    const QMarginsF &p = m_options.padding;
    return QSize(ceilSize(natural.width() + p.left() + p.right()), ceilSize(natural.height() + p.top() + p.bottom()));
}

QSize AppChoiceChip::minimumSizeHint() const
{
    const QMarginsF &p = m_options.padding;
    // The width may shrink to the padding alone, 12 by default, as the row is set to scale down;
    // the height may not.
    return QSize(ceilSize(p.left() + p.right()), sizeHint().height());
}

void AppChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal radius = m_options.borderRadius;
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), radius, m_current.fill, m_current.borderColor,
                                   m_current.borderWidth);
    // The ink goes over the fill and under the label.
    paintInk(painter, radius);
    contentRow().paint(painter, contentBox());
}

// ---------------------------------------------------------------- editor tool

AppEditorToolButton::Style AppEditorToolButton::styleFor(bool enabled, bool active)
{
    using namespace AppPalette;
    if (enabled && active)
        return Style{QColor::fromRgba(white), QColor::fromRgba(0xFF351B52), QColor::fromRgba(0xFF221035),
                     withOpacity(lilac, 65), 1.2, QFont::Bold};
    if (enabled)
        return Style{QColor::fromRgba(optionText), withOpacity(white, 5), withOpacity(white, 5),
                     withOpacity(white, 12), 1, QFont::DemiBold};
    // Without a handler the colours are the same whether active or not; only the label weight
    // still tells the two apart.
    return Style{withOpacity(white, 24), withOpacity(white, 2), withOpacity(white, 2), withOpacity(white, 10), 1,
                 active ? QFont::Bold : QFont::DemiBold};
}

AppEditorToolButton::Style AppEditorToolButton::lerp(const Style &from, const Style &to, qreal t)
{
    return Style{lerpColor(from.content, to.content, t),         lerpColor(from.fillStart, to.fillStart, t),
                 lerpColor(from.fillEnd, to.fillEnd, t),         lerpColor(from.borderColor, to.borderColor, t),
                 lerpReal(from.borderWidth, to.borderWidth, t), lerpWeight(from.labelWeight, to.labelWeight, t)};
}

AppEditorToolButton::AppEditorToolButton(Options options, QWidget *parent)
    : KitButton(parent), m_options(std::move(options))
{
    m_current = target();
    setUpTransition(m_transition, this, kTransitionMs);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_current = lerp(m_from, target(), value.toReal());
        update();
    });
    setOptions(m_options);
}

AppEditorToolButton::Style AppEditorToolButton::target() const
{
    // A button counts as enabled when it has a tap handler; there is no separate flag.
    return styleFor(bool(m_options.onTap), m_options.isActive);
}

void AppEditorToolButton::setOptions(Options options)
{
    // Swapping one handler for another is no change of look; gaining or losing one is, and
    // animates like a change of isActive.
    const bool changed = options.isActive != m_options.isActive || bool(options.onTap) != bool(m_options.onTap);
    m_options = std::move(options);
    setAccessibleName(m_options.label);
    setTapHandler(m_options.onTap);
    setFixedHeight(m_options.height);
    if (changed) {
        m_from = m_current;
        m_transition.stop();
        m_transition.start();
    } else if (m_transition.state() != QAbstractAnimation::Running) {
        m_current = target();
    }
    updateGeometry();
    update();
}

void AppEditorToolButton::setActive(bool active)
{
    Options options = m_options;
    options.isActive = active;
    setOptions(std::move(options));
}

ContentRow AppEditorToolButton::contentRow() const
{
    ContentRow row;
    row.fit = ContentRow::Fit::ScaleDown;
    row.direction = layoutDirection();
    const bool label = !m_options.label.isEmpty();
    // The icon shares its colour with the label and is 19 rather than 15 when it stands alone.
    row.items.append(Item::icon(m_options.icon, label ? 15 : 19, m_current.content));
    if (label)
        row.items.append(Item::label(m_options.label, uiFont(11.5, m_current.labelWeight), m_current.content, 5));
    return row;
}

void AppEditorToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    const qreal radius = m_options.borderRadius;
    GlassPainting::paintRoundedBox(painter, box, radius,
                                   GlassPainting::horizontalGradient(box, {m_current.fillStart, m_current.fillEnd}),
                                   m_current.borderColor, m_current.borderWidth);
    paintInk(painter, radius);
    contentRow().paint(painter, contentBox());
}
