/*
 * Signals a change by adding one to a shared static counter.
 */
#include "services/history_refresh.h"

void HistoryRefresh::notifyChanged()
{
    counter().set(counter().value() + 1);
}

Observable<int> &HistoryRefresh::counter()
{
    static Observable<int> value(0);
    return value;
}
