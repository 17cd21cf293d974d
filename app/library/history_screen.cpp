#include "library/history_screen.h"

void HistoryScreen::notifyHistoryChanged()
{
    refreshCounter().set(refreshCounter().value() + 1);
}

Observable<int> &HistoryScreen::refreshCounter()
{
    static Observable<int> counter(0);
    return counter;
}
