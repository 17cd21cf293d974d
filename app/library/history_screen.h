#pragma once

#include "services/album_info.h"
#include "services/history_refresh.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class HistoryList;
enum class HistoryMediaAction;
class HistoryRows;
class QLabel;

// The history page: the finished downloads newest first, each as a card
// that opens the file (an album opens the album viewer), with the file
// actions, deletion from the history and the disk, and for videos the media
// studio's actions. It reloads through "getHistory" whenever the history
// signal is raised, also while another page is shown.
class HistoryScreen : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(QString path)> onOpen;
        std::function<void(QString path, QString packageName)> onShare;
    };

    HistoryScreen(QList<NormalizedHistoryEntry> history, Handlers handlers, QWidget *parent = nullptr);

    // The process-wide history signal: whatever may have changed the history
    // raises it, and the page reloads.
    static void notifyHistoryChanged() { HistoryRefresh::notifyChanged(); }
    static Observable<int> &refreshCounter() { return HistoryRefresh::counter(); }

    // The parent hands new parameters: the list shown until the reload's
    // answer, which is started at once.
    void setHistory(QList<NormalizedHistoryEntry> history);
    void setSelectedAppPackages(QStringList packages) { m_selectedAppPackages = std::move(packages); }

    // The entries on screen.
    int entryCount() const;
    NormalizedHistoryEntry entryAt(int row) const;
    HistoryList *list() const { return m_list; }
    QLabel *emptyText() const { return m_empty; }
    bool isReloading() const { return m_reloading; }

    // Reloads; a request while a reload runs is merged into one more after it.
    QCoro::Task<> refreshHistory();
    QCoro::Task<> deleteItem(int row);
    void openEntry(int row);
    // Opens the split dialog, the parts sheet or the MP3 dialog of a video.
    void openMediaAction(int row, HistoryMediaAction action);

signals:
    // A reload's answer was applied (or dropped) and no other is waiting.
    void reloadsSettled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showRows(HistoryRows rows);
    QCoro::Task<> pullToRefresh();

    Handlers m_handlers;
    QStringList m_selectedAppPackages;
    HistoryList *m_list;
    QLabel *m_empty;
    bool m_reloading = false;
    bool m_reloadPending = false;
};
