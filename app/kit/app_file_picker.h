#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Asks the user to choose a folder or a file, through the desktop's own
// dialog where it has one. The event loop keeps running while the dialog is open. Tests put
// a picker of their own in place.
class AppFilePicker
{
public:
    virtual ~AppFilePicker() = default;

    // The chosen folder, none when the user cancelled (or the window of
    // parent went meanwhile). The dialog opens at initialDirectory.
    virtual QCoro::Task<std::optional<QString>> getDirectoryPath(QWidget *parent, QString title,
                                                                 QString initialDirectory) = 0;

    // The chosen existing file, none when the user cancelled (or the window of
    // parent went meanwhile). nameFilters as QFileDialog takes them
    // ("Videos (*.mp4 *.MP4)"); matching is case-sensitive on Linux.
    virtual QCoro::Task<std::optional<QString>> getOpenFilePath(QWidget *parent, QString title,
                                                                QStringList nameFilters) = 0;

    static AppFilePicker &instance();
    // Puts picker in place of the dialogs (none restores them).
    static void setInstanceForTesting(AppFilePicker *picker);
};
