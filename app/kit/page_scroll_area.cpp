/*
 * Wraps a widget in a frameless, vertically scrolling area that resizes it to the viewport and
 * leaves both backgrounds unfilled, so what lies behind shows through; the scroll area takes
 * ownership of the widget.
 */
#include "kit/page_scroll_area.h"

#include "kit/app_theme.h"

#include <QScrollArea>
#include <QScrollBar>

QScrollArea *pageScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    AppTheme::styleSlimScrollBar(scroll->verticalScrollBar());
    scroll->setWidget(content);
    // setWidget turns the content's fill on.
    content->setAutoFillBackground(false);
    return scroll;
}
