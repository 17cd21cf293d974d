/*
 * Sizes a scroll area by its content: the height hint follows the content's height at a given
 * width, up to the maximum height, and a filter on the content passes its layout changes on so
 * that the area is measured again.
 */
#include "kit/fitted_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

FittedScrollArea::FittedScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setWidget(content);
    // Nothing of the area paints: what lies behind shows through.
    viewport()->setAutoFillBackground(false);
    // setWidget() turns the content's background filling on, so this has to come after it.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

int FittedScrollArea::heightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    // Content 900 high under a maximum of 600 gives 600, and the rest scrolls.
    return qMin(height, maximumHeight());
}

QSize FittedScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    return {width, heightForWidth(width)};
}

QSize FittedScrollArea::minimumSizeHint() const
{
    return {0, 0};
}

bool FittedScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
