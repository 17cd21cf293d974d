#pragma once

#include <QString>
#include <QUrl>

// The operating system's shell: opening web addresses, files and folders in
// the programs the user chose for them, and showing a file in its folder.
// The bridge checks every address and path before it gets here; tests put a
// recording shell in place so nothing is opened for real.
class DesktopShell
{
public:
    virtual ~DesktopShell() = default;

    // Each answers whether the request could be handed to the system.
    virtual bool openUrl(const QUrl &address) = 0;
    // A local file or folder, opened with its associated program.
    virtual bool openPath(const QString &path) = 0;
    // The file's folder, with the file selected where the file manager can.
    virtual bool revealFile(const QString &path) = 0;

    static DesktopShell &instance();
    // Puts `shell` in place of the system's (none restores the system's).
    static void setInstanceForTesting(DesktopShell *shell);
};
