/*
 * Lays out up to three actions in equal cells of a fixed height, on one row or two depending on
 * the width. The constructor feeds the widgets through addWidget(), which ends in addItem(), where
 * the items are stored. heightForWidth() and setGeometry() both rely on isTwoRows(), so the height
 * asked for matches the rows placed.
 */
#include "kit/app_action_bar.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

AppActionBar::AppActionBar(const QList<QWidget *> &actions, int spacing, int height) : m_height(height)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (i < kMaxActions)
            addWidget(actions[i]);
        else
            delete actions[i];
    }
}

AppActionBar::~AppActionBar()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

bool AppActionBar::isTwoRows(int width) const
{
    // With three actions, a width of 359 gives two rows and 360 gives one.
    return m_items.size() >= kMaxActions && width < kOneRowWidth;
}

void AppActionBar::addItem(QLayoutItem *item)
{
    if (m_items.size() >= kMaxActions) {
        delete item;
        return;
    }
    m_items.append(item);
}

int AppActionBar::count() const
{
    return int(m_items.size());
}

QLayoutItem *AppActionBar::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt's walks over a layout find the
    // end.
    return m_items.value(index);
}

QLayoutItem *AppActionBar::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize AppActionBar::sizeHint() const
{
    if (m_items.isEmpty())
        return QSize(0, 0);
    int width = spacing() * int(m_items.size() - 1);
    for (const QLayoutItem *item : m_items)
        width += item->sizeHint().width();
    return QSize(width, m_height);
}

QSize AppActionBar::minimumSize() const
{
    // The zero width lets the bar become narrower than its actions' hints, down to where it needs
    // two rows.
    return QSize(0, m_items.isEmpty() ? 0 : m_height);
}

Qt::Orientations AppActionBar::expandingDirections() const
{
    return Qt::Horizontal;
}

bool AppActionBar::hasHeightForWidth() const
{
    return true;
}

int AppActionBar::heightForWidth(int width) const
{
    if (m_items.isEmpty())
        return 0;
    return isTwoRows(width) ? 2 * m_height + spacing() : m_height;
}

void AppActionBar::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    const int gap = spacing();
    // Splits a row's width equally (the remainder to the first cells), left to right.
    auto placeRow = [&](int first, int n, int top) {
        // For a width of 400, a gap of 10 and three actions, 380 is shared: 126 each with 2 left
        // over, giving cells of 127, 127 and 126.
        const int share = (rect.width() - gap * (n - 1)) / n;
        int extra = (rect.width() - gap * (n - 1)) - share * n;
        int x = rect.left();
        for (int i = first; i < first + n; ++i) {
            const int w = share + (extra > 0 ? 1 : 0);
            extra = qMax(0, extra - 1);
            const QRect cell(x, top, w, m_height);
            // Cells are computed from left to right and mirrored within the whole rect for
            // right-to-left.
            m_items[i]->setGeometry(QStyle::visualRect(direction, rect, cell));
            x += w + gap;
        }
    };
    const int n = int(m_items.size());
    if (isTwoRows(rect.width())) {
        placeRow(0, 2, rect.top());
        placeRow(2, 1, rect.top() + m_height + gap);
    } else {
        placeRow(0, n, rect.top());
    }
}
