#pragma once

#include "splitter/video_segment_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppEditorToolButton;
class KitSpinner;
class TapSurface;

// The round play button of the viewport's control bar.
class SplitterPlayButton : public QWidget
{
    Q_OBJECT
public:
    explicit SplitterPlayButton(QWidget *parent = nullptr);
    void setPlaying(bool playing, std::function<void()> onTap);
    bool showsPause() const { return m_playing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TapSurface *m_tap;
    bool m_playing = false;
};

// The video of the editor in a black rounded box, with the part's badge, the
// tail preview's badge and a control bar (the times, play and the tenth
// steps). It keeps nothing: the editor hands it the inputs on every change.
//
// The player's video surface must be created as this widget's child; it is
// shown from the start (its render context must exist before the file
// opens) and the spinner covers it until the player is ready. The overlays
// are its siblings, raised above it.
class SplitterVideoViewport : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kControlBarHeight = 54;

    struct Inputs
    {
        QWidget *videoSurface = nullptr; // the player's view; none without a player
        bool isPlayerReady = false;
        bool isPlaying = false;
        bool isPreviewingTail = false;
        EditableVideoSegment segment;
        int selectedIndex = 0;
        double playheadSeconds = 0;
        double durationSeconds = 0;
        std::function<void()> onTogglePlay;
        std::function<void(double deltaSeconds)> onStepPlayhead;
    };

    explicit SplitterVideoViewport(QWidget *parent = nullptr);
    void build(const Inputs &inputs);

    static QString partBadgeText(const EditableVideoSegment &segment, int selectedIndex);
    static QString tailBadgeText();

    QRect videoArea() const;
    bool isShowingSpinner() const;
    QWidget *tapLayer() const { return m_tapLayer; }
    QWidget *partBadge() const { return m_partBadge; }
    QWidget *tailBadge() const { return m_tailBadge; }
    QString partBadgeShown() const;
    AppEditorToolButton *forwardStepButton() const { return m_forward; }
    AppEditorToolButton *backStepButton() const { return m_back; }
    SplitterPlayButton *playButton() const { return m_play; }
    QString playheadText() const { return m_playheadText; }
    QString durationText() const { return m_durationText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_surface;
    QWidget *m_spinner;
    QWidget *m_tapLayer;
    QWidget *m_partBadge;
    QWidget *m_tailBadge;
    AppEditorToolButton *m_forward;
    AppEditorToolButton *m_back;
    SplitterPlayButton *m_play;
    QString m_playheadText;
    QString m_durationText;
};
