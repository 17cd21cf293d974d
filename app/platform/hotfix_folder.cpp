#include "platform/hotfix_folder.h"

#include "platform/app_paths.h"

#include <QDir>

QCoro::Task<QString> hotfixFolderPath()
{
    const QString dir = QDir(co_await AppPaths::getAppDataDir()).filePath(QStringLiteral("velmo_hotfix"));
    if (!QDir().mkpath(dir))
        throw FolderError("cannot create folder " + dir.toStdString());
    co_return dir;
}

QCoro::Task<std::optional<QString>> existingHotfixFolderPath()
{
    try {
        co_return co_await hotfixFolderPath();
    } catch (const FolderError &) {
        co_return std::nullopt;
    }
}
