#pragma once

#include "services/history_refresh.h"

// The history page. Its refresh counter lives in HistoryRefresh; these are
// the page's own names for it.
class HistoryScreen
{
public:
    static void notifyHistoryChanged() { HistoryRefresh::notifyChanged(); }
    static Observable<int> &refreshCounter() { return HistoryRefresh::counter(); }
};
