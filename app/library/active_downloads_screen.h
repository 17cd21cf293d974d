#pragma once

#include "services/active_downloads_service.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class ActiveTaskCard;
class AppGlassButton;
class AppPillButton;
class AppTextBlock;
class LibraryPageBar;
class PausedTaskCard;
class PercentBadge;
class AppProgressStrip;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The current-downloads page: the running download (from the main download
// page's state and the registry) and the paused ones, with pause, cancel,
// resume, delete and save-as-video. It starts, pauses and resumes nothing
// itself: those go to the handlers the home screen passes in.
class ActiveDownloadsScreen : public QWidget
{
    Q_OBJECT
public:
    // The main download page's state, handed on at every change.
    struct Inputs
    {
        bool isDownloading = false;
        bool isPaused = false;
        QString statusMessage;
        double progress = 0;
        QString percent;
        QString speed;
        QString eta;
    };

    struct Handlers
    {
        std::function<void()> onPause;
        std::function<void()> onCancel;
        std::function<void(ActiveDownloadTaskPtr)> onResume;
        std::function<void(int)> onTabSelected;
    };

    // What the running card shows.
    struct RunningModel
    {
        QString title;
        QString percent;
        QString stage;     // the badge text
        QString stageIcon;
        double progress = 0; // 0 draws a moving bar
        QString speedLine;   // "السرعة: ..." and "المتبقي: ..."
    };
    static bool showsRunningSection(const Inputs &inputs, const ActiveDownloadTaskPtr &current);
    static RunningModel runningModel(const Inputs &inputs, const ActiveDownloadTaskPtr &current);

    // What one paused card shows.
    struct PausedModel
    {
        qint64 bytes = 0;
        QString percent;
        QString sizeLine; // after "المحمل: "
        double progress = 0;
    };
    static PausedModel pausedModel(const ActiveDownloadTask &task);

    // The key of a task in the running save-as-video set.
    static QString taskKey(const ActiveDownloadTask &task);

    explicit ActiveDownloadsScreen(Handlers handlers, QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }
    const QSet<QString> &recoveringKeys() const { return m_recoveringKeys; }

    // The parts, for the home screen and tests.
    LibraryPageBar *pageBar() const { return m_bar; }
    QWidget *emptyCard() const { return m_empty; }
    AppGlassButton *emptyCardButton() const { return m_emptyButton; }
    ActiveTaskCard *runningCard() const { return m_running; }
    QLabel *pausedHeader() const { return m_pausedHeader; }
    QList<PausedTaskCard *> pausedCards() const;

    // The card actions.
    QCoro::Task<> cancelRunning();
    QCoro::Task<> deleteTask(ActiveDownloadTaskPtr task);
    QCoro::Task<> recoverTaskPartialVideo(ActiveDownloadTaskPtr task);

private:
    void refresh();

    Handlers m_handlers;
    Inputs m_inputs;
    QSet<QString> m_recoveringKeys;
    LibraryPageBar *m_bar;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_runningHeader;
    ActiveTaskCard *m_running;
    QLabel *m_pausedHeader;
    QWidget *m_pausedHeaderRow;
    QWidget *m_empty;
    AppGlassButton *m_emptyButton;
    QHash<QString, PausedTaskCard *> m_pausedCards;
};

// The running card of the current-downloads page.
class ActiveTaskCard : public QWidget
{
    Q_OBJECT
public:
    ActiveTaskCard(std::function<void()> onPause, std::function<void()> onCancel, QWidget *parent = nullptr);
    void set(const ActiveDownloadsScreen::RunningModel &model);
    const ActiveDownloadsScreen::RunningModel &model() const { return m_model; }
    QWidget *pauseButton() const { return m_pause; }
    QWidget *cancelButton() const { return m_cancel; }

private:
    ActiveDownloadsScreen::RunningModel m_model;
    QLabel *m_stage;
    PercentBadge *m_percent;
    AppTextBlock *m_title;
    AppProgressStrip *m_bar;
    QLabel *m_speed;
    QWidget *m_pause;
    QWidget *m_cancel;
};

// One paused card.
class PausedTaskCard : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(ActiveDownloadTaskPtr)> onResume;
        std::function<void(ActiveDownloadTaskPtr)> onRecover;
        std::function<void(ActiveDownloadTaskPtr)> onDelete;
    };
    PausedTaskCard(Handlers handlers, QWidget *parent = nullptr);
    void set(ActiveDownloadTaskPtr task, bool recovering);

    ActiveDownloadTaskPtr task() const { return m_task; }
    const ActiveDownloadsScreen::PausedModel &model() const { return m_model; }
    AppPillButton *resumeButton() const { return m_resume; }
    AppPillButton *recoverButton() const { return m_recover; }
    QWidget *deleteButton() const { return m_delete; }

private:
    Handlers m_handlers;
    ActiveDownloadTaskPtr m_task;
    ActiveDownloadsScreen::PausedModel m_model;
    PercentBadge *m_percent;
    AppTextBlock *m_title;
    AppProgressStrip *m_bar;
    QLabel *m_size;
    AppPillButton *m_resume;
    AppPillButton *m_recover;
    QWidget *m_delete;
};
