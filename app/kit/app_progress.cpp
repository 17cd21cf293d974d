/*
 * Draws progress in two forms, a horizontal strip and a turning arc. The strip repaints on every
 * step of its sweep animation, which set() runs only while there is no measurable progress; once a
 * share is known, repaints come from set() itself.
 */
#include "kit/app_progress.h"

#include "kit/app_button_base.h"
#include "kit/app_theme.h"
#include "kit/while_visible_animation.h"

#include <QPainter>
#include <QPainterPath>

AppProgressStrip::AppProgressStrip(QWidget *parent, int height)
    : QWidget(parent), m_color(QColor::fromRgba(AppPalette::violet)), m_sweep(new WhileVisibleAnimation(this, 1400, this))
{
    setFixedHeight(height);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // m_progress starts at 0, so the strip is in its moving state until set() reports more.
    m_sweep->setRunning(true);
}

void AppProgressStrip::set(double progress, const QColor &color)
{
    m_progress = qBound(0.0, progress, 1.0);
    m_color = color;
    m_sweep->setRunning(isMoving());
    update();
}

void AppProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, r, r);
    // Clipping to the rounded track hides the parts of the moving segment beyond either end.
    painter.setClipPath(clip);
    painter.fillRect(track, withOpacity(AppPalette::white, 8));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF done;
    if (m_progress > 0) {
        const qreal w = track.width() * m_progress;
        done = QRectF(rtl ? track.right() - w : track.left(), track.top(), w, track.height());
    } else {
        const qreal w = track.width() * 0.3;
        // On a track of 100 the segment is 30 wide. It starts at -30, just out of view, stands at
        // 35 when the animation value is 0.5, and has left the track at 100 when it is 1.
        const qreal x = -w + (track.width() + w) * m_sweep->currentValue().toReal();
        // Mirrored, so the segment enters from the right in right-to-left.
        done = QRectF(rtl ? track.right() - x - w : x, track.top(), w, track.height());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(done, r, r);
}

AppSpinnerView::AppSpinnerView(QColor color, int size, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_spinner(new KitSpinner(this))
{
    setFixedSize(size, size);
    m_spinner->setRunning(true);
}

void AppSpinnerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_spinner->paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), m_color, 3);
}
