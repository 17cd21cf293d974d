#pragma once

#include "kit/app_theme.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

class QPainter;
class QPainterPath;
class QWidget;

// The ink of a tappable control: a hover veil and a ripple from the press
// point, painted by the owner over its fill (clipped to its own shape), and the
// tap itself. It watches the owner's mouse and key events. Without a handler
// the owner takes no taps, shows no ink and keeps the arrow cursor.
//
// A press becomes a tap when it is released inside the owner without having
// moved out of it or more than the tap slop from where it went down; Space and
// Enter tap a focused owner.
class TapSurface : public QObject
{
    Q_OBJECT
public:
    explicit TapSurface(QWidget *owner, std::function<void()> onTap = {});

    void setOnTap(std::function<void()> onTap);
    bool isEnabled() const { return bool(m_onTap); }
    // The veil and ripple colours; the theme's standard ink by default.
    void setInk(InkTheme ink);

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // True while a ripple is visible.
    bool hasRipple() const { return m_rippleOpacity > 0; }

    // Paints the veil and the ripple inside clip.
    void paint(QPainter &painter, const QPainterPath &clip) const;

    static constexpr qreal tapSlop = 18;

signals:
    void tapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void press(QPointF at);
    void release(bool tap);
    void setHovered(bool hovered);
    void tap();

    QPointer<QWidget> m_owner;
    std::function<void()> m_onTap;
    InkTheme m_ink;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointF m_pressAt;
    qreal m_rippleRadius = 0;
    qreal m_rippleOpacity = 0;
    QVariantAnimation m_grow;
    QVariantAnimation m_fade;
};
