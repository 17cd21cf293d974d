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

// The app's entry point, called by the host once QApplication exists. It
// brings the services up in their fixed order, then shows the main window.
QCoro::Task<StartupResult> velmoMain();
