#pragma once

#include "services/alert_banner_presenter.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

// The banner at the top of the window: a title and a message that slide down
// while they fade in, and slide up while they fade out when the user closes
// them (a tap anywhere, the close glyph, or an upward drag).
class InAppTopBannerWidget : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString message;
        QString title;
        QColor accentColor;
        QString iconText;
        std::function<void()> onDismiss;
    };

    InAppTopBannerWidget(Content content, int animationMs, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    bool isClosing() const { return m_closing; }
    qreal progress() const { return m_progress; }
    // Where the banner rests in its parent, 14 px from the sides and 10 below the top.
    QRect restingGeometry() const;

    // Runs the entrance backwards, then the dismiss action. The animation is
    // the banner's own: when the banner goes first, the action never runs.
    void handleDismiss();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyProgress(qreal progress);
    void place();

    Content m_content;
    QVariantAnimation *m_controller;
    QGraphicsOpacityEffect *m_fade;
    qreal m_progress = 0;
    bool m_closing = false;
    bool m_pressed = false;
    bool m_dragged = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
};

// One banner at a time over every page, through the root navigator. The two
// slots (the banner shown and its dismissal timer) are set and cleared together.
class InAppReminderBanner
{
public:
    // Replaces any banner by a new one for its lifetime. Does nothing while
    // there is no root navigator (the window is not built yet).
    static void show(const QString &message, const QString &title);
    // Cancels the timer and removes the banner at once, without animation.
    static void dismiss();

    static InAppTopBannerWidget *current();

    // Injectable so tests need not wait the real lengths.
    struct Timing
    {
        int lifetimeMs = 5000;
        int animationMs = 380;
    };
    static void setTiming(Timing timing);
    static Timing timing();
};

// What the shell installs for the realtime channel's alerts.
class InAppBannerPresenter : public AlertBannerPresenter
{
public:
    void showBanner(const QString &message, const QString &title) override;
};
