#pragma once

#include "platform/engine_hotfix_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class HotfixHttpClient;

// The hotfix service's clock, intervals, time limits and size caps; tests
// replace the clock and shrink the limits.
struct EngineHotfixSettings
{
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::seconds manifestInterval{6 * 3600};
    std::chrono::seconds packageInterval{12 * 3600};
    std::chrono::seconds selfHealGap{15 * 60};
    std::chrono::milliseconds manifestTimeLimit{6000};
    std::chrono::milliseconds indexTimeLimit{8000};
    std::chrono::milliseconds fileTimeLimit{20000};
    std::chrono::milliseconds wheelTimeLimit{45000};
    qint64 maxFileBytes = qint64(8) * 1024 * 1024;
    qint64 maxWheelBytes = qint64(64) * 1024 * 1024;
};

// What one check works with besides the stored state.
struct HotfixCheckInput
{
    QString hotfixDir;
    QDateTime now;
    bool force = false;
    QString installedAppVersion;
    std::optional<QString> engineYtdlpVersion;
    QString manifestUrl;
    QString packageIndexUrl;
};

struct HotfixCheckOutcome
{
    EngineHotfixState state;
    EngineHotfixCheckResult result;
};

// One check of the hotfix servers: the manifest step (rules file and
// downloader module) when due, then the package step (the newest yt-dlp
// wheel) when due. Downloads are verified by SHA-256 before a byte is written.
class EngineHotfixCheck
{
public:
    EngineHotfixCheck(HotfixHttpClient *http, const EngineHotfixSettings *settings);

    // The state the check leaves and its result. Throws when the check fails
    // as a whole; nothing of it may then be saved.
    QCoro::Task<HotfixCheckOutcome> run(EngineHotfixState state, HotfixCheckInput input);

    static QString manifestAddress(const QString &baseUrl);
    static QString packageIndexAddress(const QString &baseUrl);
    static bool isDue(const std::optional<QDateTime> &last, const QDateTime &now, std::chrono::seconds interval,
                      bool force);

private:
    QCoro::Task<HotfixCheckOutcome> manifestStep(HotfixCheckOutcome outcome, HotfixCheckInput input);
    QCoro::Task<HotfixCheckOutcome> packageStep(HotfixCheckOutcome outcome, HotfixCheckInput input);
    // True when the body's digest matched and it was moved into place.
    QCoro::Task<bool> verifiedDownload(QString url, QString sha256, QString targetPath);

    HotfixHttpClient *m_http;
    const EngineHotfixSettings *m_settings;
};
