/*
 * Builds the three navigation pieces of the home screen: the wide layout's sidebar, and the narrow
 * layout's bottom bar and app bar. A tap goes out through a callback given to the constructor and
 * changes no selection here; the highlight moves when the owner calls setCurrentSlot() or
 * setSlot(). A slot number is the shared key that links an entry, its callback and its selected
 * look. Each constructor creates its children first and then selects the download page, because
 * the setters work on those children. The file-local buttons draw themselves and leave taps and
 * ink to a TapSurface.
 */
#include "home/home_screen_chrome.h"
#include "platform/bundled_image.h"

#include "kit/app_destination.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/svg_logo.h"
#include "kit/tap_surface.h"
#include "platform/desktop_window_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The function-local static is built on the first call and kept until the program ends, so paint
// code can call this often and hold the reference. A theme chosen later would not be picked up.
const ThemeData &theme()
{
    static const ThemeData data = AppTheme::darkTheme();
    return data;
}

// QLabel draws its text with the WindowText role. palette() returns a const reference, so a copy
// is changed and set back, which leaves the label's other roles as they were.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A round icon button of the app bar, with its tooltip.
class AppBarIconButton : public QWidget
{
public:
    // The tooltip doubles as the accessible name, since the button shows an icon and has no text
    // for a screen reader.
    AppBarIconButton(QString icon, QString tooltip, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_icon(std::move(icon))
    {
        setFixedSize(44, 44);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        m_tap = new TapSurface(this, std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassPainting::paintIcon(painter, QRectF(rect()).center(), m_icon, 24, theme().appBarTheme.iconColor);
        // The ink is painted last, over the icon, and the ellipse keeps it inside the 44-px circle
        // although the widget itself is square.
        QPainterPath clip;
        clip.addEllipse(QRectF(rect()));
        m_tap->paint(painter, clip);
    }

private:
    QString m_icon;
    TapSurface *m_tap;
};

// One destination of the bottom bar: the indicator, the icon (a glyph or the
// Telegram logo) and the label.
class BottomDestination : public QWidget
{
public:
    // Either glyph or svg supplies the icon: paintEvent() draws the logo when m_svg has text and
    // the glyph otherwise.
    BottomDestination(QString label, QString glyph, QString svg, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_label(std::move(label)), m_glyph(std::move(glyph)), m_svg(std::move(svg))
    {
        setAccessibleName(m_label);
        m_tap = new TapSurface(this, std::move(onTap));
    }

    // Only stores the state and schedules a repaint. Indicator, icon size, colours and label style
    // are all chosen from m_selected in paintEvent().
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const NavigationBarTheme bar = theme().navigationBarTheme;
        const QPointF iconCentre(width() / 2.0, 22);
        if (m_selected) {
            // The 64 by 32 pill is centred on the icon, and its radius of 16 is half its height,
            // so the ends are round. In a widget 100 px wide the centre is x = 50, and the pill
            // spans 18 to 82 across and 6 to 38 down.
            const QRectF indicator(iconCentre.x() - 32, iconCentre.y() - 16, 64, 32);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bar.indicatorColor);
            painter.drawRoundedRect(indicator, 16, 16);
        }
        if (m_svg.isEmpty()) {
            GlassPainting::paintIcon(painter, iconCentre, m_glyph, bar.iconSize(m_selected), bar.iconColor(m_selected));
        } else {
            const qreal edge = m_selected ? 23 : 21;
            // Each state keeps its own tinted pixmap, because both edge and colour differ. It is
            // made on first use and again when the pixel ratio changes, for instance after a move
            // to another screen; other repaints reuse it.
            QPixmap &logo = m_logos[m_selected ? 1 : 0];
            if (logo.isNull() || logo.devicePixelRatio() != devicePixelRatioF()) {
                const QColor colour = QColor::fromRgba(m_selected ? AppPalette::lilac : AppPalette::grey);
                logo = tintedSvgMark(m_svg, edge, colour, devicePixelRatioF());
            }
            // The target is in logical pixels while logo.rect() is in the pixmap's own pixels.
            // Passing the full source rectangle draws the whole logo at any pixel ratio.
            painter.drawPixmap(QRectF(iconCentre.x() - edge / 2, iconCentre.y() - edge / 2, edge, edge), logo,
                               QRectF(logo.rect()));
        }
        const TextStyle style = bar.labelStyle(m_selected);
        painter.setFont(style.font());
        painter.setPen(style.color);
        painter.drawText(QRectF(0, 42, width(), 18), Qt::AlignHCenter | Qt::AlignTop, m_label);
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        m_tap->paint(painter, clip);
    }

private:
    QString m_label;
    QString m_glyph;
    QString m_svg;
    // Indexed by m_selected: 0 holds the 21-px grey logo, 1 the 23-px lilac one. Both stay null
    // when the destination uses a glyph.
    QPixmap m_logos[2]; // unselected, selected
    bool m_selected = false;
    TapSurface *m_tap;
};

} // namespace

// ---------------------------------------------------------------- sidebar

const QList<HomeSidebar::Entry> &HomeSidebar::mainEntries()
{
    // The list order is the order on screen. The slot, not the position, identifies an entry, so
    // rows can be reordered without touching the callbacks.
    static const QList<Entry> entries{
        {AppDestination::downloadPage, QStringLiteral("التحميل الرئيسي"), QStringLiteral("download")},
        {AppDestination::activeDownloads, QStringLiteral("التحميلات الحالية"), QStringLiteral("hourglass_top")},
        {AppDestination::savedLinks, QStringLiteral("التحميل لاحقاً"), QStringLiteral("bookmark_added")},
        {AppDestination::telegram, QStringLiteral("ميديا تيليجرام"), QStringLiteral("send")},
        {AppDestination::history, QStringLiteral("سجل التحميلات"), QStringLiteral("history")},
        {AppDestination::mediaTools, QStringLiteral("استوديو الوسائط"), QStringLiteral("auto_fix_high")},
        {AppDestination::userStats, QStringLiteral("إحصائياتي"), QStringLiteral("insights")},
    };
    return entries;
}

const QList<HomeSidebar::Entry> &HomeSidebar::bottomEntries()
{
    // The negative slot makes addEntry() connect that row to onAbout instead of onSlotChosen.
    static const QList<Entry> entries{
        {AppDestination::support, QStringLiteral("الدعم والمقترحات"), QStringLiteral("support_agent")},
        {AppDestination::settings, QStringLiteral("الإعدادات"), QStringLiteral("tune")},
        {-1, QStringLiteral("حول التطبيق"), QStringLiteral("info_outline")},
    };
    return entries;
}

// Activity is tested first, so (false, true) gives no badge: a pause counts only while a download
// is active. (true, true) gives the slate badge and (true, false) the violet one.
std::optional<NavigationBadge> HomeSidebar::statusBadge(bool hasActiveDownload, bool isPaused)
{
    if (!hasActiveDownload)
        return std::nullopt;
    if (isPaused)
        return NavigationBadge{QStringLiteral("موقوف"), QColor::fromRgba(AppPalette::slate), true};
    return NavigationBadge{QStringLiteral("جارٍ"), QColor::fromRgba(AppPalette::violet), false};
}

HomeSidebar::HomeSidebar(std::function<void(int)> onSlotChosen, std::function<void()> onAbout, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(230);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 18, 8, 14);
    column->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 6);
    header->setSpacing(10);
    const QPixmap icon = bundledPng(QStringLiteral(":/assets/icons/app_icon.png"));
    // A null pixmap means the picture could not be loaded; a glyph of the same 34 px then takes
    // its place and the header keeps its layout.
    if (!icon.isNull()) {
        auto *image = new QLabel(this);
        image->setPixmap(icon);
        image->setScaledContents(true);
        image->setFixedSize(34, 34);
        header->addWidget(image);
    } else {
        header->addWidget(new GlyphLabel(QStringLiteral("play_arrow"), 34, QColor::fromRgba(AppPalette::violet), this));
    }
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(QStringLiteral("ڤيلمو المَيديا"), this);
    name->setFont(uiFont(15, QFont::Bold));
    setTextColour(name, QColor::fromRgba(AppPalette::white));
    auto *edition = new QLabel(QStringLiteral("نسخة سطح المكتب"), this);
    edition->setFont(uiFont(11));
    setTextColour(edition, QColor::fromRgba(AppPalette::grey));
    names->addWidget(name);
    names->addWidget(edition);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(6);
    column->addWidget(AppTheme::createDivider(this));
    column->addSpacing(6);

    for (const Entry &entry : mainEntries())
        column->addWidget(addEntry(entry, onSlotChosen, onAbout));
    // The stretch takes the spare height, which pushes the divider and the bottom entries to the
    // lower end.
    column->addStretch(1);
    column->addWidget(AppTheme::createDivider(this));
    column->addSpacing(6);
    for (const Entry &entry : bottomEntries())
        column->addWidget(addEntry(entry, onSlotChosen, onAbout));
    // Must follow both loops, since it walks m_entries, which addEntry() fills.
    setCurrentSlot(AppDestination::downloadPage);
}

// Both callbacks come by value, so each call owns its copies. Moving onAbout below therefore
// leaves the constructor's callback intact for the remaining entries.
NavigationEntry *HomeSidebar::addEntry(const Entry &entry, std::function<void(int)> onSlotChosen,
                                       std::function<void()> onAbout)
{
    NavigationEntry::Options look;
    look.label = entry.label;
    look.icon = entry.icon;
    look.height = 44;
    look.radius = 12;
    look.labelSize = 13.5;
    look.padding = 10; // "التحميلات الحالية" and its "موقوف" badge fit the 230-px sidebar whole
    // Copied to a local so that the lambda captures the number and not the entry reference.
    const int slot = entry.slot;
    std::function<void()> onTap;
    if (slot < 0)
        onTap = std::move(onAbout);
    else
        onTap = [onSlotChosen, slot] { onSlotChosen(slot); };
    auto *widget = new NavigationEntry(look, std::move(onTap), this);
    // The About entry stays out of m_entries, so setCurrentSlot() never touches its selection.
    if (slot < 0)
        m_about = widget;
    else
        m_entries.insert(slot, widget);
    return widget;
}

// Visits every slot entry, so the old highlight goes as the new one comes. A slot without an entry
// leaves them all unselected.
void HomeSidebar::setCurrentSlot(int slot)
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setSelected(it.key() == slot);
}

// The badge is worked out afresh from the two flags and nothing is remembered, so the caller must
// pass both on each change.
void HomeSidebar::setActiveDownload(bool hasActiveDownload, bool isPaused)
{
    m_entries.value(12)->setBadge(statusBadge(hasActiveDownload, isPaused));
}

// A count of 3 shows "3"; zero or a negative count passes an empty optional, so no "0" badge is
// made.
void HomeSidebar::setSavedLinksCount(int count)
{
    std::optional<NavigationBadge> badge;
    if (count >= 1)
        badge = NavigationBadge{QString::number(count), QColor::fromRgba(AppPalette::violet), false};
    m_entries.value(5)->setBadge(badge);
}

void HomeSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    QLinearGradient fill(box.topRight(), box.bottomLeft());
    fill.setColorAt(0, withOpacity(0xFF15122B, 78));
    fill.setColorAt(1, withOpacity(0xFF0B0E1C, 70));
    painter.fillRect(box, fill);
    // The inner edge faces the pages: the left in right-to-left.
    const qreal x = layoutDirection() == Qt::RightToLeft ? 0.5 : box.width() - 0.5;
    // A 1-px pen centred on a half pixel fills exactly one column. At the width of 230 the
    // left-to-right line is at x = 229.5 and covers the last column; at 0.5 it covers the first.
    painter.setPen(QPen(withOpacity(AppPalette::lilac, 14), 1));
    painter.drawLine(QPointF(x, 0), QPointF(x, box.height()));
}

// ---------------------------------------------------------------- bottom bar

const QList<int> &HomeBottomBar::destinationSlots()
{
    // The order matters: the constructor pairs these slots with its own table by position, and
    // setCurrentSlot() turns a slot into a position with indexOf().
    static const QList<int> destinations{AppDestination::downloadPage, AppDestination::telegram,
                                          AppDestination::history, AppDestination::userStats};
    return destinations;
}

HomeBottomBar::HomeBottomBar(std::function<void(int)> onSlotChosen, QWidget *parent) : QWidget(parent)
{
    // The bar along the window's bottom edge takes its whole height.
    DesktopWindowFrame::keepWindowEdge(this);
    setFixedHeight(64);
    // Auto-fill paints the background with the palette's Window role, so the colour set below has
    // no effect without it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme().navigationBarTheme.backgroundColor);
    setPalette(palette);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    struct Destination
    {
        const char16_t *label;
        const char *glyph;
        const char *svg;
    };
    // Row n belongs to destinationSlots()[n]. Adding, removing or moving a row needs the same
    // change there and in the loop's bound of 4, or a label would open another slot.
    static const Destination destinations[] = {
        {u"الرئيسية", "home", ""},
        {u"تيليجرام", "", ":/assets/icons/telegram-brands-solid-full.svg"},
        {u"التحميلات", "history", ""},
        {u"الإحصائيات", "insights", ""},
    };
    for (int position = 0; position < 4; ++position) {
        const Destination &d = destinations[position];
        const int slot = destinationSlots()[position];
        auto *widget = new BottomDestination(QString::fromUtf16(d.label), QString::fromLatin1(d.glyph),
                                             QString::fromLatin1(d.svg), [onSlotChosen, slot] { onSlotChosen(slot); },
                                             this);
        // Equal stretch factors share the width evenly: a bar of 400 px gives each destination
        // 100.
        row->addWidget(widget, 1);
        m_destinations.append(widget);
    }
    setCurrentSlot(AppDestination::downloadPage);
}

// indexOf() gives -1 for a slot that is not in the bar. No position equals -1, so every
// destination is then drawn unselected.
void HomeBottomBar::setCurrentSlot(int slot)
{
    m_selected = int(destinationSlots().indexOf(slot));
    // The cast holds because the constructor appends nothing but BottomDestination widgets. The
    // list stores QWidget pointers since that type is local to this file.
    for (int position = 0; position < m_destinations.size(); ++position)
        static_cast<BottomDestination *>(m_destinations[position])->setSelected(position == m_selected);
}

// ---------------------------------------------------------------- app bar

HomeAppBar::HomeAppBar(std::function<void()> onMenu, std::function<void()> onMediaTools, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    m_menu = new AppBarIconButton(QStringLiteral("menu"), QStringLiteral("القائمة الرئيسية"), std::move(onMenu), this);
    m_mediaTools = new AppBarIconButton(QStringLiteral("auto_fix_high"), QStringLiteral("أدوات واستوديو الوسائط"),
                                        std::move(onMediaTools), this);
    m_title = new QLabel(this);
    // Plain text keeps QLabel from reading a title as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    const AppBarTheme appBar = theme().appBarTheme;
    m_title->setFont(appBar.titleTextStyle.font());
    setTextColour(m_title, appBar.titleTextStyle.color);
    // A spacer as wide as the action keeps the title centred without it.
    m_balance = new QWidget(this);
    // setFixedSize() in the button's constructor has already resized it, so size() is 44 by 44
    // here, before any layout has run.
    m_balance->setFixedSize(m_mediaTools->size());
    row->addWidget(m_menu);
    row->addWidget(m_title, 1);
    row->addWidget(m_mediaTools);
    row->addWidget(m_balance);
    // Needs the title, the action and the spacer to exist, so it stays last.
    setSlot(AppDestination::downloadPage);
}

// Slots without a case of their own, the download page among them, show the product name.
QString HomeAppBar::titleFor(int slot)
{
    switch (slot) {
    case AppDestination::telegram:
        return QStringLiteral("ميديا تيليجرام");
    case AppDestination::history:
        return QStringLiteral("سجل التحميلات");
    case AppDestination::userStats:
        return QStringLiteral("لوحة الإحصائيات");
    default:
        return QStringLiteral("ڤيلمو المَيديا");
    }
}

void HomeAppBar::setSlot(int slot)
{
    m_title->setText(titleFor(slot));
    // Exactly one of the action and the spacer is visible at a time. Either way 44 px are taken at
    // the end, equal to the menu button at the start, so the title does not shift between slots.
    const bool tools = slot == AppDestination::history;
    m_mediaTools->setVisible(tools);
    m_balance->setVisible(!tools);
}

QString HomeAppBar::title() const
{
    return m_title->text();
}

void HomeAppBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme().appBarTheme.backgroundColor);
}
