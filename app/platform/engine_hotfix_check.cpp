/*
 * Looks for newer engine files in a manifest and a package index, and installs those whose SHA-256
 * digest matches. run hands an outcome through the manifest step and then the package step, each
 * taken when its own interval has passed or the check is forced. The steps change their own copy
 * of the state and return it, so keeping it is up to the caller. A failed fetch, an unreadable
 * document or a wrong digest leaves the recorded version as it was. The client and the settings
 * are used across suspensions and must outlive a running check.
 */
#include "platform/engine_hotfix_check.h"

#include "platform/installed_version.h"
#include "platform/hotfix_documents.h"
#include "platform/hotfix_http_client.h"
#include "platform/ytdlp_package_installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <filesystem>

namespace {

// A base that ends in one slash, several or none gives the same address once a path starting with
// a slash is appended.
QString stripTrailingSlashes(QString address)
{
    address = address.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Gives 64 lower-case hex digits; the comparisons against it are case-sensitive.
QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Valid JSON whose top level is not an object, such as an array, counts as unreadable too.
std::optional<QJsonObject> jsonObjectOf(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Writes "<target>.tmp" and renames it over the target in one step.
void moveIntoPlace(const QString &targetPath, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(targetPath).absolutePath()))
        throw HotfixError(QStringLiteral("cannot create the folder of ") + targetPath);
    const QString tmpPath = targetPath + QStringLiteral(".tmp");
    QFile tmp(tmpPath);
    // The byte count and the flush are checked so that a full disk shows up here, while the old
    // target is still in place.
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate) || tmp.write(content) != content.size() || !tmp.flush())
        throw HotfixError(QStringLiteral("cannot write ") + tmpPath);
    // Closed before the rename, since Windows can refuse to rename a file that is still open.
    tmp.close();
    std::error_code error;
    // Replaces an existing target, which QFile::rename would refuse to do. The error_code overload
    // reports failure without throwing, so it can be turned into a HotfixError below.
    std::filesystem::rename(QFileInfo(tmpPath).filesystemFilePath(), QFileInfo(targetPath).filesystemFilePath(),
                            error);
    if (error) {
        QFile::remove(tmpPath);
        throw HotfixError(QStringLiteral("cannot replace ") + targetPath);
    }
}

} // namespace

EngineHotfixCheck::EngineHotfixCheck(HotfixHttpClient *http, const EngineHotfixSettings *settings)
    : m_http(http), m_settings(settings)
{
}

QString EngineHotfixCheck::manifestAddress(const QString &baseUrl)
{
    return stripTrailingSlashes(baseUrl) + QStringLiteral("/hotfix_manifest.json");
}

QString EngineHotfixCheck::packageIndexAddress(const QString &baseUrl)
{
    return stripTrailingSlashes(baseUrl) + QStringLiteral("/pypi/yt-dlp/json");
}

// A check that has never run is due at once. The limit is inclusive: with an interval of 3600
// seconds, a check made exactly 3600 seconds ago is due again.
bool EngineHotfixCheck::isDue(const std::optional<QDateTime> &last, const QDateTime &now,
                              std::chrono::seconds interval, bool force)
{
    // A stored time in the future (a clock set back) waits for that time plus the interval.
    return force || !last || last->secsTo(now) >= interval.count();
}

// State and input are taken by value because the coroutine suspends, and references to the
// caller's objects could dangle by the time it resumes.
QCoro::Task<HotfixCheckOutcome> EngineHotfixCheck::run(EngineHotfixState state, HotfixCheckInput input)
{
    HotfixCheckOutcome outcome{state, {}};
    if (isDue(state.lastCheckUtc, input.now, m_settings->manifestInterval, input.force))
        outcome = co_await manifestStep(outcome, input);
    // Reads the state from the outcome, which already carries the manifest step's changes.
    if (isDue(outcome.state.lastYtdlpCheckUtc, input.now, m_settings->packageInterval, input.force))
        outcome = co_await packageStep(outcome, input);
    co_return outcome;
}

QCoro::Task<HotfixCheckOutcome> EngineHotfixCheck::manifestStep(HotfixCheckOutcome outcome, HotfixCheckInput input)
{
    EngineHotfixState &state = outcome.state;
    const HotfixFetchResult fetched = co_await m_http->fetch(input.manifestUrl, m_settings->manifestTimeLimit,
                                                             m_settings->maxFileBytes, state.manifestEtag);
    // Recorded whether or not the fetch succeeded, so a failed one also waits for the next
    // interval unless the check is forced.
    state.lastCheckUtc = input.now;
    const std::optional<QJsonObject> document =
        fetched.succeeded() && !fetched.body.isEmpty() ? jsonObjectOf(fetched.body) : std::nullopt;
    if (!document)
        co_return outcome;
    // A manifest for a newer app is not applied, and its tag is not kept so
    // that the next check fetches it in full.
    const QString minAppVersion = HotfixManifest::minAppVersionOf(*document);
    // A manifest that names no minimum version applies to every app version.
    if (!minAppVersion.isEmpty() && InstalledVersion::isVersionLower(input.installedAppVersion, minAppVersion))
        co_return outcome;
    if (!fetched.etag.isEmpty())
        state.manifestEtag = fetched.etag;

    const HotfixManifest manifest = HotfixManifest::parse(*document);
    const QDir dir(input.hotfixDir);
    if (manifest.rules.isUsableOver(state.rulesVersion)) {
        const bool replaced = co_await verifiedDownload(manifest.rules.url, manifest.rules.sha256,
                                                        dir.filePath(QStringLiteral("extractors_rules.json")));
        // The version moves on only after the file has been replaced. A failed download returns
        // false and does not stop the downloader below from being tried.
        if (replaced) {
            state.rulesVersion = manifest.rules.version;
            outcome.result.rulesUpdated = true;
            outcome.result.newRulesVersion = manifest.rules.version;
        }
    }
    if (manifest.downloader.isUsableOver(state.downloaderVersion)) {
        const bool replaced = co_await verifiedDownload(manifest.downloader.url, manifest.downloader.sha256,
                                                        dir.filePath(QStringLiteral("downloader.py")));
        if (replaced) {
            state.downloaderVersion = manifest.downloader.version;
            outcome.result.downloaderUpdated = true;
            outcome.result.newDownloaderVersion = manifest.downloader.version;
        }
    }
    co_return outcome;
}

QCoro::Task<HotfixCheckOutcome> EngineHotfixCheck::packageStep(HotfixCheckOutcome outcome, HotfixCheckInput input)
{
    EngineHotfixState &state = outcome.state;
    const HotfixFetchResult fetched =
        co_await m_http->fetch(input.packageIndexUrl, m_settings->indexTimeLimit, m_settings->maxFileBytes);
    state.lastYtdlpCheckUtc = input.now;
    const std::optional<QJsonObject> document =
        fetched.succeeded() && !fetched.body.isEmpty() ? jsonObjectOf(fetched.body) : std::nullopt;
    if (!document)
        co_return outcome;
    const QString latest = PackageIndexRelease::latestVersionOf(*document);
    if (latest.isEmpty())
        co_return outcome;
    // The version recorded in the state comes before the one reported for the engine. With neither
    // known, current is empty and the latest release is fetched.
    const QString current = !state.ytdlpVersion.isEmpty() ? state.ytdlpVersion
                                                          : input.engineYtdlpVersion.value_or(QString());
    // Equal versions end here as well, so the same release is not installed twice.
    if (!current.isEmpty() && !InstalledVersion::isVersionLower(current, latest))
        co_return outcome;
    const std::optional<HotfixFileOffer> wheel = PackageIndexRelease::universalWheelOf(*document);
    // Without a digest there would be nothing to compare the download with, so such an offer is
    // passed over.
    if (!wheel || !wheel->hasAddressAndDigest())
        co_return outcome;

    const HotfixFetchResult download =
        co_await m_http->fetch(wheel->url, m_settings->wheelTimeLimit, m_settings->maxWheelBytes);
    if (!download.succeeded() || download.body.isEmpty() || sha256Hex(download.body) != wheel->sha256)
        co_return outcome;
    // Installs before the version is recorded: if this throws, the new version does not reach the
    // state.
    YtdlpPackageInstaller::install(input.hotfixDir, download.body);
    state.ytdlpVersion = latest;
    outcome.result.ytdlpUpdated = true;
    outcome.result.newYtdlpVersion = latest;
    co_return outcome;
}

// Gives false, with the target untouched, when the fetch fails, the body is empty or the digest
// differs. A failure to write the file throws from moveIntoPlace instead.
QCoro::Task<bool> EngineHotfixCheck::verifiedDownload(QString url, QString sha256, QString targetPath)
{
    const HotfixFetchResult fetched = co_await m_http->fetch(url, m_settings->fileTimeLimit, m_settings->maxFileBytes);
    // The expected digest is lowered because sha256Hex gives lower-case digits; one published in
    // capitals still matches.
    if (!fetched.succeeded() || fetched.body.isEmpty() || sha256Hex(fetched.body) != sha256.toLower())
        co_return false;
    moveIntoPlace(targetPath, fetched.body);
    co_return true;
}
