#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QScrollBar>

class QVariantAnimation;

// A horizontal scroll position that the editor owns and moves, and that a
// scrolling view attaches to by its scroll bar. Until a view attaches there
// is nothing to move.
class SplitterScrollController : public QObject
{
    Q_OBJECT
public:
    explicit SplitterScrollController(QObject *parent = nullptr);

    void attach(QScrollBar *bar);
    bool isAttached() const { return bool(m_bar); }
    int offset() const;
    int maxOffset() const;

    // Moves to offset (clamped to the range) over durationMs.
    void animateTo(int offset, int durationMs, QEasingCurve curve);
    QVariantAnimation *animation() const { return m_animation; }

private:
    QPointer<QScrollBar> m_bar;
    QVariantAnimation *m_animation;
};
