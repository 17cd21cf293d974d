#pragma once

#include "splitter/video_segment_model.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class TapSurface;

// One square tool of the studio toolbar: an icon above a one-line label. A
// change of its look (highlight, enabled) is animated.
class SplitterToolTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 140;

    struct Style
    {
        QColor fillStart;
        QColor fillEnd;
        QColor borderColor;
        qreal borderWidth = 1;
        QColor content;
        int weight = QFont::Medium;
        qreal glowOpacity = 0; // of the violet glow
    };
    // Highlighted shows the violet accent only on a tile with a handler.
    static Style styleFor(bool enabled, bool highlighted);
    static Style lerp(const Style &from, const Style &to, qreal t);

    SplitterToolTile(QWidget *parent = nullptr);
    void setTool(QString icon, QString label, std::function<void()> onTap, bool isHighlighted);

    QString icon() const { return m_icon; }
    QString label() const { return m_label; }
    bool isEnabled() const;
    bool isHighlighted() const { return m_highlighted; }
    // The look drawn now (between two looks while animating).
    const Style &currentStyle() const { return m_current; }
    const QVariantAnimation &transition() const { return m_transition; }

    QSize sizeHint() const override { return {64, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style target() const;

    TapSurface *m_tap;
    QString m_icon;
    QString m_label;
    bool m_highlighted = false;
    bool m_hasTool = false;
    Style m_from;
    Style m_current;
    QVariantAnimation m_transition;
};

// The row of tools under the segments strip: preview, last 3 seconds, cut,
// merge and exclude/include, in reading order from the right. It keeps
// nothing: its owner hands it the inputs on every change.
class SplitterStudioToolbar : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        EditableVideoSegment segment;
        int segmentCount = 1;
        bool isPreviewingSegment = false;
        bool isPreviewingTail = false;
        std::function<void()> onPreviewSegment;
        std::function<void()> onPreviewTail;
        std::function<void()> onSplit;
        std::function<void()> onMerge;
        std::function<void()> onToggleIncluded;
    };

    explicit SplitterStudioToolbar(QWidget *parent = nullptr);
    void build(const Inputs &inputs);

    // In reading order: preview, last 3 seconds, cut, merge, exclude/include.
    QList<SplitterToolTile *> tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SplitterToolTile *> m_tiles;
};
