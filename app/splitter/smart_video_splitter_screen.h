#pragma once

#include "platform/media_player.h"
#include "services/media_converter_service.h"
#include "splitter/smart_video_splitter_state.h"
#include "splitter/splitter_moving_timeline.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppNavigator;
class TapSurface;
class SplitterSafetyConfigBar;
class SplitterScrollController;
class SplitterSegmentsStrip;
class SplitterStudioToolbar;
class SplitterVideoViewport;

// A 36 px circle with an icon in the editor's header; dimmed and deaf
// without a handler.
class SplitterHeaderButton : public QWidget
{
    Q_OBJECT
public:
    SplitterHeaderButton(QString icon, QWidget *parent);
    void setOnTap(std::function<void()> onTap);
    bool isEnabled() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    TapSurface *m_tap;
};

// The timeline splitter editor: a full-screen route on one local video. It
// holds the segments, the cap and the player; the child controls receive the
// state on every change and call the operations below. Nothing is saved:
// the segments end with the page.
class SmartVideoSplitterScreen : public QWidget
{
    Q_OBJECT
public:
    using PlayCallback = std::function<void(const QString &path)>;
    // The parts sheet's share: the part's path and the chosen app's package.
    using ShareCallback = std::function<void(const QString &path, const QString &packageName)>;

    struct Options
    {
        QString videoPath;
        double initialDurationSeconds = 0; // 0 or less: the opener has none
        int capSeconds = 90;               // below 1: 90
        PlayCallback onPlay;
        ShareCallback onShare;
        std::function<void()> onCompleted; // after a successful export, before the page closes
        // Makes the preview's player; none: libmpv's, or no player in test mode.
        MediaPlayerFactory playerFactory;
    };

    // Pushes the editor as a full-screen route under the title bar; the
    // result of a successful export, none when the page was left otherwise.
    static QCoro::Task<std::optional<VideoSplitResult>> open(QWidget *context, int capSeconds, PlayCallback onPlay,
                                                             ShareCallback onShare, QString videoPath,
                                                             double initialDurationSeconds,
                                                             std::function<void()> onCompleted = {});
    static QCoro::Task<std::optional<VideoSplitResult>> open(QWidget *context, Options options);

    // Opens the parts sheet on the navigator that held the page after a
    // successful export.
    using PartsSheetPresenter =
        std::function<void(QWidget *context, PlayCallback onPlay, ShareCallback onShare, VideoSplitResult result)>;
    static void setPartsSheetPresenter(PartsSheetPresenter presenter);

    explicit SmartVideoSplitterScreen(Options options, QWidget *parent = nullptr);
    ~SmartVideoSplitterScreen() override;

    const SmartVideoSplitterScreenState &state() const { return m_state; }
    MediaPlayer *player() const { return m_player.get(); }
    QWidget *videoSurface() const { return m_videoSurface; }
    SplitterSafetyConfigBar *safetyBar() const { return m_safetyBar; }
    SplitterStudioToolbar *toolbar() const { return m_toolbar; }
    SplitterVideoViewport *viewport() const { return m_viewport; }
    SplitterSegmentsStrip *segmentsStrip() const { return m_segmentsStrip; }
    SplitterScrollController *stripScrollController() const { return m_stripScrollController; }
    SplitterMovingTimeline *timeline() const { return m_timeline; }
    TimelineScrollController *timelineScrollController() const { return m_timelineScrollController; }
    SplitterHeaderButton *backButton() const { return m_backButton; }
    SplitterHeaderButton *resetButton() const { return m_resetButton; }

    // The segment operations.
    void splitAtPlayhead();
    QCoro::Task<> mergeSelectedSegment();
    void mergeAdjacentPair(int i, int j);
    void dragBoundary(int boundaryIndex, double deltaSeconds);
    void toggleIncluded();
    void resetAllSplits();
    void applyInitialGridSplits();
    void selectPresetCap();
    void selectCustomCap();
    void setCap(double seconds);
    QCoro::Task<> exportCustomSegments();

    // Playback and the playhead.
    QCoro::Task<> seekTo(double seconds, bool enforceSafetyClamp = false, bool syncTimeline = true);
    void scrub(double seconds, bool syncTimeline);
    void selectPartByIndex(int index);
    QCoro::Task<> stepPlayheadByTenth(double deltaSeconds);
    QCoro::Task<> togglePlayPause();
    QCoro::Task<> playSelectedSegmentOnly();
    QCoro::Task<> previewLast3SecondsOfSelectedSegment();
    void userScrollStart();
    // The pinch's new zoom; the track follows the playhead after the next frame.
    void changeZoom(double zoom);
    void syncTimelineToPlayhead();
    std::optional<QByteArray> thumbnailForTime(double seconds) const;

signals:
    // After every change of the state, once the controls show it.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> initVideoPlayer();
    QCoro::Task<> readDurationFromFile();
    QCoro::Task<> loadTimelineThumbnails();
    QCoro::Task<> preview(bool tail);
    void onDuration(qint64 durationMs);
    void onVideoTick();
    void pauseWithoutWaiting();
    void seekWithoutWaiting(double seconds);
    void scrollPartsStripToSelected();
    bool isShown() const;
    void close(std::optional<VideoSplitResult> result);
    void showInfoToast(const QString &message, const QString &icon);
    void showErrorToast(const QString &message, const QString &icon);
    void applyState();

    Options m_options;
    SmartVideoSplitterScreenState m_state;
    std::unique_ptr<MediaPlayer> m_player;
    QPointer<QWidget> m_videoSurface;
    SplitterHeaderButton *m_backButton;
    SplitterHeaderButton *m_resetButton;
    SplitterSafetyConfigBar *m_safetyBar;
    SplitterVideoViewport *m_viewport;
    SplitterScrollController *m_stripScrollController;
    SplitterSegmentsStrip *m_segmentsStrip;
    TimelineScrollController *m_timelineScrollController;
    SplitterMovingTimeline *m_timeline;
    SplitterStudioToolbar *m_toolbar;
    QPointer<QWidget> m_watchedWindow;
};
