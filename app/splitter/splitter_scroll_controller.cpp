/*
 * Moves an attached scroll bar to an offset through one reused animation, whose values are written
 * to the bar as they come. A bar has to be attached first: until then offsets read 0 and
 * animateTo() does nothing.
 */
#include "splitter/splitter_scroll_controller.h"

#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

SplitterScrollController::SplitterScrollController(QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
{
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_bar)
            m_bar->setValue(value.toInt());
    });
}

void SplitterScrollController::attach(QScrollBar *bar)
{
    if (bar == m_bar)
        return;
    m_animation->stop();
    m_bar = bar;
}

int SplitterScrollController::offset() const
{
    return m_bar ? m_bar->value() : 0;
}

int SplitterScrollController::maxOffset() const
{
    return m_bar ? m_bar->maximum() : 0;
}

void SplitterScrollController::animateTo(int offset, int durationMs, QEasingCurve curve)
{
    if (!m_bar)
        return;
    // Stopped first, since start() does nothing on a running animation; the new move then begins
    // where the bar stands now.
    m_animation->stop();
    m_animation->setStartValue(m_bar->value());
    m_animation->setEndValue(std::clamp(offset, m_bar->minimum(), m_bar->maximum()));
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}
