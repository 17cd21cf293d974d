#include "platform/engine_hotfix_service.h"

#include "platform/app_paths.h"

#include <QDir>

EngineHotfixService &EngineHotfixService::instance()
{
    static EngineHotfixService service;
    return service;
}

QCoro::Task<QString> EngineHotfixService::getHotfixDir()
{
    const QString dir = QDir(co_await AppPaths::getAppDataDir()).filePath(QStringLiteral("velmo_hotfix"));
    if (!QDir().mkpath(dir))
        throw FolderError("cannot create folder " + dir.toStdString());
    co_return dir;
}

QCoro::Task<std::optional<QString>> EngineHotfixService::resolveExistingHotfixDirPath()
{
    try {
        co_return co_await getHotfixDir();
    } catch (const FolderError &) {
        co_return std::nullopt;
    }
}

void EngineHotfixService::setBundledYtdlpVersion(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (!trimmed.isEmpty())
        m_engineYtdlpVersion = trimmed;
}
