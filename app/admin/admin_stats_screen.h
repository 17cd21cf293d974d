#pragma once

// The administrator statistics page. No such page is shown in this build, so
// there is never a sub-page to close.
class AdminStatsScreen
{
public:
    AdminStatsScreen() = delete;

    // True when a statistics sub-page was open and has just been closed.
    static bool popSubPageIfPossible() { return false; }
};
