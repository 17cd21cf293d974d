/*
 * Shows the saved links as a searchable column of cards and lets the user add, relabel, delete,
 * copy or download them. SavedLinksService owns the data: dialogs and card buttons change it
 * there, its linksNotifier signals the change, and rebuild() makes the cards again from the
 * service's list and the current search. The screen itself holds just the query and the widgets.
 * Work that waits runs as detached coroutines, which test through QPointer whether their widgets
 * still exist after each wait that is followed by more work.
 */
#include "library/saved_links_screen.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_destination.h"
#include "kit/app_dialogs.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "kit/glyph_label.h"
#include "kit/tap_area.h"
#include "library/library_page_bar.h"
#include "library/saved_link_form.h"
#include "platform/detached_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A QRgb holds alpha, red, green and blue in that order, so this is an opaque colour;
// QColor::fromRgba() is used with it because it keeps the alpha part.
constexpr QRgb kRedAccent = 0xFFFF5252;

QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().trimmed() : QString();
}

// The link row of a card: the whole row copies the link.
class LinkRow : public TapArea
{
public:
    LinkRow(const QString &url, std::function<void()> onTap, QWidget *parent) : TapArea(std::move(onTap), 12, parent)
    {
        setObjectName(QStringLiteral("linkRow"));
        auto *inside = new QWidget;
        auto *row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Fixes the order of the row whatever the interface direction: link glyph on the left,
        // address in the middle, copy glyph on the right.
        inside->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(new GlyphLabel(QStringLiteral("link"), 16, QColor::fromRgba(AppPalette::lilac), inside));
        auto *text = new AppTextBlock(url, {withOpacity(AppPalette::white, 75), 12}, 0, inside);
        text->setLayoutDirection(Qt::LeftToRight);
        text->setMaxLines(1);
        // The address takes the spare width and is held to one line, so a long link does not make
        // its card taller.
        row->addWidget(text, 1);
        row->addWidget(new GlyphLabel(QStringLiteral("content_copy"), 16, withOpacity(AppPalette::white, 55), inside));
        AppSubCard::Options card;
        card.padding = QMargins(10, 8, 10, 8);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppSubCard(inside, card, this));
    }
};

// The add and edit dialog's body, which also carries out its save.
class SavedLinkDialogForm : public SavedLinkForm
{
public:
    // Without an item the form adds: the link can be edited, has a paste button and starts with
    // the prefill. With an item it edits: the link is locked, and only the label can change. The
    // base class is initialised before the members, so the item is read for the fields before it
    // is moved into m_item.
    SavedLinkDialogForm(QWidget *page, std::optional<SavedLinkItem> item, const QString &prefill)
        : SavedLinkForm({QStringLiteral("رابط الفيديو أو الوسائط:"), item ? item->url : prefill, !item, !item,
                         item ? item->title : QString(), QStringLiteral("label")}),
          m_page(page), m_item(std::move(item))
    {
    }

    QCoro::Task<> save()
    {
        if (m_saving)
            co_return;
        const QString link = SavedLinkItem::cleanExtractUrl(linkField()->text().trimmed());
        // Runs for editing too, on the text of the locked field. A rejected link returns before
        // m_saving is set, so the user can correct it and press save again.
        if (!isAcceptedLink(link)) {
            AppToast::show(this, QStringLiteral("يرجى إدخال رابط صحيح يبدأ بـ http أو https"),
                           {QColor::fromRgba(kRedAccent), QStringLiteral("error_outline")});
            co_return;
        }
        // Blocks a second tap while the service is still working, which could otherwise add the
        // same link twice.
        m_saving = true;
        // The form can be destroyed during the wait. What is needed afterwards is copied into the
        // coroutine's frame here, including the mode, so that no member is read later.
        const QPointer<SavedLinkDialogForm> self(this);
        const QPointer<QWidget> page = m_page;
        const QString label = labelField()->text().trimmed();
        const bool editing = m_item.has_value();
        // An existing link is addressed by its id and gets just the new label; its address is not
        // passed on.
        if (editing)
            co_await SavedLinksService::instance().updateLink(m_item->id, label);
        else
            co_await SavedLinksService::instance().addLink(label, link);
        // The page is the parent for the toast. If it is gone there is nothing left to report to;
        // if only the form is gone, the toast still appears.
        if (!page)
            co_return;
        if (self)
            AppDialogs::close(self.data(), true);
        AppToast::show(page, editing ? QStringLiteral("تم تحديث الرابط بنجاح") : QStringLiteral("تم حفظ الرابط في القائمة بنجاح"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("bookmark_added")});
    }

private:
    QPointer<QWidget> m_page;
    std::optional<SavedLinkItem> m_item;
    bool m_saving = false;
};

} // namespace

// A link matches when its title, address or platform contains the query, ignoring case. For
// example, "TUBE" becomes "tube" and finds a link whose platform is "YouTube", whatever its title.
// An empty query matches every link, which is how the unfiltered list is shown.
bool SavedLinksScreen::matches(const SavedLinkItem &item, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    return item.title.toLower().contains(needle) || item.url.toLower().contains(needle) ||
           item.platform.toLower().contains(needle);
}

// The platform name is compared exactly, including case, so "YouTube" gives "play_arrow" while
// "youtube" falls through to the general "public" icon. platformColor() tests the same names; a
// platform added to one needs adding to the other, or its chip mixes a specific look with the
// fallback.
QString SavedLinksScreen::platformIcon(const QString &platform)
{
    if (platform == QLatin1String("YouTube"))
        return QStringLiteral("play_arrow");
    if (platform == QLatin1String("TikTok"))
        return QStringLiteral("music_note");
    if (platform == QLatin1String("Instagram"))
        return QStringLiteral("camera_alt");
    if (platform == QLatin1String("Facebook"))
        return QStringLiteral("facebook");
    if (platform == QLatin1String("X (Twitter)"))
        return QStringLiteral("alternate_email");
    if (platform == QLatin1String("Snapchat"))
        return QStringLiteral("chat_bubble");
    return QStringLiteral("public");
}

QColor SavedLinksScreen::platformColor(const QString &platform)
{
    if (platform == QLatin1String("YouTube"))
        return QColor::fromRgba(0xFFFF0000);
    if (platform == QLatin1String("TikTok"))
        return QColor::fromRgba(0xFF00F2FE);
    if (platform == QLatin1String("Instagram"))
        return QColor::fromRgba(0xFFE1306C);
    if (platform == QLatin1String("Facebook"))
        return QColor::fromRgba(0xFF1877F2);
    if (platform == QLatin1String("X (Twitter)"))
        return withOpacity(AppPalette::white, 70);
    if (platform == QLatin1String("Snapchat"))
        return QColor::fromRgba(0xFFFFFC00);
    return QColor::fromRgba(AppPalette::lilac);
}

SavedLinksScreen::SavedLinksScreen(Handlers handlers, QWidget *parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("savedLinksScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    LibraryPageBar::Options bar;
    bar.title = QStringLiteral("قائمة التحميل لاحقاً");
    bar.destination = AppDestination::savedLinks;
    // The handler is looked up when a tab is chosen, and an unset one makes the choice do nothing.
    bar.onTabSelected = [this](int slot) {
        if (m_handlers.onTabChange)
            m_handlers.onTabChange(slot);
    };
    bar.actionIcon = QStringLiteral("add");
    bar.actionTooltip = QStringLiteral("إضافة رابط جديد");
    bar.onAction = [this] { startDetached(showAddEditDialog(), "the add-link dialog"); };
    m_bar = new LibraryPageBar(bar, this);
    outer->addWidget(m_bar);

    auto *head = new QWidget(this);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 12, 16, 4);
    headColumn->setSpacing(10);
    AppTextField::Options search;
    search.hint = QStringLiteral("البحث في الروابط المحفوظة...");
    search.prefixIcon = QStringLiteral("search");
    search.onChanged = [this](const QString &text) { setSearchQuery(text); };
    m_search = new AppTextField(search, head);
    m_search->setObjectName(QStringLiteral("searchField"));
    headColumn->addWidget(m_search);
    auto *summaryRow = new QHBoxLayout;
    m_summary = plainLabel(QString(), {withOpacity(AppPalette::white, 80), 12.5, QFont::DemiBold}, head);
    summaryRow->addWidget(m_summary);
    summaryRow->addStretch(1);
    summaryRow->addWidget(plainLabel(QStringLiteral("اضغط على تحميل الآن للبدء المباشر"),
                                     {withOpacity(AppPalette::white, 50), 11.5}, head));
    headColumn->addLayout(summaryRow);
    outer->addWidget(head);

    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(16, 8, 16, 24);
    m_listColumn->setSpacing(12);

    // The empty state stays in the list's column for good and is only shown or hidden. Together
    // with the stretch after it, it forms the fixed tail of the column, in front of which
    // rebuild() inserts the cards.
    m_emptyState = new QWidget(m_list);
    auto *emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(24, 40, 24, 24);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(new GlyphLabel(QStringLiteral("bookmark_border"), 72, withOpacity(AppPalette::lilac, 70), m_emptyState),
                           0, Qt::AlignHCenter);
    // Both texts start empty because rebuild() chooses them, depending on whether a search is
    // active.
    m_emptyHeading = centredText(QString(), {QColor::fromRgba(AppPalette::white), 17, QFont::Bold}, m_emptyState);
    emptyColumn->addWidget(m_emptyHeading);
    m_emptyText = centredText(QString(), {withOpacity(AppPalette::white, 60), 13}, m_emptyState);
    emptyColumn->addWidget(m_emptyText);
    AppGlassButton::Options add;
    add.label = QStringLiteral("إضافة أول رابط الآن");
    add.icon = QStringLiteral("add");
    add.width = 240;
    add.onTap = [this] { startDetached(showAddEditDialog(), "the add-link dialog"); };
    m_emptyButton = new AppGlassButton(add, m_emptyState);
    emptyColumn->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    m_listColumn->addWidget(m_emptyState);
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // page.
    m_listColumn->addStretch(1);
    m_scroll = pageScrollArea(m_list, this);
    outer->addWidget(m_scroll, 1);

    SavedLinksService &service = SavedLinksService::instance();
    // Loading runs detached, and the page does not wait for it. Links that arrive later come in
    // through the signal connected next; whatever is already there is picked up by the rebuild()
    // that ends the constructor. That call must come last, as it uses the summary, the column and
    // the empty state created above.
    startDetached(service.init(), "loading the saved links");
    connect(&service.linksNotifier, &ObservableBase::changed, this, &SavedLinksScreen::rebuild);
    rebuild();
}

// Keeps the clear button in step with the query and rebuilds the cards only when the trimmed query
// changes. Going from "" to "a" adds the button, "a" to "ab" leaves it alone, and "ab" to "ab "
// trims to the same query and returns without a rebuild.
void SavedLinksScreen::setSearchQuery(const QString &text)
{
    const QString query = text.trimmed();
    // The clear button is there only while a search is.
    if (query.isEmpty() != m_searchQuery.isEmpty() || !m_search->suffix()) {
        if (query.isEmpty()) {
            m_search->setSuffix(nullptr);
        } else if (!m_search->suffix()) {
            AppFieldIconButton::Options clear;
            clear.icon = QStringLiteral("close");
            clear.onTap = [this] {
                m_search->setText(QString());
                // Applies the empty query directly. If the text change above has already reported
                // it, this call finds the query unchanged and does not rebuild again.
                setSearchQuery(QString());
            };
            auto *button = new AppFieldIconButton(clear);
            button->setObjectName(QStringLiteral("clearSearchButton"));
            m_search->setSuffix(button);
        }
    }
    if (query == m_searchQuery)
        return;
    // Must be stored before the rebuild, which filters by the member.
    m_searchQuery = query;
    rebuild();
}

// Collects the cards in screen order by walking the layout. The stretch has no widget and the
// empty state is skipped, so what remains is the cards that rebuild() inserted.
QList<QWidget *> SavedLinksScreen::cards() const
{
    QList<QWidget *> found;
    for (int i = 0; i < m_listColumn->count(); ++i) {
        QWidget *widget = m_listColumn->itemAt(i)->widget();
        if (widget && widget != m_emptyState)
            found.append(widget);
    }
    return found;
}

QString SavedLinksScreen::emptyHeading() const
{
    // isVisibleTo() asks whether the heading's block would show if this page were shown, so the
    // answer is also right while the page itself is hidden.
    return m_emptyState->isVisibleTo(this) ? m_emptyHeading->text() : QString();
}

// Replaces all cards rather than updating them, so each card always reflects the service's present
// list. It runs on a change of the links and on a change of the query.
void SavedLinksScreen::rebuild()
{
    const SavedLinkList &links = SavedLinksService::instance().links();
    // Counts all saved links, not the matches: with 5 links and a search that finds 2, the number
    // stays 5.
    m_summary->setText(QStringLiteral("إجمالي الروابط: ") + QString::number(links.size()));
    // cards() returns a separate list, so removing items from the layout here does not disturb the
    // loop.
    for (QWidget *card : cards()) {
        m_listColumn->removeWidget(card);
        // Removal from the layout neither hides nor deletes a widget, so the old card would stay
        // visible over the new ones until its deletion. That is deferred because the rebuild may
        // have been set off from one of the card's own buttons.
        card->hide();
        card->deleteLater();
    }
    int position = 0;
    // The position counts only matches. If the first and third of three links match, they go to
    // places 0 and 1, and the empty state and the stretch move down behind them.
    for (const SavedLinkItem &item : links)
        if (matches(item, m_searchQuery))
            m_listColumn->insertWidget(position++, buildCard(item));
    const bool searching = !m_searchQuery.isEmpty();
    // No card was inserted: either nothing is saved or the search finds nothing. The texts below
    // tell the two apart.
    m_emptyState->setVisible(position == 0);
    m_emptyHeading->setText(searching ? QStringLiteral("لا توجد نتائج مطابقة لبحثك") : QStringLiteral("لا توجد روابط محفوظة بعد"));
    m_emptyText->setText(searching ? QStringLiteral("جرب البحث بكلمة أخرى أو أفرغ شريط البحث.")
                                   : QStringLiteral("يمكنك حفظ روابط الفيديوهات التي تود تحميلها لاحقاً والعودة إليها في أي وقت بنقرة واحدة."));
    // Offering to add a first link makes sense only without a search, since a search without
    // results can hide existing links.
    m_emptyButton->setVisible(!searching);
}

QWidget *SavedLinksScreen::buildCard(const SavedLinkItem &item)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    AppBadgePill::Options chip;
    chip.label = item.platform;
    chip.icon = platformIcon(item.platform);
    chip.color = platformColor(item.platform);
    chip.fontSize = 11;
    auto *platform = new AppBadgePill(chip, content);
    platform->setObjectName(QStringLiteral("platformChip"));
    top->addWidget(platform);
    top->addStretch(1);
    top->addWidget(plainLabel(item.date, {withOpacity(AppPalette::white, 50), 11}, content));
    column->addLayout(top);

    auto *title = new AppTextBlock(item.title, {QColor::fromRgba(AppPalette::white), 14.5, QFont::Bold}, 1.35, content);
    title->setObjectName(QStringLiteral("title"));
    title->setMaxLines(2);
    column->addWidget(title);

    // The item is a reference into the service's list, which can change while the card is on
    // screen, so the handlers below capture copies of the address or of the whole item.
    const QString url = item.url;
    column->addWidget(new LinkRow(url, [this, url] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(url);
        // The toast belongs to the page and not to the card, because a rebuild can remove the card
        // at any time.
        AppToast::show(this, QStringLiteral("تم نسخ الرابط إلى الحافظة"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("content_copy")});
    }, content));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    AppPillButton::Options download;
    download.label = QStringLiteral("تحميل الآن");
    download.icon = QStringLiteral("download");
    download.onTap = [this, url] {
        if (m_handlers.onDownload)
            m_handlers.onDownload(url);
    };
    auto *downloadButton = new AppPillButton(download, content);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    actions->addWidget(downloadButton, 1);
    AppFieldIconButton::Options edit;
    edit.icon = QStringLiteral("edit");
    edit.tooltip = QStringLiteral("تعديل");
    edit.onTap = [this, item] { startDetached(showAddEditDialog(item), "the edit-link dialog"); };
    auto *editButton = new AppFieldIconButton(edit, content);
    editButton->setObjectName(QStringLiteral("editButton"));
    actions->addWidget(editButton);
    AppFieldIconButton::Options remove;
    remove.icon = QStringLiteral("delete");
    remove.tooltip = QStringLiteral("حذف");
    remove.color = QColor::fromRgba(kRedAccent);
    remove.onTap = [this, item] { startDetached(deleteLink(item), "deleting a saved link"); };
    auto *deleteButton = new AppFieldIconButton(remove, content);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    actions->addWidget(deleteButton);
    column->addLayout(actions);

    AppGlassCard::Options card;
    card.padding = QMargins(16, 14, 16, 14);
    card.borderRadius = 18;
    auto *glass = new AppGlassCard(content, card, m_list);
    // Ties the widget to its link, so that a card returned by cards() can be identified by id
    // rather than by position.
    glass->setProperty("savedLinkId", item.id);
    return glass;
}

// Opens the dialog for adding when no item is given, otherwise for editing that item. The item is
// taken by value, as the coroutine outlives the tap that started it and the card may be rebuilt
// meanwhile.
QCoro::Task<> SavedLinksScreen::showAddEditDialog(std::optional<SavedLinkItem> item)
{
    QString prefill;
    if (!item) {
        const QString text = clipboardText();
        if (SavedLinkForm::isAcceptedLink(text))
            prefill = text;
    }
    // Read before the item is moved into the form, because the texts and icons below still depend
    // on it.
    const bool editing = item.has_value();
    auto *form = new SavedLinkDialogForm(this, std::move(item), prefill);
    const QPointer<SavedLinkDialogForm> body(form);
    AppDialogOptions options;
    options.maxWidth = 440;
    options.subtitle = editing ? QStringLiteral("تعديل تسمية الرابط المحفوظ") : QStringLiteral("أدخل رابط الوسائط لحفظه في قائمتك");
    auto *confirm = new AppLuxuryButton({editing ? QStringLiteral("تحديث البيانات") : QStringLiteral("حفظ الرابط"),
                                         [body] {
                                             // The button starts the save and does not close the
                                             // dialog; save() closes it once the service has
                                             // finished, so a rejected link leaves the dialog open
                                             // with its text.
                                             if (body)
                                                 startDetached(body->save(), "saving a link");
                                         },
                                         editing ? QStringLiteral("check") : QStringLiteral("bookmark_add")});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    options.actions = {
        new AppOutlinedButton({QStringLiteral("إلغاء"),
                               [body] {
                                   if (body)
                                       AppDialogs::close(body.data(), false);
                               }}),
        confirm,
    };
    const QString icon = editing ? QStringLiteral("edit_note") : QStringLiteral("bookmark_add");
    const QString title = editing ? QStringLiteral("تعديل الرابط المحفوظ") : QStringLiteral("حفظ رابط للتحميل لاحقاً");
    co_await AppDialogs::show<bool>(this, form, icon, title, std::move(options));
}

// Asks first, then removes by id. The item is a copy held by the coroutine, because removing the
// link rebuilds the list and deletes the card whose button held the original.
QCoro::Task<> SavedLinksScreen::deleteLink(SavedLinkItem item)
{
    const QPointer<SavedLinksScreen> self(this);
    const QString message = QStringLiteral("هل أنت متأكد من حذف ") + QLatin1Char('"') + item.title + QLatin1Char('"') +
                            QStringLiteral(" من القائمة؟");
    const bool confirmed = co_await AppDialogs::showConfirm(this, QStringLiteral("حذف الرابط"), QStringLiteral("delete_forever"),
                                                            message, QStringLiteral("حذف الرابط المحفوظ"));
    // The page may have been destroyed while the question was open. The answer and the pointer are
    // both locals, so this test touches no member.
    if (!confirmed || !self)
        co_return;
    co_await SavedLinksService::instance().removeLink(item.id);
    // Tested again, since the page can also go away during the removal; the link is then removed
    // without a toast.
    if (!self)
        co_return;
    AppToast::show(this, QStringLiteral("تم حذف الرابط من القائمة بنجاح"),
                   {QColor::fromRgba(kRedAccent), QStringLiteral("delete_sweep")});
}
