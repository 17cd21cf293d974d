/*
 * Shows the segments as a row of fixed-size chips that scrolls sideways between a previous and a
 * next button. build() is the one way in: it attaches the scroll controller to the list's bar,
 * gives the two buttons their neighbours' taps, matches the number of chips to the number of
 * segments and then hands each chip its segment, thumbnail and tap. Chips are reused by position,
 * so a chip compares what it gets with what it holds and repaints or decodes an image only for a
 * difference.
 */
#include "splitter/splitter_segments_strip.h"

#include "kit/app_theme.h"
#include "kit/app_toggle_buttons.h"
#include "kit/tap_surface.h"
#include "platform/app_fonts.h"
#include "services/media_converter_service.h"
#include "splitter/splitter_scroll_controller.h"
#include "splitter/splitter_time_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The pitch counts from one chip's left edge to the next, so the gap is what the chip leaves of
// it: 118 - 110 = 8.
constexpr int kChipGap = SplitterSegmentsStrip::kChipPitch - SplitterSegmentChip::kWidth;
static_assert(kChipGap > 0);

// The chip list scrolls sideways only, so the wheel's usual turn moves it too.
class ChipScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;

protected:
    // Takes the larger of the two turns, so a sideways swipe works as well as a wheel. With the
    // strip's single step of 39, a notch of 120 moves the bar 120 * 39 / 40 = 117, about one chip.
    // Accepting the event keeps it from scrolling a parent too.
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint turn = event->angleDelta();
        const int delta = std::abs(turn.x()) > std::abs(turn.y()) ? turn.x() : turn.y();
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() - delta * bar->singleStep() / 40);
        event->accept();
    }
};
// The chips' row: a class of its own, so that a style sheet's background for
// plain widgets does not fill it.
class ChipRow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
} // namespace

SplitterSegmentChip::SplitterSegmentChip(QWidget *parent)
    : QWidget(parent)
    , m_tap(new TapSurface(this))
{
    setFixedSize(kWidth, kHeight);
}

void SplitterSegmentChip::setSegment(int index, const EditableVideoSegment &segment, bool selected,
                                     const std::optional<QByteArray> &thumbnail, std::function<void()> onTap)
{
    // Compared before the members are overwritten below; afterwards there would be no difference
    // left to find.
    const bool changed = index != m_index || !(segment == m_segment) || selected != m_selected;
    m_index = index;
    m_segment = segment;
    m_selected = selected;
    // Replaced on every call, changed or not, because the new handler may capture other state than
    // the old one.
    m_tap->setOnTap(std::move(onTap));
    setAccessibleName(numberText());
    // No thumbnail and an empty one count as the same. Comparing the encoded bytes spares a decode
    // on the many builds that bring the same image.
    const bool newImage = thumbnail.value_or(QByteArray()) != m_encoded;
    if (newImage)
        adoptThumbnail(thumbnail);
    if (changed || newImage)
        update();
}

// Keeps the encoded bytes even when they do not decode, so setSegment() does not try the same bad
// bytes again on the next build.
void SplitterSegmentChip::adoptThumbnail(const std::optional<QByteArray> &thumbnail)
{
    m_encoded = thumbnail.value_or(QByteArray());
    QImage decoded;
    if (!m_encoded.isEmpty())
        decoded.loadFromData(m_encoded);
    if (decoded.isNull()) {
        m_image = QImage();
        return;
    }
    // Cut to the middle square and scaled once, so a rebuild draws it as it is.
    const int side = std::min(decoded.width(), decoded.height());
    // A 160 x 90 frame has a side of 90 and is cut from x = 35, y = 0.
    const QImage square =
        decoded.copy((decoded.width() - side) / 2, (decoded.height() - side) / 2, side, side);
    const qreal ratio = devicePixelRatioF();
    // Rounded up to whole device pixels: at a ratio of 1.5 the 38 px square becomes 57 pixels.
    const int pixels = int(std::ceil(kThumbnailSize * ratio));
    m_image = square.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_image.setDevicePixelRatio(ratio);
}

QString SplitterSegmentChip::numberText() const
{
    return QStringLiteral("#") + QString::number(m_index + 1);
}

QString SplitterSegmentChip::lengthText() const
{
    // An end before the start counts as a length of 0, and the upper limit bounds the text's
    // length.
    const double length = std::clamp(m_segment.endSeconds - m_segment.startSeconds, 0.0, 999999.0);
    return MediaConverterService::formatPreciseTime(length);
}

QColor SplitterSegmentChip::numberColor() const
{
    return isExcluded() ? withOpacity(AppPalette::white, 40) : QColor::fromRgba(AppPalette::white);
}

QRectF SplitterSegmentChip::thumbnailRect() const
{
    // The same inset on three sides: (52 - 38) / 2 = 7.
    const qreal inset = (kHeight - kThumbnailSize) / 2.0;
    return QRectF(inset, inset, kThumbnailSize, kThumbnailSize);
}

void SplitterSegmentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pulled in by half of the widest border, 1.4, so that the selected chip's outline is not cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    const bool excluded = isExcluded();
    if (m_selected) {
        painter.fillPath(shape, withOpacity(AppPalette::violet, 24));
        painter.setPen(QPen(QColor::fromRgba(AppPalette::lilac), 1.4));
    } else {
        painter.fillPath(shape, withOpacity(AppPalette::white, excluded ? 2.5 : 6));
        painter.setPen(QPen(withOpacity(AppPalette::white, excluded ? 7 : 12), 1));
    }
    // Painted between the fill and the outline, so the tap effect lies over the one and under the
    // other.
    m_tap->paint(painter, shape);
    painter.drawPath(shape);

    const QRectF thumb = thumbnailRect();
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(thumb, 8, 8);
    if (!m_image.isNull()) {
        // The clip and the opacity are meant for the image alone; without the restore they would
        // also apply to the icon and texts that follow.
        painter.save();
        painter.setClipPath(thumbShape);
        painter.setOpacity(thumbnailOpacity());
        painter.drawImage(thumb, m_image);
        painter.restore();
    } else {
        painter.fillPath(thumbShape, withOpacity(AppPalette::white, 6));
        painter.setFont(iconFont(18));
        painter.setPen(withOpacity(AppPalette::white, excluded ? 25 : 45));
        painter.drawText(thumb, Qt::AlignCenter, QString(AppFonts::iconGlyph(QStringLiteral("movie"))));
    }

    // The texts beside the frame, left to right like the strip.
    painter.setLayoutDirection(Qt::LeftToRight);
    const qreal left = thumb.right() + 8;
    // The text column starts at 7 + 38 + 8 = 53 and is 110 - 53 - 6 = 51 wide. The number takes
    // the upper 20 px and the length the 18 px below.
    const QRectF top(left, thumb.top() - 1, width() - left - 6, 20);
    qreal x = top.left();
    if (excluded) {
        painter.setFont(iconFont(13));
        painter.setPen(withOpacity(AppPalette::white, 45));
        painter.drawText(QRectF(x, top.top(), 14, top.height()), Qt::AlignCenter,
                         QString(AppFonts::iconGlyph(QStringLiteral("visibility_off"))));
        // The icon's 14 px and a gap of 3; the number gets what remains of the line.
        x += 17;
    }
    painter.setFont(uiFont(12.5, QFont::Bold));
    painter.setPen(numberColor());
    painter.drawText(QRectF(x, top.top(), top.right() - x, top.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextForceLeftToRight, numberText());

    painter.setFont(uiFont(11, QFont::DemiBold));
    painter.setPen(withOpacity(AppPalette::white, excluded ? 35 : 70));
    SplitterTimeText::drawAtEnd(painter, QRectF(left, top.bottom(), top.width(), 18), lengthText(), false);
}

SplitterSegmentsStrip::SplitterSegmentsStrip(QWidget *parent)
    : QWidget(parent)
    , m_previous(new AppEditorToolButton({QString(), QStringLiteral("chevron_left"), {}, false,
                                          SplitterSegmentChip::kHeight, 12, 8},
                                         this))
    , m_next(new AppEditorToolButton({QString(), QStringLiteral("chevron_right"), {}, false,
                                      SplitterSegmentChip::kHeight, 12, 8},
                                     this))
    , m_list(new ChipScrollArea(this))
    , m_row(new ChipRow)
{
    // Holds for the button row and is inherited by the children, so index 0 stays at the left on a
    // right-to-left page.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(SplitterSegmentChip::kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_previous);
    row->addWidget(m_list, 1);
    row->addWidget(m_next);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size build() gives it. Resized to the viewport, it would leave nothing to
    // scroll.
    m_list->setWidgetResizable(false);
    // The page shows through the list and its viewport, whatever an ancestor's style sheet paints.
    m_list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->horizontalScrollBar()->setSingleStep(kChipPitch / 3);
    // The list takes ownership of the row, which was created without a parent.
    m_list->setWidget(m_row);
    m_row->setAutoFillBackground(false);
    // A finger's drag flings the list and bounces at its ends.
    QScroller::grabGesture(m_list->viewport(), QScroller::TouchGesture);
}

void SplitterSegmentsStrip::build(const Inputs &inputs)
{
    // Repeated on every build at no cost, as attach() returns early for the bar it already has.
    if (inputs.scrollController)
        inputs.scrollController->attach(m_list->horizontalScrollBar());

    const int count = int(inputs.segments.size());
    const int selected = inputs.selectedIndex;
    const auto tap = inputs.onSegmentTap;
    // Copies the handler into each closure, so a tap still works after the inputs are gone.
    // Without a handler the result is an empty function.
    auto tapOf = [tap](int index) { return tap ? std::function<void()>([tap, index] { tap(index); }) : nullptr; };

    AppEditorToolButton::Options previous = m_previous->options();
    // An empty handler marks the end of the list: none at index 0 here, and none at the last index
    // for the next button. With no segments and index 0, both stay empty.
    previous.onTap = selected >= 1 ? tapOf(selected - 1) : nullptr;
    m_previous->setOptions(previous);
    AppEditorToolButton::Options next = m_next->options();
    next.onTap = selected < count - 1 ? tapOf(selected + 1) : nullptr;
    m_next->setOptions(next);

    // Deleted later rather than at once, since this build may have been started by the tap of the
    // very chip that goes.
    while (m_chips.size() > count)
        m_chips.takeLast()->deleteLater();
    while (m_chips.size() < count) {
        auto *chip = new SplitterSegmentChip(m_row);
        // Uses the size before the append, which is the new chip's index: the third chip lies at 2
        // * 118 = 236.
        chip->move(int(m_chips.size()) * kChipPitch, 0);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        m_chips.append(chip);
    }
    // The last chip has no gap after it: three chips need 3 * 118 - 8 = 346. The lower limit
    // covers an empty list, which would give -8.
    m_row->setFixedSize(std::max(0, count * kChipPitch - kChipGap), SplitterSegmentChip::kHeight);
    for (int i = 0; i < count; ++i) {
        const EditableVideoSegment &segment = inputs.segments.at(i);
        const std::optional<QByteArray> thumbnail =
            inputs.thumbnailForTime ? inputs.thumbnailForTime(segment.startSeconds) : std::nullopt;
        m_chips.at(i)->setSegment(i, segment, i == selected, thumbnail, tapOf(i));
    }
}

#include "splitter_segments_strip.moc"
