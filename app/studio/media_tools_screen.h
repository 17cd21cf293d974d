#pragma once

#include "services/media_converter_service.h"
#include "studio/media_callbacks.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppFieldIconButton;
class AppGlassButton;
class AppGlowActionButton;
class AppOutlinedButton;
class AppPageBar;
class AppProgressStrip;
class AppTextBlock;
class PartLengthChooser;
class QLabel;

// The media studio's page (destination 6): a video picked from the device,
// then its MP3 extraction, its quick split into parts of a chosen length and
// the way into the timeline editor. It shows the last MP3 and split results
// of the selected video and leads on to the parts sheet.
class MediaToolsScreen : public QWidget
{
    Q_OBJECT
public:
    MediaToolsScreen(MediaPlayCallback onPlay, MediaShareCallback onShare, QWidget *parent = nullptr);

    // The extensions the picker offers, in lower and upper case (Linux
    // matches case-sensitively).
    static QStringList videoNameFilters();

    struct State
    {
        std::optional<QString> selectedVideoPath;
        QString fileName;
        QString sizeLabel;
        double duration = 0;
        bool splitting = false;
        double splitProgress = 0;
        int currentPart = 0;
        std::optional<VideoSplitResult> lastSplitResult;
        bool converting = false;
        double mp3Progress = 0;
        std::optional<MediaConversionResult> lastMp3Result;
    };
    const State &state() const { return m; }

    // What the user sees, for tests.
    AppPageBar *appBar() const { return m_appBar; }
    QWidget *pickCard() const { return m_pickCard; }
    QWidget *videoCard() const { return m_videoCard; }
    QWidget *mp3Card() const { return m_mp3Card; }
    QWidget *splitterCard() const { return m_splitterCard; }
    PartLengthChooser *chooser() const { return m_chooser; }
    QString videoDetailsText() const;
    QString expectedPartsText() const;
    QString splitProgressText() const;
    // The shown button (or icon button) with that label or tooltip, else null.
    QWidget *shownButton(const QString &labelOrTooltip) const;

    QCoro::Task<> pickVideoFromDevice();
    QCoro::Task<> startConvertingMp3();
    QCoro::Task<> startSplitting();

signals:
    // The state changed (after a pick, at a job's start, progress and end).
    void stateChanged();

private:
    QWidget *buildPickVideoCard();
    QWidget *buildSelectedVideoInfoCard();
    QWidget *buildMp3Card();
    QWidget *buildSplitterCard();
    void applyState();
    void showFailure(const QString &message);
    QCoro::Task<> openSplitterEditor();
    QCoro::Task<> openPartsSheet(VideoSplitResult result);
    QCoro::Task<> copyMp3Path();

    MediaPlayCallback m_onPlay;
    MediaShareCallback m_onShare;
    State m;

    AppPageBar *m_appBar = nullptr;
    AppFieldIconButton *m_swapAction = nullptr;
    QWidget *m_pickCard = nullptr;
    QWidget *m_videoCard = nullptr;
    AppTextBlock *m_fileNameLine = nullptr;
    QLabel *m_detailsLine = nullptr;

    QWidget *m_mp3Card = nullptr;
    QWidget *m_mp3Busy = nullptr;
    AppProgressStrip *m_mp3Bar = nullptr;
    QWidget *m_mp3Result = nullptr;
    AppTextBlock *m_mp3Name = nullptr;
    QLabel *m_mp3Size = nullptr;
    AppGlassButton *m_mp3Button = nullptr;

    QWidget *m_splitterCard = nullptr;
    QWidget *m_splitBusy = nullptr;
    AppProgressStrip *m_splitBar = nullptr;
    QLabel *m_splitProgressLine = nullptr;
    QWidget *m_splitIdle = nullptr;
    PartLengthChooser *m_chooser = nullptr;
    QLabel *m_expectedLine = nullptr;
    AppOutlinedButton *m_showPartsButton = nullptr;
    AppGlowActionButton *m_splitButton = nullptr;
};
