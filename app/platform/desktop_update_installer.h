#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

// Hands a downloaded update package on: an installer is started, a ZIP
// package is unpacked into a folder under the downloads root, any other file
// is opened. The answer is always a map {"status": LAUNCHED, EXTRACTED,
// OPENED or ERROR, …}; nothing fails towards the caller.
namespace DesktopUpdateInstaller {

QCoro::Task<QVariantMap> installDesktopUpdate(QString filePath, QString version);

// "VelmoMedia_Update_v" + the trimmed version with every character other than
// ASCII letters, digits, ".", "_" and "-" replaced by "_" ("latest" when empty).
QString updateFolderName(const QString &version);

} // namespace DesktopUpdateInstaller
