#pragma once

class QWidget;

// Remote configuration from the backend: blocking screens and server-defined
// dialogs.
class RemoteConfigManager
{
public:
    RemoteConfigManager() = delete;

    // Schedules the evaluation for after the next frame and returns at once.
    // Until the backend is connected there is nothing to evaluate.
    static void initializeAndCheck(QWidget *context);
};
