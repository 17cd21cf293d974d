#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// "velmo_hotfix" in the app-data folder, created when missing. Throws
// FolderError when it cannot be made.
QCoro::Task<QString> hotfixFolderPath();

// The hotfix folder's path (it exists afterwards), or none when it cannot be
// made. The engine is started with it; the hotfix service keeps its files.
QCoro::Task<std::optional<QString>> existingHotfixFolderPath();
