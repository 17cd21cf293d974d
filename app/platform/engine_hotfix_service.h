#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Keeps the folder of replaceable engine pieces (rules, downloader module,
// yt-dlp package) that the engine reads through VELMO_HOTFIX_DIR.
class EngineHotfixService
{
public:
    static EngineHotfixService &instance();

    // "velmo_hotfix" in the app-data folder, created when missing. Throws
    // FolderError when it cannot be made.
    QCoro::Task<QString> getHotfixDir();

    // The hotfix folder's path (it exists afterwards), or none when it cannot
    // be made.
    QCoro::Task<std::optional<QString>> resolveExistingHotfixDirPath();

    // Remembers the yt-dlp version the engine announced; blank text changes nothing.
    void setBundledYtdlpVersion(const QString &version);
    const std::optional<QString> &engineYtdlpVersion() const { return m_engineYtdlpVersion; }

private:
    std::optional<QString> m_engineYtdlpVersion;
};
