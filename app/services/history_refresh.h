#pragma once

#include "services/observable.h"

// The history page's refresh counter. Whatever alters the history (a
// download, a conversion, a deletion, another downloads folder) raises it,
// and the page reloads when it changes. Kept among the services so that
// services and the shell can raise it without knowing the page.
class HistoryRefresh
{
public:
    HistoryRefresh() = delete;
    static void notifyChanged();
    static Observable<int> &counter();
};
