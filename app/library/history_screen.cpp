/*
 * Runs the history page: it shows either the list or a message when there is none, and turns taps,
 * pulls and F5 into dialogs, reloads and deletions. The rows given at the start appear at once and
 * a reload from the download service follows. Every reload goes through refreshHistory(), which
 * runs one at a time and ends in showRows(). The longer jobs are coroutines that may outlive the
 * page, so they check a guarded pointer after a wait before they touch it again.
 */
#include "library/history_screen.h"

#include "kit/app_dialogs.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "library/album_viewer_dialog.h"
#include "library/history_list.h"
#include "platform/detached_task.h"
#include "services/download_service.h"
#include "studio/media_action_dialogs.h"
#include "studio/video_parts_sheet.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include <exception>

namespace {

constexpr QRgb kRedAccent = 0xFFFF5252;

} // namespace

HistoryScreen::HistoryScreen(QList<NormalizedHistoryEntry> history, Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("historyScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *stack = new QStackedLayout(this);
    HistoryList::Handlers list;
    list.onOpen = [this](int row) { openEntry(row); };
    list.onDelete = [this](int row) { startDetached(deleteItem(row), "deleting a history entry"); };
    list.onPullRefresh = [this] { startDetached(pullToRefresh(), "reloading the history"); };
    list.onMediaAction = [this](int row, HistoryMediaAction action) { openMediaAction(row, action); };
    m_list = new HistoryList(list, this);
    m_empty = plainLabel(QStringLiteral("لا يوجد فيديوهات محملة في السجل حتى الآن"), {QColor::fromRgba(AppPalette::grey), 14},
                         this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    stack->addWidget(m_list);
    stack->addWidget(m_empty);

    // With the page as context, the connection ends with it, so a later change of the counter
    // cannot reach a deleted page.
    connect(&refreshCounter(), &ObservableBase::changed, this,
            [this] { startDetached(refreshHistory(), "reloading the history"); });
    showRows(HistoryRows(history));
    startDetached(refreshHistory(), "reloading the history");
}

void HistoryScreen::setHistory(QList<NormalizedHistoryEntry> history)
{
    showRows(HistoryRows(history));
    startDetached(refreshHistory(), "reloading the history");
}

void HistoryScreen::showRows(HistoryRows rows)
{
    m_list->setRows(std::move(rows));
    // The constructor installs this layout and nothing here replaces it, so the cast holds.
    auto *stack = static_cast<QStackedLayout *>(layout());
    stack->setCurrentWidget(m_list->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

int HistoryScreen::entryCount() const
{
    return m_list->rowCount();
}

// Returns a copy, which stays valid when a reload replaces the rows.
NormalizedHistoryEntry HistoryScreen::entryAt(int row) const
{
    return m_list->entry(row);
}

QCoro::Task<> HistoryScreen::refreshHistory()
{
    const QPointer<HistoryScreen> self(this);
    if (m_reloading) {
        // Each reload scans the folders: requests meanwhile become one more.
        m_reloadPending = true;
        // The caller still resumes only after the extra reload is done. With three requests during
        // one scan, a single further scan serves all three.
        co_await waitForSignalOf(this, &HistoryScreen::reloadsSettled);
        co_return;
    }
    m_reloading = true;
    do {
        // Cleared before the wait, so a request that comes in during this scan sets it again and
        // causes another round.
        m_reloadPending = false;
        std::optional<JsonArrayElements> stored = co_await DownloadService::instance().reloadHistory();
        if (!self)
            co_return;
        // A failure or an empty answer leaves the list on screen.
        if (stored)
            showRows(HistoryRows(std::move(*stored)));
    } while (m_reloadPending);
    // Cleared before the signal, so that a waiter which asks for a reload on waking starts its own
    // instead of waiting for a signal already sent.
    m_reloading = false;
    emit reloadsSettled();
}

QCoro::Task<> HistoryScreen::pullToRefresh()
{
    const QPointer<HistoryScreen> self(this);
    m_list->setRefreshing(true);
    co_await refreshHistory();
    if (self)
        m_list->setRefreshing(false);
}

void HistoryScreen::keyPressEvent(QKeyEvent *event)
{
    // With no entries the message covers the list and its spinner could not be seen, so the key is
    // left to the base class.
    if (event->key() == Qt::Key_F5 && entryCount() > 0) {
        startDetached(pullToRefresh(), "reloading the history");
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryScreen::openEntry(int row)
{
    if (row < 0 || row >= entryCount())
        return;
    // Copied, since the viewer stays open while a reload may replace the rows.
    const NormalizedHistoryEntry entry = entryAt(row);
    const HistoryRowInfo &info = m_list->info(row);
    const QString path = entry.value(QStringLiteral("path"));
    if (info.album.isAlbum) {
        // Holds its own copy of the handler rather than the page, so it can still be called after
        // the page is gone.
        OpenFileHandler open = [onOpen = m_handlers.onOpen](const QString &file) {
            if (onOpen)
                onOpen(file);
        };
        startDetached(showAlbumViewerDialog(this, entry, std::move(open)), "the album viewer");
    } else if (!path.isEmpty() && m_handlers.onOpen) {
        m_handlers.onOpen(path);
    }
}

void HistoryScreen::openMediaAction(int row, HistoryMediaAction action)
{
    if (row < 0 || row >= entryCount())
        return;
    const QString path = entryAt(row).value(QStringLiteral("path"));
    // Both callbacks copy their handler for the dialogs, which run detached from this call.
    const MediaPlayCallback play = [onOpen = m_handlers.onOpen](const QString &file) {
        if (onOpen)
            onOpen(file);
    };
    const MediaShareCallback share = [onShare = m_handlers.onShare](const QString &file, const QString &package) {
        if (onShare)
            onShare(file, package);
    };
    const QPointer<HistoryScreen> self(this);
    // After a split the page redraws and reloads.
    const std::function<void()> reload = [self] {
        if (self)
            startDetached(self->refreshHistory(), "reloading the history");
    };
    switch (action) {
    case HistoryMediaAction::Split:
        startDetached(MediaActionDialogs::showSplitDialog(this, reload, play, share, path), "the split dialog");
        break;
    case HistoryMediaAction::ShowParts: {
        // Empty for any entry that is not a video; then there is no sheet to show.
        const std::optional<VideoSplitResult> &parts = m_list->info(row).parts;
        if (!parts)
            return;
        // Called from the parts sheet at some later time, so it checks that the page still exists
        // before using it as the dialog's parent.
        const std::function<void()> reSplit = [self, reload, play, share, path] {
            if (self)
                startDetached(MediaActionDialogs::showSplitDialog(self, reload, play, share, path), "the split dialog");
        };
        startDetached(VideoPartsSheet::show(this, play, share, *parts, reSplit, m_selectedAppPackages), "the parts sheet");
        break;
    }
    case HistoryMediaAction::ConvertToMp3:
        startDetached(MediaActionDialogs::showConvertToMp3Dialog(this, reload, play, path), "the MP3 dialog");
        break;
    }
}

QCoro::Task<> HistoryScreen::deleteItem(int row)
{
    if (row < 0 || row >= entryCount())
        co_return;
    // Everything needed is read before the first wait. A reload during the confirmation may
    // renumber the rows, and row could then mean another entry.
    const NormalizedHistoryEntry entry = entryAt(row);
    const bool album = m_list->info(row).album.isAlbum;
    const QString path = entry.value(QStringLiteral("path"));
    // Only the stored folder, never one derived from the paths, and the link
    // only for an entry with neither: the store deletes every entry of a
    // link with its files.
    const QString albumDir = entry.value(QStringLiteral("albumDir"));
    // An entry with a path or a stored folder passes an empty link, so it is deleted by those
    // alone.
    const QString url = path.isEmpty() && albumDir.isEmpty() ? entry.value(QStringLiteral("url")) : QString();

    const QPointer<HistoryScreen> self(this);
    const bool confirmed = co_await AppDialogs::showConfirm(
        this, QStringLiteral("تأكيد الحذف"), QStringLiteral("delete_forever"),
        album ? QStringLiteral("هل أنت متأكد من حذف هذا الألبوم وجميع ملفاته ومجلده نهائياً من السجل والقرص؟")
              : QStringLiteral("هل أنت متأكد من حذف هذا الملف نهائياً من السجل والقرص؟"),
        album ? QStringLiteral("حذف الألبوم من السجل") : QStringLiteral("حذف من السجل"));
    if (!confirmed || !self)
        co_return;
    try {
        co_await DownloadService::instance().deleteHistoryItem(path, albumDir, url);
    } catch (const std::exception &) {
        // A failed deletion ends here, without a message.
        co_return;
    }
    if (!self)
        co_return;
    // Reloaded before the message appears, so the list already shows the outcome.
    co_await refreshHistory();
    if (!self)
        co_return;
    // The disk has the last word: if the folder, or else the file, still exists, the failure is
    // reported although the call itself raised no error. An entry deleted by its link has no
    // target to look for and goes on to the success message.
    const QString target = albumDir.isEmpty() ? path : albumDir;
    if (!target.isEmpty() && QFileInfo::exists(target)) {
        AppToast::show(this, QStringLiteral("تعذر الحذف من القرص"), {QColor::fromRgba(kRedAccent), QStringLiteral("error_outline")});
        co_return;
    }
    AppToast::show(this,
                   album ? QStringLiteral("تم حذف الألبوم وملفاته من السجل بنجاح") : QStringLiteral("تم حذف الملف من السجل بنجاح"),
                   {QColor::fromRgba(kRedAccent), QStringLiteral("delete_sweep")});
}
