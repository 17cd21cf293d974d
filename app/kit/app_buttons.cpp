/*
 * Implements six push buttons on one base, KitButton. New options are stored first; from them come
 * the accessible name, the tap handler and the size, and for some buttons a derived style, shadows
 * and the state of a spinner. Painting then reads what was stored and works from back to front:
 * box and gloss where the button has them, then the ink, then the content row. The row is built
 * afresh from the stored options for that purpose, so a change shows after the repaint that
 * applySize requests.
 */
#include "kit/app_buttons.h"

#include "kit/tap_surface.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using GlassPainting::BoxShadow;
using Item = ContentRow::Item;

namespace {

// The ink of buttons whose foreground colours their hover and press.
InkTheme foregroundInk(const QColor &foreground)
{
    // Both shades come from the label's own colour, at 8 and 12 percent, so a new foreground
    // colour needs a new ink theme.
    return InkTheme{withOpacity(foreground, 8), withOpacity(foreground, 12)};
}

// A pointer-transparent gloss over the fill: a vertical gradient from top
// through mid (at 45%) to transparent.
void paintGloss(QPainter &painter, const QRectF &box, const QPainterPath &clip, const QList<QColor> &stops)
{
    // The gradient line runs down the left edge, so the colour changes with height alone. In a box
    // 40 high the middle stop lies 18 below the top.
    QLinearGradient gloss(box.topLeft(), box.bottomLeft());
    // value() gives a default QColor for an index past the end where operator[] would be out of
    // bounds. Stops beyond the third are ignored.
    gloss.setColorAt(0, stops.value(0));
    gloss.setColorAt(0.45, stops.value(1));
    gloss.setColorAt(1, stops.value(2));
    painter.save();
    // IntersectClip narrows a clip the painter already has instead of replacing it. The save and
    // restore around it keep the rounded clip from reaching the ink and content painted next.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(box, gloss);
    painter.restore();
}

QList<QColor> glossStops(qreal topPercent, qreal midPercent)
{
    // The last stop has zero alpha, so the gloss fades out completely at the bottom edge.
    return {withOpacity(AppPalette::white, topPercent), withOpacity(AppPalette::white, midPercent),
            QColor(255, 255, 255, 0)};
}

// Fixes the height and, given one, the width; without a width the button
// takes the horizontal policy given.
void applySize(QWidget *button, int height, std::optional<int> width, QSizePolicy::Policy horizontal)
{
    button->setFixedHeight(height);
    if (width) {
        button->setFixedWidth(*width);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        // setFixedWidth pins both the minimum and the maximum, so both are released here.
        // Otherwise a button that once had a width would stay at it after new options without one.
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        button->setSizePolicy(horizontal, QSizePolicy::Fixed);
    }
    // The setters above do nothing when their values are unchanged, yet the label or a colour may
    // be new. The layout is therefore told to ask for the size again, and a repaint is scheduled.
    button->updateGeometry();
    button->update();
}

} // namespace

// ---------------------------------------------------------------- outlined

namespace {
constexpr qreal kOutlinedPadding = 12;
}

AppOutlinedButton::AppOutlinedButton(Options options, QWidget *parent) : KitButton(parent)
{
    // Construction and later changes share one path, so a new option needs handling in setOptions
    // alone.
    setOptions(std::move(options));
}

void AppOutlinedButton::setOptions(Options options)
{
    // Must come first: the calls below read m_options, and the parameter is moved from after this
    // line.
    m_options = std::move(options);
    setAccessibleName(m_options.label);
    tapSurface()->setInk(foregroundInk(m_options.labelColor));
    setTapHandler(m_options.onTap);
    applySize(this, m_options.height, std::nullopt, QSizePolicy::Expanding);
}

ContentRow AppOutlinedButton::contentRow() const
{
    ContentRow row;
    // The direction is read when the row is built, so switching between left-to-right and
    // right-to-left needs no new options.
    row.direction = layoutDirection();
    if (!m_options.icon.isEmpty())
        row.items.append(Item::icon(m_options.icon, 18, m_options.labelColor));
    // The gap of 8 separates the label from an icon before it. A lone label gets 0, or it would
    // carry empty space in front.
    row.items.append(Item::label(m_options.label, uiFont(13, QFont::DemiBold), m_options.labelColor,
                                 m_options.icon.isEmpty() ? 0 : 8));
    return row;
}

qreal AppOutlinedButton::horizontalPadding() const
{
    return kOutlinedPadding;
}

void AppOutlinedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a brush just the outline is drawn, and whatever lies behind the button shows through
    // its inside.
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), m_options.borderRadius, Qt::NoBrush,
                                   m_options.borderColor, 1);
    paintInk(painter, m_options.borderRadius);
    contentRow().paint(painter, contentBox());
}

// ---------------------------------------------------------------- text

namespace {
constexpr int kTextButtonHeight = 40;
constexpr int kTextButtonMinWidth = 64;
constexpr qreal kTextButtonPadding = 12;
} // namespace

AppTextButton::AppTextButton(Options options, QWidget *parent) : KitButton(parent)
{
    setOptions(std::move(options));
}

void AppTextButton::setOptions(Options options)
{
    m_options = std::move(options);
    setAccessibleName(m_options.label);
    tapSurface()->setInk(foregroundInk(m_options.color));
    setTapHandler(m_options.onTap);
    applySize(this, kTextButtonHeight, std::nullopt, QSizePolicy::Preferred);
    // Has to follow applySize, which resets the minimum width to 0 when no width is given. In the
    // other order the floor of 64 would be lost.
    setMinimumWidth(kTextButtonMinWidth);
}

ContentRow AppTextButton::contentRow() const
{
    ContentRow row;
    row.direction = layoutDirection();
    row.items.append(Item::label(m_options.label, uiFont(m_options.fontSize, m_options.fontWeight), m_options.color));
    return row;
}

qreal AppTextButton::horizontalPadding() const
{
    return kTextButtonPadding;
}

void AppTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // There is no box here, so the ink alone shows the button's shape. Half the height as radius
    // makes it a full pill: 40 high gives 20.
    paintInk(painter, height() / 2.0);
    contentRow().paint(painter, contentBox());
}

// ---------------------------------------------------------------- glass

namespace {
constexpr qreal kGlassPadding = 16;
}

// Shadow, fill and border are one colour at different opacities, so a new accent needs a change of
// options.color alone. The foreground is not derived from it and has to be chosen to read well on
// the tint.
AppGlassButton::Style AppGlassButton::styleFor(const Options &options)
{
    const QColor c = options.color;
    return Style{{BoxShadow{withOpacity(c, 28), 18, -2, QPointF(0, 4)}},
                 {withOpacity(c, 26), withOpacity(c, 12)},
                 withOpacity(c, 55),
                 1.2};
}

AppGlassButton::AppGlassButton(Options options, QWidget *parent)
    : KitButton(parent), m_options(std::move(options)), m_spinner(new KitSpinner(this))
{
    // The spinner is created in the initializer list because apply uses it at once.
    apply();
}

void AppGlassButton::setOptions(Options options)
{
    m_options = std::move(options);
    apply();
}

void AppGlassButton::setLoading(bool loading)
{
    // The handler stays in m_options while loading and is merely withheld by apply, so
    // setLoading(false) brings the taps back without the owner passing it again.
    m_options.isLoading = loading;
    apply();
}

void AppGlassButton::apply()
{
    // Computed before the rest because setShadows below takes its list from m_style.
    m_style = styleFor(m_options);
    // The loading label replaces the name while loading, provided there is one. With label "Save"
    // and loading label "Saving" the name becomes "Saving"; with an empty loading label it stays
    // "Save".
    setAccessibleName(m_options.isLoading && !m_options.loadingLabel.isEmpty() ? m_options.loadingLabel
                                                                               : m_options.label);
    // An empty function takes the taps away, and the ink with them.
    setTapHandler(m_options.isLoading ? std::function<void()>() : m_options.onTap);
    setShadows(m_style.shadows, m_options.borderRadius);
    m_spinner->setRunning(m_options.isLoading);
    applySize(this, m_options.height, m_options.width, QSizePolicy::Expanding);
}

ContentRow AppGlassButton::contentRow() const
{
    ContentRow row;
    row.direction = layoutDirection();
    const QColor fg = m_options.foregroundColor;
    const QFont font = uiFont(15, QFont::Bold, m_options.isLoading ? 0 : 0.3);
    // While loading, the icon and the normal label are left out. An empty loading label leaves the
    // spinner standing alone.
    if (m_options.isLoading) {
        row.items.append(Item::spinner(18, fg));
        if (!m_options.loadingLabel.isEmpty())
            row.items.append(Item::label(m_options.loadingLabel, font, fg, 10));
        return row;
    }
    row.items.append(Item::label(m_options.label, font, fg));
    // Appended after the label, so the gap of 8 belongs to the icon and vanishes with it.
    if (!m_options.icon.isEmpty())
        row.items.append(Item::icon(m_options.icon, 19, fg, 8));
    return row;
}

qreal AppGlassButton::horizontalPadding() const
{
    return kGlassPadding;
}

void AppGlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius,
                                   GlassPainting::diagonalGradient(box, m_style.fill), m_style.borderColor,
                                   m_style.borderWidth);
    paintInk(painter, m_options.borderRadius);
    // The spinner item in the row holds just a size and a colour, so the button's own spinner is
    // passed along for drawing it.
    contentRow().paint(painter, contentBox(), m_spinner);
}

// ---------------------------------------------------------------- pill

namespace {
constexpr qreal kPillRadius = 12;
constexpr qreal kPillPadding = 10;
} // namespace

AppPillButton::Style AppPillButton::styleFor(const Options &options)
{
    const QColor c = options.color;
    // rgba() includes the alpha channel, so a half-transparent violet does not match and is
    // treated like any other colour.
    const bool violet = c.rgba() == AppPalette::violet;
    // Violet reads better as lilac on its own glass.
    const QColor tinted = violet ? QColor::fromRgba(AppPalette::lilac) : c;
    Style style;
    // Label and icon fall back separately: giving one colour leaves the other at the tint.
    style.labelColor = options.labelColor.value_or(tinted);
    style.iconColor = options.iconColor.value_or(tinted);
    // A given fillColor is used as it stands, with no opacity applied. Without one, violet ends in
    // a fixed colour at 12 percent, and other colours end in themselves at 8. Fill, border and
    // shadow start from c, not from the lilac used for the text.
    const QColor end = options.fillColor.value_or(violet ? withOpacity(0xFF7C3AED, 12) : withOpacity(c, 8));
    style.fill = {withOpacity(c, 24), end};
    style.borderColor = withOpacity(c, 50);
    style.shadows = {BoxShadow{withOpacity(c, 18), 10, 0, QPointF(0, 2)}};
    return style;
}

AppPillButton::AppPillButton(Options options, QWidget *parent) : KitButton(parent), m_options(std::move(options))
{
    apply();
}

void AppPillButton::setOptions(Options options)
{
    m_options = std::move(options);
    apply();
}

void AppPillButton::apply()
{
    m_style = styleFor(m_options);
    setAccessibleName(m_options.label);
    setTapHandler(m_options.onTap);
    setShadows(m_style.shadows, kPillRadius);
    // Preferred lets the layout stretch or shrink the pill around its size hint without competing
    // for spare room as the Expanding buttons do.
    applySize(this, m_options.height, m_options.width, QSizePolicy::Preferred);
}

ContentRow AppPillButton::contentRow() const
{
    ContentRow row;
    row.direction = layoutDirection();
    // Colours are read from m_style, where the fallbacks are already resolved; the ones in
    // m_options may be unset.
    row.items.append(Item::label(m_options.label, uiFont(m_options.fontSize, QFont::Bold), m_style.labelColor));
    if (!m_options.icon.isEmpty())
        row.items.append(Item::icon(m_options.icon, 16, m_style.iconColor, 7));
    return row;
}

qreal AppPillButton::horizontalPadding() const
{
    return kPillPadding;
}

void AppPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    GlassPainting::paintRoundedBox(painter, box, kPillRadius, GlassPainting::diagonalGradient(box, m_style.fill),
                                   m_style.borderColor, m_style.borderWidth);
    // Painted before the ink and the label, so the white sheen does not wash over them.
    paintGloss(painter, box, boxPath(kPillRadius), glossStops(20, 4));
    paintInk(painter, kPillRadius);
    contentRow().paint(painter, contentBox());
}

// ---------------------------------------------------------------- luxury

namespace {
constexpr qreal kLuxuryPadding = 12;
}

AppLuxuryButton::Style AppLuxuryButton::styleFor(const Options &options)
{
    using namespace AppPalette;
    Style style;
    // An empty std::function converts to false. This one flag decides the shadows, fill, border
    // and default text colour below, and whether apply installs the handler.
    style.enabled = bool(options.onTap) && !options.isLoading;
    const bool subtle = options.isSubtle;
    // Danger replaces color and secondColor but not labelColor or iconColor, which still win
    // further down. It combines with subtle.
    if (options.isDanger) {
        style.mainColor = QColor::fromRgba(red);
        style.secondColor = QColor::fromRgba(0xFF991B1B);
    } else {
        style.mainColor = options.color;
        style.secondColor = options.secondColor.value_or(QColor::fromRgba(subtle ? cardStop3 : 0xFF7C3AED));
    }
    const QColor main = style.mainColor;
    // Disabled is tested before subtle, so a disabled subtle button gets white at 38 percent and
    // not its main colour. This dims the defaults alone: an explicit label or icon colour keeps
    // its strength.
    const QColor defaultForeground = !style.enabled ? withOpacity(white, 38) : subtle ? main : QColor::fromRgba(white);
    style.labelColor = options.labelColor.value_or(defaultForeground);
    style.iconColor = options.iconColor.value_or(defaultForeground);

    if (style.enabled) {
        // The cast is needed because brace initialization refuses to narrow an int chosen at run
        // time to a floating-point value. When disabled, the list stays empty.
        style.shadows.append(
            BoxShadow{withOpacity(main, subtle ? 16 : 35), qreal(subtle ? 10 : 16), -1, QPointF(0, 3)});
        if (!subtle)
            style.shadows.append(BoxShadow{withOpacity(black, 35), 6, 0, QPointF(0, 2)});
        style.fill = subtle ? QList<QColor>{withOpacity(cardStop1, 78), withOpacity(cardStop2, 68),
                                            withOpacity(main, 14)}
                            : QList<QColor>{withOpacity(main, 88), withOpacity(style.secondColor, 95),
                                            withOpacity(main, 75)};
        style.borderColor = subtle ? withOpacity(main, 50) : withOpacity(white, 32);
    } else {
        style.fill = {withOpacity(white, 5), withOpacity(white, 2)};
        style.borderColor = withOpacity(white, 8);
    }
    style.gloss = subtle ? glossStops(16, 3) : glossStops(28, 6);
    return style;
}

AppLuxuryButton::AppLuxuryButton(Options options, QWidget *parent)
    : KitButton(parent), m_options(std::move(options)), m_spinner(new KitSpinner(this))
{
    apply();
}

void AppLuxuryButton::setOptions(Options options)
{
    m_options = std::move(options);
    apply();
}

void AppLuxuryButton::setLoading(bool loading)
{
    // Loading also clears style.enabled, so apply switches the button to its disabled look until
    // loading ends.
    m_options.isLoading = loading;
    apply();
}

void AppLuxuryButton::apply()
{
    m_style = styleFor(m_options);
    // The label remains the name during loading, although the row then draws nothing but the
    // spinner.
    setAccessibleName(m_options.label);
    // Going through style.enabled keeps the drawn state and the tappable state in step.
    setTapHandler(m_style.enabled ? m_options.onTap : std::function<void()>());
    setShadows(m_style.shadows, m_options.borderRadius);
    // Follows isLoading and not enabled, so a button without a handler can still show progress.
    m_spinner->setRunning(m_options.isLoading);
    applySize(this, m_options.height, std::nullopt, QSizePolicy::Expanding);
}

ContentRow AppLuxuryButton::contentRow() const
{
    ContentRow row;
    // The other rows here keep the default fit; this one is scaled down when the width is short.
    row.fit = ContentRow::Fit::ScaleDown;
    // The icon stands at the left of the label in either direction.
    row.direction = Qt::LeftToRight;
    if (m_options.isLoading) {
        // Loading implies disabled, so unless labelColor was given the spinner is white at 38
        // percent.
        row.items.append(Item::spinner(18, m_style.labelColor));
        return row;
    }
    const bool icon = !m_options.icon.isEmpty();
    if (icon)
        row.items.append(Item::icon(m_options.icon, 18, m_style.iconColor));
    row.items.append(
        Item::label(m_options.label, uiFont(13.5, QFont::Bold, 0.2), m_style.labelColor, icon ? 8 : 0));
    return row;
}

qreal AppLuxuryButton::horizontalPadding() const
{
    return kLuxuryPadding;
}

void AppLuxuryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    const qreal radius = m_options.borderRadius;
    // The fill is painted alone and the border in a second call after the gloss, so the sheen does
    // not lie over the border. One call for both would put the border underneath.
    GlassPainting::paintRoundedBox(painter, box, radius, GlassPainting::diagonalGradient(box, m_style.fill),
                                   Qt::transparent, 0);
    paintGloss(painter, box, boxPath(radius), m_style.gloss);
    GlassPainting::paintRoundedBox(painter, box, radius, Qt::NoBrush, m_style.borderColor, m_style.borderWidth);
    paintInk(painter, radius);
    contentRow().paint(painter, contentBox(), m_spinner);
}

// ---------------------------------------------------------------- glow action

namespace {
constexpr qreal kGlowPadding = 12;
}

AppGlowActionButton::AppGlowActionButton(Options options, QWidget *parent)
    : KitButton(parent), m_options(std::move(options))
{
    apply();
}

void AppGlowActionButton::setOptions(Options options)
{
    m_options = std::move(options);
    apply();
}

void AppGlowActionButton::apply()
{
    setAccessibleName(m_options.label);
    setTapHandler(m_options.onTap);
    // The border colour is also the source of the glow: 22 percent for the shadow here, 55 percent
    // for the outline in paintEvent. There is no separate style to keep up to date.
    setShadows({BoxShadow{withOpacity(m_options.borderColor, 22), 10, 0, QPointF(0, 3)}}, m_options.borderRadius);
    applySize(this, m_options.height, std::nullopt, QSizePolicy::Preferred);
}

ContentRow AppGlowActionButton::contentRow() const
{
    ContentRow row;
    row.direction = layoutDirection();
    const bool icon = !m_options.icon.isEmpty();
    if (icon)
        row.items.append(Item::icon(m_options.icon, 17, m_options.iconColor));
    // The label is white whatever the options say, so startColor and endColor have to be dark
    // enough for it.
    row.items.append(Item::label(m_options.label, uiFont(13, QFont::Bold), QColor::fromRgba(AppPalette::white),
                                 icon ? 7 : 0));
    return row;
}

qreal AppGlowActionButton::horizontalPadding() const
{
    return kGlowPadding;
}

void AppGlowActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius,
                                   GlassPainting::horizontalGradient(box, {m_options.startColor, m_options.endColor}),
                                   withOpacity(m_options.borderColor, 55), 1.2);
    paintInk(painter, m_options.borderRadius);
    contentRow().paint(painter, contentBox());
}
