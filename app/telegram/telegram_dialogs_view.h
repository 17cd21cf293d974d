#pragma once

#include "telegram/telegram_records.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppBadgePill;
class AppTextField;
class QLabel;
class TelegramEmptyState;
class TelegramHeaderAction;
class TelegramLazyGrid;
class TelegramTabPill;

// The account's chats: a header with the greeting, the counts, refresh and
// sign-out, the search field and the two tabs (all, protected only), then
// one row per chat that passes the search text and the tab, or an empty
// state. The search field keeps its own text while the view lives.
class TelegramDialogsView : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(const QString &)> onSearchChanged;
        std::function<void(bool)> onProtectedOnlyChanged;
        std::function<void()> onRefresh;
        std::function<void()> onLogout;
        std::function<void(const TelegramDialogEntry &)> onOpenDialog;
    };

    explicit TelegramDialogsView(Handlers handlers, QWidget *parent = nullptr);

    void setData(const std::optional<QJsonObject> &account, const QList<TelegramDialogEntry> &dialogs,
                 const QString &searchQuery, bool showProtectedOnly);

    // The chats that pass searchQuery and the tab, in the given order.
    static QList<TelegramDialogEntry> shownDialogs(const QList<TelegramDialogEntry> &dialogs,
                                                   const QString &searchQuery, bool showProtectedOnly);
    static QString greeting(const std::optional<QJsonObject> &account);

    QString greetingText() const;
    QString countText() const;
    // The amber count pill, or null while no chat is protected.
    AppBadgePill *protectedPill() const;
    AppTextField *searchField() const { return m_search; }
    TelegramTabPill *allTab() const { return m_allTab; }
    TelegramTabPill *protectedTab() const { return m_protectedTab; }
    TelegramHeaderAction *refreshAction() const { return m_refresh; }
    TelegramHeaderAction *logoutAction() const { return m_logout; }
    TelegramLazyGrid *list() const { return m_list; }
    TelegramEmptyState *emptyState() const { return m_empty; }
    const QList<TelegramDialogEntry> &shown() const { return m_shown; }

private:
    QWidget *buildRow(const TelegramDialogEntry &dialog);

    Handlers m_handlers;
    QList<TelegramDialogEntry> m_shown;
    QLabel *m_greeting;
    QLabel *m_count;
    QWidget *m_pillSlot;
    AppBadgePill *m_pill = nullptr;
    AppTextField *m_search;
    TelegramTabPill *m_allTab;
    TelegramTabPill *m_protectedTab;
    TelegramHeaderAction *m_refresh;
    TelegramHeaderAction *m_logout;
    TelegramLazyGrid *m_list;
    TelegramEmptyState *m_empty;
};
