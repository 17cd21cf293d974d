#pragma once

#include "services/active_downloads_service.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class AppGlassCard;
class AppPillButton;
class AppTextBlock;
class DownloadMark;
class PercentBadge;
class AppProgressStrip;
class QLabel;

// The compact card of the main download page's running or paused download,
// built from the page's state and the registry's running task. It redraws on
// every change of the registry.
class ActiveDownloadCard : public QWidget
{
    Q_OBJECT
public:
    // What the page hands the card.
    struct Inputs
    {
        bool isDownloading = false;
        bool isPaused = false;
        std::optional<QString> activeUrl;
        std::optional<QString> activeTitle;
        QString videoTitle;
        double progress = 0;
        QString percent;
        QString speed;
        QString eta;
        bool canResume = true; // false until the previous run has ended
        bool canPause = true;  // false for a photo post: it can only be cancelled
    };

    // What the card shows.
    struct Model
    {
        bool visible = false;
        QString title;
        QString percent;
        double progress = 0; // 0 draws a moving bar
        QString speed;
        QString eta;
        bool paused = false;
        bool merging = false;
        // Speeds and times in these lines are isolated left to right.
        QString statusLine;  // empty: none
        QString detailsLine; // empty: no details row
        QColor accent;       // bar and border: amber when paused, else violet
    };
    static Model modelFor(const Inputs &inputs, const ActiveDownloadTaskPtr &running);

    struct Handlers
    {
        std::function<void()> onPause;
        std::function<void()> onResume;
        std::function<void()> onCancel;
    };

    explicit ActiveDownloadCard(Handlers handlers, QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Model &model() const { return m_model; }

    // The buttons as they stand: resume or pause, then cancel.
    AppPillButton *primaryButton() const { return m_primary; }
    AppPillButton *cancelButton() const { return m_cancel; }

private:
    void refresh();

    Handlers m_handlers;
    Inputs m_inputs;
    Model m_model;
    AppGlassCard *m_card;
    DownloadMark *m_mark;
    AppTextBlock *m_title;
    QLabel *m_status;
    PercentBadge *m_percent;
    AppProgressStrip *m_bar;
    QLabel *m_details;
    AppPillButton *m_primary;
    AppPillButton *m_cancel;
};
