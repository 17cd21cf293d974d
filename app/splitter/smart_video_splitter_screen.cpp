/*
 * Runs the full-page editor that cuts a video into segments and exports them. User input, player
 * signals and background reads change m_state, and applyState() then hands the state and fresh
 * callbacks to the child widgets, which call back into the screen. The segment and timing rules
 * sit in the state object; the code here adds the player, dialogs, toasts and scrolling. Slow work
 * runs in coroutines that check through a QPointer whether the screen still exists after a wait. A
 * successful export closes the page with its result and passes that on to the parts sheet
 * presenter.
 */
#include "splitter/smart_video_splitter_screen.h"

#include "kit/app_buttons.h"
#include "kit/app_button_base.h"
#include "kit/app_cards.h"
#include "kit/app_dialogs.h"
#include "kit/app_navigator.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "kit/tap_surface.h"
#include "platform/app_fonts.h"
#include "platform/detached_task.h"
#include "platform/mpv_player.h"
#include "platform/test_environment.h"
#include "splitter/splitter_safety_config_bar.h"
#include "splitter/splitter_scroll_controller.h"
#include "splitter/splitter_segments_strip.h"
#include "splitter/splitter_studio_toolbar.h"
#include "splitter/splitter_video_viewport.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

using SplitterTime::ms;
using SplitterTime::roundToTenth;

namespace {
const QRgb kPageBackground = 0xFF090B12;
const QRgb kFailureRed = 0xFFFF5252;

SmartVideoSplitterScreen::PartsSheetPresenter &partsSheetPresenter()
{
    // Made on first use, so it exists whenever the setter is called, even during static
    // initialisation. Until a presenter is installed the function is empty, and an export then
    // closes the page with no sheet after it.
    static SmartVideoSplitterScreen::PartsSheetPresenter presenter;
    return presenter;
}
} // namespace

SplitterHeaderButton::SplitterHeaderButton(QString icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_tap(new TapSurface(this))
{
    setFixedSize(36, 36);
}

// An empty function disables the button. The comparison comes before the new function is set, and
// a repaint is asked for just when the enabled look changes, because applyState() calls this on
// playback ticks too, mostly with a closure of the same meaning.
void SplitterHeaderButton::setOnTap(std::function<void()> onTap)
{
    const bool changed = bool(onTap) != m_tap->isEnabled();
    m_tap->setOnTap(std::move(onTap));
    if (changed)
        update();
}

// Hides QWidget::isEnabled(), which isn't virtual: a call through a QWidget pointer reports the
// widget's own flag, not whether a tap does anything.
bool SplitterHeaderButton::isEnabled() const
{
    return m_tap->isEnabled();
}

void SplitterHeaderButton::paintEvent(QPaintEvent *)
{
    const bool enabled = m_tap->isEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // The half-pixel inset centres the 1 px outline on whole pixels: in the 36 px square the
    // circle runs from 0.5 to 35.5.
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(circle, withOpacity(AppPalette::white, enabled ? 8 : 4));
    m_tap->paint(painter, circle);
    painter.setPen(QPen(withOpacity(AppPalette::white, enabled ? 14 : 7), 1));
    painter.drawPath(circle);
    QFont iconFont(AppFonts::iconFamily());
    iconFont.setPixelSize(20);
    painter.setFont(iconFont);
    painter.setPen(enabled ? QColor::fromRgba(AppPalette::white) : withOpacity(AppPalette::white, 24));
    painter.drawText(rect(), Qt::AlignCenter, QString(AppFonts::iconGlyph(m_icon)));
}

void SmartVideoSplitterScreen::setPartsSheetPresenter(PartsSheetPresenter presenter)
{
    partsSheetPresenter() = std::move(presenter);
}

// Packs its arguments into Options and returns the other overload's task. It is no coroutine
// itself; the values are moved into that task's own parameter.
QCoro::Task<std::optional<VideoSplitResult>> SmartVideoSplitterScreen::open(QWidget *context, int capSeconds,
                                                                            PlayCallback onPlay, ShareCallback onShare,
                                                                            QString videoPath,
                                                                            double initialDurationSeconds,
                                                                            std::function<void()> onCompleted)
{
    Options options;
    options.videoPath = std::move(videoPath);
    options.initialDurationSeconds = initialDurationSeconds;
    options.capSeconds = capSeconds;
    options.onPlay = std::move(onPlay);
    options.onShare = std::move(onShare);
    options.onCompleted = std::move(onCompleted);
    return open(context, std::move(options));
}

// Shows the editor as a route and completes when that route closes: with the split result after an
// export, with no value after the back button. Without a navigator there is nowhere to show it,
// which also gives no value.
QCoro::Task<std::optional<VideoSplitResult>> SmartVideoSplitterScreen::open(QWidget *context, Options options)
{
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    if (!navigator)
        co_return std::nullopt;
    auto *page = new SmartVideoSplitterScreen(std::move(options));
    ModalRouteOptions route;
    route.barrierColor = Qt::transparent;
    route.barrierDismissible = false;
    co_return co_await AppNavigator::awaitRoute<VideoSplitResult>(navigator->openRoute(page, route)->result());
}

// The state is built from m_options, since options has been moved from by then. That holds as long
// as m_options is declared before m_state, because members are initialised in order of
// declaration.
SmartVideoSplitterScreen::SmartVideoSplitterScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_state(SmartVideoSplitterScreenState::opening(m_options.initialDurationSeconds, m_options.capSeconds))
{
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMaximumWidth(QWIDGETSIZE_MAX);
    // Tells Qt not to clear the area first, so paintEvent() has to fill all of it with an opaque
    // colour.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(10);

    auto *header = new QWidget(this);
    header->setFixedHeight(40);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_backButton = new SplitterHeaderButton(QStringLiteral("chevron_right"), header);
    m_resetButton = new SplitterHeaderButton(QStringLiteral("restart_alt"), header);
    auto *title = new QLabel(SplitterTexts::title, header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(m_backButton);
    headerRow->addStretch(1);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_resetButton);
    column->addWidget(header);

    m_safetyBar = new SplitterSafetyConfigBar(this);
    column->addWidget(m_safetyBar);

    m_viewport = new SplitterVideoViewport(this);
    column->addWidget(m_viewport, 1);

    m_timelineScrollController = new TimelineScrollController(this);
    m_timeline = new SplitterMovingTimeline(this);
    column->addWidget(m_timeline);

    m_stripScrollController = new SplitterScrollController(this);
    m_segmentsStrip = new SplitterSegmentsStrip(this);
    column->addWidget(m_segmentsStrip);

    m_toolbar = new SplitterStudioToolbar(this);
    column->addWidget(m_toolbar);

    // The child widgets all exist from here on, as applyState() needs. The tasks follow because a
    // QCoro task runs at once up to its first wait: with a player at hand, initVideoPlayer() uses
    // the viewport and calls applyState() before the constructor returns.
    applyState();
    startDetached(initVideoPlayer(), "the splitter's player");
    if (!m_state.isDurationKnown)
        startDetached(readDurationFromFile(), "the splitter's duration");
    startDetached(loadTimelineThumbnails(), "the splitter's timeline frames");
}

SmartVideoSplitterScreen::~SmartVideoSplitterScreen()
{
    // Signals sent while the player shuts down would otherwise reach a screen that is half
    // destroyed.
    if (m_player)
        disconnect(m_player.get(), nullptr, this, nullptr);
    // The surface frees its render context before the player lets its core go.
    delete m_videoSurface.data();
    m_player.reset();
}

// Takes the caller's factory if there is one, no player in a test environment, and mpv otherwise.
// Without a player the editor still cuts and exports; isPlayerReady stays false and the playback
// methods return early.
QCoro::Task<> SmartVideoSplitterScreen::initVideoPlayer()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    std::unique_ptr<MediaPlayer> player;
    if (m_options.playerFactory)
        player = m_options.playerFactory();
    else if (!isTestEnvironment())
        player = MpvPlayer::create();
    if (!player)
        co_return;
    m_player = std::move(player);
    m_videoSurface = m_player->createVideoSurface(m_viewport);
    // Connected before the file is opened, so a length reported during the opening isn't missed.
    // Position ticks are still dropped by onVideoTick() until isPlayerReady is set.
    connect(m_player.get(), &MediaPlayer::durationChanged, this, &SmartVideoSplitterScreen::onDuration);
    connect(m_player.get(), &MediaPlayer::positionChanged, this, &SmartVideoSplitterScreen::onVideoTick);
    connect(m_player.get(), &MediaPlayer::playingChanged, this, &SmartVideoSplitterScreen::onVideoTick);
    applyState();
    const bool opened = co_await m_player->open(m_options.videoPath);
    if (!self || !opened || !m_player)
        co_return;
    m_state.adoptOpenedDuration(m_player->state().durationMs);
    m_state.isPlayerReady = true;
    applyState();
}

QCoro::Task<> SmartVideoSplitterScreen::readDurationFromFile()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    const double seconds = co_await MediaConverterService::getVideoDuration(m_options.videoPath);
    // A length of zero or less counts as a failed read. Anything else joins the path of the
    // player's own report, in whole milliseconds: 12.3456 s becomes 12346.
    if (self && seconds > 0)
        onDuration(std::llround(seconds * 1000));
}

void SmartVideoSplitterScreen::onDuration(qint64 durationMs)
{
    if (m_state.adoptReportedDuration(durationMs))
        applyState();
}

// Works in two passes: 12 frames first, so the timeline soon has pictures, then a finer set that
// replaces them if it holds more frames. An empty first pass doesn't stop the second.
QCoro::Task<> SmartVideoSplitterScreen::loadTimelineThumbnails()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    const QString path = m_options.videoPath;
    const QList<QByteArray> first = co_await MediaConverterService::extractTimelineThumbnails(path, 12);
    if (!self)
        co_return;
    if (!first.isEmpty()) {
        m_state.thumbnails = first;
        applyState();
    }
    // About one frame per 2.8 s, kept between 28 and 64: 120 s gives 43, 60 s would give 21 and is
    // raised to 28, 300 s would give 107 and is cut to 64. The length used is the one known when
    // the first pass ends.
    const int wanted = std::clamp(int(std::lround(m_state.durationSeconds / 2.8)), 28, 64);
    if (first.size() >= wanted)
        co_return;
    const QList<QByteArray> finer = co_await MediaConverterService::extractTimelineThumbnails(path, wanted);
    if (self && finer.size() > m_state.thumbnails.size()) {
        m_state.thumbnails = finer;
        applyState();
    }
}

std::optional<QByteArray> SmartVideoSplitterScreen::thumbnailForTime(double seconds) const
{
    const auto &frames = m_state.thumbnails;
    if (frames.isEmpty() || m_state.durationSeconds <= 0)
        return std::nullopt;
    // Treats the frames as evenly spread over the video. With 12 frames over 60 s, second 32 gives
    // 6.4 and so frame 6; second 60 gives 12, one past the end, which the clamp brings back to 11.
    const int index = int(std::floor(seconds / m_state.durationSeconds * frames.size()));
    return frames.at(std::clamp(index, 0, int(frames.size()) - 1));
}

// Handles position and play changes from the player in three steps: the end of a preview, the stop
// at the safety cap, then the ordinary update of playhead and selection. The first two return
// early, because they set the playhead to the stop point and not to the position just reported.
void SmartVideoSplitterScreen::onVideoTick()
{
    if (!m_player || !m_state.isPlayerReady)
        return;
    const MediaPlayer::State now = m_player->state();
    const double p = now.positionMs / 1000.0;
    const bool playing = now.playing;
    auto &s = m_state;

    // A preview ends up to 40 ms early, as ticks arrive at intervals and the pause takes effect
    // later: with a stop at 12.3 s, a tick at 12.27 s already ends it. The seek then puts the
    // picture on the stop point.
    if (playing && (s.isPreviewingSegment || s.isPreviewingTail) && s.previewStopAt
        && ms(p) >= ms(*s.previewStopAt) - 40) {
        pauseWithoutWaiting();
        const double stop = roundToTenth(*s.previewStopAt);
        seekWithoutWaiting(stop);
        // With the flags and the stop point cleared, late ticks don't end the preview twice.
        // capStopSuppressed is still true from preview(), so they don't set off the cap stop
        // either.
        s.isPlaying = s.isPreviewingSegment = s.isPreviewingTail = false;
        s.playheadSeconds = stop;
        s.previewStopAt.reset();
        applyState();
        syncTimelineToPlayhead();
        return;
    }

    const int i = s.findSegmentIndexForTime(p);
    if (playing && !s.capStopSuppressed) {
        const std::optional<double> limit = s.capStopLimit(i);
        // A limit of 60 s stops playback from 59.97 s on, and the seek then moves to 60 s itself.
        // Without a limit the segment plays through.
        if (limit && ms(p) >= ms(*limit) - 30) {
            // Set because the player may send more ticks before the pause has taken effect; each
            // would stop again and repeat the toast. seekTo() and togglePlayPause() lift the flag.
            s.capStopSuppressed = true;
            pauseWithoutWaiting();
            seekWithoutWaiting(*limit);
            s.isPlaying = false;
            s.playheadSeconds = *limit;
            s.selectedIndex = i;
            applyState();
            syncTimelineToPlayhead();
            showInfoToast(s.capStopToast(), QStringLiteral("shield"));
            return;
        }
    }

    // Movement under 30 ms with the same play state is ignored, since the update below feeds all
    // child widgets anew: from 10.00 s a tick at 10.02 s is dropped and one at 10.04 s is shown.
    if (std::abs(ms(p) - ms(s.playheadSeconds)) < 30 && playing == s.isPlaying)
        return;
    s.playheadSeconds = std::clamp(p, 0.0, s.durationSeconds);
    s.isPlaying = playing;
    const bool selectionChanged = i != s.selectedIndex;
    s.selectedIndex = i;
    applyState();
    if (selectionChanged)
        scrollPartsStripToSelected();
    if (playing)
        syncTimelineToPlayhead();
}

// Moves the playhead, ends a running preview and arms the cap stop again. State and widgets change
// before the wait, so the page answers at once even when the player is slow, and the playhead
// still moves when no player is ready.
QCoro::Task<> SmartVideoSplitterScreen::seekTo(double seconds, bool enforceSafetyClamp, bool syncTimeline)
{
    const double t = m_state.clampedSeekTarget(seconds, enforceSafetyClamp);
    m_state.capStopSuppressed = m_state.isPreviewingSegment = m_state.isPreviewingTail = false;
    m_state.previewStopAt.reset();
    m_state.playheadSeconds = t;
    const int before = m_state.selectedIndex;
    m_state.selectedIndex = m_state.findSegmentIndexForTime(t);
    applyState();
    if (m_state.selectedIndex != before)
        scrollPartsStripToSelected();
    if (syncTimeline)
        syncTimelineToPlayhead();
    if (m_player && m_state.isPlayerReady)
        co_await m_player->seek(ms(t));
}

void SmartVideoSplitterScreen::scrub(double seconds, bool syncTimeline)
{
    // Passes false for the safety clamp, so dragging may go beyond the point where the clamp would
    // hold the playhead.
    startDetached(seekTo(seconds, false, syncTimeline), "a scrub of the splitter");
}

// An index outside the list is ignored. The strip is scrolled explicitly at the end, because
// seekTo() scrolls when the selection changes and here the index has been set already.
void SmartVideoSplitterScreen::selectPartByIndex(int index)
{
    if (index < 0 || index >= m_state.segments.size())
        return;
    pauseWithoutWaiting();
    m_state.selectedIndex = index;
    m_state.isPlaying = false;
    applyState();
    startDetached(seekTo(m_state.segments.at(index).startSeconds), "a segment selection");
    scrollPartsStripToSelected();
}

QCoro::Task<> SmartVideoSplitterScreen::stepPlayheadByTenth(double deltaSeconds)
{
    QPointer<SmartVideoSplitterScreen> self(this);
    // Playback is paused, and the pause awaited, before the target is computed; otherwise ticks
    // would go on moving the playhead the step starts from.
    if (m_state.isPlaying) {
        if (m_player)
            co_await m_player->pause();
        if (!self)
            co_return;
        m_state.isPlaying = false;
        applyState();
    }
    // A step of 0.1 from 12.34 gives 12.44 and lands on 12.4. Steps forward ask for the safety
    // clamp, steps back don't.
    const double t = roundToTenth(std::clamp(m_state.playheadSeconds + deltaSeconds, 0.0, m_state.durationSeconds));
    co_await seekTo(t, deltaSeconds > 0, true);
}

QCoro::Task<> SmartVideoSplitterScreen::togglePlayPause()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    if (!m_player || !m_state.isPlayerReady)
        co_return;
    // Asks the player rather than m_state.isPlaying, which follows the player by its signals and
    // can lag behind it.
    if (m_player->state().playing) {
        co_await m_player->pause();
        if (!self)
            co_return;
        m_state.isPlaying = m_state.isPreviewingSegment = m_state.isPreviewingTail = false;
        applyState();
        co_return;
    }
    // Within 100 ms of the end there is nothing left to play, so it starts over: in a 60 s video
    // from 59.9 s on.
    if (ms(m_state.playheadSeconds) >= ms(m_state.durationSeconds) - 100) {
        co_await seekTo(0);
        if (!self)
            co_return;
    }
    // Playing is refused with a toast when the playhead already stands at the limit, as it does
    // after a cap stop. The margin of 50 ms is wider than the 30 ms of onVideoTick(), so playback
    // that would be stopped at once isn't started.
    const std::optional<double> limit = m_state.capStopLimit(m_state.selectedSegmentIndex());
    if (limit && ms(m_state.playheadSeconds) >= ms(*limit) - 50) {
        showInfoToast(m_state.playRefusedToast(), QStringLiteral("shield"));
        co_return;
    }
    m_state.capStopSuppressed = false;
    co_await m_player->play();
    if (!self)
        co_return;
    m_state.isPlaying = true;
    applyState();
}

QCoro::Task<> SmartVideoSplitterScreen::playSelectedSegmentOnly()
{
    return preview(false);
}

QCoro::Task<> SmartVideoSplitterScreen::previewLast3SecondsOfSelectedSegment()
{
    return preview(true);
}

// Serves both previews; tail picks which. Called while the same preview runs, it pauses and ends
// it, so the button works as a switch. Called during the other one, it moves on to the new range,
// and writing both flags keeps them from being true together.
QCoro::Task<> SmartVideoSplitterScreen::preview(bool tail)
{
    QPointer<SmartVideoSplitterScreen> self(this);
    if (!m_player || !m_state.isPlayerReady)
        co_return;
    const bool running = tail ? m_state.isPreviewingTail : m_state.isPreviewingSegment;
    if (m_state.isPlaying && running) {
        co_await m_player->pause();
        if (!self)
            co_return;
        m_state.isPlaying = false;
        (tail ? m_state.isPreviewingTail : m_state.isPreviewingSegment) = false;
        applyState();
        co_return;
    }
    const auto [start, end] = m_state.previewRange(tail);
    // The stop point is set before the waits, so a tick in between honours it.
    m_state.isPreviewingSegment = !tail;
    m_state.isPreviewingTail = tail;
    m_state.previewStopAt = end;
    // A preview may run past the cap: its own stop point ends it instead.
    m_state.capStopSuppressed = true;
    co_await m_player->seek(ms(start));
    if (!self || !m_player)
        co_return;
    co_await m_player->play();
    if (!self)
        co_return;
    m_state.playheadSeconds = start;
    m_state.isPlaying = true;
    applyState();
    syncTimelineToPlayhead();
}

// During playback the ticks keep pulling the timeline to the playhead and would work against the
// user's scrolling, so the scroll pauses it.
void SmartVideoSplitterScreen::userScrollStart()
{
    if (!m_state.isPlaying)
        return;
    pauseWithoutWaiting();
    m_state.isPlaying = false;
    applyState();
}

void SmartVideoSplitterScreen::changeZoom(double zoom)
{
    m_state.zoom = zoom;
    applyState();
    // Deferred by one pass of the event loop, so the timeline can lay out its new track width
    // first. The sync is limited by maxOffset(), which could still be that of the old zoom.
    QTimer::singleShot(0, this, [this] { syncTimelineToPlayhead(); });
}

void SmartVideoSplitterScreen::syncTimelineToPlayhead()
{
    TimelineScrollController *scroll = m_timelineScrollController;
    // The negated comparison refuses a NaN length along with zero; the division below needs a
    // positive one.
    if (!scroll->isAttached() || !(m_state.durationSeconds > 0))
        return;
    // The playhead's share of the track in pixels: 30 s of 120 s on a track 2000 px wide is 500.
    const double target = std::clamp(m_state.playheadSeconds / m_state.durationSeconds * m_state.timelineTrackWidth(),
                                     0.0, scroll->maxOffset());
    if (std::abs(scroll->offset() - target) >= 0.5)
        scroll->jumpTo(target);
}

void SmartVideoSplitterScreen::splitAtPlayhead()
{
    // A refused cut is explained by a toast and leaves playback running; an accepted one pauses
    // it.
    if (!m_state.splitAtPlayhead()) {
        showInfoToast(SplitterTexts::splitTooClose, QStringLiteral("info_outline"));
        return;
    }
    pauseWithoutWaiting();
    applyState();
}

QCoro::Task<> SmartVideoSplitterScreen::mergeSelectedSegment()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    if (m_state.segments.size() < 2)
        co_return;
    // Zero-based, while the texts count from 1: for n = 2 the title says #3, the previous segment
    // is #2 (n) and the next one #4 (n + 2).
    const int n = m_state.selectedSegmentIndex();
    const bool hasPrevious = n >= 1;
    const bool hasNext = n < m_state.segments.size() - 1;

    auto *content = new QWidget;
    auto *offers = new QVBoxLayout(content);
    offers->setContentsMargins(0, 0, 0, 0);
    offers->setSpacing(10);
    // Builds one choice with the length it would lead to. The lambda captures by reference and so
    // has to be used before the wait below; the tap handler outlives this scope and therefore
    // copies what it needs.
    auto offer = [&](int i, int j, const QString &icon, const QString &title, const QString &choice) {
        const auto [length, remainder] = m_state.previewMergeResult(i, j);
        AppOptionTile::Options tile;
        tile.icon = icon;
        tile.title = title;
        tile.subtitle = QStringLiteral("المدة بعد الدمج: ") + MediaConverterService::formatPreciseTime(length);
        // A remainder of 50 ms or less gets no warning. Above that, the tile says how much stays
        // behind as a segment of its own.
        if (ms(remainder) > 50)
            tile.warning = QStringLiteral("سيُقتطع عند سقف الأمان • الباقي ")
                + MediaConverterService::formatPreciseTime(remainder) + QStringLiteral(" يبقى جزءاً مستقلاً");
        tile.color = QColor::fromRgba(AppPalette::lilac);
        tile.warningColor = QColor::fromRgba(AppPalette::amber);
        // The tile takes its options when it is built, so the handler exists before the widget it
        // closes the dialog from. The shared holder is filled afterwards, and its QPointer reads
        // null once the tile is gone.
        auto holder = std::make_shared<QPointer<QWidget>>();
        tile.onTap = [holder, choice] { AppDialogs::close(holder->data(), choice); };
        auto *widget = new AppOptionTile(tile, content);
        widget->setObjectName(choice);
        *holder = widget;
        offers->addWidget(widget);
    };
    if (hasPrevious)
        offer(n - 1, n, QStringLiteral("keyboard_double_arrow_left"),
              QStringLiteral("الدمج مع الجزء الذي قبله (#") + QString::number(n) + QStringLiteral(")"),
              QStringLiteral("prev"));
    if (hasNext)
        offer(n, n + 1, QStringLiteral("keyboard_double_arrow_right"),
              QStringLiteral("الدمج مع الجزء الذي بعده (#") + QString::number(n + 2) + QStringLiteral(")"),
              QStringLiteral("next"));

    AppDialogOptions dialog;
    dialog.subtitle = QStringLiteral("اختر الجزء المجاور الذي تريد الدمج معه");
    AppOutlinedButton::Options cancel;
    cancel.label = QStringLiteral("إلغاء");
    auto *cancelButton = new AppOutlinedButton(cancel);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    AppOutlinedButton::Options closing = cancel;
    closing.onTap = [cancelButton] {
        if (ModalRoute *route = ModalRoute::of(cancelButton))
            route->close();
    };
    cancelButton->setOptions(closing);
    dialog.actions = {cancelButton};
    const QString title = QStringLiteral("دمج الجزء #") + QString::number(n + 1);
    const std::optional<QString> choice =
        co_await AppDialogs::show<QString>(this, content, QStringLiteral("merge"), title, dialog);
    // No choice means the dialog was left without one. The screen can also have been closed or
    // destroyed while the dialog stood open.
    if (!self || !isShown() || !choice)
        co_return;
    if (*choice == QLatin1String("prev"))
        mergeAdjacentPair(n - 1, n);
    else if (*choice == QLatin1String("next"))
        mergeAdjacentPair(n, n + 1);
}

// The state does the joining and gives nothing back when it declines. The seek then goes to the
// start of the joined segment and looks the selection up by time, since a merge shifts the indexes
// after it.
void SmartVideoSplitterScreen::mergeAdjacentPair(int i, int j)
{
    const auto outcome = m_state.mergeAdjacentPair(i, j);
    if (!outcome)
        return;
    pauseWithoutWaiting();
    applyState();
    startDetached(seekTo(outcome->startSeconds), "the seek after a merge");
    showInfoToast(m_state.mergeToast(i, *outcome), QStringLiteral("merge"));
}

void SmartVideoSplitterScreen::dragBoundary(int boundaryIndex, double deltaSeconds)
{
    const auto boundary = m_state.dragBoundary(boundaryIndex, deltaSeconds);
    if (!boundary)
        return;
    applyState();
    // The playhead follows the boundary, so the picture shows the place of the cut. The seek takes
    // the time the state settled on, which need not be the full drag, and skips the safety clamp.
    startDetached(seekTo(*boundary, false, true), "the seek after a boundary drag");
}

void SmartVideoSplitterScreen::toggleIncluded()
{
    m_state.toggleIncluded();
    applyState();
}

void SmartVideoSplitterScreen::resetAllSplits()
{
    // The same condition under which applyState() enables the reset button, so a direct call is
    // held to it as well.
    if (m_state.isExporting || m_state.segments.size() < 2)
        return;
    pauseWithoutWaiting();
    m_state.resetAllSplits();
    applyState();
    startDetached(seekTo(0), "the seek after a reset");
}

void SmartVideoSplitterScreen::applyInitialGridSplits()
{
    if (m_state.isExporting)
        return;
    pauseWithoutWaiting();
    m_state.applyInitialGridSplits();
    applyState();
    startDetached(seekTo(0), "the seek after a grid split");
}

void SmartVideoSplitterScreen::selectPresetCap()
{
    // clearFocus() delivers the focus-out event at once, so whatever a text field does on losing
    // focus happens before the preset is chosen and can't override it.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    m_state.selectPresetCap();
    applyState();
}

void SmartVideoSplitterScreen::selectCustomCap()
{
    m_state.selectCustomCap();
    applyState();
}

void SmartVideoSplitterScreen::setCap(double seconds)
{
    m_state.setCap(seconds);
    applyState();
}

QCoro::Task<> SmartVideoSplitterScreen::exportCustomSegments()
{
    QPointer<SmartVideoSplitterScreen> self(this);
    if (m_state.isExporting)
        co_return;
    // Until the length is known the one segment would be 0 to 1 s of the video.
    if (!m_state.isDurationKnown) {
        showErrorToast(SplitterTexts::exportFailed, QStringLiteral("error_outline"));
        co_return;
    }
    // Taken before the first wait and kept as a copy, so later edits of the segments don't reach a
    // running export.
    const QList<TimeRange> ranges = m_state.exportRanges();
    if (ranges.isEmpty()) {
        showErrorToast(SplitterTexts::nothingToExport, QStringLiteral("info_outline"));
        co_return;
    }
    if (m_player) {
        co_await m_player->pause();
        if (!self)
            co_return;
    }
    m_state.isExporting = true;
    m_state.exportProgress = 0;
    m_state.exportPartNumber = 1;
    m_state.exportPartCount = int(ranges.size());
    applyState();

    // The split can outlive the screen, so the callback holds the QPointer and checks it at each
    // report instead of capturing this.
    SplitProgressCallback onProgress = [self](double fraction, int partNumber, int partCount) {
        if (!self)
            return;
        self->m_state.exportProgress = fraction;
        self->m_state.exportPartNumber = partNumber;
        self->m_state.exportPartCount = partCount;
        self->applyState();
    };
    const QString path = m_options.videoPath;
    const VideoSplitResult result = co_await MediaConverterService::splitVideoByCustomSegments(path, onProgress, ranges);
    if (!self || !isShown())
        co_return;
    m_state.isExporting = false;
    applyState();
    if (!result.success || result.parts.isEmpty()) {
        showErrorToast(result.errorMessage.value_or(SplitterTexts::exportFailed), QStringLiteral("error_outline"));
        co_return;
    }
    // This runs the caller's code, which could close or delete the screen, hence the second check
    // after it.
    if (m_options.onCompleted)
        m_options.onCompleted();
    if (!self || !isShown())
        co_return;
    // Navigator and callbacks are copied out first, because close() may take the screen and its
    // options with it. The sheet is then shown on the navigator, provided that still exists and is
    // visible.
    QPointer<AppNavigator> navigator = AppNavigator::of(ModalRoute::of(this));
    const PlayCallback onPlay = m_options.onPlay;
    const ShareCallback onShare = m_options.onShare;
    close(result);
    if (navigator && navigator->isVisible() && partsSheetPresenter())
        partsSheetPresenter()(navigator, onPlay, onShare, result);
}

// For places that can't wait, such as the tick and event handlers. Without a player it does
// nothing.
void SmartVideoSplitterScreen::pauseWithoutWaiting()
{
    if (m_player)
        startDetached(m_player->pause(), "a pause of the splitter's player");
}

void SmartVideoSplitterScreen::seekWithoutWaiting(double seconds)
{
    if (m_player)
        startDetached(m_player->seek(ms(seconds)), "a seek of the splitter's player");
}

void SmartVideoSplitterScreen::scrollPartsStripToSelected()
{
    // After the next frame, when the strip has laid out the chips it was just given.
    QTimer::singleShot(0, this, [this] {
        if (!m_stripScrollController->isAttached())
            return;
        // Chips sit at a fixed pitch, so the offset is a plain product; the clamp keeps the last
        // ones from asking for more than the strip can scroll.
        const int target = m_state.selectedIndex * SplitterSegmentsStrip::kChipPitch;
        m_stripScrollController->animateTo(std::clamp(target, 0, m_stripScrollController->maxOffset()), 200,
                                           QEasingCurve::OutCubic);
    });
}

// A screen without a route counts as shown. One whose route is closing doesn't, so it raises no
// more toasts.
bool SmartVideoSplitterScreen::isShown() const
{
    const ModalRoute *route = ModalRoute::of(this);
    return route ? !route->isClosing() : true;
}

void SmartVideoSplitterScreen::close(std::optional<VideoSplitResult> result)
{
    // A second call while the route is closing does nothing. An empty QVariant stands for leaving
    // without a result.
    ModalRoute *route = ModalRoute::of(this);
    if (!route || route->isClosing())
        return;
    route->close(result ? QVariant::fromValue(*result) : QVariant());
}

void SmartVideoSplitterScreen::showInfoToast(const QString &message, const QString &icon)
{
    if (isShown())
        AppToast::show(this, message, {QColor::fromRgba(AppPalette::lilac), icon});
}

void SmartVideoSplitterScreen::showErrorToast(const QString &message, const QString &icon)
{
    if (isShown())
        AppToast::show(this, message, {QColor::fromRgba(kFailureRed), icon});
}

// Carries the state to the widgets: called after a change of m_state, it hands each child its
// complete inputs. The callbacks are made anew each time and capture this, which holds because the
// children belong to the screen and go with it.
void SmartVideoSplitterScreen::applyState()
{
    const bool exporting = m_state.isExporting;
    // During an export both header buttons are disabled, so they can neither leave the page nor
    // reset the cuts under it.
    m_backButton->setOnTap(exporting ? std::function<void()>() : [this] { close(std::nullopt); });
    m_resetButton->setOnTap(!exporting && m_state.segments.size() >= 2 ? [this] { resetAllSplits(); }
                                                                        : std::function<void()>());
    SplitterStudioToolbar::Inputs tools;
    tools.segment = m_state.selectedSegment();
    tools.segmentCount = int(m_state.segments.size());
    tools.isPreviewingSegment = m_state.isPreviewingSegment;
    tools.isPreviewingTail = m_state.isPreviewingTail;
    tools.onPreviewSegment = [this] { startDetached(playSelectedSegmentOnly(), "the segment preview"); };
    tools.onPreviewTail = [this] { startDetached(previewLast3SecondsOfSelectedSegment(), "the tail preview"); };
    tools.onSplit = [this] { splitAtPlayhead(); };
    tools.onMerge = [this] { startDetached(mergeSelectedSegment(), "the merge dialog"); };
    tools.onToggleIncluded = [this] { toggleIncluded(); };
    m_toolbar->build(tools);

    SplitterSafetyConfigBar::Inputs safety;
    safety.segment = m_state.selectedSegment();
    safety.playheadSeconds = m_state.playheadSeconds;
    safety.safetyCapSeconds = m_state.safetyCapSeconds;
    safety.isCustomCap = m_state.isCustomCap;
    safety.customSafetyText = m_state.customSafetyText;
    // Stored without applyState(): the text comes from the field itself, so an edit needs no
    // rebuild of the page.
    safety.onCustomSafetyTextEdited = [this](const QString &text) { m_state.customSafetyText = text; };
    safety.onSelectPreset = [this] { selectPresetCap(); };
    safety.onSelectCustom = [this] { selectCustomCap(); };
    safety.onCapChanged = [this](double seconds) { setCap(seconds); };
    safety.onAutoSplit = [this] { applyInitialGridSplits(); };
    safety.isExporting = exporting;
    safety.exportProgress = m_state.exportProgress;
    safety.exportPartNumber = m_state.exportPartNumber;
    safety.exportPartCount = m_state.exportPartCount;
    safety.includedCount = m_state.includedCount();
    safety.onExport = [this] { startDetached(exportCustomSegments(), "the export"); };
    m_safetyBar->build(std::move(safety));

    SplitterVideoViewport::Inputs view;
    view.videoSurface = m_videoSurface;
    view.isPlayerReady = m_state.isPlayerReady;
    view.isPlaying = m_state.isPlaying;
    view.isPreviewingTail = m_state.isPreviewingTail;
    view.segment = m_state.selectedSegment();
    view.selectedIndex = m_state.selectedSegmentIndex();
    view.playheadSeconds = m_state.playheadSeconds;
    view.durationSeconds = m_state.durationSeconds;
    view.onTogglePlay = [this] { startDetached(togglePlayPause(), "play or pause"); };
    view.onStepPlayhead = [this](double delta) { startDetached(stepPlayheadByTenth(delta), "a tenth step"); };
    m_viewport->build(view);

    SplitterSegmentsStrip::Inputs strip;
    strip.scrollController = m_stripScrollController;
    strip.segments = m_state.segments;
    strip.selectedIndex = m_state.selectedSegmentIndex();
    strip.thumbnailForTime = [this](double seconds) { return thumbnailForTime(seconds); };
    strip.onSegmentTap = [this](int index) { selectPartByIndex(index); };
    m_segmentsStrip->build(strip);

    SplitterMovingTimeline::Inputs timeline;
    timeline.scrollController = m_timelineScrollController;
    timeline.durationSeconds = m_state.durationSeconds;
    timeline.playheadSeconds = m_state.playheadSeconds;
    timeline.zoom = m_state.zoom;
    timeline.trackWidth = m_state.timelineTrackWidth();
    timeline.isPlaying = m_state.isPlaying;
    timeline.thumbnails = m_state.thumbnails;
    timeline.segments = m_state.segments;
    timeline.selectedIndex = m_state.selectedIndex;
    timeline.safetyCapSeconds = m_state.safetyCapSeconds;
    timeline.onZoomChanged = [this](double zoom) { changeZoom(zoom); };
    timeline.onScrub = [this](double seconds, bool syncTimeline) { scrub(seconds, syncTimeline); };
    timeline.onSegmentTap = [this](int index) { selectPartByIndex(index); };
    timeline.onBoundaryDrag = [this](int boundary, double delta) { dragBoundary(boundary, delta); };
    timeline.onUserScrollStart = [this] { userScrollStart(); };
    m_timeline->build(std::move(timeline));
    // Emitted last, so listeners find widgets that match the state.
    emit stateChanged();
}

void SmartVideoSplitterScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kPageBackground));
}

// The window is looked up on each show, because open() builds the page without a parent and it can
// get its real window later. If the window has changed, the filter moves along with it.
void SmartVideoSplitterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

bool SmartVideoSplitterScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Minimised or hidden pauses; a focus loss does not.
    if (watched == m_watchedWindow && m_state.isPlaying
        && (event->type() == QEvent::Hide
            || (event->type() == QEvent::WindowStateChange && m_watchedWindow->isMinimized())))
        pauseWithoutWaiting();
    // The event is passed on, as the window still has to handle it. isPlaying isn't changed here:
    // the player's own report does that through onVideoTick().
    return QWidget::eventFilter(watched, event);
}
