#pragma once

#include "services/app_update_service.h"

#include <QObject>
#include <QString>

#include <chrono>

// The one package download that may run (two would write one file). The
// update dialog follows it, so a dialog opened while it runs shows it.
class UpdateDownloadMonitor : public QObject
{
    Q_OBJECT
public:
    static UpdateDownloadMonitor &instance();

    bool isRunning() const { return m_running; }
    struct Progress
    {
        qint64 received = 0;
        qint64 total = 0;
        double fraction = 0;
        QString speedText;
        QString etaText;
    };
    const Progress &lastProgress() const { return m_last; }

    // How long the body may pause before the download fails.
    static void setStallLimitForTesting(std::chrono::milliseconds limit);
    static std::chrono::milliseconds stallLimit();

signals:
    void started();
    void progressed();
    void completed(const UpdateDownloadResult &result);
    void failed(const QString &message);

private:
    friend class AppUpdateService;
    UpdateDownloadMonitor() = default;
    bool m_running = false;
    Progress m_last;
};

// The speed and remaining-time texts of the download's progress line.
namespace UpdateDownloadTexts {
// The progress after `received` of `total` bytes (negative: no length
// announced), `elapsedSeconds` after the first chunk arrived: the speed is 0
// until a measurable time has passed, and there is no remaining time without
// a speed or a length.
UpdateDownloadMonitor::Progress progressAt(qint64 received, qint64 total, double elapsedSeconds);
// Megabytes per second with one decimal and " MB/s".
QString speedText(double megabytesPerSecond);
// "متبقي N ث" below a minute, "متبقي M.M د" from one on; seconds are rounded.
QString remainingText(double seconds);
}

// Whether a downloaded installer may be started: on Windows its signature
// must pass the system's trust check; elsewhere ".exe" and ".msi" never
// pass. Other packages are not installers and pass.
namespace PackageVerifier {
// Empty when the package passes, else why it does not.
QString check(const QString &path);
}
