/*
 * Adds pull-to-refresh to a scroll area, with a spinning indicator laid over it. Wheel, F5 and
 * mouse drag all end in refresh(), which turns down a request while another is running and
 * otherwise starts the coroutine run(). run() shows the indicator, awaits the callback, then hides
 * the indicator again, with a signal at either end. m_refreshing spans that whole time and is the
 * single guard against overlapping refreshes.
 */
#include "kit/app_refresh_scroll_area.h"

#include "kit/app_button_base.h"
#include "kit/app_theme.h"
#include "platform/detached_task.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

AppProgressIndicator::AppProgressIndicator(QColor color, qreal size, QWidget *parent)
    : QWidget(parent), m_color(color), m_size(size), m_spinner(new KitSpinner(this))
{
    // Clicks and drags on the indicator reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AppProgressIndicator::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void AppProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(m_size, m_size)).translated(
        (width() - m_size) / 2, (height() - m_size) / 2);
    if (m_disc.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_disc);
        painter.drawEllipse(box);
    }
    // On a disc of 40 the arc is set in by 10 on each side, which leaves it 20 px; without a disc
    // a fixed 4 px will do.
    const qreal inset = m_disc.alpha() > 0 ? m_size * 0.25 : 4;
    m_spinner->paint(painter, box.adjusted(inset, inset, -inset, -inset), m_color, 3);
}

void AppProgressIndicator::showEvent(QShowEvent *)
{
    // Tied to visibility, so a hidden indicator does not keep animating.
    m_spinner->setRunning(true);
}

void AppProgressIndicator::hideEvent(QHideEvent *)
{
    m_spinner->setRunning(false);
}

AppRefreshScrollArea::AppRefreshScrollArea(QWidget *content, Refresh onRefresh, QWidget *parent)
    : QScrollArea(parent), m_onRefresh(std::move(onRefresh)),
      m_indicator(new AppProgressIndicator(QColor::fromRgba(AppPalette::lilac), 40, this))
{
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppTheme::styleSlimScrollBar(verticalScrollBar());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches the content's background filling on.
    content->setAutoFillBackground(false);
    m_indicator->setDisc(QColor::fromRgba(AppPalette::slate));
    m_indicator->hide();
}

bool AppRefreshScrollArea::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool AppRefreshScrollArea::refresh()
{
    if (m_refreshing || !m_onRefresh)
        return false;
    // A QCoro task runs at once up to its first suspension, so m_refreshing is already set when
    // this call returns and a second pull is refused.
    startDetached(run(), "a pull-to-refresh");
    return true;
}

QCoro::Task<> AppRefreshScrollArea::run()
{
    // The area may be destroyed while the callback is awaited. The guard is checked right after
    // the wait, before any member is touched.
    QPointer<AppRefreshScrollArea> self(this);
    m_refreshing = true;
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
    emit refreshStarted();
    co_await m_onRefresh();
    if (!self)
        co_return;
    m_refreshing = false;
    m_indicator->hide();
    emit refreshFinished();
}

void AppRefreshScrollArea::placeIndicator()
{
    const QSize size = m_indicator->sizeHint();
    // The indicator is a child of the area, not of the content, so it stays 16 px from the top
    // while the content scrolls.
    m_indicator->setGeometry((width() - size.width()) / 2, 16, size.width(), size.height());
}

void AppRefreshScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeIndicator();
}

void AppRefreshScrollArea::wheelEvent(QWheelEvent *event)
{
    if (atTop() && event->angleDelta().y() > 0) {
        // Small steps add up: three of 40 reach the 120 that one ordinary wheel notch delivers.
        // Any other wheel event, downward or away from the top, starts the count again.
        m_wheelPull += event->angleDelta().y();
        if (m_wheelPull >= 120) {
            m_wheelPull = 0;
            refresh();
        }
        event->accept();
        return;
    }
    m_wheelPull = 0;
    QScrollArea::wheelEvent(event);
}

void AppRefreshScrollArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refresh();
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool AppRefreshScrollArea::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a press made at the top arms the drag; pulling from further down merely leaves
        // m_dragStartY empty.
        if (mouse->button() == Qt::LeftButton && atTop())
            m_dragStartY = qRound(mouse->position().y());
        break;
    }
    case QEvent::MouseMove:
        if (m_dragStartY && qRound(static_cast<QMouseEvent *>(event)->position().y()) - *m_dragStartY >= kPullDistance) {
            // Disarmed before refreshing, so one drag starts at most one refresh. Pressed at y =
            // 10, it fires at 74.
            m_dragStartY.reset();
            refresh();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragStartY.reset();
        break;
    default:
        break;
    }
    // The events are observed, not consumed; the base class still handles them.
    return QScrollArea::viewportEvent(event);
}
