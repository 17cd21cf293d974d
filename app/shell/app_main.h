#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

struct StartupResult
{
    std::unique_ptr<QWidget> window; // the shown main window, null when start-up failed
    QString error;                   // what ended start-up
};

// The application's names (they fix the app-data folder) and the numeric
// locale that libmpv and FFmpeg's number texts need. Part of velmoMain; tools
// that run the app's services without its window call it themselves.
void applyAppIdentity();

// For the command-line tools, before QApplication exists: without a display
// they run on the offscreen platform (the clipboard rows need one).
void useOffscreenPlatformWithoutDisplay();

// The app's entry point, called by the host once QApplication exists. It
// brings the services up in their fixed order, then shows the main window.
QCoro::Task<StartupResult> velmoMain();
