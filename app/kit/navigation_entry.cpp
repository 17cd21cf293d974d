/*
 * Builds a navigation row from a glyph, a label, a dot, a badge and an optional arrow, and paints
 * its selected background. The selection and the badge are set independently, and both setters end
 * in followBadge, which decides from the two whether the dot shows. The row paints its background
 * and the tap surface, and its child widgets draw themselves over that.
 */
#include "kit/navigation_entry.h"

#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/tap_surface.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {
// Opaque colours with alpha in the top byte. setSelected uses kGlyph and kLabel for a row at rest,
// and kSelectedGlyph with white for the chosen one.
constexpr QRgb kSelectedGlyph = 0xFFC4B5FD;
constexpr QRgb kLabel = 0xFFCBD5E1;
constexpr QRgb kGlyph = 0xFF94A3B8;
} // namespace

// The box behind NavigationEntry's badge. It is hidden while there is no badge, so the layout
// gives it no room.
class NavigationBadgeLabel : public QWidget
{
public:
    explicit NavigationBadgeLabel(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hide();
    }

    const std::optional<NavigationBadge> &badge() const { return m_badge; }

    void setBadge(std::optional<NavigationBadge> badge)
    {
        if (badge == m_badge)
            return;
        m_badge = std::move(badge);
        setVisible(m_badge.has_value());
        // Another text needs another width, so the layout has to ask for the size hint again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        if (!m_badge)
            return QSize(0, 0);
        // Must be the font paintEvent draws with, or the text will not fit. An advance of 23.4
        // gives 24 + 12 = 36, which leaves 6 on each side.
        const QFontMetricsF metrics(uiFont(10, QFont::Bold));
        return QSize(qCeil(metrics.horizontalAdvance(m_badge->text)) + 12, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_badge)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border = m_badge->bordered ? withOpacity(AppPalette::white, 18) : QColor(Qt::transparent);
        GlassPainting::paintRoundedBox(painter, QRectF(rect()), 8, m_badge->color, border, m_badge->bordered ? 1 : 0);
        painter.setFont(uiFont(10, QFont::Bold));
        painter.setPen(QColor::fromRgba(AppPalette::white));
        painter.drawText(rect(), Qt::AlignCenter, m_badge->text);
    }

private:
    std::optional<NavigationBadge> m_badge;
};

GlowDot::GlowDot(qreal diameter, bool glow, QWidget *parent) : QWidget(parent), m_diameter(diameter), m_glow(glow)
{
    // The halo adds 4 on each side: a dot of 5 takes 13 with the glow and 5 without.
    const int edge = qCeil(diameter + (glow ? 8 : 0));
    setFixedSize(edge, edge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlowDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF center = QRectF(rect()).center();
    if (m_glow) {
        QRadialGradient glow(center, width() / 2.0);
        glow.setColorAt(0, withOpacity(AppPalette::violet, 60));
        glow.setColorAt(1, Qt::transparent);
        painter.setBrush(glow);
        // The halo goes first so that the solid dot covers its centre; it fades out exactly at the
        // widget's edge.
        painter.drawEllipse(center, width() / 2.0, width() / 2.0);
    }
    painter.setBrush(QColor::fromRgba(AppPalette::violet));
    painter.drawEllipse(center, m_diameter / 2, m_diameter / 2);
}

NavigationEntry::NavigationEntry(Options options, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setAccessibleName(m_options.label);
    setFixedHeight(m_options.height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_options.padding, 0, m_options.padding, 0);
    // 12 between the glyph and the label, 6 before what follows the label,
    // so that a badge fits beside a long label.
    row->setSpacing(6);
    m_glyph = new GlyphLabel(m_options.icon, 22, QColor::fromRgba(kGlyph), this);
    row->addWidget(m_glyph);
    row->addSpacing(6);
    m_label = new QLabel(m_options.label, this);
    // Without this QLabel would guess the format, and a label that looks like markup would be
    // rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    row->addWidget(m_label);
    m_dot = new GlowDot(5, false, this);
    row->addWidget(m_dot);
    m_badge = new NavigationBadgeLabel(this);
    row->addWidget(m_badge);
    // The stretch takes the spare width, which keeps the items before it together and pushes the
    // arrow to the far edge.
    row->addStretch(1);
    if (m_options.forwardArrow) {
        // A forward arrow points to the left in right-to-left.
        auto *arrow = new GlyphLabel(QStringLiteral("arrow_forward_ios"), 13, withOpacity(AppPalette::white, 35), this);
        arrow->setMirrored(QGuiApplication::layoutDirection() == Qt::RightToLeft);
        row->addWidget(arrow);
    }
    m_tap = new TapSurface(this, std::move(onTap));
    // Comes last because it touches the label, glyph, dot and badge. It gives the label its first
    // font and colour and hides the dot.
    setSelected(false);
}

void NavigationEntry::setSelected(bool selected)
{
    // There is no early return for an unchanged value: the constructor passes false while
    // m_selected is already false and needs the styling done.
    m_selected = selected;
    m_label->setFont(uiFont(m_options.labelSize, selected ? QFont::Bold : QFont::Medium));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(selected ? AppPalette::white : kLabel));
    m_label->setPalette(palette);
    m_glyph->setColor(QColor::fromRgba(selected ? kSelectedGlyph : kGlyph));
    followBadge();
    update();
}

void NavigationEntry::followBadge()
{
    // The badge stands in the dot's place: the chosen entry has its own look.
    m_dot->setVisible(m_selected && !m_badge->badge());
}

const std::optional<NavigationBadge> &NavigationEntry::badge() const
{
    return m_badge->badge();
}

void NavigationEntry::setBadge(std::optional<NavigationBadge> badge)
{
    // The badge must be stored before followBadge reads it. An empty optional removes the badge
    // and brings the dot back on a selected row.
    m_badge->setBadge(std::move(badge));
    followBadge();
}

void NavigationEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        const QLinearGradient fill = GlassPainting::horizontalGradient(
            box, {withOpacity(AppPalette::violet, 10), withOpacity(AppPalette::violet, 30)});
        GlassPainting::paintRoundedBox(painter, box, m_options.radius, fill, withOpacity(AppPalette::violet, 45), 1);
    }
    // The tap surface is painted after the fill, so its effect lies on top, and it is given the
    // same rounded shape to paint within.
    QPainterPath clip;
    clip.addRoundedRect(box, m_options.radius, m_options.radius);
    m_tap->paint(painter, clip);
}
