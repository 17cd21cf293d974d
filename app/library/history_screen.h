#pragma once

#include "services/observable.h"

// The history page's refresh counter. Whatever alters the history (a
// download, a conversion, a deletion, another downloads folder) raises it,
// and the page reloads when it changes.
class HistoryScreen
{
public:
    static void notifyHistoryChanged();
    static Observable<int> &refreshCounter();
};
