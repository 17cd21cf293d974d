/*
 * Builds the dialog panel once from its options and paints it by hand. The constructor stacks the
 * header, the divider, the content and the action bar in one column, with the danger flag choosing
 * the palette used throughout. The panel paints its own fill, glows, sheen and border, while the
 * shadows are painted by a layer attached below it. A tap on the close button goes to the caller's
 * handler if there is one, otherwise to the modal route around the panel. The scrolling body
 * reports its content's full height but accepts less.
 */
#include "kit/app_glass_dialog.h"

#include "kit/app_action_bar.h"
#include "kit/app_button_base.h"
#include "kit/app_navigator.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using GlassPainting::BoxShadow;

namespace {
// Shared by the clip, the border and the shadows, whose corners must coincide.
constexpr qreal kRadius = 24;
constexpr int kPadding = 22;
constexpr qreal kBorderWidth = 1.2;
constexpr qreal kSheenHeight = 85;

// The header badge: the icon on a small gradient tile.
class DialogBadge : public QWidget
{
public:
    DialogBadge(QString icon, const AppGlassDialog::Palette &palette) : m_icon(std::move(icon)), m_palette(palette)
    {
        setFixedSize(42, 42); // the icon at 22 inside 10 of padding
    }

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF box(rect());
        GlassPainting::paintRoundedBox(painter, box, 12,
                                       GlassPainting::horizontalGradient(box, {m_palette.badgeStart, m_palette.badgeEnd}),
                                       m_palette.badgeBorder, 1);
        GlassPainting::paintIcon(painter, box.center(), m_icon, 22, m_palette.iconColor);
    }

private:
    QString m_icon;
    AppGlassDialog::Palette m_palette;
};

// The header's close button: a close icon on a faint tile, with the ink.
class DialogCloseButton : public KitButton
{
public:
    explicit DialogCloseButton(std::function<void()> onTap) : KitButton(nullptr)
    {
        setFixedSize(30, 30); // the icon at 18 inside 6 of padding
        setAccessibleName(QStringLiteral("إغلاق"));
        setTapHandler(std::move(onTap));
    }

protected:
    ContentRow contentRow() const override
    {
        ContentRow row;
        row.items.append(ContentRow::Item::icon(QStringLiteral("close"), 18, withOpacity(AppPalette::white, 70)));
        return row;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        GlassPainting::paintRoundedBox(painter, QRectF(rect()), 8, withOpacity(AppPalette::white, 6),
                                       withOpacity(AppPalette::white, 8), 1);
        // The ink goes above the tile and below the icon, which stays clear during a press.
        paintInk(painter, 8);
        contentRow().paint(painter, contentBox());
    }
};

class DialogDivider : public QWidget
{
public:
    DialogDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(AppPalette::white, 8));
    }
};

QLabel *textLine(const QString &text, const TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText); // titles may come from outside
    label->setWordWrap(true);
    // A plain-text label aligns by its own script; a Latin title still starts
    // at the right of a right-to-left dialog.
    label->setAlignment(QStyle::visualAlignment(QGuiApplication::layoutDirection(), Qt::AlignLeading)
                        | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

void paintGlow(QPainter &painter, const QRectF &circle, const QColor &centre)
{
    QRadialGradient glow(circle.center(), circle.width() / 2);
    // The outer stop is the same colour at alpha 0, so the glow runs out exactly at the circle's
    // edge and leaves no rim.
    QColor clear = centre;
    clear.setAlpha(0);
    glow.setColorAt(0, centre);
    glow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(circle);
}

} // namespace

AppScrollBody::AppScrollBody(QWidget *body, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body follows the viewport's width. With the horizontal bar off, a body wider than the
    // viewport would have no scroll bar to reach its hidden part.
    setWidgetResizable(true);
    setWidget(body);
    viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the body's background fill on; the panel would
    // otherwise be hidden behind it.
    body->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int AppScrollBody::heightForWidth(int width) const
{
    const QWidget *body = widget();
    if (!body)
        return 0;
    const int wanted = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    // The height asked for never falls below the body's own minimum: a body that wants 300 at this
    // width but has a minimum of 320 gets 320.
    return qMax(wanted, qMax(body->minimumSizeHint().height(), body->minimumHeight()));
}

QSize AppScrollBody::sizeHint() const
{
    const QWidget *body = widget();
    const int width = body ? body->sizeHint().width() : 0;
    return QSize(width, heightForWidth(width));
}

QSize AppScrollBody::minimumSizeHint() const
{
    // A zero minimum lets the dialog's layout squeeze this area to the room left, which is when
    // scrolling starts. A larger minimum would hold the panel open by that much.
    return QSize(0, 0);
}

AppGlassDialog::Palette AppGlassDialog::paletteFor(bool isDanger)
{
    using namespace AppPalette;
    if (isDanger) {
        const QColor accent = QColor::fromRgba(red);
        // The values fill Palette by position, here and in the normal look below. Since every
        // field is a QColor, reordering the struct's fields would still compile and silently swap
        // colours.
        return Palette{accent,
                       withOpacity(0xFFEF4444, 45),
                       withOpacity(accent, 30),
                       withOpacity(accent, 32),
                       withOpacity(0xFFB91C1C, 16),
                       withOpacity(red, 40),
                       withOpacity(0xFF991B1B, 20),
                       withOpacity(0xFFF87171, 50),
                       QColor::fromRgba(0xFFFCA5A5),
                       QColor::fromRgba(0xFFFCA5A5)};
    }
    const QColor accent = QColor::fromRgba(violet);
    return Palette{accent,
                   withOpacity(white, 18),
                   withOpacity(accent, 28),
                   withOpacity(accent, 26),
                   withOpacity(0xFF6366F1, 16),
                   withOpacity(violet, 40),
                   withOpacity(lilac, 20),
                   withOpacity(lilac, 40),
                   QColor::fromRgba(lilac),
                   QColor::fromRgba(white)};
}

QList<BoxShadow> AppGlassDialog::shadowsFor(const Palette &palette)
{
    return {BoxShadow{palette.colouredShadow, 36, -2, QPointF(0, 10)},
            BoxShadow{withOpacity(AppPalette::black, 55), 28, 0, QPointF(0, 8)}};
}

QRectF AppGlassDialog::upperGlowRect(QSizeF panel)
{
    // The circle is 200 across and reaches 45 past the right edge and 65 above the top. For a
    // panel 440 wide, x is 440 + 45 - 200 = 285, so it spans 285 to 485.
    return QRectF(panel.width() + 45 - 200, -65, 200, 200);
}

QRectF AppGlassDialog::lowerGlowRect(QSizeF panel)
{
    // The circle is 180 across and reaches 60 past the left edge and 80 below the bottom. For a
    // panel 300 high, y is 300 + 80 - 180 = 200, so it spans 200 to 380.
    return QRectF(-60, panel.height() + 80 - 180, 180, 180);
}

// The palette is chosen from m_options, not from the parameter, which has been moved from by then.
// This relies on m_options being declared before m_palette.
AppGlassDialog::AppGlassDialog(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_palette(paletteFor(m_options.isDanger))
{
    setMaximumWidth(m_options.maxWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_badge = new DialogBadge(m_options.icon, m_palette);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);
    header->addSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = textLine(m_options.title, TextStyle{m_palette.titleColor, 16.5, QFont::Bold, 0.2});
    titles->addWidget(m_title);
    if (!m_options.subtitle.isEmpty()) {
        titles->addSpacing(3);
        m_subtitle = textLine(m_options.subtitle, TextStyle{QColor::fromRgba(AppPalette::grey), 11.5});
        titles->addWidget(m_subtitle);
    }
    // The stretch gives the titles the width left over, which keeps the close button at the far
    // end of the row.
    header->addLayout(titles, 1);
    header->setAlignment(titles, Qt::AlignVCenter);
    if (m_options.showCloseButton) {
        m_closeButton = new DialogCloseButton([this] { closeTapped(); });
        header->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    column->addSpacing(16);
    column->addWidget(new DialogDivider);
    column->addSpacing(16);

    // Null content is allowed: the actions then follow the divider directly. Otherwise the content
    // alone has a stretch factor in the column, so spare height goes to it.
    m_content = m_options.content;
    if (m_content)
        column->addWidget(m_content, 1);

    if (!m_options.actions.isEmpty()) {
        column->addSpacing(20);
        m_actionBar = new AppActionBar(m_options.actions);
        column->addLayout(m_actionBar);
    }
    // The dialog has taken these widgets over, so the stored options drop their pointers. The
    // options themselves stay, because closeTapped() still needs onClose.
    m_options.content = nullptr;
    m_options.actions.clear();

    const QMarginsF reach = GlassPainting::shadowExtent(shadowsFor(m_palette));
    // Rounded up so that a fractional reach keeps its last pixel: 27.4 becomes 28.
    const QMargins extent(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                          int(std::ceil(reach.bottom())));
    // A widget can't paint outside its own rectangle, so the shadows need this separate layer. An
    // opacity effect on the panel doesn't cover that layer, hence the opacity is read from the
    // effect at each paint.
    OverflowLayer::attach(this, OverflowLayer::Stacking::Below, extent, [this](QPainter &painter, const QRectF &panel) {
        // The shadows fade in and out with the panel on its route.
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
            painter.setOpacity(fade->opacity());
        GlassPainting::paintBoxShadows(painter, panel, kRadius, shadowsFor(m_palette));
    });
}

QString AppGlassDialog::icon() const
{
    // The badge holds the current icon, since setHeader() leaves m_options as built. The cast
    // holds because the constructor creates m_badge as a DialogBadge.
    return static_cast<DialogBadge *>(m_badge)->icon();
}

void AppGlassDialog::setHeader(const QString &title, const QString &icon)
{
    m_title->setText(title);
    static_cast<DialogBadge *>(m_badge)->setIcon(icon);
}

void AppGlassDialog::setCloseButtonShown(bool shown)
{
    if (m_closeButton)
        m_closeButton->setVisible(shown);
}

void AppGlassDialog::closeTapped()
{
    // A handler replaces the default closing: the route stays open unless the handler closes it.
    if (m_options.onClose) {
        m_options.onClose();
        return;
    }
    // Outside a modal route there is nothing to close and the tap has no effect.
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

void AppGlassDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath panel;
    panel.addRoundedRect(box, kRadius, kRadius);

    // The clip keeps the glows and the square-cornered sheen inside the rounded corners; it is
    // lifted again before the border is drawn.
    painter.save();
    painter.setClipPath(panel);
    // The fill is translucent, from 82% to 72%, so what lies behind the panel shows through.
    painter.fillPath(panel, GlassPainting::diagonalGradient(box, {withOpacity(0xFF161928, 82),
                                                                  withOpacity(0xFF0F111D, 72)}));
    paintGlow(painter, upperGlowRect(box.size()), m_palette.upperGlow);
    paintGlow(painter, lowerGlowRect(box.size()), m_palette.lowerGlow);
    // White at 12% on the top edge falls to 3% at 42.5 and to nothing at 85. The gradient and the
    // filled rectangle share the height, so the sheen ends without a visible line.
    QLinearGradient sheen(QPointF(0, 0), QPointF(0, kSheenHeight));
    sheen.setColorAt(0, withOpacity(AppPalette::white, 12));
    sheen.setColorAt(0.5, withOpacity(AppPalette::white, 3));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, box.width(), kSheenHeight), sheen);
    painter.restore();

    // Painted last so that neither the glows nor the sheen tint the border.
    GlassPainting::paintRoundedBox(painter, box, kRadius, Qt::NoBrush, m_palette.outerBorder, kBorderWidth);
}
