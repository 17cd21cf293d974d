/*
 * Lays out the video surface with its overlays and, below it, a control bar with play, two step
 * buttons and the two times. build() takes over the surface, passes state and handlers to the
 * overlays and buttons, repaints the bar if a time's text changed and ends in place(). place() is
 * also run on a resize and sets all positions from the viewport's size and videoArea(). The
 * background and the times are painted by the viewport itself, while the overlays are child
 * widgets raised above the surface.
 */
#include "splitter/splitter_video_viewport.h"

#include "kit/app_button_base.h"
#include "kit/app_theme.h"
#include "kit/app_toggle_buttons.h"
#include "kit/tap_surface.h"
#include "platform/app_fonts.h"
#include "services/media_converter_service.h"
#include "splitter/splitter_time_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kCornerRadius = 14;
constexpr int kBadgeInset = 10;
constexpr int kStepSize = 38;
constexpr int kPlaySize = 44;
constexpr int kCentreGap = 14;

// The overlays are classes of their own (not plain QWidgets), so that a
// style sheet's background for plain widgets never paints over the video.

// The spinner over the video area until the player is ready.
class SpinnerOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit SpinnerOverlay(QWidget *parent)
        : QWidget(parent)
        , m_spinner(new KitSpinner(this))
    {
        // Taps pass through the spinner to what lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setRunning(bool running)
    {
        // The spinner is stopped as well as hidden, so both states change together.
        m_spinner->setRunning(running);
        setVisible(running);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The box's top corners are the viewport's.
        box.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
        painter.fillPath(box, QColor::fromRgba(AppPalette::black));
        // A square of 28 px round the middle of the video area, hence 14 to each side.
        const QRectF spot(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
        m_spinner->paint(painter, spot, QColor::fromRgba(AppPalette::lilac), 2.5);
    }

private:
    KitSpinner *m_spinner;
};

// A tap anywhere on the video plays or pauses.
class TapLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TapLayer(QWidget *parent)
        : QWidget(parent)
        , m_tap(new TapSurface(this))
    {
    }
    // Replaces the handler; the tap surface belongs to this layer and covers the taps on it.
    void setOnTap(std::function<void()> onTap) { m_tap->setOnTap(std::move(onTap)); }

private:
    TapSurface *m_tap;
};

// A small rounded label over the video: an optional icon and one line.
class ViewportBadge : public QWidget
{
    Q_OBJECT
public:
    ViewportBadge(QString icon, QColor fill, QColor border, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
        , m_fill(std::move(fill))
        , m_border(std::move(border))
    {
        // A tap on the badge reaches the tap layer below, so it plays or pauses like one beside
        // the badge.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Resizes the badge but does not move it. One that is anchored by its right edge has to be
    // placed again afterwards, which build() does by calling place() last.
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        resize(sizeHint());
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Measured with the digits' steady width, so the badge keeps its size while only the
        // digits in its text change.
        const qreal textWidth = SplitterTimeText::steadyWidth(QFontMetricsF(textFont()), m_text);
        const qreal iconWidth = m_icon.isEmpty() ? 0 : 18;
        // The 20 px are the margins of 10 on both sides, and the 18 are the icon's 15 and a gap of
        // 3. paintEvent() takes off the same amounts, so change them together.
        return QSize(int(std::ceil(textWidth + iconWidth + 20)), 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        painter.fillPath(shape, m_fill);
        painter.setPen(QPen(m_border, 1));
        painter.drawPath(shape);
        painter.setPen(QColor::fromRgba(AppPalette::white));
        QRectF room = QRectF(rect()).adjusted(10, 0, -10, 0);
        if (!m_icon.isEmpty()) {
            // The icon at the start of the Arabic text, on its right.
            painter.setFont(iconFont(15));
            painter.drawText(QRectF(room.right() - 15, 0, 15, height()), Qt::AlignCenter,
                             QString(AppFonts::iconGlyph(m_icon)));
            room.setRight(room.right() - 18);
        }
        painter.setFont(textFont());
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    static QFont textFont() { return uiFont(11.5, QFont::Bold); }

    QString m_icon;
    QColor m_fill;
    QColor m_border;
    QString m_text;
};
} // namespace

SplitterPlayButton::SplitterPlayButton(QWidget *parent)
    : QWidget(parent)
    , m_tap(new TapSurface(this))
{
    setFixedSize(kPlaySize, kPlaySize);
}

void SplitterPlayButton::setPlaying(bool playing, std::function<void()> onTap)
{
    // The handler is replaced each time, while a repaint is needed only when the icon changes.
    m_tap->setOnTap(std::move(onTap));
    setAccessibleName(playing ? QStringLiteral("إيقاف مؤقت") : QStringLiteral("تشغيل"));
    if (playing != m_playing) {
        m_playing = playing;
        update();
    }
}

void SplitterPlayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    circle.addEllipse(box);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(AppPalette::violet));
    fill.setColorAt(1, QColor::fromRgba(0xFF6D28D9));
    painter.fillPath(circle, fill);
    m_tap->paint(painter, circle);
    painter.setPen(QPen(withOpacity(AppPalette::white, 22), 1));
    painter.drawPath(circle);
    painter.setFont(iconFont(26));
    painter.setPen(QColor::fromRgba(AppPalette::white));
    painter.drawText(rect(), Qt::AlignCenter,
                     QString(AppFonts::iconGlyph(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"))));
}

SplitterVideoViewport::SplitterVideoViewport(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new SpinnerOverlay(this))
    , m_tapLayer(new TapLayer(this))
    , m_partBadge(new ViewportBadge({}, withOpacity(AppPalette::black, 55), withOpacity(AppPalette::white, 14), this))
    , m_tailBadge(new ViewportBadge(QStringLiteral("replay"), withOpacity(AppPalette::violet, 85),
                                    withOpacity(AppPalette::lilac, 80), this))
    , m_forward(new AppEditorToolButton({QString(), QStringLiteral("chevron_left"), {}, false, kStepSize, 19, 9}, this))
    , m_back(new AppEditorToolButton({QString(), QStringLiteral("chevron_right"), {}, false, kStepSize, 19, 9}, this))
    , m_play(new SplitterPlayButton(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Leaves at least 80 px of height for the video above the bar.
    setMinimumHeight(kControlBarHeight + 80);
    m_forward->setAccessibleName(QStringLiteral("تقديم 0.1 ث"));
    m_back->setAccessibleName(QStringLiteral("ترجيع 0.1 ث"));
    // Hidden until a build() asks for it with isPreviewingTail.
    m_tailBadge->hide();
}

// The index counts from 0 and the text from 1: index 1 with a segment from 2.0 to 14.5 s shows 2
// and 12.5. A segment that ends before it starts shows 0.0.
QString SplitterVideoViewport::partBadgeText(const EditableVideoSegment &segment, int selectedIndex)
{
    const double length = std::clamp(segment.endSeconds - segment.startSeconds, 0.0, 999999.0);
    return QStringLiteral("الجزء ") + QString::number(selectedIndex + 1) + QStringLiteral(" (")
        + QString::number(length, 'f', 1) + QStringLiteral(" ث)");
}

QString SplitterVideoViewport::tailBadgeText()
{
    return QStringLiteral("فحص آخر 3 ثوانٍ من الجزء");
}

QRect SplitterVideoViewport::videoArea() const
{
    // Everything above the control bar. The lower limit gives an empty area, not a negative one,
    // when the viewport is lower than the bar.
    return QRect(0, 0, width(), std::max(0, height() - kControlBarHeight));
}

bool SplitterVideoViewport::isShowingSpinner() const
{
    // Asks relative to the viewport, so the answer is right even while the viewport itself is not
    // shown.
    return m_spinner->isVisibleTo(this);
}

QString SplitterVideoViewport::partBadgeShown() const
{
    return static_cast<ViewportBadge *>(m_partBadge)->text();
}

void SplitterVideoViewport::build(const Inputs &in)
{
    // A surface is adopted once, and only if it is already a child of this viewport. Otherwise the
    // one held so far stays, and the calls below do not run again on every build.
    if (in.videoSurface && in.videoSurface != m_surface && in.videoSurface->parentWidget() == this) {
        m_surface = in.videoSurface;
        // Below every overlay, which stay its raised siblings.
        m_surface->lower();
        m_surface->setGeometry(videoArea());
        m_surface->show();
    }
    // A ready player is not enough: without a surface the spinner stays, as there is nothing to
    // show. The casts hold because the constructor created each overlay with that very class.
    static_cast<SpinnerOverlay *>(m_spinner)->setRunning(!in.isPlayerReady || !m_surface);
    static_cast<TapLayer *>(m_tapLayer)->setOnTap(in.onTogglePlay);
    static_cast<ViewportBadge *>(m_partBadge)->setText(partBadgeText(in.segment, in.selectedIndex));
    auto *tail = static_cast<ViewportBadge *>(m_tailBadge);
    tail->setText(tailBadgeText());
    tail->setVisible(in.isPreviewingTail);

    // Copied, because the closures live on in the buttons after the inputs are gone. An empty
    // handler is caught inside them, so that a tap then does nothing.
    const auto step = in.onStepPlayhead;
    AppEditorToolButton::Options forward = m_forward->options();
    forward.onTap = [step] {
        if (step)
            step(0.1);
    };
    m_forward->setOptions(forward);
    AppEditorToolButton::Options back = m_back->options();
    back.onTap = [step] {
        if (step)
            step(-0.1);
    };
    m_back->setOptions(back);
    m_play->setPlaying(in.isPlaying, in.onTogglePlay);

    const QString playhead = MediaConverterService::formatPreciseTime(in.playheadSeconds);
    const QString duration = MediaConverterService::formatPreciseTime(in.durationSeconds);
    // Compares the formatted texts and not the seconds, so a playhead that moves by less than the
    // text shows causes no repaint.
    if (playhead != m_playheadText || duration != m_durationText) {
        m_playheadText = playhead;
        m_durationText = duration;
        // Starts at the video's last row of pixels, one above the bar, hence the extra 1 in the
        // height.
        update(QRect(0, videoArea().bottom(), width(), kControlBarHeight + 1));
    }
    // Comes last, since the badges may have a new size and the surface may be new.
    place();
}

void SplitterVideoViewport::resizeEvent(QResizeEvent *)
{
    place();
}

void SplitterVideoViewport::place()
{
    const QRect video = videoArea();
    if (m_surface)
        m_surface->setGeometry(video);
    m_spinner->setGeometry(video);
    m_tapLayer->setGeometry(video);
    // Anchored to the right edge, so the position depends on the badge's current width. The other
    // badge keeps to the left corner.
    m_partBadge->move(width() - kBadgeInset - m_partBadge->width(), kBadgeInset);
    m_tailBadge->move(kBadgeInset, kBadgeInset);

    // The centre row: back step at the left, play, forward step at the right.
    const int middle = width() / 2;
    // QRect::bottom() is the last row inside the rectangle, so the bar begins one below it.
    const int barTop = video.bottom() + 1;
    const int centreY = barTop + kControlBarHeight / 2;
    m_play->move(middle - kPlaySize / 2, centreY - kPlaySize / 2);
    // One width serves both step buttons, which keeps the row symmetrical about the play button.
    const int stepWidth = m_forward->sizeHint().width();
    m_forward->setFixedWidth(std::max(stepWidth, kStepSize));
    m_back->setFixedWidth(std::max(stepWidth, kStepSize));
    // In a viewport 400 px wide the middle is 200: play covers 178 to 222, forward starts at 236,
    // and a back button of 38 px starts at 126.
    m_forward->move(middle + kPlaySize / 2 + kCentreGap, centreY - kStepSize / 2);
    m_back->move(middle - kPlaySize / 2 - kCentreGap - m_back->width(), centreY - kStepSize / 2);
    // Raised in this order, so the badges end up above the tap layer and the tap layer above the
    // spinner.
    for (QWidget *overlay : {m_spinner, m_tapLayer, m_partBadge, m_tailBadge})
        overlay->raise();
}

void SplitterVideoViewport::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // Fills the whole viewport, bar included; the surface and the overlays cover the video part as
    // child widgets.
    painter.fillPath(box, QColor::fromRgba(AppPalette::black));

    // The times at the bar's two ends: the playhead bright at the left, the
    // duration dimmed at the right.
    const QRect video = videoArea();
    // Inset by 16 px at both ends, where drawAtEnd() places the two texts.
    const QRectF bar(16, video.bottom() + 1, width() - 32, kControlBarHeight);
    painter.setPen(QPen(withOpacity(AppPalette::white, 8), 1));
    painter.drawLine(QPointF(0, bar.top() + 0.5), QPointF(width(), bar.top() + 0.5));
    painter.setFont(uiFont(13, QFont::Bold));
    painter.setPen(QColor::fromRgba(AppPalette::white));
    SplitterTimeText::drawAtEnd(painter, bar, m_playheadText, false);
    // Set before the call, as drawAtEnd() measures with the painter's font.
    painter.setFont(uiFont(12, QFont::Medium));
    painter.setPen(withOpacity(AppPalette::white, 50));
    SplitterTimeText::drawAtEnd(painter, bar, m_durationText, true);
}

#include "splitter_video_viewport.moc"
