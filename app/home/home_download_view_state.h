#pragma once

#include "services/active_downloads_service.h"
#include "home/home_download_controller.h"
#include "home/home_link_inspector.h"
#include "services/youtube_trim_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

struct DownloadProgress;

// What the main download page shows and remembers about its one download.
struct HomeDownloadFields
{
    int inspectionCounter = 0;  // only the inspection of this number may change the page
    QString urlText;            // the link field's text
    QString lastClipboardText;  // the clipboard text last taken by the clipboard check
    bool isDownloading = false;
    bool isInspecting = false;  // the download button is busy
    bool isPaused = false;
    QString statusMessage;      // empty hides the banner
    bool statusIsError = false;
    double progress = 0;        // 0 to 1
    QString percentText;
    QString speedText;
    QString etaText;
    bool hasYouTubeDetails = false; // the trimmer card is shown
    std::optional<QString> inspectedUrl;
    QString mediaTitle;
    std::optional<QString> mediaThumbnail;
    qint64 durationSeconds = 0;
    QJsonArray formats;
    std::optional<YouTubeTrimSettings> trimSettings;
    std::optional<QString> activeDownloadUrl;
    std::optional<QString> activeFormatId;
    std::optional<QString> activeDownloadTitle;
    QString reminderText;
    bool reminderDismissed = false;
};

// The state of the main download page: the link sources, the submit steps,
// the start, pause, resume and cancel of its one download, and the page's
// share of the download events. It lives as long as its page (its parent);
// replies that arrive after that change nothing. Every visible change ends in
// one `changed` signal.
//
// Each download start is a run with its own number: a run's result applies to
// the page only while no later run has started, and a run of a link starts
// only once the previous run of that link has given its final reply, so two
// runs never write one partial file.
class HomeDownloadViewState : public QObject
{
    Q_OBJECT
public:
    // page is where the inspector and the dialogs open; it owns the state.
    explicit HomeDownloadViewState(QWidget *page, std::function<void()> onDownloadFinished = {});

    const HomeDownloadFields &fields() const { return m; }

    // Public operations, for the home screen, the cards and the link sources.
    // None reports a result or fails towards its caller.
    QCoro::Task<> checkClipboardForUrl();
    QCoro::Task<> processIncomingSharedText(QString text);
    QCoro::Task<> setUrlAndDownload(QString url);
    void resumeTaskDirectly(ActiveDownloadTaskPtr task);
    QCoro::Task<> pauseDownload();
    QCoro::Task<> resumeDownload();
    QCoro::Task<> cancelDownload();

    // The page's own controls.
    QCoro::Task<> handleDownloadProcess(); // the submit
    void handleFieldEdited(const QString &text); // typing in the link field
    QCoro::Task<> submitPastedText(QString text); // the field's paste button
    void handleFieldCleared();                   // the field's clear button
    void closeBanner();
    void dismissReminder();
    // The trimmer card's report; taken after the current frame.
    void reportTrimSettings(const YouTubeTrimSettings &settings);

    // False while a run of link has not yet given its final reply.
    bool canStartRunOf(const QString &link) const;
    // The link pause, resume and cancel act on: the running download's, else
    // the paused download's, else the field's.
    QString currentLink() const;
    // A photo post is downloading: the engine keeps no partial file of it,
    // so it can be cancelled but not paused.
    bool isPhotoPostRunning() const { return m_photoPostRunning; }

    // The reminder shown until the reminders service answers.
    static QString fallbackReminder();

signals:
    void changed();
    // The page removes the keyboard focus.
    void dismissKeyboardRequested();
    // A run gave its final reply.
    void runEnded();

private:
    using Redraw = std::function<void()>;
    struct GalleryStart
    {
        GalleryDownloadChoice choice;
        QString url;
    };

    void redraw(const Redraw &change);
    void dismissKeyboard();
    void clearYouTubeDetails();
    void clearInspectedMedia();
    // Puts a link from outside the field (clipboard, shared text, a saved
    // link) into it and submits it; an empty message keeps the banner's text.
    QCoro::Task<> submitLinkFrom(QString link, QString statusMessage);
    InspectionHandlers inspectionHandlers(QString link);
    // resuming keeps the progress shown and says it resumes.
    QCoro::Task<> executeDownload(QString url, std::optional<QString> formatId, bool resuming = false);
    QCoro::Task<> executeGalleryImagesDownload(GalleryStart start);
    // replay starts the new link again after the running download was cancelled.
    void showDownloadConflictDialog(QString title, QString url, std::function<void()> replay);
    QCoro::Task<> saveForLater(QString title, QString url);
    QCoro::Task<> replaceRunning(std::function<void()> replay);
    QCoro::Task<> resumeTask(ActiveDownloadTaskPtr task);
    QCoro::Task<> waitForRunsOf(QString link);
    // The reminder to show at once; the rotation's next text follows.
    QString getNextIslamicReminder();
    QCoro::Task<> showNextReminder();
    void subscribeToServiceEvents();
    void applyProgress(const DownloadProgress &progress);

    int beginRun(const QString &url);
    void endRun(const QString &url);

    QPointer<QWidget> m_page;
    std::function<void()> m_onDownloadFinished;
    HomeDownloadFields m;
    int m_runCounter = 0;                // number of the latest run (a cancel counts as one)
    int m_pageRun = 0;                   // the run whose result the page shows
    std::optional<QString> m_liveRunUrl; // link of the latest run while it runs
    QHash<QString, int> m_runsInFlight; // link -> runs without their final reply
    std::optional<QString> m_pausedUrl;  // link of the page's paused download
    struct WaitingStart
    {
        int run;
        std::optional<int> previousRun; // the page's run of the same link that it waits for
    };
    std::optional<WaitingStart> m_waitingStart; // the page's run while the previous run of its link ends
    bool m_photoPostRunning = false;
};
