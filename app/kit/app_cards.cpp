/*
 * Draws two card containers and a tappable tile built on one of them. A container lays out its
 * child inside margin plus padding but paints its box inside the margin alone, so the margin stays
 * clear. Colours are worked out from the options when the card is built, and again when the glass
 * card's look changes. The glass card's shadows lie on a separate layer below it, which must be
 * resized and repainted together with the card.
 */
#include "kit/app_cards.h"

#include "kit/app_pills.h"
#include "platform/app_fonts.h"
#include "kit/tap_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using GlassPainting::BoxShadow;

namespace {

// Passing the owner to the constructor installs the layout on it, so the owner must not have a
// layout yet. Adding the child makes it a child widget of the owner, which then deletes it.
QVBoxLayout *wrap(QWidget *owner, QWidget *child, QMargins margins)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
    return layout;
}

QPainterPath roundedPath(const QRectF &box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

// ---------------------------------------------------------------- glass card

AppGlassCard::Style AppGlassCard::styleFor(const Options &options)
{
    using namespace AppPalette;
    Style style;
    if (options.accentColor) {
        const QColor accent = *options.accentColor;
        // The accent is blended into the card colour first and the result made 85 percent opaque,
        // so the tint becomes part of the colour while the backdrop still shows through.
        style.gradient = {withOpacity(alphaBlend(withOpacity(accent, 14), QColor::fromRgba(cardStop1)), 85),
                          withOpacity(cardStop2, 80), withOpacity(cardStop3, 90)};
        style.shadows.append(BoxShadow{withOpacity(accent, 14), 18, -2, QPointF(0, 4)});
    } else {
        style.gradient = {withOpacity(cardStop1, 82), withOpacity(cardStop2, 78), withOpacity(cardStop3, 88)};
    }
    // Added with or without an accent, so an accented card has two shadows and a plain one has
    // one.
    style.shadows.append(BoxShadow{withOpacity(black, 22), 18, 0, QPointF(0, 6)});
    // An explicit border colour wins, then the accent at 35 percent, then lilac at 22.
    style.borderColor = options.borderColor   ? *options.borderColor
                        : options.accentColor ? withOpacity(*options.accentColor, 35)
                                              : withOpacity(lilac, 22);
    return style;
}

// Members are initialised in the order the class declares them, so m_options has to come before
// m_style and m_tap, which read it. The parameter itself is already moved from by then.
AppGlassCard::AppGlassCard(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)), m_style(styleFor(m_options)),
      m_tap(new TapSurface(this, m_options.onTap))
{
    // With a margin of 4 and a padding of 12 the child starts 16 in, while the painted box starts
    // at 4.
    wrap(this, child, m_options.margin + m_options.padding);
    // Attached after m_style is set, since shadowReach depends on it. The callback reads options
    // and style at paint time, so setLook can change the shadows without attaching a new layer.
    m_shadowLayer = OverflowLayer::attach(this, OverflowLayer::Stacking::Below, shadowReach(),
                                          [this](QPainter &painter, const QRectF &r) {
                                              const QRectF box = r.marginsRemoved(QMarginsF(m_options.margin));
                                              GlassPainting::paintBoxShadows(painter, box, m_options.borderRadius,
                                                                             m_style.shadows);
                                          });
}

QMargins AppGlassCard::shadowReach() const
{
    // Rounded up because the layer takes whole pixels: a reach of 16.2 becomes 17, where cutting
    // it to 16 would clip the shadow's soft edge.
    const QMarginsF reach = GlassPainting::shadowExtent(m_style.shadows);
    return QMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                    int(std::ceil(reach.bottom())));
}

void AppGlassCard::setLook(std::optional<QColor> accentColor, std::optional<QColor> borderColor)
{
    // Two unset optionals compare equal, so repeating the same look costs no repaint.
    if (accentColor == m_options.accentColor && borderColor == m_options.borderColor)
        return;
    m_options.accentColor = accentColor;
    m_options.borderColor = borderColor;
    m_style = styleFor(m_options);
    // Must follow the new m_style: an accent adds a second shadow, which can change the reach. The
    // layer and the card paint separately, so both get an update.
    m_shadowLayer->setExtent(shadowReach());
    m_shadowLayer->update();
    update();
}

bool AppGlassCard::isTappable() const
{
    return m_tap->isEnabled();
}

void AppGlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = cardRect();
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius,
                                   GlassPainting::diagonalGradient(box, m_style.gradient), m_style.borderColor,
                                   m_style.borderWidth);
    // Drawn after the box, or the fill would cover it. Child widgets paint after their parent, so
    // the content stays on top.
    m_tap->paint(painter, roundedPath(box, m_options.borderRadius));
}

// ---------------------------------------------------------------- sub card

AppSubCard::Style AppSubCard::styleFor(const Options &options)
{
    // The tint affects the fill alone; an unset border falls back to lilac whatever the tint.
    const QColor tint = options.tintColor.value_or(QColor::fromRgba(AppPalette::violet));
    return Style{{withOpacity(tint, 8), withOpacity(AppPalette::white, 3)},
                 options.borderColor.value_or(withOpacity(AppPalette::lilac, 16)),
                 1};
}

AppSubCard::AppSubCard(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_child(child), m_options(std::move(options)), m_style(styleFor(m_options))
{
    wrap(this, child, m_options.margin + m_options.padding);
}

void AppSubCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = rect().marginsRemoved(m_options.margin);
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius,
                                   GlassPainting::diagonalGradient(box, m_style.gradient), m_style.borderColor,
                                   m_style.borderWidth);
}

// ---------------------------------------------------------------- option tile

namespace {
constexpr qreal kTileRadius = 14;
}

AppOptionTile::AppOptionTile(Options options, QWidget *parent) : QWidget(parent)
{
    // Created without a parent; the sub card adopts it below.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    AppIconAvatar::Options avatar;
    avatar.icon = options.icon;
    avatar.color = options.color;
    avatar.size = 38;
    avatar.iconSize = 19;
    avatar.borderRadius = 11;
    rowLayout->addWidget(new AppIconAvatar(avatar), 0, Qt::AlignVCenter);
    rowLayout->addSpacing(12);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Captures by reference, so it must not outlive the constructor. m_lines ends up with title,
    // subtitle and, if there is one, the warning, in that order.
    auto addLine = [&](const QString &text, const TextStyle &style, int gapBefore) {
        if (gapBefore > 0)
            column->addSpacing(gapBefore);
        QLabel *label = plainLabel(text, style);
        // Long text wraps and makes the tile taller instead of being cut.
        label->setWordWrap(true);
        column->addWidget(label);
        m_lines.append(label);
    };
    addLine(options.title, TextStyle{QColor::fromRgba(AppPalette::white), 13, QFont::Bold}, 0);
    addLine(options.subtitle, TextStyle{QColor::fromRgba(AppPalette::optionText), 11.5}, 3);
    if (!options.warning.isEmpty())
        addLine(options.warning, TextStyle{options.warningColor, 10.8, QFont::DemiBold}, 3);
    // The stretch of 1 gives the text all spare width; the avatar and the chevron have none.
    rowLayout->addLayout(column, 1);
    rowLayout->addSpacing(6);

    // Forward in right-to-left is to the left: the glyph is drawn as it is.
    auto *chevron = new QLabel(QString(AppFonts::iconGlyph(QStringLiteral("chevron_left"))));
    chevron->setFont(iconFont(20));
    chevron->setFixedSize(20, 20);
    chevron->setAlignment(Qt::AlignCenter);
    QPalette palette = chevron->palette();
    palette.setColor(QPalette::WindowText, withOpacity(AppPalette::white, 30));
    chevron->setPalette(palette);
    rowLayout->addWidget(chevron, 0, Qt::AlignVCenter);

    AppSubCard::Options card;
    card.padding = QMargins(12, 11, 12, 11);
    card.borderRadius = kTileRadius;
    card.borderColor = withOpacity(options.color, 28);
    card.tintColor = options.color;
    m_card = new AppSubCard(row, card);
    wrap(this, m_card, QMargins());
    // The handler is moved out last, when nothing else needs the options.
    m_tap = new TapSurface(this, std::move(options.onTap));
}

void AppOptionTile::paintEvent(QPaintEvent *)
{
    // The ink lies on the tile's own surface, under the sub card's faint glass.
    QPainter painter(this);
    // Uses the same radius as the sub card, so the corners of ink and glass match.
    m_tap->paint(painter, roundedPath(QRectF(rect()), kTileRadius));
}
