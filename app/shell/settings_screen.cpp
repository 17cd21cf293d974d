/*
 * Builds the settings page and runs its actions on the downloads folder and the thumbnail cache.
 * The constructor creates the widgets, fills them from what can be read at once, then starts a
 * detached read of the stored folder. Button taps start coroutines that change the small state
 * record or the stored root, and applyState() copies the result into the path rows and buttons. A
 * new root goes through DownloadsRootSwitch and is then read back, so the page shows what is
 * stored, not what was asked for. The page can be destroyed during a wait, hence the QPointer
 * checks before members are touched again.
 */
#include "shell/settings_screen.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_destination.h"
#include "kit/app_file_picker.h"
#include "kit/app_navigator.h"
#include "kit/app_page_bar.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "platform/bidi_text.h"
#include "kit/flow_layout.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/app_update_service.h"
#include "shell/app_navigation_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kBlue = 0xFF38BDF8;

// Read here to learn whether a custom root is stored, which decides if the reset button shows. The
// page doesn't write it: the root changes through DownloadsRootSwitch.
const QString kPrefKey = QStringLiteral("custom_downloads_dir");

// The style hint lets Qt fall back to a fixed-pitch face where no family is called monospace. The
// pixel size has to be a whole number, so a fractional one is rounded: 12.5 becomes 13.
QFont monospaceFont(qreal pixelSize)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

// The short violet bar before a section header.
class SectionBar : public QWidget
{
public:
    explicit SectionBar(QWidget *parent) : QWidget(parent) { setFixedSize(4, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppPalette::violet));
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

} // namespace

// One stored folder: its caption after a folder glyph, and the path below it,
// left to right in a monospaced face, cut with an ellipsis when too long.
class SettingsPathRow : public QWidget
{
public:
    SettingsPathRow(const QString &caption, QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(new GlyphLabel(QStringLiteral("folder"), 16, QColor::fromRgba(AppPalette::lilac), this));
        head->addWidget(plainLabel(caption, TextStyle{withOpacity(AppPalette::white, 80), 12.5, QFont::DemiBold}, this), 1);
        column->addLayout(head);
        m_path = plainLabel(QString(), TextStyle{QColor::fromRgba(AppPalette::optionText), 12}, this);
        m_path->setFont(monospaceFont(12));
        // The page runs right to left, where the leading slash of a path such as /home/x would
        // move to the other end and Qt would mirror AlignLeft to the right. Setting the direction
        // on the label itself prevents both.
        m_path->setLayoutDirection(Qt::LeftToRight);
        m_path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Ignored keeps the text's own width out of the layout. With a normal policy a long path
        // would ask for its full length and push the card wider instead of being cut.
        m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(m_path);
    }

    // Keeps the uncut path beside the label, because the label's text may hold an ellipsis and
    // can't serve to rebuild the path when the row grows.
    void setPath(const QString &path)
    {
        m_full = path;
        elide();
    }
    QString path() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // Cuts from the full path each time, so a wider row gets characters back. An ellipsis in
        // the middle leaves the start of the path and its last folder readable, and the tooltip
        // carries the whole path at any width.
        m_path->setText(QFontMetrics(m_path->font()).elidedText(m_full, Qt::ElideMiddle, qMax(0, m_path->width())));
        m_path->setToolTip(m_full);
    }

    QString m_full;
    QLabel *m_path;
};

// The order at the end matters: refreshFooter(), applyState() and applyLayout() use widgets and
// layouts made above them, and a QCoro task starts running as soon as it is called, so the folder
// read comes last.
SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildAppBar());

    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setSpacing(14);
    m_column->addWidget(buildSectionHeader(QStringLiteral("folder_special"), QStringLiteral("مسارات التخزين والذاكرة")));
    m_column->addWidget(buildStorageAndCacheCard());
    m_column->addSpacing(6);
    m_column->addWidget(buildSectionHeader(QStringLiteral("support_agent"), QStringLiteral("مركز البلاغات والأفكار والدعم")));
    m_column->addWidget(buildSupportCard());
    m_column->addSpacing(10);
    m_footer = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 38), 11.5}, body);
    m_footer->setAlignment(Qt::AlignCenter);
    m_column->addWidget(m_footer);
    m_column->addStretch(1);

    QScrollArea *scroll = AppTheme::createPageScrollArea(body);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    outer->addWidget(scroll, 1);

    refreshFooter();
    // The version may become known after the page was built, and the footer is then rewritten.
    // With the page as context, Qt drops the connection when the page goes.
    connect(&AppUpdateService::versionNotifier(), &ObservableBase::changed, this, &SettingsScreen::refreshFooter);
    // First fill, from the synchronous lookups: downloadsRootPath is still empty here, so
    // applyState() takes its fallback until the detached read has finished.
    applyState();
    applyLayout();
    startDetached(refreshDesktopPathsState(), "reading the downloads folder");
}

QWidget *SettingsScreen::buildAppBar()
{
    // The drawer raises the destination request itself; the page has no
    // badges to show.
    m_appBar = new AppPageBar({QStringLiteral("إعدادات التطبيق"), [] {
                                   AppNavigationDrawer::Options options;
                                   options.currentIndex = AppDestination::settings;
                                   return new AppNavigationDrawer(options);
                               }});
    return m_appBar;
}

QWidget *SettingsScreen::buildSectionHeader(const QString &icon, const QString &text)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 4, 4, 0);
    row->setSpacing(8);
    row->addWidget(new SectionBar(header));
    row->addWidget(new GlyphLabel(icon, 20, QColor::fromRgba(AppPalette::lilac), header));
    row->addWidget(plainLabel(text, TextStyle{QColor::fromRgba(AppPalette::white), 15, QFont::Bold}, header), 1);
    return header;
}

QWidget *SettingsScreen::buildStorageAndCacheCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The order of the captions fixes the rows' places in m_pathRows: applyState() writes root,
    // videos, audio and Telegram to indexes 0 to 3. A caption added or moved here needs the same
    // change there.
    for (const QString &caption : {QStringLiteral("المجلد الرئيسي للتنزيل:"), QStringLiteral("مجلد الفيديوهات:"),
                                   QStringLiteral("مجلد الصوتيات MP3:"), QStringLiteral("مجلد تيليجرام:")}) {
        auto *row = new SettingsPathRow(caption, content);
        m_pathRows.append(row);
        column->addWidget(row);
    }

    auto *buttons = new QWidget(content);
    auto *flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 4, 0, 0);
    m_changeButton = new AppPillButton({QStringLiteral("تغيير مجلد الحفظ"),
                                        [this] { startDetached(pickDesktopDownloadsFolder(), "choosing the downloads folder"); },
                                        QStringLiteral("drive_folder_upload")},
                                       buttons);
    m_openButton = new AppPillButton({QStringLiteral("فتح مجلد التنزيلات"),
                                      [this] { startDetached(openDesktopDownloadsFolder(), "opening the downloads folder"); },
                                      QStringLiteral("folder_open"), QColor::fromRgba(kBlue)},
                                     buttons);
    m_resetButton = new AppPillButton({QStringLiteral("استعادة الافتراضي"),
                                       [this] { startDetached(resetDesktopDownloadsFolder(), "restoring the downloads folder"); },
                                       QStringLiteral("restore"), QColor::fromRgba(AppPalette::amber)},
                                      buttons);
    flow->addWidget(m_changeButton);
    flow->addWidget(m_openButton);
    flow->addWidget(m_resetButton);
    column->addWidget(buttons);

    column->addWidget(AppTheme::createDivider(content));
    auto *cacheRow = new QHBoxLayout;
    cacheRow->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(QStringLiteral("الذاكرة المؤقتة للصور المصغرة"),
                                TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::Bold}, content));
    texts->addWidget(new AppTextBlock(QStringLiteral("تفريغ صور المعاينة المولدة لتوفير مساحة التخزين"),
                                      TextStyle{QColor::fromRgba(AppPalette::grey), 12}, 0, content));
    cacheRow->addLayout(texts, 1);
    // As wide as its longer label, so it keeps its place while clearing.
    m_cacheButton = new AppPillButton(cacheButtonOptions(true), content);
    // m_cacheButtonWidth is still 0 during both measurements, so cacheButtonOptions() sets no
    // width and the hints are the natural ones of the two labels. With hints of 150 and 110 the
    // field becomes 150, and options built from then on carry it.
    const int busyWidth = m_cacheButton->sizeHint().width();
    m_cacheButton->setOptions(cacheButtonOptions(false));
    m_cacheButtonWidth = qMax(busyWidth, m_cacheButton->sizeHint().width());
    cacheRow->addWidget(m_cacheButton, 0, Qt::AlignVCenter);
    column->addLayout(cacheRow);

    AppGlassCard::Options card;
    card.padding = QMargins(16, 16, 16, 16);
    return new AppGlassCard(content, card);
}

QWidget *SettingsScreen::buildSupportCard()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    AppIconAvatar::Options avatar;
    avatar.icon = QStringLiteral("feedback");
    avatar.color = QColor::fromRgba(AppPalette::lilac);
    avatar.size = 44;
    avatar.iconSize = 22;
    head->addWidget(new AppIconAvatar(avatar, content), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(QStringLiteral("الدعم والمقترحات وبلاغات الأخطاء"),
                                TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold}, content));
    texts->addWidget(new AppTextBlock(QStringLiteral("أرسل فكرة جديدة، بلاغاً عن مشكلة، أو رسالة للمطور"),
                                      TextStyle{QColor::fromRgba(AppPalette::grey), 12}, 0, content));
    head->addLayout(texts, 1);
    column->addLayout(head);
    // Forward in right to left points left.
    m_supportButton = new AppGlassButton({QStringLiteral("فتح مركز البلاغات والأفكار"),
                                          [] { AppNavigationDrawer::switchToTab(AppDestination::support); },
                                          QStringLiteral("arrow_back")},
                                         content);
    column->addWidget(m_supportButton);

    AppGlassCard::Options card;
    card.padding = QMargins(16, 16, 16, 16);
    return new AppGlassCard(content, card);
}

QWidget *SettingsScreen::menuButton() const
{
    return m_appBar->menuButton();
}

QString SettingsScreen::title() const
{
    return m_appBar->titleLabel()->text();
}

QStringList SettingsScreen::shownPaths() const
{
    QStringList paths;
    for (const SettingsPathRow *row : m_pathRows)
        paths.append(row->path());
    return paths;
}

QString SettingsScreen::footerText() const
{
    return m_footer->text();
}

void SettingsScreen::refreshFooter()
{
    // The version is wrapped as a left-to-right run, so its digits and signs keep their order
    // between Arabic words.
    m_footer->setText(QStringLiteral("ڤيلمو المَيديا • إصدار ") + isolatedLeftToRight(AppUpdateService::versionNotifier().value())
                      + QStringLiteral("\nبرمجة وتطوير أورين تسك"));
}

// Copies the state into the widgets, so callers change m first and then call this. The state holds
// the root alone; the sub-folders are asked from AppPaths on each call.
void SettingsScreen::applyState()
{
    // The sub-folders follow the root the folder tree holds now.
    const QString root = m.downloadsRootPath.isEmpty() ? AppPaths::getBaseDownloadsRootSync() : m.downloadsRootPath;
    m_pathRows[0]->setPath(root);
    m_pathRows[1]->setPath(AppPaths::getVideoDownloadDirSync(false));
    m_pathRows[2]->setPath(AppPaths::getAudioDownloadDirSync(false));
    m_pathRows[3]->setPath(AppPaths::getTelegramDownloadDirSync());
    m_resetButton->setVisible(m.hasCustomDownloadsRoot);

    m_cacheButton->setOptions(cacheButtonOptions(m.isClearingCache));
}

// Describes the cache button for one of its two conditions. While clearing there is no onTap, so a
// second tap has nothing to start; clearCache() checks the flag as well.
AppPillButton::Options SettingsScreen::cacheButtonOptions(bool clearing)
{
    AppPillButton::Options cache;
    cache.icon = QStringLiteral("cleaning_services");
    cache.color = QColor::fromRgba(kRedAccent);
    if (m_cacheButtonWidth > 0)
        cache.width = m_cacheButtonWidth;
    if (clearing) {
        cache.label = QStringLiteral("جاري التنظيف...");
    } else {
        cache.label = QStringLiteral("تفريغ الكاش");
        cache.onTap = [this] { startDetached(clearCache(), "clearing the thumbnail cache"); };
    }
    return cache;
}

void SettingsScreen::applyLayout()
{
    // A page 380 px wide gets side margins of 18, one of 379 px gets 14. The call in the
    // constructor works with a provisional width, which the first resize corrects.
    const int side = width() >= 380 ? 18 : 14;
    m_column->setContentsMargins(side, 12, side, 12);
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

AppNavigationDrawer *SettingsScreen::openedDrawer() const
{
    // qobject_cast passes null through, so a closed drawer gives null, as would a drawer of
    // another class.
    return qobject_cast<AppNavigationDrawer *>(m_appBar->openedDrawer());
}

// The results are gathered in locals over three waits and written to the state together after the
// check, so the rows don't show half of a new reading.
QCoro::Task<> SettingsScreen::refreshDesktopPathsState()
{
    const QPointer<SettingsScreen> self(this);
    co_await AppPaths::init();
    const std::optional<QString> custom = co_await DesktopStorageService::instance().getPref<QString>(kPrefKey);
    const QString root = co_await AppPaths::getBaseDownloadsRoot();
    if (!self)
        co_return;
    m.downloadsRootPath = root;
    // A stored value made of blanks counts as no custom root, so the reset button stays hidden for
    // it.
    m.hasCustomDownloadsRoot = custom && !custom->trimmed().isEmpty();
    applyState();
    // Emitted after applyState(), so a listener that asks for shownPaths() gets the new ones.
    emit pathsRefreshed();
}

// Turns the outcome of a root change into a yes or no for its two callers. Success is silent here,
// since each caller shows its own message once the paths have been read again.
bool SettingsScreen::reportRefusal(DownloadsRootSwitch::Outcome outcome)
{
    AppToastOptions failure{QColor::fromRgba(kRedAccent), QStringLiteral("error_outline")};
    switch (outcome) {
    case DownloadsRootSwitch::Outcome::changed:
        return true;
    case DownloadsRootSwitch::Outcome::downloadRunning:
        AppToast::show(this, QStringLiteral("لا يمكن تغيير مجلد الحفظ أثناء وجود تحميل جارٍ"), failure);
        return false;
    case DownloadsRootSwitch::Outcome::notWritable:
        AppToast::show(this, QStringLiteral("تعذر الكتابة في المجلد المختار"), failure);
        return false;
    }
    return false;
}

QCoro::Task<> SettingsScreen::pickDesktopDownloadsFolder()
{
    // Shared with the reset: while a dialog or a switch is pending, a second tap on either button
    // ends here. Wherever the page survives a wait and the method ends, the flag has to be
    // cleared, or both buttons would stay dead.
    if (m_changingRoot)
        co_return;
    m_changingRoot = true;
    const QPointer<SettingsScreen> self(this);
    const QString current = AppPaths::getBaseDownloadsRootSync();
    const std::optional<QString> picked =
        co_await AppFilePicker::instance().getDirectoryPath(this, QStringLiteral("اختر مجلد حفظ التنزيلات"), current);
    if (!self)
        co_return;
    // A cancelled dialog gives no value and a blank answer trims to nothing; both end quietly,
    // with the root unchanged.
    const QString root = picked ? picked->trimmed() : QString();
    if (root.isEmpty()) {
        m_changingRoot = false;
        co_return;
    }
    const DownloadsRootSwitch::Outcome outcome = co_await DownloadsRootSwitch::switchTo(root);
    if (!self)
        co_return;
    m_changingRoot = false;
    if (!reportRefusal(outcome))
        co_return;
    // The rows are refreshed before the toast, so the message appears beside the new paths.
    co_await refreshDesktopPathsState();
    if (!self)
        co_return;
    AppToast::show(this, QStringLiteral("تم تغيير مجلد الحفظ إلى: ") + isolatedLeftToRight(root),
                   {QColor::fromRgba(AppPalette::green), QStringLiteral("folder_special")});
}

QCoro::Task<> SettingsScreen::resetDesktopDownloadsFolder()
{
    if (m_changingRoot)
        co_return;
    m_changingRoot = true;
    const QPointer<SettingsScreen> self(this);
    // No value asks for the default root. From here on the steps match those of the folder choice,
    // without the dialog.
    const DownloadsRootSwitch::Outcome outcome = co_await DownloadsRootSwitch::switchTo(std::nullopt);
    if (!self)
        co_return;
    m_changingRoot = false;
    if (!reportRefusal(outcome))
        co_return;
    co_await refreshDesktopPathsState();
    if (!self)
        co_return;
    AppToast::show(this, QStringLiteral("تمت استعادة مجلد التنزيلات الافتراضي"),
                   {QColor::fromRgba(AppPalette::lilac), QStringLiteral("restore")});
}

// Needs no QPointer, unlike its neighbours: after the first wait it works with locals and the
// bridge, not with the page, so it may finish after the page has gone.
QCoro::Task<> SettingsScreen::openDesktopDownloadsFolder()
{
    const QString root = co_await AppPaths::getBaseDownloadsRoot();
    // The bridge creates a missing folder; its answer is not shown.
    const QVariantMap arguments{{QStringLiteral("path"), root}};
    co_await PlatformBridge::instance().invoke(QStringLiteral("openFolder"), arguments);
}

QCoro::Task<> SettingsScreen::clearCache()
{
    if (m.isClearingCache)
        co_return;
    const QPointer<SettingsScreen> self(this);
    m.isClearingCache = true;
    applyState();
    // The clearing itself does not return to the event loop: the busy
    // button is drawn first.
    QTimer nextFrame;
    // A timer of 0 ms fires on a later pass of the event loop, so its signal can't come before the
    // wait below is in place.
    nextFrame.setSingleShot(true);
    nextFrame.start(0);
    co_await waitForSignalOf(&nextFrame, &QTimer::timeout);
    if (!self)
        co_return;
    bool cleared = false;
    try {
        // A missing answer counts as false, so an explicit true is needed for the success message.
        cleared = (co_await PlatformBridge::instance().invokeAs<bool>(QStringLiteral("clearThumbnailsCache"))).value_or(false);
    } catch (const std::exception &) {
        cleared = false; // reported below like a false answer
    }
    if (!self)
        co_return;
    if (cleared)
        AppToast::show(this, QStringLiteral("تم تنظيف كاش الصور المصغرة بنجاح!"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("check_circle_outline")});
    else
        AppToast::show(this, QStringLiteral("تعذر تنظيف الذاكرة المؤقتة"),
                       {QColor::fromRgba(kRedAccent), QStringLiteral("error_outline")});
    // Success and failure both come through here, so the button gets its label and tap action back
    // either way.
    m.isClearingCache = false;
    applyState();
}
