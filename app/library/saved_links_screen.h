#pragma once

#include "services/saved_links_service.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppTextField;
class LibraryPageBar;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The saved-links page ("قائمة التحميل لاحقاً"): the saved links newest
// first with a search, to add, rename, copy, delete and download them. It
// keeps its own app bar and drawer at every width.
class SavedLinksScreen : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(QString url)> onDownload;
        std::function<void(int destination)> onTabChange;
    };

    explicit SavedLinksScreen(Handlers handlers, QWidget *parent = nullptr);

    // The search: the lower-cased title, link or platform holds the query.
    static bool matches(const SavedLinkItem &item, const QString &query);
    static QString platformIcon(const QString &platform);
    static QColor platformColor(const QString &platform);

    QString searchQuery() const { return m_searchQuery; }
    LibraryPageBar *pageBar() const { return m_bar; }
    AppTextField *searchField() const { return m_search; }
    QLabel *summary() const { return m_summary; }
    // The cards shown, top to bottom, and the empty state's texts when shown.
    QList<QWidget *> cards() const;
    QWidget *emptyState() const { return m_emptyState; }
    QString emptyHeading() const;
    QWidget *emptyAddButton() const { return m_emptyButton; }

    QCoro::Task<> showAddEditDialog(std::optional<SavedLinkItem> item = std::nullopt);
    QCoro::Task<> deleteLink(SavedLinkItem item);

private:
    void setSearchQuery(const QString &text);
    void rebuild();
    QWidget *buildCard(const SavedLinkItem &item);

    Handlers m_handlers;
    QString m_searchQuery;
    LibraryPageBar *m_bar;
    AppTextField *m_search;
    QLabel *m_summary;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    QWidget *m_emptyState;
    QLabel *m_emptyHeading;
    QLabel *m_emptyText;
    QWidget *m_emptyButton;
};
