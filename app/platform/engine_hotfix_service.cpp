#include "platform/engine_hotfix_service.h"

#include "platform/installed_version.h"
#include "platform/build_settings.h"
#include "platform/app_paths.h"
#include "platform/completion.h"
#include "platform/desktop_engine_client.h"
#include "platform/detached_task.h"
#include "platform/hotfix_folder.h"

#include <QCoroSignal>
#include <QDir>
#include <QJsonDocument>
#include <QPointer>

using namespace std::chrono_literals;

// The running check, shared by every caller that overlaps it.
struct EngineHotfixService::InFlightCheck
{
    std::shared_ptr<Completion> completion = Completion::create();
    EngineHotfixCheckResult result;
};

EngineHotfixService &EngineHotfixService::instance()
{
    static EngineHotfixService service;
    return service;
}

EngineHotfixService::EngineHotfixService(EngineHotfixSettings settings, DesktopEngineClient *engine)
    : m_settings(std::move(settings)),
      m_engine(engine),
      m_check(&m_http, &m_settings)
{
}

EngineHotfixService::~EngineHotfixService() = default;

QCoro::Task<QString> EngineHotfixService::getHotfixDir()
{
    return hotfixFolderPath();
}

QCoro::Task<std::optional<QString>> EngineHotfixService::resolveExistingHotfixDirPath()
{
    return existingHotfixFolderPath();
}

void EngineHotfixService::setBundledYtdlpVersion(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (!trimmed.isEmpty())
        m_engineYtdlpVersion = trimmed;
}

DesktopEngineClient &EngineHotfixService::engineClient() const
{
    return m_engine ? *m_engine : DesktopEngineClient::instance();
}

JsonStateFile &EngineHotfixService::stateFile(const QString &hotfixDir)
{
    const QString path = QDir(hotfixDir).filePath(QStringLiteral("hotfix_state.json"));
    if (!m_stateFile || m_stateFile->path() != path)
        m_stateFile.emplace(path);
    return *m_stateFile;
}

QCoro::Task<EngineHotfixState> EngineHotfixService::loadState()
{
    const std::optional<QString> dir = co_await resolveExistingHotfixDirPath();
    if (!m_stateLoaded) {
        m_stateLoaded = true;
        if (dir) {
            JsonStateFile &file = stateFile(*dir);
            const JsonStateFile::LoadResult loaded = file.load();
            std::optional<EngineHotfixState> state;
            if (loaded.status == JsonStateFile::Status::Loaded && loaded.document.isObject())
                state = EngineHotfixState::fromJson(loaded.document.object());
            if (state)
                m_state = *state;
            else if (loaded.status == JsonStateFile::Status::Loaded)
                file.markCorrupt();  // unusable: the defaults hold and the next save replaces it
        }
    }
    co_return EngineHotfixState(m_state);  // a copy: QCoro moves from an lvalue given to co_return
}

QCoro::Task<> EngineHotfixService::saveState(EngineHotfixState state)
{
    m_state = state;
    m_stateLoaded = true;
    const std::optional<QString> dir = co_await resolveExistingHotfixDirPath();
    if (dir)
        stateFile(*dir).save(QJsonDocument(state.toJson()));  // a failed write is retried by the next save
}

QCoro::Task<EngineHotfixCheckResult> EngineHotfixService::checkAndApplyUpdates(bool force)
{
    std::shared_ptr<InFlightCheck> check = m_inFlight;
    if (!check) {
        check = std::make_shared<InFlightCheck>();
        m_inFlight = check;
        runCheck(force, check);
    }
    co_await Completion::wait(check->completion);
    // A copy: QCoro moves from an lvalue given to co_return, and others share this result.
    co_return EngineHotfixCheckResult(check->result);
}

QCoro::Task<> EngineHotfixService::runCheck(bool force, std::shared_ptr<InFlightCheck> check)
{
    try {
        const EngineHotfixState state = co_await loadState();
        HotfixCheckInput input;
        input.hotfixDir = co_await getHotfixDir();
        input.now = m_settings.clock().toUTC();
        input.force = force;
        input.installedAppVersion = InstalledVersion::packageVersion;
        setBundledYtdlpVersion(engineClient().announcedYtdlpVersion());
        input.engineYtdlpVersion = m_engineYtdlpVersion;
        input.manifestUrl = EngineHotfixCheck::manifestAddress(BuildSettings::hotfixBaseUrl());
        input.packageIndexUrl = EngineHotfixCheck::packageIndexAddress(BuildSettings::packageIndexUrl());
        HotfixCheckOutcome outcome = co_await m_check.run(state, input);
        // A self-heal that joined this check stamped its time meanwhile: keep the later stamp.
        const std::optional<QDateTime> &joined = m_state.lastSelfHealUtc;
        if (joined && (!outcome.state.lastSelfHealUtc || *outcome.state.lastSelfHealUtc < *joined))
            outcome.state.lastSelfHealUtc = joined;
        co_await saveState(outcome.state);
        if (outcome.result.anyUpdated())
            co_await reloadActiveEngineRuntime();
        check->result = outcome.result;
    } catch (const std::exception &error) {
        qWarning("Engine hotfix check failed: %s", error.what());
        check->result = EngineHotfixCheckResult::failure();
    } catch (...) {
        check->result = EngineHotfixCheckResult::failure();
    }
    if (m_inFlight == check)
        m_inFlight.reset();
    check->completion->succeed();
}

QCoro::Task<bool> EngineHotfixService::attemptSelfHealAfterFailure()
{
    EngineHotfixState state = co_await loadState();
    const QDateTime now = m_settings.clock().toUTC();
    if (state.lastSelfHealUtc && state.lastSelfHealUtc->secsTo(now) < m_settings.selfHealGap.count())
        co_return false;
    state.lastSelfHealUtc = now;
    co_await saveState(state);
    const EngineHotfixCheckResult result = co_await checkAndApplyUpdates(true);
    co_return result.anyUpdated();
}

QCoro::Task<> EngineHotfixService::reloadActiveEngineRuntime()
{
    QPointer<DesktopEngineClient> engine(&engineClient());
    // The idle signal ends the wait, and so does the client going away.
    while (engine && engine->pendingRequestCount() > 0)
        co_await waitForSignalOf(engine.data(), &DesktopEngineClient::idle);
    if (engine && engine->hasProcess())
        co_await engine->dispose();
}
