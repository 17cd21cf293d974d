/*
 * Turns an owner widget's mouse and key events into taps and keeps the state of the ink painted
 * for them. The event filter feeds press, release and setHovered; these set the state and ask the
 * owner to repaint, and the owner's paint event is expected to call paint. Two animations drive
 * the ripple in turn: m_grow sets its radius, then m_fade lowers its opacity to zero. The handler
 * doubles as the enabled flag, so an empty one switches off both input and ink.
 */
#include "kit/tap_surface.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {
constexpr int kGrowMs = 225;
constexpr int kFadeMs = 150;

qreal farthestCorner(const QRectF &rect, QPointF from)
{
    // The ripple must reach this far to cover the owner: pressed in a corner of 30 x 40, it grows
    // to 50.
    qreal best = 0;
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        best = qMax(best, QLineF(from, corner).length());
    return best;
}
} // namespace

TapSurface::TapSurface(QWidget *owner, std::function<void()> onTap)
    : QObject(owner), m_owner(owner), m_ink(AppTheme::darkTheme().ink)
{
    owner->installEventFilter(this);
    m_grow.setDuration(kGrowMs);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    m_grow.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (!m_owner)
            return;
        m_rippleRadius = value.toReal() * farthestCorner(QRectF(m_owner->rect()), m_pressAt);
        m_owner->update();
    });
    // The ripple fades once it has been released and has grown out.
    connect(&m_grow, &QVariantAnimation::finished, this, [this] {
        // While the button is still down the full ripple stays, and release starts the fade.
        if (!m_pressed)
            m_fade.start();
    });
    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_rippleOpacity = value.toReal();
        if (m_owner)
            m_owner->update();
    });
    setOnTap(std::move(onTap));
}

void TapSurface::setOnTap(std::function<void()> onTap)
{
    // Owners hand their handler over on every rebuild; only a change of
    // enabled state changes the look.
    const bool wasEnabled = isEnabled();
    m_onTap = std::move(onTap);
    if (!m_owner)
        return;
    if (isEnabled()) {
        m_owner->setCursor(Qt::PointingHandCursor);
        m_owner->setFocusPolicy(Qt::TabFocus);
    } else {
        m_owner->unsetCursor();
        m_owner->setFocusPolicy(Qt::NoFocus);
        // Drops a press in progress, so its release cannot tap even if a handler is set again
        // meanwhile. Stopping the growth early emits no finished signal, so no fade follows.
        m_pressed = false;
        m_hovered = false;
        m_rippleOpacity = 0;
        m_grow.stop();
        m_fade.stop();
    }
    if (wasEnabled != isEnabled())
        m_owner->update();
}

void TapSurface::setInk(InkTheme ink)
{
    m_ink = ink;
    if (m_owner)
        m_owner->update();
}

void TapSurface::paint(QPainter &painter, const QPainterPath &clip) const
{
    if (!isEnabled() || !m_owner)
        return;
    const bool focused = m_owner->hasFocus() && m_owner->focusPolicy() != Qt::NoFocus;
    if (!m_hovered && !focused && !hasRipple())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    if (m_hovered || focused) {
        painter.setBrush(m_ink.hoverColor);
        painter.drawPath(clip);
    }
    if (hasRipple()) {
        QColor splash = m_ink.splashColor;
        splash.setAlphaF(splash.alphaF() * m_rippleOpacity);
        painter.setBrush(splash);
        painter.drawEllipse(m_pressAt, m_rippleRadius, m_rippleRadius);
    }
    painter.restore();
}

bool TapSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner || !isEnabled())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setHovered(true);
        break;
    case QEvent::Leave:
        setHovered(false);
        if (m_pressed)
            release(false);
        break;
    case QEvent::MouseButtonPress:
    // Qt sends the second of two quick presses as a double click; treating it as a press keeps
    // fast taps from being lost.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        press(mouse->position());
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed)
            break;
        const bool inside = m_owner->rect().contains(mouse->position().toPoint());
        // A move of exactly 18 still counts as a tap, anything longer gives up the press; coming
        // back does not revive it.
        if (!inside || QLineF(m_pressAt, mouse->position()).length() > tapSlop)
            release(false);
        if (!inside)
            setHovered(false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        release(m_owner->rect().contains(mouse->position().toPoint()));
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A key gives no position, so the ripple starts in the middle. m_pressed is left
            // alone, so unless the mouse is down the fade follows the growth.
            m_pressAt = QRectF(m_owner->rect()).center();
            m_rippleOpacity = 1;
            m_grow.start();
            tap();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_owner->update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TapSurface::press(QPointF at)
{
    m_pressed = true;
    m_pressAt = at;
    // A fade still running from the last tap would overwrite the opacity set below.
    m_fade.stop();
    m_rippleRadius = 0;
    m_rippleOpacity = 1;
    m_grow.start();
    m_owner->update();
}

void TapSurface::release(bool isTap)
{
    m_pressed = false;
    // Released after 100 ms, the ripple grows on to 225 and the finished handler starts the fade;
    // after 400 ms nothing is left to wait for and it starts here.
    if (m_grow.state() != QAbstractAnimation::Running)
        m_fade.start();
    m_owner->update();
    // Comes last, since the tap may delete this object and no member can be touched after it.
    if (isTap)
        tap();
}

void TapSurface::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_owner->update();
}

void TapSurface::tap()
{
    // A receiver or the handler may delete the owner, and this surface with it.
    const QPointer<TapSurface> self(this);
    // A copy, because a receiver or the handler itself may call setOnTap and replace the function
    // while it runs.
    const auto handler = m_onTap;
    emit tapped();
    if (self && handler)
        handler();
}
