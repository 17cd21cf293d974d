#pragma once

#include "splitter/video_segment_model.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppEditorToolButton;
class QScrollArea;
class SplitterScrollController;
class TapSurface;

// One segment in the strip: its frame, "#n" and its length; one tap target.
class SplitterSegmentChip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 52;
    static constexpr int kThumbnailSize = 38;
    static constexpr qreal kExcludedThumbnailOpacity = 0.35;

    explicit SplitterSegmentChip(QWidget *parent = nullptr);
    // An image that does not decode leaves the chip with its film icon.
    void setSegment(int index, const EditableVideoSegment &segment, bool selected,
                    const std::optional<QByteArray> &thumbnail, std::function<void()> onTap);

    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }
    bool isExcluded() const { return !m_segment.included; }
    bool hasThumbnail() const { return !m_image.isNull(); }
    qreal thumbnailOpacity() const { return isExcluded() ? kExcludedThumbnailOpacity : 1.0; }
    QString numberText() const;
    QString lengthText() const;
    QColor numberColor() const;
    QRectF thumbnailRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void adoptThumbnail(const std::optional<QByteArray> &thumbnail);

    TapSurface *m_tap;
    int m_index = -1;
    EditableVideoSegment m_segment;
    bool m_selected = false;
    QByteArray m_encoded;
    QImage m_image; // cut to a square, at the chip's pixel ratio
};

// The row of segment chips under the timeline, left to right whatever the
// page's direction: previous, the scrolling chips, next. It keeps nothing:
// the editor hands it the inputs on every change and moves its scroll
// position (a chip's offset is its index times kChipPitch).
class SplitterSegmentsStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kChipPitch = 118;

    struct Inputs
    {
        SplitterScrollController *scrollController = nullptr;
        QList<EditableVideoSegment> segments;
        int selectedIndex = 0;
        std::function<std::optional<QByteArray>(double seconds)> thumbnailForTime;
        std::function<void(int index)> onSegmentTap;
    };

    explicit SplitterSegmentsStrip(QWidget *parent = nullptr);
    void build(const Inputs &inputs);

    AppEditorToolButton *previousButton() const { return m_previous; }
    AppEditorToolButton *nextButton() const { return m_next; }
    QScrollArea *chipList() const { return m_list; }
    const QList<SplitterSegmentChip *> &chips() const { return m_chips; }

private:
    AppEditorToolButton *m_previous;
    AppEditorToolButton *m_next;
    QScrollArea *m_list;
    QWidget *m_row;
    QList<SplitterSegmentChip *> m_chips;
};
