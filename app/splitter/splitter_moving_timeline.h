#pragma once

#include "splitter/timeline_ruler_painter.h"
#include "splitter/video_segment_model.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class QNativeGestureEvent;
class QTouchEvent;

// The moving timeline's scroll position, owned by the editor: the offset is
// both the pixels the track has moved and, divided by the track width, the
// time under the playhead. The timeline attaches to it and reports through
// it every movement as a scroll update; a correction moves it silently.
class TimelineScrollController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    double offset() const { return m_offset; }
    double maxOffset() const { return m_maxOffset; }
    bool isAttached() const { return m_attached; }

    // Moves without animation and notifies a scroll update (not a user's).
    void jumpTo(double offset);
    // Moves without any scroll notification.
    void correctTo(double offset);

    // The timeline's side: its track's length, a user's drag or wheel.
    void attach(double maxOffset);
    void detach();
    void beginUserScroll();
    void userScrollTo(double offset);

signals:
    void userScrollStarted();
    void scrollUpdated();
    void offsetChanged(); // every movement, the silent ones too

private:
    bool moveTo(double offset);

    double m_offset = 0;
    double m_maxOffset = 0;
    bool m_attached = false;
};

// Milliseconds on a clock that never goes back; tests inject their own.
using MonotonicClock = std::function<qint64()>;

// What the timeline keeps between the editor's rebuilds: the pointers down on
// it and the pinch they make. The handlers answer what the timeline must do
// next; they call nothing themselves.
class SplitterMovingTimelineState
{
public:
    struct Pointer
    {
        int id = 0;
        QPointF position;
    };

    QList<Pointer> activePointers; // in the order they went down
    double pinchBaseZoom = 1;
    double pinchZoom = 1;
    double pinchStartDistance = 0; // 0 when no touch pinch runs
    double pinchAnchorSeconds = 0;
    bool isPinching = false;
    qint64 ignoreScrollUntil = std::numeric_limits<qint64>::min(); // the scroll guard

    explicit SplitterMovingTimelineState(MonotonicClock clock = {});
    void setClock(MonotonicClock clock);
    qint64 now() const;

    // True when the pinch started or ended: the timeline rebuilds.
    bool handlePointerDown(int id, QPointF position, double zoom, double playheadSeconds);
    // A zoom to report, when the pinch moved it far enough.
    std::optional<double> handlePointerMove(int id, QPointF position, double zoom);
    bool handlePointerUpOrCancel(int id);

    // A touchpad pinch: its scale summed from the start stands for the
    // fingers' distance over their starting distance.
    bool handleScaleBegin(double zoom, double playheadSeconds);
    std::optional<double> handleScaleChange(double delta, double zoom);
    bool handleScaleEnd();
    bool isTouchpadPinching() const { return m_touchpadScale.has_value(); }

    // Scroll notifications are dropped while this holds.
    bool ignoresScroll() const;

private:
    int indexOf(int id) const;
    double firstTwoDistance() const;
    bool startPinch(double zoom, double playheadSeconds);
    std::optional<double> followPinch(double ratio, double zoom);
    bool endPinch();
    void guardScroll();

    MonotonicClock m_clock;
    std::optional<double> m_touchpadScale; // while a touchpad pinch runs
};

// The editor's 88-px editing strip: a fixed playhead in the middle over a
// track that scrolls left to right beneath it, with the ruler, the frame
// strip, one box per segment, the selected segment's cap marker and a handle
// on every boundary. It keeps no editing state: the editor hands it its
// inputs on every change, and the strip repaints only what those changed.
class SplitterMovingTimeline : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        TimelineScrollController *scrollController = nullptr;
        double durationSeconds = 1;
        double playheadSeconds = 0; // read when a pinch starts
        double zoom = 1;
        double trackWidth = 459;
        bool isPlaying = false;
        QList<QByteArray> thumbnails;
        QList<EditableVideoSegment> segments;
        int selectedIndex = 0;
        double safetyCapSeconds = 0;
        std::function<void(double zoom)> onZoomChanged;
        std::function<void(double seconds, bool syncTimeline)> onScrub;
        std::function<void(int index)> onSegmentTap;
        std::function<void(int boundary, double deltaSeconds)> onBoundaryDrag;
        std::function<void()> onUserScrollStart;
    };

    static constexpr int stripHeight = 88;

    explicit SplitterMovingTimeline(QWidget *parent = nullptr);
    ~SplitterMovingTimeline() override;

    void build(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    SplitterMovingTimelineState &state() { return m_state; }
    // The cached frame strip (its cache key changes only when it is redrawn).
    const QPixmap &thumbnailPicture() const { return m_thumbnailPicture; }
    const QPixmap &rulerPicture() const { return m_rulerPicture; }
    // Where track position x shows in the strip at the current offset.
    double screenXForTrackX(double x) const;

    QSize sizeHint() const override { return {480, stripHeight}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // A drag by the mouse or the first finger, from its press on.
    struct Drag
    {
        enum Kind { None, Pending, Track, Handle };
        Kind kind = None;
        QPointF pressAt;
        double startOffset = 0;
        int handle = -1;          // the boundary pressed, else -1
        double boundaryAtStart = 0;
        int box = -1;             // the box pressed, for a tap
    };

    void setController(TimelineScrollController *controller);
    void rebuild();
    void refreshPictures(bool first);
    void redrawRuler();
    void redrawThumbnails();
    void decodeThumbnails();

    void touchEvent(QTouchEvent *event);
    void nativeGestureEvent(QNativeGestureEvent *event);
    void pressAt(QPointF position);
    void moveTo(QPointF position);
    void releaseAt(QPointF position);
    int handleAt(QPointF position) const;
    int boxAt(QPointF position) const;
    double trackXAt(QPointF position) const;

    void onUserScrollStarted();
    void onScrollUpdated();
    void reportZoom(std::optional<double> zoom);

    double effectiveDuration() const;
    double offset() const;
    bool isAttached() const;

    void paintBoxes(QPainter &painter, double left, double right) const;
    void paintCapMarker(QPainter &painter) const;
    void paintPlayhead(QPainter &painter) const;

    Inputs m_inputs;
    bool m_built = false;
    SplitterMovingTimelineState m_state;
    QPointer<TimelineScrollController> m_controller;
    Drag m_drag;
    std::optional<int> m_dragTouchId; // the finger that drives m_drag

    TimelineRulerPainter m_ruler{0, 0};
    QPixmap m_rulerPicture;
    QList<QByteArray> m_decodedSource;
    QList<QImage> m_decoded;
    QPixmap m_thumbnailPicture;
    double m_thumbnailWidth = -1;
};
