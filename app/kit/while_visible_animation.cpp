/*
 * Runs an endless 0 to 1 animation while it is wanted and its widget is visible. setRunning and
 * the widget's show and hide events end in follow, which compares that with the current state and
 * so never restarts a running animation. A widget that is gone counts as hidden.
 */
#include "kit/while_visible_animation.h"

#include <QEvent>
#include <QWidget>

WhileVisibleAnimation::WhileVisibleAnimation(QWidget *widget, int durationMs, QObject *parent)
    : QVariantAnimation(parent), m_widget(widget)
{
    setStartValue(0.0);
    setEndValue(1.0);
    setDuration(durationMs);
    setLoopCount(-1);
    widget->installEventFilter(this);
}

void WhileVisibleAnimation::setRunning(bool running)
{
    m_wanted = running;
    follow();
}

bool WhileVisibleAnimation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        follow();
    return false;
}

void WhileVisibleAnimation::follow()
{
    const bool run = m_wanted && m_widget && m_widget->isVisible();
    if (run && state() != Running)
        start();
    else if (!run && state() != Stopped)
        stop();
}
