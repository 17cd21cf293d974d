/*
 * Builds and paints the side drawer: a header card, two captioned groups of entries in a scroll
 * area, a bottom panel, and a footer whose lines shrink to fit. A tap on an entry queues a call
 * that closes the drawer and then either reports the chosen index to the host callback and the
 * app-wide notifier, or opens the About dialog. Static tables define the entries, and the index in
 * each one links it to its widget in a hash, through which selection and badges are applied. Badge
 * values live in the drawer's options, while the version and the dedication are read from
 * notifiers that the constructor connects to.
 */
#include "shell/app_navigation_drawer.h"
#include "platform/bundled_image.h"

#include "kit/app_dialogs.h"
#include "shell/about_app_dialog.h"

#include "kit/app_destination.h"
#include "kit/app_cards.h"
#include "kit/app_navigator.h"
#include "kit/app_theme.h"
#include "services/app_update_service.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/navigation_entry.h"
#include "platform/app_fonts.h"
#include "kit/tap_surface.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPixmap>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCaptionViolet = 0xFFC4B5FD;
constexpr QRgb kGlowBlue = 0xFF3B82F6;

QFont monospaceFont(qreal pixelSize, int weight)
{
    QFont font(QStringLiteral("monospace"));
    // If no family of this name is installed, the hint makes Qt look for another fixed-width font.
    font.setStyleHint(QFont::Monospace);
    // Pixel sizes are whole numbers in Qt, so the 10.5 asked for by the version chip becomes 11.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A section caption: one line in light violet after a glowing dot, cut with
// an ellipsis when too long.
class CaptionLine : public QWidget
{
public:
    // The label starts out empty; its text is first set by resizeEvent, once the layout has given
    // it a width.
    CaptionLine(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 8, 18, 4);
        row->setSpacing(6);
        row->addWidget(new GlowDot(6, true, this));
        m_label = new QLabel(this);
        m_label->setFont(uiFont(12, QFont::Bold));
        m_label->setTextFormat(Qt::PlainText);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kCaptionViolet));
        m_label->setPalette(palette);
        // The width must come from the layout and not from the text. Otherwise each shortened text
        // would change the label's size hint and so feed back into the width it was cut for.
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_label, 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Cuts from the full m_text and not from what the label shows now, so words come back when
        // the drawer gets wider.
        m_label->setText(QFontMetrics(m_label->font()).elidedText(m_text, Qt::ElideRight, m_label->width()));
    }

private:
    QString m_text;
    QLabel *m_label;
};

} // namespace

// One line of runs (texts, glyphs, a chip) scaled down as a whole to fit its
// width, never cut, on an optional box.
class FittedLine : public QWidget
{
public:
    struct Run
    {
        QString text;
        QFont font;
        QColor color;
        bool chip = false; // a small rounded box behind the text
    };
    struct Box
    {
        QBrush fill;
        QColor border;
        qreal radius = 0;
        QList<GlassPainting::BoxShadow> shadows;
    };

    FittedLine(QMarginsF padding, QWidget *parent) : QWidget(parent), m_padding(padding)
    {
        // The height is fixed by setContent, so the layout may change only the width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Replaces the runs and the box as a whole; callers pass the complete line even when one run
    // has changed.
    void setContent(QList<Run> runs, Box box)
    {
        m_runs = std::move(runs);
        m_box = std::move(box);
        // The height follows the unscaled content, so a narrow widget shrinks the drawing but not
        // the box around it. With a tallest run of 19 and padding of 7 above and below, the widget
        // is 33 high.
        setFixedHeight(qCeil(naturalSize().height() + m_padding.top() + m_padding.bottom()));
        update();
    }

    QString text() const
    {
        QString joined;
        for (const Run &run : m_runs)
            joined += run.text;
        return joined;
    }

    // Widths add up along the line while the tallest run sets the height. The padding is not
    // included; callers add or subtract it themselves.
    QSizeF naturalSize() const
    {
        qreal width = 0, height = 0;
        for (const Run &run : m_runs) {
            const QSizeF size = runSize(run);
            width += size.width();
            height = qMax(height, size.height());
        }
        return QSizeF(width, height);
    }

    // The factor the line is drawn at (at most 1).
    qreal scale() const
    {
        // A widget 304 wide with 14 of padding on each side leaves 276, so content 345 wide is
        // drawn at 0.8. Content that fits, or has no width, gives 1, which also avoids dividing by
        // zero. A widget narrower than its padding gives 0, since a negative factor would mirror
        // the text.
        const qreal available = width() - m_padding.left() - m_padding.right();
        const qreal natural = naturalSize().width();
        return natural <= available || natural <= 0 ? 1.0 : qMax<qreal>(0, available / natural);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Painting is clipped to the widget, so a box with shadows is drawn slightly smaller to
        // leave them some room at the edge.
        const QRectF outer = QRectF(rect()).marginsRemoved(shadowMargins());
        if (!m_box.shadows.isEmpty())
            GlassPainting::paintBoxShadows(painter, outer, m_box.radius, m_box.shadows);
        if (m_box.fill.style() != Qt::NoBrush || m_box.border.alpha() > 0)
            GlassPainting::paintRoundedBox(painter, outer, m_box.radius, m_box.fill, m_box.border, 1);

        const QRectF inner = QRectF(rect()).marginsRemoved(m_padding);
        const QSizeF natural = naturalSize();
        const qreal factor = scale();
        // With the origin at the centre before scaling, the shrunken line stays centred, and the
        // runs can be placed around zero in unscaled units.
        painter.translate(inner.center());
        painter.scale(factor, factor);
        // Runs follow the reading order: the first one at the right in right-to-left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Cells are laid out from the reading start. For runs 40 and 20 wide in right-to-left, x
        // starts at 30: the first cell covers -10 to 30, the second -30 to -10. Left-to-right
        // mirrors this from -30.
        qreal x = rtl ? natural.width() / 2 : -natural.width() / 2;
        for (const Run &run : m_runs) {
            const QSizeF size = runSize(run);
            const QRectF cell(rtl ? x - size.width() : x, -size.height() / 2, size.width(), size.height());
            if (run.chip)
                GlassPainting::paintRoundedBox(painter, cell.adjusted(1, 1, -1, -1), 7,
                                               withOpacity(AppPalette::violet, 18), withOpacity(AppPalette::lilac, 40), 1);
            painter.setFont(run.font);
            painter.setPen(run.color);
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, run.text);
            x += rtl ? -size.width() : size.width();
        }
    }

private:
    // Both the natural size and the painted cells are measured here, so the scale factor and the
    // positions agree.
    QSizeF runSize(const Run &run) const
    {
        const QFontMetricsF metrics(run.font);
        QSizeF size(metrics.horizontalAdvance(run.text), metrics.height());
        // Room for the chip's box. As the text is centred in its cell, this gives 7 on the left
        // and right and 2 above and below.
        if (run.chip)
            size += QSizeF(14, 4);
        return size;
    }

    QMarginsF shadowMargins() const
    {
        return m_box.shadows.isEmpty() ? QMarginsF() : QMarginsF(2, 2, 2, 2);
    }

    QMarginsF m_padding;
    QList<Run> m_runs;
    Box m_box;
};

// ---------------------------------------------------------------- statics

Observable<int> &AppNavigationDrawer::globalTabNotifier()
{
    // Created on the first call and shared by all callers, so requests reach listeners whichever
    // drawer, or none, is open.
    static Observable<int> notifier(-1);
    return notifier;
}

void AppNavigationDrawer::switchToTab(int index)
{
    // The -1 is a real value on the notifier, so listeners have to treat it as no request.
    globalTabNotifier().set(-1);
    globalTabNotifier().set(index);
}

const QList<AppNavigationDrawer::Destination> &AppNavigationDrawer::firstSection()
{
    // The list order is the display order; the indices are identifiers and need not ascend. The
    // static storage keeps the returned reference valid for callers.
    static const QList<Destination> entries{
        {AppDestination::downloadPage, QStringLiteral("التحميل الرئيسي"), QStringLiteral("download")},
        {AppDestination::activeDownloads, QStringLiteral("التحميلات الحالية والمؤقتة"), QStringLiteral("hourglass_top")},
        {AppDestination::savedLinks, QStringLiteral("قائمة التحميل لاحقاً"), QStringLiteral("bookmark_added")},
        {AppDestination::telegram, QStringLiteral("ميديا تيليجرام"), QStringLiteral("send")},
        {AppDestination::history, QStringLiteral("سجل التحميلات"), QStringLiteral("history")},
        {AppDestination::userStats, QStringLiteral("إحصائياتي ونشاطي"), QStringLiteral("insights")},
    };
    return entries;
}

const QList<AppNavigationDrawer::Destination> &AppNavigationDrawer::secondSection()
{
    static const QList<Destination> entries{
        {AppDestination::mediaTools, QStringLiteral("أدوات واستوديو الوسائط"), QStringLiteral("auto_fix_high")},
    };
    return entries;
}

const QList<AppNavigationDrawer::Destination> &AppNavigationDrawer::bottomPanel()
{
    // The negative index marks the entry that has no page: buildEntry sends it to openAbout and
    // keeps it out of the index hash.
    static const QList<Destination> entries{
        {AppDestination::support, QStringLiteral("مركز الدعم والمقترحات"), QStringLiteral("support_agent")},
        {AppDestination::settings, QStringLiteral("إعدادات التطبيق"), QStringLiteral("tune")},
        {-1, QStringLiteral("حول التطبيق"), QStringLiteral("info_outline")},
    };
    return entries;
}

std::optional<NavigationBadge> AppNavigationDrawer::statusBadge(bool hasActiveDownload, bool isPaused)
{
    // Checked first, so a paused flag without an active download gives no badge.
    if (!hasActiveDownload)
        return std::nullopt;
    if (isPaused)
        return NavigationBadge{QStringLiteral("موقوف"), QColor::fromRgba(AppPalette::slate), true};
    return NavigationBadge{QStringLiteral("جارٍ..."), QColor::fromRgba(AppPalette::violet), false};
}

std::optional<NavigationBadge> AppNavigationDrawer::countBadge(int savedLinksCount)
{
    // Zero and negative counts show nothing. Larger counts are written out in full without a cap,
    // so 1200 reads "1200".
    if (savedLinksCount <= 0)
        return std::nullopt;
    return NavigationBadge{QString::number(savedLinksCount), QColor::fromRgba(AppPalette::violet), false};
}

// Maps the type to wording, icon and colours. A missing, empty or "none" type yields no banner,
// while a type matching none of the cases yields neutral colours and an empty text, so that banner
// carries only its icon.
std::optional<AppNavigationDrawer::Dedication> AppNavigationDrawer::dedicationFor(const VipDedication &dedication)
{
    // The default covers only a missing key; a key present with an empty value is caught by the
    // isEmpty test below.
    const QString type = dedication.value(QStringLiteral("type"), QStringLiteral("none"));
    if (type.isEmpty() || type == QLatin1String("none"))
        return std::nullopt;
    const QString name = dedication.value(QStringLiteral("name"));
    const QString title = dedication.value(QStringLiteral("customTitle"));
    // Missing and empty values are treated alike, so the sentence never ends in a blank where the
    // name belongs.
    const auto orElse = [](const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; };
    const QColor white = QColor::fromRgba(AppPalette::white);
    if (type == QLatin1String("mother"))
        return Dedication{QStringLiteral("تاج راسي أمي الغالية: ") + orElse(name, QStringLiteral("ست الحبايب")),
                          QStringLiteral("favorite"), QColor::fromRgba(AppPalette::amber), QColor::fromRgba(0xFFFDE68A),
                          QColor::fromRgba(0xFF064E3B), QColor::fromRgba(0xFF022C22)};
    if (type == QLatin1String("friend_m"))
        return Dedication{QStringLiteral("إهداء خاص لصديق المطور: ") + orElse(name, QStringLiteral("نيڤان")),
                          QStringLiteral("stars"), QColor::fromRgba(0xFFA855F7), white, QColor::fromRgba(0xFF2E1065),
                          QColor::fromRgba(0xFF1E1B4B)};
    if (type == QLatin1String("friend_f"))
        return Dedication{QStringLiteral("إهداء خاص لصديقة المطور: ") + orElse(name, QStringLiteral("لوران")),
                          QStringLiteral("star_outline"), QColor::fromRgba(0xFFFB7185), white,
                          QColor::fromRgba(0xFF4C0519), QColor::fromRgba(0xFF831843)};
    // The only case that reads customTitle. Title and name fall back separately: title "A" with
    // name "B" ends in "A: B", and without a name the title is kept and only the name is filled
    // in.
    if (type == QLatin1String("custom"))
        return Dedication{QStringLiteral("إهداء خاص لـ ") + orElse(title, QStringLiteral("أخي الحبيب")) +
                              QStringLiteral(": ") + orElse(name, QStringLiteral("تاليك")),
                          QStringLiteral("military_tech"), QColor::fromRgba(0xFF38BDF8), white,
                          QColor::fromRgba(0xFF1E3A8A), QColor::fromRgba(0xFF0F172A)};
    return Dedication{QString(), QStringLiteral("stars"), QColor::fromRgba(AppPalette::lilac), white,
                      QColor::fromRgba(0xFF2E1065), QColor::fromRgba(0xFF1E1B4B)};
}

// ---------------------------------------------------------------- the drawer

AppNavigationDrawer::AppNavigationDrawer(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setMaximumWidth(304);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildSections(), 1);
    column->addWidget(buildBottomPanel());
    column->addWidget(buildFooter());

    // With the default currentIndex of -1 nothing is highlighted, because the About entry is not
    // in this hash.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setSelected(it.key() == m_options.currentIndex);
    // The notifiers report later changes only, so the present values are applied once here. This
    // must come after the build calls above, which create the entries, the footer line and the
    // banner that these methods write to.
    refreshBadges();
    refreshVersion();
    refreshDedication();
    // Giving the drawer as receiver ends both connections when it is deleted, though the notifiers
    // live on.
    connect(&AppUpdateService::versionNotifier(), &ObservableBase::changed, this, &AppNavigationDrawer::refreshVersion);
    connect(&AnalyticsService::vipDedicationNotifier(), &ObservableBase::changed, this,
            &AppNavigationDrawer::refreshDedication);
}

QWidget *AppNavigationDrawer::buildHeader()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QPixmap icon = bundledPng(QStringLiteral(":/assets/icons/app_icon.png"));
    if (!icon.isNull()) {
        auto *image = new QLabel(content);
        // Scaled to the screen's real pixels, for example 88 by 88 at a device ratio of 2, and
        // then fitted by the label into 44 by 44 logical pixels, which keeps the icon sharp on
        // dense displays.
        image->setPixmap(icon.scaledToWidth(128, Qt::SmoothTransformation)
                             .scaled(QSize(44, 44) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->setFixedSize(44, 44);
        image->setScaledContents(true);
        row->addWidget(image);
    } else {
        // Stands in when the bundled image cannot be loaded, so the header keeps its layout.
        row->addWidget(new GlyphLabel(QStringLiteral("play_circle"), 32, QColor::fromRgba(AppPalette::violet), content));
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("ڤيلمو المَيديا"), content);
    name->setFont(uiFont(17, QFont::Bold));
    auto *slogan = new QLabel(QStringLiteral("استعمله فيما يرضي الله"), content);
    slogan->setFont(uiFont(11.5, QFont::Medium));
    QPalette sloganPalette = slogan->palette();
    sloganPalette.setColor(QPalette::WindowText, QColor::fromRgba(kCaptionViolet));
    slogan->setPalette(sloganPalette);
    texts->addWidget(name);
    texts->addWidget(slogan);
    row->addLayout(texts, 1);

    AppGlassCard::Options card;
    card.padding = QMargins(14, 12, 14, 12);
    card.margin = QMargins(14, 12, 14, 6);
    card.borderRadius = 18;
    return new AppGlassCard(content, card);
}

// Creates one entry and files it under its index, where badges, highlighting and entryFor look it
// up. Indices must be unique across the three lists, as a second insert under the same index would
// replace the first in the hash and leave that widget without updates.
NavigationEntry *AppNavigationDrawer::buildEntry(const Destination &destination, bool bottom)
{
    const int index = destination.index;
    // Queued: choosing closes the drawer, which may delete it (and the
    // entry whose tap is still being handled) at once.
    auto onTap = [this, index] {
        // The drawer is also the context object, so a call still queued when the drawer is
        // destroyed is dropped instead of running on a dead object.
        QMetaObject::invokeMethod(
            this, [this, index] { index < 0 ? openAbout() : navigateToDestination(index); }, Qt::QueuedConnection);
    };
    NavigationEntry::Options look;
    look.label = destination.label;
    look.icon = destination.icon;
    look.height = bottom ? 42 : 44;
    look.radius = bottom ? 12 : 14;
    look.forwardArrow = bottom;
    auto *entry = new NavigationEntry(look, onTap);
    if (index < 0)
        m_aboutEntry = entry;
    else
        m_entries.insert(index, entry);
    return entry;
}

QWidget *AppNavigationDrawer::buildSections()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 2, 12, 6);
    column->setSpacing(2);
    column->addWidget(new CaptionLine(QStringLiteral("أقسام الوسائط والتنزيل"), list));
    for (const Destination &destination : firstSection())
        column->addWidget(buildEntry(destination, false));
    column->addSpacing(10);
    column->addWidget(new CaptionLine(QStringLiteral("أدوات واستوديو الوسائط"), list));
    for (const Destination &destination : secondSection())
        column->addWidget(buildEntry(destination, false));
    // Takes up the spare height so that the entries stay together at the top of a tall drawer.
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the list follow the viewport's width. Without it the list would keep its own width,
    // and with the horizontal bar off the excess could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    // Has to follow setWidget, which switches background filling on for the list. With both fills
    // off, the gradient and glows painted by the drawer show through.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    AppTheme::styleSlimScrollBar(scroll->verticalScrollBar());
    return scroll;
}

QWidget *AppNavigationDrawer::buildBottomPanel()
{
    class Panel : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The box is inset by 12 at each side, and the extra half pixel puts its thin border
            // on pixel centres. The layout margin of 16 below therefore leaves the entries 4
            // inside the box.
            GlassPainting::paintRoundedBox(painter, QRectF(rect()).adjusted(12.5, 0.5, -12.5, -0.5), 16,
                                           withOpacity(AppPalette::white, 4), withOpacity(AppPalette::white, 8), 1);
        }
    };
    auto *panel = new Panel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 4, 16, 4);
    column->setSpacing(0);
    bool first = true;
    for (const Destination &destination : bottomPanel()) {
        // Dividers go between entries only: three entries get two.
        if (!first) {
            column->addWidget(AppTheme::createDivider(panel, 7));
        }
        first = false;
        column->addWidget(buildEntry(destination, true));
    }
    return panel;
}

QWidget *AppNavigationDrawer::buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(14, 8, 14, 12);
    column->setSpacing(8);
    m_footer = new FittedLine(QMarginsF(14, 7, 14, 7), footer);
    column->addWidget(m_footer);
    m_banner = new FittedLine(QMarginsF(14, 10, 14, 10), footer);
    // Hidden until refreshDedication finds something to show; while hidden it takes no space in
    // the footer's layout.
    m_banner->hide();
    column->addWidget(m_banner);
    return footer;
}

// Writes into the options first, so options() returns the latest values and refreshBadges has a
// single source to read from.
void AppNavigationDrawer::setActiveDownload(bool hasActiveDownload, bool isPaused)
{
    m_options.hasActiveDownload = hasActiveDownload;
    m_options.isActiveDownloadPaused = isPaused;
    refreshBadges();
}

void AppNavigationDrawer::setSavedLinksCount(int savedLinksCount)
{
    m_options.savedLinksCount = savedLinksCount;
    refreshBadges();
}

void AppNavigationDrawer::refreshBadges()
{
    // value() gives null for an index that has no entry, so a destination may be removed from the
    // lists without breaking this.
    if (NavigationEntry *entry = m_entries.value(AppDestination::activeDownloads))
        entry->setBadge(statusBadge(m_options.hasActiveDownload, m_options.isActiveDownloadPaused));
    if (NavigationEntry *entry = m_entries.value(AppDestination::savedLinks))
        entry->setBadge(countBadge(m_options.savedLinksCount));
}

void AppNavigationDrawer::refreshVersion()
{
    const QFont plain = uiFont(11, QFont::Medium);
    // The line is rebuilt whole because setContent replaces all runs. The transparent space run
    // only keeps a gap before the version, whose final true draws it as a chip.
    m_footer->setContent(
        {
            {QStringLiteral("ڤيلمو المَيديا"), uiFont(11, QFont::Bold), withOpacity(AppPalette::white, 85)},
            {QStringLiteral(" • "), plain, QColor::fromRgba(AppPalette::lilac)},
            {QStringLiteral("تطوير أورين تسك"), plain, withOpacity(AppPalette::white, 60)},
            {QStringLiteral(" "), plain, Qt::transparent},
            {versionChipText(), monospaceFont(10.5, QFont::Bold), QColor::fromRgba(AppPalette::lilac), true},
        },
        {withOpacity(AppPalette::white, 5), withOpacity(AppPalette::white, 8), 20, {}});
}

// Reads the notifier at the time of the call; a value of 1.4.0 gives "v1.4.0".
QString AppNavigationDrawer::versionChipText() const
{
    return QStringLiteral("v") + AppUpdateService::versionNotifier().value();
}

void AppNavigationDrawer::refreshDedication()
{
    m_dedication = dedicationFor(AnalyticsService::vipDedicationNotifier().value());
    // Set before the early return, so a dedication that is withdrawn while the drawer is open also
    // hides the banner. Its old runs remain in the hidden widget until the next setContent.
    m_banner->setVisible(m_dedication.has_value());
    if (!m_dedication)
        return;
    const Dedication &d = *m_dedication;
    // Top left to bottom right of the box, whatever its size.
    QLinearGradient fill(0, 0, 1, 1);
    // Makes the coordinates 0 to 1 fractions of the painted box. In the default mode they would be
    // pixels, and nearly the whole banner would show the end colour.
    fill.setCoordinateMode(QGradient::ObjectMode);
    fill.setColorAt(0, d.gradientStart);
    fill.setColorAt(1, d.gradientEnd);
    // The icon is a character of the icon font, so it needs a run with its own font; coming first,
    // it stands at the reading start. The shadow in the box also makes FittedLine inset the box.
    m_banner->setContent(
        {
            {QString(AppFonts::iconGlyph(d.icon)), iconFont(18), d.accent},
            {QStringLiteral("  "), uiFont(11, QFont::Bold), Qt::transparent},
            {d.text, uiFont(11, QFont::Bold), d.textColor},
        },
        {fill, withOpacity(d.accent, 60), 14, {GlassPainting::BoxShadow{withOpacity(d.accent, 22), 14, 0, {}}}});
}

// Answers from the stored dedication and not from widget visibility, so it also works before the
// drawer is shown. The text can be present yet empty for a type that has no wording.
std::optional<QString> AppNavigationDrawer::shownDedication() const
{
    if (!m_dedication)
        return std::nullopt;
    return m_dedication->text;
}

QWidget *AppNavigationDrawer::entryFor(int index) const
{
    // Null for an index without an entry, which includes -1; the About entry is reached through
    // aboutEntry.
    return m_entries.value(index);
}

QWidget *AppNavigationDrawer::aboutEntry() const
{
    return m_aboutEntry;
}

std::optional<NavigationBadge> AppNavigationDrawer::shownBadge(int index) const
{
    const NavigationEntry *entry = m_entries.value(index);
    // An unknown index and an entry without a badge give the same empty answer.
    return entry ? entry->badge() : std::nullopt;
}

bool AppNavigationDrawer::isHighlighted(int index) const
{
    const NavigationEntry *entry = m_entries.value(index);
    return entry && entry->isSelected();
}

// The drawer is closed first, then the host callback runs, and last the app-wide request goes out,
// so the host hears of the choice before other listeners. Without a navigator the drawer stays
// open, but the choice is still delivered.
void AppNavigationDrawer::navigateToDestination(int index)
{
    // Closing may delete the drawer: keep what follows in locals.
    const int current = m_options.currentIndex;
    const auto onTabSelected = m_options.onTabSelected;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->closeDrawer();
    // Choosing the page already shown only closes the drawer; neither the host nor the notifier
    // hears of it.
    if (index == current)
        return;
    if (onTabSelected)
        onTabSelected(index);
    // A static call that touches no member, so it is valid even if the drawer is gone by now.
    switchToTab(index);
}

void AppNavigationDrawer::openAbout()
{
    // Closing may delete the drawer: keep what follows in locals. Without a
    // host handler the dialog opens on the root navigator, which outlives it.
    const auto onAboutTap = m_options.onAboutTap;
    // Looked up before closing, since the search starts from the drawer. The QPointer turns null
    // if the navigator itself is destroyed meanwhile, and then no dialog is opened.
    const QPointer<AppNavigator> root = AppDialogs::rootNavigator(this);
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->closeDrawer();
    if (onAboutTap)
        onAboutTap();
    else if (root)
        showAboutAppDialog(root);
}

// Layers are painted from back to front: the diagonal base gradient, two coloured glows, a dark
// veil that mutes them, and the edge line. Changing the order would change the colours, since the
// upper layers are translucent.
void AppNavigationDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QLinearGradient base(box.topRight(), box.bottomLeft());
    base.setColorAt(0, QColor::fromRgba(0xFF231E3D));
    base.setColorAt(0.5, QColor::fromRgba(0xFF14162B));
    base.setColorAt(1, QColor::fromRgba(0xFF0E1020));
    painter.fillRect(box, base);

    // The gradient reaches full transparency exactly at the circle's rim, so no outline is
    // visible. It leaves the painter without a pen.
    const auto glow = [&painter](QPointF center, qreal radius, QColor colour) {
        QRadialGradient gradient(center, radius);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(center, radius, radius);
    };
    // Both centres keep a fixed distance from their corners at any size. At 304 by 640 they lie at
    // 264,60 and 30,550, and the parts of the circles outside the widget are clipped.
    glow(QPointF(box.width() - 40, 60), 190, withOpacity(AppPalette::violet, 28));
    glow(QPointF(30, box.height() - 90), 210, withOpacity(kGlowBlue, 16));

    // The dark glass over the glows, and the thin line along the inner edge.
    painter.fillRect(box, withOpacity(0xFF0B0D1A, 30));
    // Sets a pen again after the glows switched it off; without it the line would not be drawn.
    painter.setPen(QPen(withOpacity(AppPalette::lilac, 30), 1));
    // Half a pixel in, the antialiased 1 px line fills the first column evenly instead of
    // straddling the widget's edge.
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, box.height()));
}
