#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks what to do with a new link while another download runs: save it for
// later, or stop the running one and start it, or keep the running one.
// Returns at once; at most one handler runs, after the dialog has closed.
void showDownloadConflictDialog(QWidget *context, QString runningTitle, std::function<void()> onSaveForLater,
                                std::function<void()> onReplace);
