#pragma once

// The app's destinations: the home screen's page slots, shared by the
// sidebar, the bottom bar and the navigation drawer. Slots 2, 7, 8 and 11
// hold nothing (a change to 2 shows the main download page).
namespace AppDestination {
enum : int {
    downloadPage = 0,
    telegram = 1,
    unusedSlot2 = 2,
    history = 3,
    userStats = 4,
    savedLinks = 5,
    mediaTools = 6,
    settings = 9,
    support = 10,
    activeDownloads = 12,
};
// The number of page slots the home screen holds.
constexpr int slotCount = 13;
} // namespace AppDestination
