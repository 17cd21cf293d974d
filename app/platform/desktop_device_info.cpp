/*
 * Gathers a map of facts about the device, the installation and the app's use for its caller.
 * collect() reads and updates the stored counters first, then asks a DeviceFactsSource for
 * hardware, disk and battery. That source reads /sys and /proc or, on Windows, runs PowerShell
 * queries. Each source starts from the defaults and overwrites only what it could learn, so a
 * failed query leaves a usable value. Hardware facts are kept for the process, while disk and
 * battery are asked for on each collection outside test mode.
 */
#include "platform/desktop_device_info.h"

#include "platform/installed_version.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#include <optional>

#ifdef Q_OS_WIN
#include "platform/process_runner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#endif

namespace {

constexpr qint64 kGibibyte = 1073741824;

QString environmentOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

struct CollectorState
{
    std::unique_ptr<DeviceFactsSource> source;
    std::optional<HardwareFacts> hardware; // kept for the process, defaults included
};

CollectorState &state()
{
    static CollectorState s;
    return s;
}

// Created on first use and kept, so test mode, which does not call this, creates no source.
DeviceFactsSource &source()
{
    if (!state().source)
        state().source = DeviceFactsSource::forThisSystem();
    return *state().source;
}

} // namespace

// The starting values for the sources on both platforms, and the whole answer in test mode.
HardwareFacts HardwareFacts::defaults()
{
    return {QStringLiteral("Windows PC"),
            QStringLiteral("windows"),
            QStringLiteral("Windows"),
            environmentOr("PROCESSOR_IDENTIFIER", QStringLiteral("Desktop CPU")),
            DesktopDeviceInfo::unknownText(),
            environmentOr("PROCESSOR_ARCHITECTURE", QStringLiteral("x64"))};
}

DiskFacts DiskFacts::defaults()
{
    return {DesktopDeviceInfo::unknownText(), DesktopDeviceInfo::unknownText()};
}

QString DesktopDeviceInfo::unknownText()
{
    return QStringLiteral("غير محدد");
}

QString DesktopDeviceInfo::formatStorage(double bytes)
{
    // Written as a negation so that NaN is caught along with zero and negative sizes.
    if (!(bytes > 0))
        return unknownText();
    // Units are binary although labelled GB and TB: 500107862016 bytes read "465.8 GB". From 1000
    // on the value is divided by 1024, so 1000 reads "1.0 TB" and 2048 reads "2.0 TB".
    const double gigabytes = bytes / double(kGibibyte);
    // The switch to TB is decided before rounding, so 999.96 GB reads "1000.0 GB".
    if (gigabytes >= 1000)
        return QString::number(gigabytes / 1024, 'f', 1) + QStringLiteral(" TB");
    return QString::number(gigabytes, 'f', 1) + QStringLiteral(" GB");
}

QString DesktopDeviceInfo::formatRam(qint64 bytes)
{
    if (bytes <= 0)
        return unknownText();
    // Rounds up to whole units, because systems report slightly less than the installed memory:
    // 15.5 becomes "16 GB".
    return QString::number((bytes + kGibibyte - 1) / kGibibyte) + QStringLiteral(" GB");
}

int DesktopDeviceInfo::batteryLevelFrom(const QString &text)
{
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    // Empty text, as from a machine without a battery, gives 100, and so do 0, 150 and anything
    // that is not a number.
    return ok && level >= 1 && level <= 100 ? level : 100;
}

QCoro::Task<QVariantMap> DesktopDeviceInfo::collect()
{
    DesktopStorageService &store = DesktopStorageService::instance();

    // Identity first, read and stored with no wait in between: two collections
    // at the same moment cannot mint two ids or lose a count.
    QList<QPair<QString, std::optional<QJsonValue>>> identity;
    QString deviceId = store.readPref<QString>(QStringLiteral("unique_device_id")).value_or(QString());
    if (deviceId.isEmpty()) {
        // Made only when no id is stored, then reused on later launches. The "win-" prefix is the
        // same on every platform.
        deviceId = QStringLiteral("win-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        identity.append({QStringLiteral("unique_device_id"), QJsonValue(deviceId)});
    }
    // A missing value differs from true as well, so both none and false count as a new
    // installation.
    const bool isNew = store.readPref<bool>(QStringLiteral("has_tracked_install")) != true;
    if (isNew)
        identity.append({QStringLiteral("has_tracked_install"), QJsonValue(true)});
    // With nothing stored the first collection gives 1. The count rises per call of collect(), so
    // calling it twice in one run counts two launches.
    const qint64 launchCount = store.readPref<qint64>(QStringLiteral("app_launch_count")).value_or(0) + 1;
    identity.append({QStringLiteral("app_launch_count"), QJsonValue(launchCount)});
    store.apply(identity);

    const bool quickService = store.readPref<bool>(QStringLiteral("quick_service_enabled")).value_or(false);
    const qint64 quickCount = store.readPref<qint64>(QStringLiteral("quick_downloads_count")).value_or(0);
    const qint64 inAppCount = store.readPref<qint64>(QStringLiteral("in_app_downloads_count")).value_or(0);
    const QString lastQuickAt = store.readPref<QString>(QStringLiteral("last_quick_download_at"))
                                    .value_or(QStringLiteral("لم يُستخدم بعد"));
    const QString lastQuickTitle =
        store.readPref<QString>(QStringLiteral("last_quick_download_title")).value_or(QString());

    // Test mode asks the system nothing and keeps every default.
    const bool testMode = isTestEnvironment();
    // Filled by the first collection and reused by later ones. In test mode the defaults are
    // stored the same way, until resetForTesting() drops them.
    if (!state().hardware) {
        HardwareFacts queried = HardwareFacts::defaults();
        if (!testMode)
            queried = co_await source().hardware();
        state().hardware = queried;
    }
    // A copy, because other code can run during the waits below and resetForTesting() would empty
    // the stored value.
    const HardwareFacts hardware = *state().hardware;
    DiskFacts disk = DiskFacts::defaults();
    int battery = 100;
    if (!testMode) {
        // The queries run one after the other, so their time-outs add up: on Windows about 3 s for
        // the disk and 2 s for the battery, after up to 4 s for the hardware the first time.
        disk = co_await source().disk(AppPaths::getBaseDownloadsRootSync());
        battery = co_await source().batteryLevel();
    }

    QVariantMap info;
    info.insert(QStringLiteral("id"), deviceId);
    info.insert(QStringLiteral("brand"), hardware.brand);
    info.insert(QStringLiteral("deviceName"), QSysInfo::machineHostName());
    info.insert(QStringLiteral("modelCode"), hardware.model);
    info.insert(QStringLiteral("version"), hardware.osVersion);
    info.insert(QStringLiteral("isNew"), isNew);
    info.insert(QStringLiteral("socName"), hardware.cpu);
    info.insert(QStringLiteral("totalRam"), hardware.ram);
    info.insert(QStringLiteral("totalStorage"), disk.total);
    info.insert(QStringLiteral("freeStorage"), disk.free);
    info.insert(QStringLiteral("batteryLevel"), battery);
    // Battery saving, network type, carrier name, tile and pending downloads are fixed values
    // here, not measured ones. The pending downloads are an empty JSON list given as text.
    info.insert(QStringLiteral("isBatterySaving"), false);
    info.insert(QStringLiteral("networkType"), QStringLiteral("Desktop Network"));
    info.insert(QStringLiteral("carrierName"), QStringLiteral("شبكة محلية"));
    info.insert(QStringLiteral("systemLocale"), QLocale::system().name());
    info.insert(QStringLiteral("timezone"), QDateTime::currentDateTime().timeZoneAbbreviation());
    info.insert(QStringLiteral("isQuickService"), quickService);
    info.insert(QStringLiteral("isTileAdded"), false);
    info.insert(QStringLiteral("lastQuickDownloadTitle"), lastQuickTitle);
    info.insert(QStringLiteral("appVersion"), QStringLiteral("v") + InstalledVersion::packageVersion);
    info.insert(QStringLiteral("cpuArchitecture"), hardware.arch);
    info.insert(QStringLiteral("launchCount"), launchCount);
    info.insert(QStringLiteral("pendingQuickDownloads"), QStringLiteral("[]"));
    info.insert(QStringLiteral("quickDownloadsCount"), quickCount);
    info.insert(QStringLiteral("inAppDownloadsCount"), inAppCount);
    info.insert(QStringLiteral("lastQuickDownloadAt"), lastQuickAt);
    co_return info;
}

void DesktopDeviceInfo::resetForTesting()
{
    // Drops only the hardware facts; a source already created stays in use.
    state().hardware.reset();
}

#ifndef Q_OS_WIN

std::unique_ptr<DeviceFactsSource> DeviceFactsSource::forThisSystem()
{
    return std::make_unique<LinuxDeviceFacts>();
}

// The root is a parameter so that a folder laid out like /sys and /proc can stand in for the real
// system.
LinuxDeviceFacts::LinuxDeviceFacts(QString systemRoot) : m_root(std::move(systemRoot)) {}

QString LinuxDeviceFacts::readText(const QString &relativePath) const
{
    // The path must not start with a slash: QDir::filePath returns an absolute path as it is,
    // which would bypass m_root.
    QFile file(QDir(m_root).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 1 MiB. A file that is missing or unreadable gives an empty string, which the
    // callers take as unknown.
    return QString::fromUtf8(file.read(1 << 20)).trimmed();
}

QCoro::Task<HardwareFacts> LinuxDeviceFacts::hardware()
{
    HardwareFacts facts = HardwareFacts::defaults();
    // Keeps the default when the system gives nothing or only blanks.
    const auto takeIfSet = [](QString &field, const QString &value) {
        if (!value.trimmed().isEmpty())
            field = value.trimmed();
    };
    takeIfSet(facts.brand, readText(QStringLiteral("sys/class/dmi/id/sys_vendor")));
    takeIfSet(facts.model, readText(QStringLiteral("sys/class/dmi/id/product_name")));
    takeIfSet(facts.osVersion, QSysInfo::prettyProductName());

    for (const QString &line : readText(QStringLiteral("proc/cpuinfo")).split(QLatin1Char('\n'))) {
        // The file repeats this entry for each logical processor, so the first is enough. Where
        // there is no such entry the default stays.
        if (line.section(QLatin1Char(':'), 0, 0).trimmed() == QLatin1String("model name")) {
            // Section 1 without an end takes all that follows the first colon, so a colon inside
            // the name survives.
            takeIfSet(facts.cpu, line.section(QLatin1Char(':'), 1));
            break;
        }
    }
    for (const QString &line : readText(QStringLiteral("proc/meminfo")).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("MemTotal:"))) {
            bool ok = false;
            // "MemTotal:  16303428 kB" is cut to "16303428 kB" and then to "16303428". Times 1024
            // that is 16694710272 bytes, about 15.5 units, shown as "16 GB".
            const qint64 kilobytes = line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
            if (ok && kilobytes > 0)
                facts.ram = DesktopDeviceInfo::formatRam(kilobytes * 1024);
            break;
        }
    }
    co_return facts;
}

QCoro::Task<DiskFacts> LinuxDeviceFacts::disk(QString downloadsRoot)
{
    DiskFacts facts = DiskFacts::defaults();
    // The root may not exist yet: its drive is that of the nearest folder that does.
    QString folder = QFileInfo(downloadsRoot).absoluteFilePath();
    // Climbs one level per step; the isRoot() test ends the loop even if no folder on the way
    // exists.
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady()) {
        facts.total = DesktopDeviceInfo::formatStorage(double(storage.bytesTotal()));
        // The space this user may fill, which can be less than all free space where the file
        // system reserves some.
        facts.free = DesktopDeviceInfo::formatStorage(double(storage.bytesAvailable()));
    }
    co_return facts;
}

QCoro::Task<int> LinuxDeviceFacts::batteryLevel()
{
    const QDir supplies(QDir(m_root).filePath(QStringLiteral("sys/class/power_supply")));
    // Sorted by name, so of several batteries the first one, such as BAT0 before BAT1, gives the
    // level. Mains adapters are listed here too and are passed over by their type.
    for (const QString &name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (readText(QStringLiteral("sys/class/power_supply/%1/type").arg(name)) == QLatin1String("Battery"))
            co_return DesktopDeviceInfo::batteryLevelFrom(
                readText(QStringLiteral("sys/class/power_supply/%1/capacity").arg(name)));
    }
    co_return 100;
}

#else

namespace {

using namespace std::chrono_literals;

// The CIM queries through Windows PowerShell. A query past its time-out is
// abandoned and left to end by itself.
QCoro::Task<std::optional<QString>> runPowerShell(QString command, std::chrono::milliseconds timeout)
{
    // -Command takes everything after it as the script, so it has to come last.
    QStringList arguments{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
                          command};
    ProcessOptions options;
    options.stopOnTimeout = false;
    const ProcessOutcome outcome = co_await runProcess(QStringLiteral("powershell"), arguments, timeout, options);
    // None means that the query failed or timed out; a query that ran but printed nothing gives an
    // empty string instead.
    if (!outcome.succeeded())
        co_return std::nullopt;
    co_return QString::fromUtf8(outcome.standardOutput).trimmed();
}

// Accepts a single JSON object only. An array, a message or cut-off output gives none, and the
// caller keeps its defaults.
std::optional<QJsonObject> jsonObjectOutput(const std::optional<QString> &output)
{
    if (!output || !output->startsWith(QLatin1Char('{')))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(output->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Asks Windows through one PowerShell process per method. Each has its own time-out, so a slow
// query costs only its own facts.
class WindowsDeviceFacts : public DeviceFactsSource
{
public:
    QCoro::Task<HardwareFacts> hardware() override
    {
        HardwareFacts facts = HardwareFacts::defaults();
        // One script covers three classes to save process starts. Each field has its own fallback
        // inside the script, so a class that cannot be read does not lose the others.
        const QString script = QStringLiteral(
            "$cs = Get-CimInstance Win32_ComputerSystem -ErrorAction SilentlyContinue\n"
            "$os = Get-CimInstance Win32_OperatingSystem -ErrorAction SilentlyContinue\n"
            "$cpu = Get-CimInstance Win32_Processor -ErrorAction SilentlyContinue | Select-Object -First 1\n"
            "@{ brand = $(if ($cs -and $cs.Manufacturer) { $cs.Manufacturer } else { 'Windows PC' }); "
            "model = $(if ($cs -and $cs.Model) { $cs.Model } else { 'PC' }); "
            "osVersion = $(if ($os -and $os.Caption) { $os.Caption } else { 'Windows' }); "
            "cpu = $(if ($cpu -and $cpu.Name) { $cpu.Name.Trim() } else { '' }); "
            "ramBytes = $(if ($cs -and $cs.TotalPhysicalMemory) { [double]$cs.TotalPhysicalMemory } else { 0 }) "
            "} | ConvertTo-Json -Compress\n");
        const std::optional<QJsonObject> object = jsonObjectOutput(co_await runPowerShell(script, 4s));
        if (!object)
            co_return facts;
        const auto takeIfSet = [&object](QString &field, const char *key) {
            const QString value = object->value(QLatin1String(key)).toString().trimmed();
            if (!value.isEmpty())
                field = value;
        };
        takeIfSet(facts.brand, "brand");
        takeIfSet(facts.model, "model");
        takeIfSet(facts.osVersion, "osVersion");
        takeIfSet(facts.cpu, "cpu");
        const qsizetype microsoft = facts.osVersion.indexOf(QLatin1String("Microsoft "));
        // 10 is the length of "Microsoft " with its blank: "Microsoft Windows 11 Pro" becomes
        // "Windows 11 Pro".
        if (microsoft >= 0)
            facts.osVersion.remove(microsoft, 10);
        // A missing value reads as 0, which leaves the memory at its default text.
        const double ramBytes = object->value(QLatin1String("ramBytes")).toDouble();
        if (ramBytes > 0)
            facts.ram = DesktopDeviceInfo::formatRam(qint64(ramBytes));
        co_return facts;
    }

    QCoro::Task<DiskFacts> disk(QString downloadsRoot) override
    {
        DiskFacts facts = DiskFacts::defaults();
        // Only a drive letter goes into the query text.
        static const QRegularExpression driveForm(QStringLiteral("^[A-Za-z]:$"));
        // "D:/Media" gives "D:". A network path such as "//server/share" gives "//", which fails
        // the test, so drive C: is reported instead.
        QString drive = downloadsRoot.left(2);
        if (!driveForm.match(drive).hasMatch())
            drive = QStringLiteral("C:");
        const QString command = QStringLiteral("Get-CimInstance Win32_LogicalDisk -Filter \"DeviceID='%1'\""
                                               " | Select-Object Size,FreeSpace | ConvertTo-Json -Compress")
                                    .arg(drive);
        const std::optional<QJsonObject> object = jsonObjectOutput(co_await runPowerShell(command, 3s));
        if (object) {
            // A size that is missing or null reads as 0, which formatStorage() turns into the
            // unknown text.
            facts.total = DesktopDeviceInfo::formatStorage(object->value(QLatin1String("Size")).toDouble());
            facts.free = DesktopDeviceInfo::formatStorage(object->value(QLatin1String("FreeSpace")).toDouble());
        }
        co_return facts;
    }

    QCoro::Task<int> batteryLevel() override
    {
        const QString command = QStringLiteral(
            "(Get-CimInstance Win32_Battery -ErrorAction SilentlyContinue | Select-Object -First 1)"
            ".EstimatedChargeRemaining");
        const std::optional<QString> output = co_await runPowerShell(command, 2s);
        // Without a battery the query prints nothing, and batteryLevelFrom() turns that, like a
        // failed query, into 100.
        co_return DesktopDeviceInfo::batteryLevelFrom(output.value_or(QString()));
    }
};

} // namespace

std::unique_ptr<DeviceFactsSource> DeviceFactsSource::forThisSystem()
{
    return std::make_unique<WindowsDeviceFacts>();
}

#endif
