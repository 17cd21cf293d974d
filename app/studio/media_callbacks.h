#pragma once

#include <QString>

#include <functional>

// What the media studio's screens do with a produced file: the hosts pass
// their open-file and share actions, which start their own work.
using MediaPlayCallback = std::function<void(const QString &path)>;
using MediaShareCallback = std::function<void(const QString &path, const QString &packageName)>;
