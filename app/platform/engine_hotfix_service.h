#pragma once

#include "platform/engine_hotfix_check.h"
#include "platform/engine_hotfix_state.h"
#include "platform/hotfix_http_client.h"
#include "platform/json_state_file.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class Completion;
class DesktopEngineClient;

// Keeps the folder of replaceable engine pieces (rules, downloader module,
// yt-dlp package) that the engine reads through VELMO_HOTFIX_DIR, checks the
// hotfix manifest and the package index for newer ones, and restarts the
// engine after a change.
class EngineHotfixService
{
public:
    static EngineHotfixService &instance();

    // `engine` is the client whose engine a change restarts; none means the
    // process-wide client.
    explicit EngineHotfixService(EngineHotfixSettings settings = {}, DesktopEngineClient *engine = nullptr);
    ~EngineHotfixService();

    // Checks what is due (the manifest every 6 h, the package index every
    // 12 h, both when forced) and applies what is newer. Calls that overlap
    // share one check. Never fails: a failed check is the failure value.
    QCoro::Task<EngineHotfixCheckResult> checkAndApplyUpdates(bool force = false);

    // A forced check after a failed inspection or download, at most once per
    // 15 minutes; true when it updated anything.
    QCoro::Task<bool> attemptSelfHealAfterFailure();

    // "velmo_hotfix" in the app-data folder, created when missing. Throws
    // FolderError when it cannot be made.
    QCoro::Task<QString> getHotfixDir();

    // The hotfix folder's path (it exists afterwards), or none when it cannot
    // be made.
    QCoro::Task<std::optional<QString>> resolveExistingHotfixDirPath();

    // Remembers the yt-dlp version the engine announced; blank text changes
    // nothing. Each check also takes the version its engine client last heard.
    void setBundledYtdlpVersion(const QString &version);
    const std::optional<QString> &engineYtdlpVersion() const { return m_engineYtdlpVersion; }

    // Stops the running engine so that the next command starts it with the
    // new files. Waits while engine requests are pending, so a running
    // download or Telegram transfer is never cut off by a hotfix.
    QCoro::Task<> reloadActiveEngineRuntime();

    // The current state, read from hotfix_state.json on the first call.
    QCoro::Task<EngineHotfixState> loadState();

private:
    struct InFlightCheck;

    QCoro::Task<> runCheck(bool force, std::shared_ptr<InFlightCheck> check);
    QCoro::Task<> saveState(EngineHotfixState state);
    JsonStateFile &stateFile(const QString &hotfixDir);
    DesktopEngineClient &engineClient() const;

    EngineHotfixSettings m_settings;
    DesktopEngineClient *m_engine;
    HotfixHttpClient m_http;
    EngineHotfixCheck m_check;
    EngineHotfixState m_state;
    bool m_stateLoaded = false;
    std::optional<JsonStateFile> m_stateFile;
    std::optional<QString> m_engineYtdlpVersion;
    std::shared_ptr<InFlightCheck> m_inFlight;
};
