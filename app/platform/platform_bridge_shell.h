#pragma once

#include <QCoroTask>
#include <QString>

// The bridge's shell operations. Each checks what it is given, hands it to
// DesktopShell and answers false instead of failing.
namespace BridgeShell {

// Only http and https addresses that name a host.
QCoro::Task<bool> openUrlDesktop(QString url);
// An existing media or image file opens in its program; any other file is
// shown in its folder instead (its name comes from a remote site, and opening
// it could run a downloaded program).
QCoro::Task<bool> openFileDesktop(QString path);
// Creates the folder when missing, then opens it.
QCoro::Task<bool> openFolderDesktop(QString path);
// Shows an existing file selected in its folder; otherwise opens (and
// creates) the folder it would be in.
QCoro::Task<bool> revealFileInExplorerDesktop(QString path);

// Separators unified, "." and ".." resolved, made absolute.
QString normalisedPath(const QString &path);

} // namespace BridgeShell
