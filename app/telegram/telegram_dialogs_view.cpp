#include "telegram/telegram_dialogs_view.h"

#include "kit/app_cards.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/glyph_label.h"
#include "telegram/telegram_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 76;

QColor colour(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

} // namespace

using TelegramLayout::bareRow;

TelegramDialogsView::TelegramDialogsView(Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    // Header card: the logo, the greeting and counts, refresh and sign-out.
    m_pillSlot = new QWidget;
    bareRow(m_pillSlot, 0);
    m_refresh = new TelegramHeaderAction(colour(TelegramColors::accent), QStringLiteral("refresh"),
                                         [this] { m_handlers.onRefresh(); }, QStringLiteral("تحديث القنوات"));
    m_logout = new TelegramHeaderAction(colour(TelegramColors::red), QStringLiteral("logout"),
                                        [this] { m_handlers.onLogout(); }, QStringLiteral("تسجيل الخروج"));
    const TelegramHeaderCard headerCard =
        TelegramHeaderCard::build(new TelegramLogoBadge(44), m_pillSlot, {m_refresh, m_logout});
    m_greeting = headerCard.heading;
    m_count = headerCard.count;
    AppGlassCard *card = headerCard.card;

    AppTextField::Options search;
    search.hint = QStringLiteral("ابحث عن قناة أو مجموعة...");
    search.prefixIcon = QStringLiteral("search");
    search.onChanged = [this](const QString &text) { m_handlers.onSearchChanged(text); };
    search.contentPadding = QMargins(14, 11, 14, 11);
    m_search = new AppTextField(search);

    auto *tabs = new QWidget;
    auto *tabRow = bareRow(tabs, 8);
    m_allTab = new TelegramTabPill(colour(TelegramColors::accent), QStringLiteral("grid_view"), QString(),
                                   [this] { m_handlers.onProtectedOnlyChanged(false); });
    m_protectedTab = new TelegramTabPill(colour(TelegramColors::amber), QStringLiteral("lock"), QString(),
                                         [this] { m_handlers.onProtectedOnlyChanged(true); });
    tabRow->addWidget(m_allTab);
    tabRow->addWidget(m_protectedTab);
    tabRow->addStretch(1);

    auto *header = new TelegramHeaderBar;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 12);
    headerColumn->setSpacing(12);
    headerColumn->addWidget(card);
    headerColumn->addWidget(m_search);
    headerColumn->addWidget(tabs);

    TelegramLazyGrid::Layout layout;
    layout.fixedRowHeight = kRowHeight;
    layout.rowSpacing = 10;
    layout.padding = QMargins(16, 14, 16, 20);
    m_list = new TelegramLazyGrid(layout, [this](int index) { return buildRow(m_shown.at(index)); });
    m_empty = new TelegramEmptyState;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_list, 1);
    column->addWidget(m_empty, 1);
}

QString TelegramDialogsView::greeting(const std::optional<QJsonObject> &account)
{
    if (account) {
        if (const std::optional<QString> name = TelegramRecords::presentText(*account, QStringLiteral("first_name")))
            return QStringLiteral("أهلاً ") + *name;
    }
    return QStringLiteral("قنوات ومجموعات تيليجرام");
}

QList<TelegramDialogEntry> TelegramDialogsView::shownDialogs(const QList<TelegramDialogEntry> &dialogs,
                                                             const QString &searchQuery, bool showProtectedOnly)
{
    const QString query = searchQuery.trimmed().toLower();
    QList<TelegramDialogEntry> shown;
    for (const TelegramDialogEntry &dialog : dialogs) {
        if (showProtectedOnly && !TelegramRecords::flag(dialog, QStringLiteral("is_restricted")))
            continue;
        if (!query.isEmpty() && !TelegramRecords::text(dialog, QStringLiteral("title")).toLower().contains(query))
            continue;
        shown.append(dialog);
    }
    return shown;
}

void TelegramDialogsView::setData(const std::optional<QJsonObject> &account, const QList<TelegramDialogEntry> &dialogs,
                                  const QString &searchQuery, bool showProtectedOnly)
{
    qsizetype protectedCount = 0;
    for (const TelegramDialogEntry &dialog : dialogs)
        protectedCount += TelegramRecords::flag(dialog, QStringLiteral("is_restricted")) ? 1 : 0;

    m_greeting->setText(greeting(account));
    m_count->setText(QString::number(dialogs.size()) + QStringLiteral(" محادثة"));
    delete m_pill;
    m_pill = nullptr;
    if (protectedCount > 0) {
        AppBadgePill::Options pill;
        pill.label = QString::number(protectedCount) + QStringLiteral(" محمية");
        pill.icon = QStringLiteral("lock");
        pill.color = colour(TelegramColors::amber);
        m_pill = new AppBadgePill(pill);
        m_pillSlot->layout()->addWidget(m_pill);
    }
    m_allTab->setLabel(QStringLiteral("الكل (") + QString::number(dialogs.size()) + QStringLiteral(")"));
    m_protectedTab->setLabel(QStringLiteral("المحتوى المحمي فقط (") + QString::number(protectedCount)
                             + QStringLiteral(")"));
    m_allTab->setActive(!showProtectedOnly);
    m_protectedTab->setActive(showProtectedOnly);

    const QList<TelegramDialogEntry> shown = shownDialogs(dialogs, searchQuery, showProtectedOnly);
    const bool same = shown == m_shown && m_list->count() == shown.size();
    m_shown = shown;
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    m_empty->setContent(showProtectedOnly ? QStringLiteral("lock") : QStringLiteral("search_off"),
                  QStringLiteral("لا توجد قنوات مطابقة للبحث أو الفلتر"), withOpacity(AppPalette::white, 55));
    if (!same)
        m_list->reset(int(m_shown.size()));
}

QString TelegramDialogsView::greetingText() const
{
    return m_greeting->text();
}

QString TelegramDialogsView::countText() const
{
    return m_count->text();
}

AppBadgePill *TelegramDialogsView::protectedPill() const
{
    return m_pill;
}

QWidget *TelegramDialogsView::buildRow(const TelegramDialogEntry &dialog)
{
    const bool isChannel = TelegramRecords::flag(dialog, QStringLiteral("is_channel"));
    const bool isProtected = TelegramRecords::flag(dialog, QStringLiteral("is_restricted"));
    const QColor kindColour = colour(isChannel ? TelegramColors::accent : TelegramColors::green);

    auto *content = new QWidget;
    auto *row = bareRow(content, 12);
    AppIconAvatar::Options avatar;
    avatar.icon = isChannel ? QStringLiteral("campaign") : QStringLiteral("groups");
    avatar.color = kindColour;
    avatar.size = 42;
    avatar.iconSize = 21;
    row->addWidget(new AppIconAvatar(avatar));

    auto *texts = new QWidget;
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(3);
    auto *titleLine = new QWidget;
    auto *titleRow = bareRow(titleLine, 8);
    const QString title = TelegramRecords::presentText(dialog, QStringLiteral("title")).value_or(QStringLiteral("بدون عنوان"));
    auto *titleLabel = new AppTextBlock(title, TextStyle{colour(AppPalette::white), 14.5, QFont::Bold});
    titleLabel->setObjectName(QStringLiteral("chat-title"));
    titleLabel->setMaxLines(1);
    titleRow->addWidget(titleLabel, 1);
    if (isProtected) {
        AppBadgePill::Options pill;
        pill.label = QStringLiteral("محتوى محمي");
        pill.icon = QStringLiteral("lock");
        pill.color = colour(TelegramColors::amber);
        auto *badge = new AppBadgePill(pill);
        badge->setObjectName(QStringLiteral("protected-pill"));
        titleRow->addWidget(badge);
    }
    textColumn->addWidget(titleLine);
    textColumn->addWidget(plainLabel(isChannel ? QStringLiteral("قناة تيليجرام") : QStringLiteral("مجموعة تيليجرام"),
                                     TextStyle{withOpacity(AppPalette::white, 55), 12}));
    row->addWidget(texts, 1);
    row->addWidget(new GlyphLabel(QStringLiteral("chevron_left"), 22, colour(AppPalette::grey)));

    AppGlassCard::Options card;
    card.padding = QMargins(14, 10, 14, 10);
    card.borderRadius = 18;
    card.borderColor = isProtected ? withOpacity(TelegramColors::amber, 55) : withOpacity(AppPalette::lilac, 22);
    card.accentColor = isProtected ? colour(TelegramColors::amber) : kindColour;
    card.onTap = [this, dialog] { m_handlers.onOpenDialog(dialog); };
    return new AppGlassCard(content, card);
}
