/*
 * Draws a timeline strip whose track slides beneath a playhead fixed at the widget's centre, and
 * turns mouse, touch, wheel and touchpad input into scrubs, boundary drags, segment taps and zoom
 * reports. build() takes in the current inputs, renews the cached ruler and thumbnail pictures
 * where needed, and attaches the scroll controller; user actions go back out through the callbacks
 * in those inputs. The controller holds the scroll offset, which is the track pixel under the
 * playhead, from 0 to the track width. A separate state object follows the fingers and the pinch,
 * and mutes scroll callbacks during a pinch and briefly after it.
 */
#include "splitter/splitter_moving_timeline.h"

#include "kit/app_theme.h"
#include "platform/app_fonts.h"
#include "splitter/splitter_timeline_geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace SplitterTimelineGeometry;

namespace {
// Fingers this close or closer start no pinch: the distance is later a divisor, and a tiny one
// would make the zoom leap.
constexpr double kPinchMinDistance = 12;
// Share of the way to the target zoom covered per move: from 1 towards 2 the zoom goes to 1.38,
// then to about 1.62.
constexpr double kPinchSmoothing = 0.38;
constexpr double kZoomReportStep = 0.008;
constexpr qint64 kScrollGuardMs = 160;
// Offsets off by no more than this many pixels are left alone while a pinch holds its anchor.
constexpr double kCorrectionStep = 0.1;
constexpr double kRulerTop = 2;
constexpr double kRulerHeight = 16;
constexpr double kBoxRadius = 10;
constexpr double kWheelPixelsPerLine = 16;

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, so the scroll guard cannot get
    // stuck or be cut short by that.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The part of image that covers a tile of this size, centred.
QRectF coverSource(const QImage &image, const QSizeF &tile)
{
    const QSizeF size = image.size();
    if (size.isEmpty() || tile.isEmpty())
        return QRectF(QPointF(0, 0), size);
    // The larger factor fills the tile in both directions, and the overhang is cropped evenly. A
    // 160x90 image in a 40x40 tile scales by 0.444, so its middle 90x90 is used, starting at x 35.
    const double scale = std::max(tile.width() / size.width(), tile.height() / size.height());
    const QSizeF shown(tile.width() / scale, tile.height() / scale);
    return QRectF(QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown);
}

// Draws the slice of a track-wide picture that lies in [left, right) of the track.
void drawTrackSlice(QPainter &painter, const QPixmap &picture, double top, double left, double right)
{
    if (picture.isNull())
        return;
    const double dpr = picture.devicePixelRatio();
    const double width = picture.width() / dpr;
    // Widened to whole pixels, so that a partly visible column at either edge is still drawn, then
    // cut to the picture.
    const double from = std::max(0.0, std::floor(left));
    const double to = std::min(width, std::ceil(right));
    if (to <= from)
        return;
    const double height = picture.height() / dpr;
    // The target is in logical pixels, the source in the picture's device pixels: at a ratio of 2,
    // track pixels 100-500 come from 200-1000.
    painter.drawPixmap(QRectF(from, top, to - from, height), picture,
                       QRectF(from * dpr, 0, (to - from) * dpr, picture.height()));
}
} // namespace

// ---- TimelineScrollController ----

bool TimelineScrollController::moveTo(double offset)
{
    // The signal goes out only for a real change and after the new offset is stored, so receivers
    // can read it. The return value lets callers decide whether to report a scroll too.
    const double clamped = std::clamp(offset, 0.0, m_maxOffset);
    if (clamped == m_offset)
        return false;
    m_offset = clamped;
    emit offsetChanged();
    return true;
}

void TimelineScrollController::jumpTo(double offset)
{
    // Unlike correctTo, this also emits scrollUpdated, which the timeline may turn into a scrub.
    if (m_attached && moveTo(offset))
        emit scrollUpdated();
}

void TimelineScrollController::correctTo(double offset)
{
    // Moves without scrollUpdated, so a layout correction repaints the strip but is not taken for
    // a scrub.
    moveTo(offset);
}

void TimelineScrollController::attach(double maxOffset)
{
    m_attached = true;
    // The new maximum must be set before moveTo, which clamps the old offset to it: an offset of
    // 900 on a track now 600 wide becomes 600.
    m_maxOffset = std::max(0.0, maxOffset);
    moveTo(m_offset);
}

void TimelineScrollController::detach()
{
    // The offset is kept, so the next widget to attach carries on from the same position, as far
    // as its track allows.
    m_attached = false;
}

void TimelineScrollController::beginUserScroll()
{
    if (m_attached)
        emit userScrollStarted();
}

void TimelineScrollController::userScrollTo(double offset)
{
    if (m_attached && moveTo(offset))
        emit scrollUpdated();
}

// ---- SplitterMovingTimelineState ----

SplitterMovingTimelineState::SplitterMovingTimelineState(MonotonicClock clock)
{
    setClock(std::move(clock));
}

void SplitterMovingTimelineState::setClock(MonotonicClock clock)
{
    // An empty clock falls back to the steady one, so now() has something to call.
    m_clock = clock ? std::move(clock) : MonotonicClock(steadyMilliseconds);
}

qint64 SplitterMovingTimelineState::now() const
{
    return m_clock();
}

int SplitterMovingTimelineState::indexOf(int id) const
{
    for (int i = 0; i < activePointers.size(); ++i)
        if (activePointers.at(i).id == id)
            return i;
    return -1;
}

double SplitterMovingTimelineState::firstTwoDistance() const
{
    // Needs at least two active pointers. They stand in the order they were pressed, so later
    // fingers do not affect the distance.
    const QPointF d = activePointers.at(0).position - activePointers.at(1).position;
    return std::hypot(d.x(), d.y());
}

void SplitterMovingTimelineState::guardScroll()
{
    ignoreScrollUntil = now() + kScrollGuardMs;
}

bool SplitterMovingTimelineState::startPinch(double zoom, double playheadSeconds)
{
    // Base and smoothed zoom both start at the current zoom, so the first move does not jump.
    // Starting again during a pinch measures from here anew, but returns false because the pinch
    // was already on.
    pinchBaseZoom = pinchZoom = zoom;
    pinchAnchorSeconds = playheadSeconds;
    guardScroll();
    const bool started = !isPinching;
    isPinching = true;
    return started;
}

std::optional<double> SplitterMovingTimelineState::followPinch(double ratio, double zoom)
{
    // The ratio applies to the zoom at the start of the pinch, not to the last one, so errors do
    // not add up over many moves.
    const double target = std::clamp(pinchBaseZoom * ratio, 1.0, 10.0);
    pinchZoom += (target - pinchZoom) * kPinchSmoothing;
    // Compared with the caller's zoom rather than the last step: tiny steps gather in pinchZoom
    // until together they exceed 0.008. Only a reported change renews the scroll guard.
    if (std::abs(pinchZoom - zoom) <= kZoomReportStep)
        return std::nullopt;
    guardScroll();
    return pinchZoom;
}

bool SplitterMovingTimelineState::endPinch()
{
    // Guards once more, so scrolls in the 160 ms after the pinch, such as from a finger still
    // lifting, are not reported.
    guardScroll();
    isPinching = false;
    pinchStartDistance = 0;
    return true;
}

bool SplitterMovingTimelineState::handlePointerDown(int id, QPointF position, double zoom, double playheadSeconds)
{
    // A repeated press of a known id only updates its position, so one finger never counts twice.
    const int index = indexOf(id);
    if (index >= 0)
        activePointers[index].position = position;
    else
        activePointers.append({id, position});
    if (activePointers.size() < 2)
        return false;
    const double d = firstTwoDistance();
    if (d <= kPinchMinDistance)
        return false;
    // A third finger gets here as well and rebases the running pinch on the current distance and
    // zoom.
    pinchStartDistance = d;
    return startPinch(zoom, playheadSeconds);
}

std::optional<double> SplitterMovingTimelineState::handlePointerMove(int id, QPointF position, double zoom)
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    activePointers[index].position = position;
    // Two fingers that landed too close together have no start distance, so spreading them later
    // does not begin a pinch.
    if (activePointers.size() < 2 || pinchStartDistance <= kPinchMinDistance)
        return std::nullopt;
    return followPinch(firstTwoDistance() / pinchStartDistance, zoom);
}

bool SplitterMovingTimelineState::handlePointerUpOrCancel(int id)
{
    const int index = indexOf(id);
    if (index >= 0)
        activePointers.removeAt(index);
    // A touchpad pinch ends with its own gesture, not with a finger.
    if (activePointers.size() >= 2 || !isPinching || m_touchpadScale)
        return false;
    return endPinch();
}

bool SplitterMovingTimelineState::handleScaleBegin(double zoom, double playheadSeconds)
{
    // Touchpad events carry increments, which are added to this 1.0 to form a ratio: two events of
    // 0.1 give 1.2. While it is set, lifting a finger does not end the pinch.
    m_touchpadScale = 1.0;
    return startPinch(zoom, playheadSeconds);
}

std::optional<double> SplitterMovingTimelineState::handleScaleChange(double delta, double zoom)
{
    // Changes that arrive without a begin, or after the end, are dropped.
    if (!m_touchpadScale)
        return std::nullopt;
    *m_touchpadScale += delta;
    return followPinch(*m_touchpadScale, zoom);
}

bool SplitterMovingTimelineState::handleScaleEnd()
{
    if (!m_touchpadScale)
        return false;
    m_touchpadScale.reset();
    return isPinching && endPinch();
}

bool SplitterMovingTimelineState::ignoresScroll() const
{
    // Two fingers down are enough to mute scrolling, even if they have not started a pinch.
    return isPinching || activePointers.size() >= 2 || now() < ignoreScrollUntil;
}

// ---- SplitterMovingTimeline ----

SplitterMovingTimeline::SplitterMovingTimeline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without this attribute Qt delivers touches as synthesized mouse events, which the mouse
    // handlers here turn away.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true); // the resize cursor over a handle
}

SplitterMovingTimeline::~SplitterMovingTimeline()
{
    // The controller is not deleted here, only marked as detached, so that jumpTo and user scrolls
    // do nothing until a widget attaches it again.
    if (m_controller)
        m_controller->detach();
}

double SplitterMovingTimeline::effectiveDuration() const
{
    return SplitterTimelineGeometry::effectiveDuration(m_inputs.durationSeconds);
}

double SplitterMovingTimeline::offset() const
{
    return m_controller ? m_controller->offset() : 0;
}

bool SplitterMovingTimeline::isAttached() const
{
    return m_controller && m_controller->isAttached();
}

double SplitterMovingTimeline::screenXForTrackX(double x) const
{
    // Inverse of trackXAt. In a widget 800 wide with offset 300, track pixel 300 sits at 400,
    // under the playhead.
    return width() / 2.0 + x - offset();
}

double SplitterMovingTimeline::trackXAt(QPointF position) const
{
    return position.x() - width() / 2.0 + offset();
}

void SplitterMovingTimeline::setController(TimelineScrollController *controller)
{
    // build() calls this each time, so the early return keeps the signals from being connected
    // again and each scroll from being handled twice.
    if (controller == m_controller)
        return;
    if (m_controller) {
        // The old controller has to let go first, otherwise its later moves would still repaint
        // and scrub this widget.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->detach();
    }
    m_controller = controller;
    if (!controller)
        return;
    connect(controller, &TimelineScrollController::offsetChanged, this, qOverload<>(&QWidget::update));
    connect(controller, &TimelineScrollController::scrollUpdated, this, &SplitterMovingTimeline::onScrollUpdated);
    connect(controller, &TimelineScrollController::userScrollStarted, this,
            &SplitterMovingTimeline::onUserScrollStarted);
}

void SplitterMovingTimeline::build(Inputs inputs)
{
    // The old inputs are kept for the comparison below, since m_inputs must already hold the new
    // ones when the pictures are refreshed.
    const Inputs previous = std::exchange(m_inputs, std::move(inputs));
    const bool first = !m_built;
    m_built = true;
    setController(m_inputs.scrollController);
    const qint64 thumbnailsBefore = m_thumbnailPicture.cacheKey();
    const qint64 rulerBefore = m_rulerPicture.cacheKey();
    refreshPictures(first);
    // A redrawn picture has a new cache key, which reveals zoom and thumbnail changes too. Changed
    // callbacks, playhead or playing state alone cause no repaint.
    const bool looksChanged = first || m_thumbnailPicture.cacheKey() != thumbnailsBefore
        || m_rulerPicture.cacheKey() != rulerBefore || previous.trackWidth != m_inputs.trackWidth
        || previous.durationSeconds != m_inputs.durationSeconds || previous.selectedIndex != m_inputs.selectedIndex
        || previous.safetyCapSeconds != m_inputs.safetyCapSeconds || previous.segments != m_inputs.segments;
    const double offsetBefore = offset();
    rebuild();
    // A moved offset has asked for its repaint already.
    if (looksChanged && offset() == offsetBefore)
        update();
}

void SplitterMovingTimeline::rebuild()
{
    if (!m_controller)
        return;
    const double width = std::max(0.0, m_inputs.trackWidth);
    // The full width is the maximum offset, because the strip has half a widget of space on either
    // side and both ends of the track can reach the playhead.
    m_controller->attach(width);
    // Holds the anchored time under the playhead while the pinch changes the width.
    if (m_state.isPinching && m_controller->isAttached()) {
        // If the anchor is at 30 s of 120 s and the track grows from 459 to 918 pixels, the offset
        // goes from 114.75 to 229.5 and the same frame stays under the playhead.
        const double target = std::clamp(m_state.pinchAnchorSeconds / effectiveDuration() * width, 0.0, width);
        if (std::abs(m_controller->offset() - target) > kCorrectionStep)
            m_controller->correctTo(target);
    }
}

void SplitterMovingTimeline::refreshPictures(bool first)
{
    const TimelineRulerPainter ruler(effectiveDuration(), m_inputs.zoom);
    const double dpr = devicePixelRatioF();
    // Must be computed as in redrawRuler; if the two differed, the ruler would be redrawn on each
    // build.
    const int rulerWidth = int(std::ceil(std::max(0.0, m_inputs.trackWidth) * dpr));
    if (first || ruler.shouldRepaint(m_ruler) || m_rulerPicture.width() != rulerWidth
        || m_rulerPicture.devicePixelRatio() != dpr) {
        m_ruler = ruler;
        redrawRuler();
    }
    // Compares the encoded images, so decoding is repeated only when the list changes. A new track
    // width or pixel ratio merely redraws the strip from the decoded frames.
    const bool imagesChanged = first || m_inputs.thumbnails != m_decodedSource;
    if (imagesChanged)
        decodeThumbnails();
    if (imagesChanged || m_thumbnailWidth != m_inputs.trackWidth || m_thumbnailPicture.devicePixelRatio() != dpr)
        redrawThumbnails();
}

void SplitterMovingTimeline::redrawRuler()
{
    const double width = std::max(0.0, m_inputs.trackWidth);
    const double dpr = devicePixelRatioF();
    QPixmap picture(QSize(int(std::ceil(width * dpr)), int(std::ceil(kRulerHeight * dpr))));
    // Set before painting, so the ruler is drawn in logical pixels and comes out sharp on dense
    // screens.
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    // A track without width gives an empty pixmap, which cannot be painted on.
    if (width > 0) {
        QPainter painter(&picture);
        painter.setFont(font());
        m_ruler.paint(painter, QSizeF(width, kRulerHeight));
    }
    m_rulerPicture = picture;
}

void SplitterMovingTimeline::decodeThumbnails()
{
    // Decoded in full before the strip is redrawn, so the old frames stay on
    // screen until the new ones are ready.
    QList<QImage> decoded;
    decoded.reserve(m_inputs.thumbnails.size());
    // Bytes that cannot be decoded give a null image that keeps its place, so image indexes still
    // match the thumbnails; redrawThumbnails leaves its tile dark.
    for (const QByteArray &bytes : m_inputs.thumbnails)
        decoded.append(QImage::fromData(bytes));
    m_decoded = std::move(decoded);
    m_decodedSource = m_inputs.thumbnails;
}

void SplitterMovingTimeline::redrawThumbnails()
{
    const double width = std::max(0.0, m_inputs.trackWidth);
    const double dpr = devicePixelRatioF();
    // Stores the width as it came in, not the clamped one, because refreshPictures compares it
    // with the raw input.
    m_thumbnailWidth = m_inputs.trackWidth;
    QPixmap picture(QSize(int(std::ceil(width * dpr)), int(std::ceil(boxHeight * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    if (width > 0) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath strip;
        strip.addRoundedRect(QRectF(0, 0, width, boxHeight), kBoxRadius, kBoxRadius);
        painter.fillPath(strip, withOpacity(AppPalette::black, 55));
        painter.setClipPath(strip);
        const int count = int(m_decoded.size());
        const int tiles = thumbnailTileCount(count, width);
        // Tiles share the width evenly, fractions included, so no gap is left at the end of the
        // strip.
        const double tileWidth = tiles > 0 ? width / tiles : 0;
        painter.setOpacity(0.68);
        for (int i = 0; i < tiles; ++i) {
            const QImage &image = m_decoded.at(thumbnailImageForTile(i, tiles, count));
            if (image.isNull())
                continue;
            const QRectF tile(i * tileWidth, 0, tileWidth, boxHeight);
            painter.drawImage(tile, image, coverSource(image, tile.size()));
        }
    }
    m_thumbnailPicture = picture;
}

// ---- painting ----

void SplitterMovingTimeline::paintEvent(QPaintEvent *event)
{
    const double dpr = devicePixelRatioF();
    // The pixel ratio can change without a build, for instance when the window moves to another
    // screen.
    if (m_rulerPicture.devicePixelRatio() != dpr)
        redrawRuler();
    if (m_thumbnailPicture.devicePixelRatio() != dpr)
        redrawThumbnails();

    QPainter painter(this);
    painter.setClipRect(event->rect());
    const double half = width() / 2.0;
    const double o = offset();
    // The visible part of the track, in track pixels. A widget 800 wide with offset 300 shows -100
    // to 700, so the first 100 pixels are empty space before the track.
    const double left = o - half;
    const double right = o + half;
    painter.save();
    // From here to restore() everything is painted in track coordinates.
    painter.translate(half - o, 0);
    drawTrackSlice(painter, m_rulerPicture, kRulerTop, left, right);
    drawTrackSlice(painter, m_thumbnailPicture, boxTop, left, right);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBoxes(painter, left, right);
    paintCapMarker(painter);
    painter.restore();
    // restore() dropped the hint set after save(), and the playhead is painted in widget
    // coordinates again.
    painter.setRenderHint(QPainter::Antialiasing);
    paintPlayhead(painter);
}

void SplitterMovingTimeline::paintBoxes(QPainter &painter, double left, double right) const
{
    const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
    const QColor violet = QColor::fromRgba(AppPalette::violet);
    const QColor lilac = QColor::fromRgba(AppPalette::lilac);
    const int count = int(m_inputs.segments.size());
    // The outermost ring lies 10 pixels outside the box and its pen adds 1.25, so 14 keeps a
    // selected box from losing its glow at the edge of the view.
    const int margin = 14; // the glow reaches beyond the box
    std::optional<QRectF> selectedBox;
    for (int i = 0; i < count; ++i) {
        const EditableVideoSegment &segment = m_inputs.segments.at(i);
        const QRectF box = segmentBox(segment, track);
        if (box.right() < left - margin || box.left() > right + margin)
            continue;
        const bool selected = i == m_inputs.selectedIndex;
        QPainterPath path;
        path.addRoundedRect(box, kBoxRadius, kBoxRadius);
        // The dark fill of an excluded segment wins over the violet one, so a selected but
        // excluded box still looks excluded.
        if (!segment.included)
            painter.fillPath(path, withOpacity(AppPalette::black, 72));
        else if (selected)
            painter.fillPath(path, withOpacity(violet, 18));
        if (selected) {
            selectedBox = box;
            continue; // drawn last, so its glow and border lie over its neighbours
        }
        // The half-pixel inset keeps the one-pixel border inside the box.
        painter.setPen(QPen(withOpacity(AppPalette::white, 25), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
    }
    if (!selectedBox)
        return;
    const QRectF box = *selectedBox;
    painter.setBrush(Qt::NoBrush);
    // A soft glow: rings that fade outwards.
    for (int ring = 1; ring <= 4; ++ring) {
        const double spread = ring * 2.5;
        // Opacity falls in even steps from ring to ring: 11.2, 8.4, 5.6 and 2.8.
        painter.setPen(QPen(withOpacity(violet, 28.0 * (5 - ring) / 10), 2.5));
        painter.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread), kBoxRadius + spread,
                                kBoxRadius + spread);
    }
    if (showsGrips(true, box)) {
        QFont icon(AppFonts::iconFamily());
        icon.setPixelSize(9);
        const QString glyph(AppFonts::iconGlyph(QStringLiteral("drag_indicator")));
        const QRectF grips[2] = {QRectF(box.left(), box.top(), gripWidth, box.height()),
                                 QRectF(box.right() - gripWidth, box.top(), gripWidth, box.height())};
        for (const QRectF &grip : grips) {
            // Rounded on the box's outer side only: a wider rounded shape cut at the grip.
            const bool atLeft = grip.left() == box.left();
            const QRectF shape = atLeft ? grip.adjusted(0, 0, 8, 0) : grip.adjusted(-8, 0, 0, 0);
            painter.save();
            // Intersecting keeps the clip to the repainted area in force as well.
            painter.setClipRect(grip, Qt::IntersectClip);
            QPainterPath path;
            path.addRoundedRect(shape, 7, 7);
            painter.fillPath(path, withOpacity(lilac, 85));
            painter.setFont(icon);
            painter.setPen(QColor(0x0B, 0x0B, 0x12));
            painter.drawText(grip, Qt::AlignCenter, glyph);
            painter.restore();
        }
    }
    painter.setPen(QPen(lilac, 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kBoxRadius, kBoxRadius);
}

void SplitterMovingTimeline::paintCapMarker(QPainter &painter) const
{
    const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
    const std::optional<CapMarker> marker =
        capMarker(m_inputs.segments, m_inputs.selectedIndex, m_inputs.safetyCapSeconds, track);
    if (!marker)
        return;
    if (marker->shade)
        painter.fillRect(*marker->shade, withOpacity(AppPalette::black, 55));
    const QColor lilac = QColor::fromRgba(AppPalette::lilac);
    QFont font = this->font();
    font.setPixelSize(8);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const double lineX = marker->left + 1;
    const QSizeF labelSize(metrics.horizontalAdvance(marker->label) + 8, metrics.height() + 2);
    // Centred over the line and kept on the track.
    const double labelLeft = std::clamp(lineX - labelSize.width() / 2, 0.0,
                                        std::max(0.0, track.trackWidth - labelSize.width()));
    // On a track narrower than the label, the label starts at 0 and runs past the right end.
    const QRectF label(QPointF(labelLeft, markerTop), labelSize);
    const double bottom = markerTop + markerHeight;
    // The line starts at the label's lower edge, so it does not cross the text.
    painter.fillRect(QRectF(lineX - 0.75, label.bottom(), 1.5, bottom - label.bottom()), lilac);
    QPainterPath chip;
    chip.addRoundedRect(label, 3, 3);
    painter.fillPath(chip, lilac);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppPalette::black));
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, marker->label);
}

void SplitterMovingTimeline::paintPlayhead(QPainter &painter) const
{
    const double centre = width() / 2.0;
    const QColor white = QColor::fromRgba(AppPalette::white);
    QPainterPath head;
    head.addRoundedRect(QRectF(centre - 5, 0, 10, 10), 2.5, 2.5);
    painter.fillPath(head, white);
    painter.fillRect(QRectF(centre - 1.1, 10, 2.2, height() - 10), white);
}

// ---- input ----

int SplitterMovingTimeline::handleAt(QPointF position) const
{
    // Positions are turned into track pixels first, because the boxes are laid out on the track
    // and not in the widget.
    const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
    const QPointF at(trackXAt(position), position.y());
    // Starts at the second to last segment, since the end of the last one is no boundary between
    // two. Where handles overlap, the later one wins.
    for (int i = int(m_inputs.segments.size()) - 2; i >= 0; --i)
        if (boundaryHandle(m_inputs.segments.at(i), track).contains(at))
            return i;
    return -1;
}

int SplitterMovingTimeline::boxAt(QPointF position) const
{
    const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
    const QPointF at(trackXAt(position), position.y());
    for (int i = int(m_inputs.segments.size()) - 1; i >= 0; --i)
        if (segmentBox(m_inputs.segments.at(i), track).contains(at))
            return i;
    return -1;
}

void SplitterMovingTimeline::pressAt(QPointF position)
{
    m_drag = Drag();
    m_drag.kind = Drag::Pending;
    m_drag.pressAt = position;
    // Offset and boundary are stored at the press so that moves can be worked out from the start
    // of the drag instead of step by step.
    m_drag.startOffset = offset();
    m_drag.handle = handleAt(position);
    if (m_drag.handle >= 0)
        m_drag.boundaryAtStart = m_inputs.segments.at(m_drag.handle).endSeconds;
    m_drag.box = boxAt(position);
}

void SplitterMovingTimeline::moveTo(QPointF position)
{
    if (m_drag.kind == Drag::None)
        return;
    const double dx = position.x() - m_drag.pressAt.x();
    if (m_drag.kind == Drag::Pending) {
        // Only horizontal distance counts. A press that stays below the threshold remains pending,
        // and its release is a tap.
        if (std::abs(dx) < QApplication::startDragDistance())
            return;
        // The choice is made once: a press on a handle drags that boundary to the end, any other
        // press scrolls the track.
        m_drag.kind = m_drag.handle >= 0 ? Drag::Handle : Drag::Track;
        if (m_drag.kind == Drag::Track && !m_state.isPinching && m_controller)
            m_controller->beginUserScroll();
    }
    if (m_drag.kind == Drag::Handle) {
        // From the boundary where the drag began, so that the editor's
        // rounding to tenths never swallows slow movements.
        const int i = m_drag.handle;
        // build() may have replaced the list with a shorter one since the press, so the boundary
        // is checked on each move.
        if (i + 1 >= m_inputs.segments.size())
            return;
        const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
        // The callback wants a step from the current boundary. If the drag began at 30.0, has
        // covered 0.52 s and the boundary now stands at 30.4, the step is 0.12.
        const double delta = m_drag.boundaryAtStart + track.timeForDistance(dx) - m_inputs.segments.at(i).endSeconds;
        // Works on a copy of the callback: if it leads to build(), m_inputs is replaced while the
        // function is still running.
        if (const auto onBoundaryDrag = m_inputs.onBoundaryDrag; onBoundaryDrag && delta != 0)
            onBoundaryDrag(i, delta);
        return;
    }
    if (m_state.isPinching || !m_controller)
        return;
    // The track follows the hand: 50 pixels to the right from offset 300 gives 250.
    m_controller->userScrollTo(m_drag.startOffset - dx);
}

void SplitterMovingTimeline::releaseAt(QPointF)
{
    // The drag is cleared before the callback runs, so the tap leaves no old gesture behind. Only
    // a press that never became a drag and hit a box counts.
    const Drag drag = std::exchange(m_drag, Drag());
    if (drag.kind != Drag::Pending || drag.box < 0)
        return;
    if (const auto onSegmentTap = m_inputs.onSegmentTap)
        onSegmentTap(drag.box);
}

void SplitterMovingTimeline::mousePressEvent(QMouseEvent *event)
{
    // Mouse events synthesized from touches are refused, because touchEvent handles the same
    // fingers and would act on them twice.
    if (event->button() != Qt::LeftButton || event->source() != Qt::MouseEventNotSynthesized) {
        event->ignore();
        return;
    }
    m_dragTouchId.reset();
    pressAt(event->position());
    event->accept();
}

void SplitterMovingTimeline::mouseMoveEvent(QMouseEvent *event)
{
    if (event->source() != Qt::MouseEventNotSynthesized)
        return;
    // With no button held this is hovering, which only changes the cursor over a handle.
    if (!(event->buttons() & Qt::LeftButton)) {
        const Qt::CursorShape shape = handleAt(event->position()) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor;
        if (cursor().shape() != shape)
            setCursor(shape);
        return;
    }
    if (!m_dragTouchId)
        moveTo(event->position());
}

void SplitterMovingTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || event->source() != Qt::MouseEventNotSynthesized || m_dragTouchId)
        return;
    releaseAt(event->position());
}

void SplitterMovingTimeline::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing scrolls, so the wheel does not move a scroll area around the
    // strip.
    event->accept();
    if (m_state.isPinching || !m_controller)
        return;
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // A horizontal and a vertical wheel both scroll the track; the larger movement decides, and a
    // tie goes to the vertical one.
    auto dominant = [](QPoint p) { return std::abs(p.x()) > std::abs(p.y()) ? p.x() : p.y(); };
    // Exact pixels are preferred where the device reports them. Otherwise one notch of 120 at
    // three lines per notch makes 48 pixels.
    const double step = !pixels.isNull()
        ? dominant(pixels)
        : dominant(angle) / 120.0 * QApplication::wheelScrollLines() * kWheelPixelsPerLine;
    if (step == 0)
        return;
    // Up or left goes back in time.
    m_controller->beginUserScroll();
    m_controller->userScrollTo(offset() - step);
}

bool SplitterMovingTimeline::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touchEvent(static_cast<QTouchEvent *>(event));
        return true;
    case QEvent::NativeGesture:
        nativeGestureEvent(static_cast<QNativeGestureEvent *>(event));
        return true;
    default:
        return QWidget::event(event);
    }
}

void SplitterMovingTimeline::touchEvent(QTouchEvent *event)
{
    event->accept();
    bool changed = false;
    if (event->type() == QEvent::TouchCancel) {
        // A copy, since handlePointerUpOrCancel removes entries from the list being walked.
        const auto pointers = m_state.activePointers;
        for (const auto &pointer : pointers)
            changed |= m_state.handlePointerUpOrCancel(pointer.id);
        // Cleared without releaseAt, so a cancelled touch never counts as a tap.
        m_drag = Drag();
        m_dragTouchId.reset();
        if (changed)
            rebuild();
        return;
    }
    const bool wasPinching = m_state.isPinching;
    for (const QEventPoint &point : event->points()) {
        const int id = point.id();
        const QPointF at = point.position();
        switch (point.state()) {
        case QEventPoint::Pressed:
            changed |= m_state.handlePointerDown(id, at, m_inputs.zoom, m_inputs.playheadSeconds);
            // The first finger alone drags the track, a handle or taps a box.
            if (m_state.activePointers.size() == 1 && !m_state.isPinching) {
                m_dragTouchId = id;
                pressAt(at);
            }
            break;
        case QEventPoint::Updated:
            reportZoom(m_state.handlePointerMove(id, at, m_inputs.zoom));
            // Other fingers only feed the pinch; the drag follows the finger that began it.
            if (m_dragTouchId == id)
                moveTo(at);
            break;
        case QEventPoint::Released:
            changed |= m_state.handlePointerUpOrCancel(id);
            if (m_dragTouchId == id) {
                m_dragTouchId.reset();
                releaseAt(at);
            }
            break;
        default:
            break;
        }
    }
    // A pinch that starts or ends closes the gesture of the first finger.
    if (m_state.isPinching != wasPinching || m_state.isPinching) {
        m_drag = Drag();
        m_dragTouchId.reset();
    }
    if (changed)
        rebuild();
}

void SplitterMovingTimeline::nativeGestureEvent(QNativeGestureEvent *event)
{
    event->accept();
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        // The first zoom event serves as the beginning, and its own value is applied right below
        // as well.
        if (!m_state.isTouchpadPinching() && m_state.handleScaleBegin(m_inputs.zoom, m_inputs.playheadSeconds)) {
            m_drag = Drag();
            rebuild();
        }
        reportZoom(m_state.handleScaleChange(event->value(), m_inputs.zoom));
        break;
    case Qt::EndNativeGesture:
        if (m_state.handleScaleEnd())
            rebuild();
        break;
    default:
        break;
    }
}

void SplitterMovingTimeline::reportZoom(std::optional<double> zoom)
{
    // m_inputs.zoom stays as it is until the next build() brings a new value; that build also
    // holds the anchor at the new width.
    if (!zoom)
        return;
    if (const auto onZoomChanged = m_inputs.onZoomChanged)
        onZoomChanged(*zoom);
}

void SplitterMovingTimeline::onUserScrollStarted()
{
    if (m_state.ignoresScroll())
        return;
    if (const auto onUserScrollStart = m_inputs.onUserScrollStart)
        onUserScrollStart();
}

void SplitterMovingTimeline::onScrollUpdated()
{
    // jumpTo leads here too, so without the playing check a jump made during playback would be
    // reported as a scrub.
    if (m_state.ignoresScroll() || m_inputs.isPlaying || !isAttached())
        return;
    const TrackMapping track(m_inputs.durationSeconds, m_inputs.trackWidth);
    if (const auto onScrub = m_inputs.onScrub)
        onScrub(track.timeForOffset(offset()), false);
}
