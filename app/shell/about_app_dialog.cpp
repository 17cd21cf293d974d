/*
 * Builds and paints the About dialog and runs its actions: closing, checking for updates and
 * opening the developer's site. The constructor stacks the sections from the build methods in one
 * column inside a scroll area, and the height is capped by the window's. The version chip is the
 * one part rebuilt later, whenever the update service's version notifier changes. Closing goes
 * through the modal route that holds the dialog. The update check is a coroutine that may outlive
 * the dialog, so it tests that the dialog still exists and is shown before it touches it again.
 */
#include "shell/about_app_dialog.h"
#include "platform/bundled_image.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_dialogs.h"
#include "kit/app_message_bar.h"
#include "kit/app_navigator.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "platform/bidi_text.h"
#include "kit/fitted_scroll_area.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "platform/build_settings.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/app_update_service.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr int kMaxWidth = 440;
// The share of the window's height that the dialog may take; a longer body scrolls.
constexpr qreal kMaxHeightShare = 0.88;
constexpr qreal kRadius = 28;
constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kDeepViolet = 0xFF7C3AED;
constexpr QRgb kBlue = 0xFF3B82F6;
constexpr QRgb kPurple = 0xFFC026D3;

// Wrapping is on by default here, so a caller that needs a single line has to turn it off on the
// returned label.
QLabel *centredText(const QString &text, const TextStyle &style, QWidget *parent)
{
    QLabel *label = plainLabel(text, style, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The round close button of the header.
class RoundCloseButton : public KitButton
{
public:
    explicit RoundCloseButton(std::function<void()> onTap, QWidget *parent) : KitButton(parent)
    {
        setFixedSize(34, 34);
        setAccessibleName(QStringLiteral("إغلاق"));
        setTapHandler(std::move(onTap));
    }

protected:
    // The row is built anew for each paint. It holds just the icon, so the accessible name set in
    // the constructor is what gives the button a text.
    ContentRow contentRow() const override
    {
        ContentRow row;
        row.items.append(ContentRow::Item::icon(QStringLiteral("close"), 18, withOpacity(AppPalette::white, 80)));
        return row;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the one-pixel border wholly inside the widget. A radius of
        // half the height, 17 of 34, turns the box into a circle.
        GlassPainting::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                                       withOpacity(AppPalette::white, 7), withOpacity(AppPalette::white, 14), 1);
        paintInk(painter, height() / 2.0);
        contentRow().paint(painter, contentBox());
    }
};

// The app icon clipped round inside a violet, blue and purple ring.
class AppIconRing : public QWidget
{
public:
    // The image is loaded once here and kept, so painting does not read the resource again. A null
    // result is allowed and handled in paintEvent().
    explicit AppIconRing(QWidget *parent) : QWidget(parent), m_icon(bundledPng(QStringLiteral(":/assets/icons/app_icon.png")))
    {
        setFixedSize(82, 82);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        // The sweep starts at the top, at 90 degrees. The first and the last stop have the same
        // violet, so no seam shows where the circle closes.
        QConicalGradient ring(box.center(), 90);
        ring.setColorAt(0, QColor::fromRgba(AppPalette::violet));
        ring.setColorAt(0.35, QColor::fromRgba(kBlue));
        ring.setColorAt(0.7, QColor::fromRgba(kPurple));
        ring.setColorAt(1, QColor::fromRgba(AppPalette::violet));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(box);
        // The ring is what stays visible around this smaller circle: 3.5 pixels on each side of
        // the 82 leave a disc 75 wide. The dark fill also shows through transparent parts of the
        // icon.
        const QRectF inner = box.adjusted(3.5, 3.5, -3.5, -3.5);
        painter.setBrush(QColor::fromRgba(0xFF120E24));
        painter.drawEllipse(inner);
        // Without a loaded icon a play glyph is drawn on the dark disc, so the ring is not left
        // empty.
        if (m_icon.isNull()) {
            GlassPainting::paintIcon(painter, box.center(), QStringLiteral("play_circle"), 44,
                                     QColor::fromRgba(AppPalette::violet));
            return;
        }
        QPainterPath clip;
        clip.addEllipse(inner);
        // The clip cuts the square pixmap to the inner disc; without it the corners would cover
        // the ring.
        painter.setClipPath(clip);
        painter.drawPixmap(inner, m_icon, QRectF(m_icon.rect()));
    }

private:
    QPixmap m_icon;
};

} // namespace

void showAboutAppDialog(QWidget *context)
{
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    // Without a navigator to hold the route nothing opens, and the caller gets no sign of it.
    if (!navigator)
        return;
    ModalRouteOptions options;
    options.barrierColor = QColor(0, 0, 0, 128);
    options.barrierDismissible = true;
    options.backdropBlurSigma = 12;
    options.margins = QMargins(16, 20, 16, 20);
    navigator->openRoute(new AboutAppDialog, options);
}

// The site from the build settings, trimmed, or an empty string unless it parses strictly as an
// https URL with a host. Callers take the empty string to mean that there is no site: the card
// then has no site bar and no tap action.
QString AboutAppDialog::developerSite()
{
    const QString site = BuildSettings::developerSite().trimmed();
    const QUrl url(site, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return site;
}

QString AboutAppDialog::developerSiteHost()
{
    const QString site = developerSite();
    // Just the host is shown to the user, while opening uses the whole address from
    // developerSite().
    return site.isEmpty() ? QString() : QUrl(site).host();
}

// The sections are added from top to bottom in the order they appear. Widgets made without a
// parent get one when they are added to a layout or handed to the scroll area.
AboutAppDialog::AboutAppDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutAppDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 4);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(buildIdentity());
    column->addWidget(centredText(QStringLiteral("المنظومة المتكاملة فائقة السرعة لتحميل، تحويل، وإدارة وسائط ومقاطع "
                                                 "الفيديو من كافة المنصات العالمية بأعلى نقاء وبدون علامات مائية."),
                                  TextStyle{withOpacity(AppPalette::white, 75), 13}, body));
    auto *stats = new QHBoxLayout;
    stats->setSpacing(8);
    // All four cards have the same stretch of 1, so they share the width evenly whatever their
    // texts are.
    stats->addWidget(buildQuickStatCard(QStringLiteral("المنصات"), QStringLiteral("+10"), QStringLiteral("public")), 1);
    stats->addWidget(buildQuickStatCard(QStringLiteral("الجودة"), QStringLiteral("4K UHD"), QStringLiteral("high_quality")), 1);
    stats->addWidget(buildQuickStatCard(QStringLiteral("الصوتيات"), QStringLiteral("HQ MP3"), QStringLiteral("music_note")), 1);
    stats->addWidget(buildQuickStatCard(QStringLiteral("التكلفة"), QStringLiteral("مجاني"), QStringLiteral("all_inclusive")), 1);
    column->addLayout(stats);
    column->addWidget(buildFeatures());
    column->addWidget(buildDeveloperCard());
    column->addWidget(buildActions());
    // The year is read once, when the dialog is built.
    column->addWidget(centredText(QStringLiteral("© %1 ڤيلمو المَيديا • سرعة، نقاء، وحرية بلا حدود")
                                      .arg(QDate::currentDate().year()),
                                  TextStyle{QColor::fromRgba(AppPalette::grey), 11}, body));

    // The scrolling body stays clear of the rounded corners.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 14, 4, 14);
    auto *scroll = new FittedScrollArea(body, this);
    AppTheme::styleSlimScrollBar(scroll->verticalScrollBar());
    layout->addWidget(scroll);

    // buildIdentity() has already filled the chip by now, so this connection serves later changes
    // alone. With this dialog as the receiver, Qt drops the connection when the dialog is
    // destroyed, and a late version change cannot reach a deleted object.
    connect(&AppUpdateService::versionNotifier(), &ObservableBase::changed, this, &AboutAppDialog::refreshVersion);
}

QWidget *AboutAppDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    AppBadgePill::Options chip;
    chip.label = QStringLiteral("المنظومة الرسمية المعتمدة");
    chip.icon = QStringLiteral("verified");
    chip.color = QColor::fromRgba(AppPalette::green);
    chip.fontSize = 11;
    // The dialog's layout runs from right to left, so the badge added first stands at the right
    // edge, and the stretch pushes the close button to the left one.
    row->addWidget(new AppBadgePill(chip, header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_closeButton = new RoundCloseButton([this] { closeDialog(); }, header);
    row->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    return header;
}

QWidget *AboutAppDialog::buildIdentity()
{
    auto *identity = new QWidget;
    // The layout is kept in a member because refreshVersion() adds the chip to it and later swaps
    // the chip there. It must be set before that call.
    m_identity = new QVBoxLayout(identity);
    m_identity->setContentsMargins(0, 0, 0, 0);
    m_identity->setSpacing(8);
    m_identity->addWidget(new AppIconRing(identity), 0, Qt::AlignHCenter);
    m_identity->addWidget(centredText(QStringLiteral("ڤيلمو المَيديا"),
                                      TextStyle{QColor::fromRgba(AppPalette::white), 24, QFont::Bold}, identity));
    // Called after the icon and the name are in place, since the first call appends the chip at
    // the end of the column.
    refreshVersion();
    return identity;
}

// Makes a new pill for the notifier's current version and puts it where the old one was. The first
// call, from buildIdentity(), finds no chip and appends one; later calls come from the notifier's
// signal.
void AboutAppDialog::refreshVersion()
{
    m_versionText = QStringLiteral("الإصدار الذهبي ")
        + isolatedLeftToRight(QStringLiteral("v") + AppUpdateService::versionNotifier().value());
    AppBadgePill::Options chip;
    chip.label = m_versionText;
    chip.icon = QStringLiteral("auto_awesome");
    chip.color = QColor::fromRgba(AppPalette::amber);
    chip.fontSize = 12;
    chip.padding = QMarginsF(12, 5, 12, 5);
    auto *pill = new AppBadgePill(chip);
    if (m_versionChip) {
        m_identity->replaceWidget(m_versionChip, pill);
        // replaceWidget() takes the old chip out of the layout but does not delete it.
        // deleteLater() destroys it once control is back in the event loop, not in the middle of
        // this call.
        m_versionChip->deleteLater();
    } else {
        m_identity->addWidget(pill, 0, Qt::AlignHCenter);
    }
    m_versionChip = pill;
}

QString AboutAppDialog::versionChipText() const
{
    return m_versionText;
}

QWidget *AboutAppDialog::buildQuickStatCard(const QString &label, const QString &value, const QString &icon)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new GlyphLabel(icon, 20, QColor::fromRgba(AppPalette::lilac), content), 0, Qt::AlignHCenter);
    QLabel *shown = centredText(value, TextStyle{QColor::fromRgba(AppPalette::white), 12.5, QFont::Bold}, content);
    // centredText() turns wrapping on, and a value with a space such as 4K UHD could break into
    // two lines in a narrow card.
    shown->setWordWrap(false);
    column->addWidget(shown);
    QLabel *caption = centredText(label, TextStyle{QColor::fromRgba(AppPalette::grey), 10.5}, content);
    caption->setWordWrap(false);
    column->addWidget(caption);
    AppSubCard::Options card;
    card.padding = QMargins(4, 10, 4, 10);
    card.borderRadius = 14;
    return new AppSubCard(content, card);
}

QWidget *AboutAppDialog::buildFeatures()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new GlyphLabel(QStringLiteral("stars"), 20, QColor::fromRgba(AppPalette::amber), content));
    heading->addWidget(plainLabel(QStringLiteral("المميزات الحصرية للتطبيق"),
                                  TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold}, content), 1);
    column->addLayout(heading);

    struct Feature
    {
        const char16_t *title;
        const char16_t *description;
        const char *icon;
        QRgb accent;
    };
    // The texts are UTF-16 literals and the icon names plain Latin-1, so each kind needs its
    // matching conversion in the loop below. A new entry here is enough to add a row.
    static const Feature features[] = {
        {u"تنزيل فائق السرعة وبدون علامات مائية",
         u"دعم يوتيوب، تيك توك، انستغرام، فيسبوك، X، بنترست والمزيد بأعلى دقة تصل إلى 4K و 60fps مع خيارات صوت وفيديو متعددة.",
         "flash_on", 0xFF38BDF8},
        {u"استوديو الوسائط والتحويل الصوتي (MP3)",
         u"تحويل فوري لأي فيديو إلى ملف صوتي MP3 فائق النقاء، وأداة لتقطيع وتقسيم الفيديو بدقة إلى أجزاء لحالات التواصل.",
         "auto_fix_high", 0xFFA78BFA},
        {u"بوابة ميديا تيليجرام السحابية",
         u"استعراض وتنزيل وسائط القنوات والمحادثات وحفظ الوسائط المقيدة والمحمية مباشرة إلى جهازك.", "send", 0xFF229ED9},
        {u"خزينة الروابط للتحميل لاحقاً",
         u"حفظ وتنظيم روابط الفيديوهات المفضلة مع محرك بحث وتصنيف ذكي للمنصات للتنزيل في أي وقت.", "bookmark_added",
         0xFFF59E0B},
        {u"مشاركة مباشرة واستئناف سلس",
         u"شريط مشاركة ذكي لإرسال الملفات المحملة فوراً لتطبيقاتك، مع استئناف التحميل عند انقطاع الاتصال.", "share",
         0xFFEC4899},
    };
    // A divider goes before each row but the first, so five features get four dividers and none
    // stands under the heading.
    bool first = true;
    for (const Feature &feature : features) {
        if (!first)
            column->addWidget(AppTheme::createDivider(content, 6));
        first = false;
        // The description comes before the icon and the title comes last. All three are QString,
        // so the compiler would not notice two of them being swapped.
        column->addWidget(buildFeatureRow(feature.accent, QString::fromUtf16(feature.description),
                                          QString::fromLatin1(feature.icon), QString::fromUtf16(feature.title)));
    }
    AppSubCard::Options card;
    card.padding = QMargins(14, 14, 14, 14);
    card.borderRadius = 18;
    return new AppSubCard(content, card);
}

QWidget *AboutAppDialog::buildFeatureRow(QRgb accent, const QString &description, const QString &icon,
                                         const QString &title)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    AppIconAvatar::Options tile;
    tile.icon = icon;
    tile.color = QColor::fromRgba(accent);
    tile.size = 36;
    tile.iconSize = 19;
    tile.borderRadius = 10;
    // The top alignment keeps the tile beside the title when the description wraps over several
    // lines.
    layout->addWidget(new AppIconAvatar(tile, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new AppTextBlock(title, TextStyle{QColor::fromRgba(AppPalette::white), 13, QFont::Bold}, 0, row));
    texts->addWidget(new AppTextBlock(description, TextStyle{QColor::fromRgba(AppPalette::grey), 11.5}, 1.4, row));
    layout->addLayout(texts, 1);
    return row;
}

QWidget *AboutAppDialog::buildDeveloperCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Both chips of this card get content as their parent, and an empty icon name is passed for
    // the one with the Latin name.
    const auto chip = [content](const QString &label, const QString &icon, QRgb colour) {
        AppBadgePill::Options options;
        options.label = label;
        options.icon = icon;
        options.color = QColor::fromRgba(colour);
        options.fontSize = 10.5;
        return new AppBadgePill(options, content);
    };

    auto *role = new QHBoxLayout;
    role->setSpacing(6);
    role->addWidget(new GlyphLabel(QStringLiteral("terminal"), 18, QColor::fromRgba(AppPalette::lilac), content));
    role->addWidget(plainLabel(QStringLiteral("مهندس ومطور المنظومة"), TextStyle{QColor::fromRgba(AppPalette::grey), 12}, content), 1);
    role->addWidget(chip(QStringLiteral("المشرف العام"), QStringLiteral("auto_awesome"), AppPalette::amber));
    column->addLayout(role);

    auto *name = new QHBoxLayout;
    name->addWidget(plainLabel(QStringLiteral("أورين تسك"), TextStyle{QColor::fromRgba(AppPalette::white), 17, QFont::Bold}, content), 1);
    name->addWidget(chip(QStringLiteral("ORRIN TESK"), QString(), AppPalette::violet));
    column->addLayout(name);

    // The host decides two things that must agree: whether the site bar is built here, and whether
    // the card gets its tap action further down. m_siteBar is assigned only in this branch, so
    // code that uses it has to allow for a dialog without a site.
    const QString host = developerSiteHost();
    if (!host.isEmpty()) {
        auto *bar = new QWidget;
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new GlyphLabel(QStringLiteral("language"), 17, QColor::fromRgba(AppPalette::lilac), bar));
        row->addWidget(plainLabel(QStringLiteral("الموقع الرسمي"), TextStyle{withOpacity(AppPalette::white, 85), 12, QFont::DemiBold}, bar), 1);
        QLabel *shownHost = plainLabel(host, TextStyle{QColor::fromRgba(AppPalette::lilac), 12, QFont::DemiBold}, bar);
        shownHost->setObjectName(QStringLiteral("developerSiteHost"));
        // The host is Latin text inside a right-to-left dialog, so the label gets its own
        // direction.
        shownHost->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(shownHost);
        row->addWidget(new GlyphLabel(QStringLiteral("open_in_new"), 15, QColor::fromRgba(AppPalette::lilac), bar));
        AppSubCard::Options look;
        look.padding = QMargins(12, 9, 12, 9);
        look.borderRadius = 12;
        m_siteBar = new AppSubCard(bar, look, content);
        column->addWidget(m_siteBar);
    }

    AppGlassCard::Options card;
    card.padding = QMargins(16, 14, 16, 14);
    card.borderRadius = 20;
    card.accentColor = QColor::fromRgba(AppPalette::violet);
    if (!host.isEmpty())
        card.onTap = [this] { openDeveloperWebsite(); };
    m_developerCard = new AppGlassCard(content, card);
    return m_developerCard;
}

QWidget *AboutAppDialog::buildActions()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(10);
    m_closeAction = new AppOutlinedButton({QStringLiteral("إغلاق"), [this] { closeDialog(); }}, actions);
    AppLuxuryButton::Options check;
    check.label = QStringLiteral("فحص التحديثات");
    check.icon = QStringLiteral("sync");
    check.height = 44;
    // A tap handler cannot await, so the coroutine is started detached. The text passed along
    // names the task.
    check.onTap = [this] { startDetached(checkUpdates(), "the update check of the About dialog"); };
    m_checkButton = new AppLuxuryButton(check, actions);
    // The stretches divide the row 2 to 3, which gives the update check the wider button.
    row->addWidget(m_closeAction, 2);
    row->addWidget(m_checkButton, 3);
    return actions;
}

// False both when no route holds the dialog and while its route is closing. checkUpdates() relies
// on the second case: the object may still exist then, but the user has already left it.
bool AboutAppDialog::isShown() const
{
    const ModalRoute *route = ModalRoute::of(this);
    return route && !route->isClosing();
}

void AboutAppDialog::closeDialog()
{
    // Without a route the call does nothing, so it may be made on a dialog that was never opened
    // through a navigator.
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

// Asks the update service and ends in one of four ways: silently if the dialog is gone or closing,
// with an error message, with a message that the app is current, or by handing over to the update
// dialog.
QCoro::Task<> AboutAppDialog::checkUpdates()
{
    AppMessageBar::show(this, QStringLiteral("جاري فحص التحديثات السحابية..."), {std::nullopt, 1s});
    // The guard has to be taken before the co_await. While the coroutine is suspended the dialog
    // can be closed and deleted, and the this pointer kept by the coroutine would not show it.
    const QPointer<AboutAppDialog> self(this);
    AppUpdateCheckResult result;
    bool failed = false;
    try {
        result = co_await AppUpdateService::instance().checkForUpdate();
    } catch (const std::exception &) {
        // An exception is reduced to a flag, so it shares one message with a result marked
        // unreachable, and the check for a vanished dialog below comes first in both cases.
        failed = true;
    }
    // The order matters: isShown() uses this object, so it may run only after the guard has proved
    // that the object still exists.
    if (!self || !isShown())
        co_return;
    if (failed || result.unreachable) {
        AppMessageBar::show(this, QStringLiteral("تعذر الاتصال بخادم التحديثات"), {QColor::fromRgba(kRedAccent), 4s});
        co_return;
    }
    // Both conditions are needed, because info is dereferenced below: a result that asks for an
    // update but carries no info is reported as up to date.
    if (!result.needsUpdate || !result.info) {
        AppMessageBar::show(this, QStringLiteral("أنت تستخدم أحدث إصدار متاح بالفعل 🚀"),
                            {QColor::fromRgba(AppPalette::green), 4s});
        co_return;
    }
    // The update dialog takes the About dialog's place, on the same navigator.
    QWidget *context = AppDialogs::rootNavigator(this);
    // The navigator is looked up before this call because the lookup starts from this dialog,
    // which is on its way out afterwards. The result is a local of the coroutine, so its info
    // stays valid for the update dialog call even after the route is closed.
    closeDialog();
    AppUpdateService::instance().showUpdateDialog(context, *result.info, result.isForced);
}

void AboutAppDialog::openDeveloperWebsite()
{
    // The address is read and tested again here, so this method does nothing without a valid site,
    // even if it is called from somewhere other than the card.
    const QString site = developerSite();
    if (site.isEmpty())
        return;
    AppMessageBar::show(this,
                        QStringLiteral("جاري الانتقال إلى الموقع الرسمي للمطور: ") + isolatedLeftToRight(developerSiteHost())
                            + QStringLiteral(" 🌐"),
                        {QColor::fromRgba(kDeepViolet), 2s});
    // The answer, and a failure, change nothing here.
    const QVariantMap arguments{{QStringLiteral("url"), site}};
    startDetached(PlatformBridge::instance().invoke(QStringLiteral("openUrl"), arguments), "opening the developer site");
}

// The height the layout wants at this width, but at most 88 percent of the window's: in a window
// 800 high the limit is 704. What does not fit is reached by scrolling.
int AboutAppDialog::heightForWidth(int width) const
{
    const int natural = layout()->heightForWidth(width);
    return qMin(natural, int(window()->height() * kMaxHeightShare));
}

QSize AboutAppDialog::sizeHint() const
{
    // The hint asks for the full 440 width and the height that goes with it, so it obeys the same
    // cap as heightForWidth().
    return QSize(kMaxWidth, heightForWidth(kMaxWidth));
}

void AboutAppDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 border pen lies outside the path, so an inset of 0.75 keeps the whole stroke
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    QLinearGradient fill(box.topRight(), box.bottomLeft());
    // The leading F2 is the alpha: the fill is slightly see-through, and what lies behind the
    // dialog tints it.
    fill.setColorAt(0, QColor::fromRgba(0xF2231A45));
    fill.setColorAt(0.5, QColor::fromRgba(0xF2161231));
    fill.setColorAt(1, QColor::fromRgba(0xF20D0B1E));
    painter.fillPath(shape, fill);
    painter.save();
    // The glows reach past the edges: the violet one is centred 60 from the right side with a
    // radius of 220, so 160 of it would fall outside. The clip keeps them within the rounded
    // shape.
    painter.setClipPath(shape);
    const auto glow = [&painter](QPointF centre, qreal radius, QColor colour) {
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    };
    glow(QPointF(box.right() - 60, box.top() + 70), 220, withOpacity(AppPalette::violet, 30));
    glow(QPointF(box.left() + 50, box.bottom() - 120), 240, withOpacity(kBlue, 16));
    // This drops the clip before the border is drawn; with the clip still set, the outer half of
    // the stroke would be cut off.
    painter.restore();
    painter.setPen(QPen(withOpacity(AppPalette::violet, 55), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
