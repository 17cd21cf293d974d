#pragma once

#include "services/album_info.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ActiveDownloadCard;
class AppGlassButton;
class DownloadStatusBanner;
class DownloadUrlInputField;
class HomeDownloadViewState;
class HomeLinkActionsRow;
class IslamicReminderCard;
class LatestDownloadCard;
class QScrollArea;
class QVBoxLayout;
class YouTubeTrimmerCard;

// Page 0 of the home screen: the user enters a link, has it inspected,
// chooses what to download and follows the download. Top to bottom: the link
// field, the save-link and link-list row, the trimmer card while YouTube
// details are shown, the download button, the card of the page's download,
// the reminder and the newest history entry, and the status banner.
class HomeDownloadView : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void()> onOpenSavedLinks;         // the link-list button
        std::function<void(QString path)> onOpenFile;   // the latest-download card
        std::function<void()> onDownloadFinished;       // after every successful download
    };

    explicit HomeDownloadView(std::optional<NormalizedHistoryEntry> latestEntry, Handlers handlers,
                              QWidget *parent = nullptr);

    // The home screen's handle on the page's operations and state.
    HomeDownloadViewState *state() const { return m_state; }

    void setLatestEntry(std::optional<NormalizedHistoryEntry> entry);
    const std::optional<NormalizedHistoryEntry> &latestEntry() const { return m_latestEntry; }

    // The page's parts, for the home screen and tests.
    DownloadUrlInputField *urlField() const { return m_urlField; }
    HomeLinkActionsRow *linkActions() const { return m_linkActions; }
    YouTubeTrimmerCard *trimmerCard() const; // null while no YouTube details are shown
    AppGlassButton *downloadButton() const { return m_downloadButton; }
    ActiveDownloadCard *activeDownloadCard() const { return m_activeCard; }
    IslamicReminderCard *reminderCard() const { return m_reminder; }
    LatestDownloadCard *latestDownloadCard() const { return m_latestCard; }
    DownloadStatusBanner *statusBanner() const { return m_banner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyState();
    void applyTrimmerCard();
    void dismissKeyboard();

    Handlers m_handlers;
    std::optional<NormalizedHistoryEntry> m_latestEntry;
    HomeDownloadViewState *m_state;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    DownloadUrlInputField *m_urlField;
    HomeLinkActionsRow *m_linkActions;
    QPointer<YouTubeTrimmerCard> m_trimmer;
    AppGlassButton *m_downloadButton;
    ActiveDownloadCard *m_activeCard;
    IslamicReminderCard *m_reminder;
    LatestDownloadCard *m_latestCard;
    DownloadStatusBanner *m_banner;
};
