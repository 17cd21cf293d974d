#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <memory>

// Facts about the computer, each with the text used when it cannot be read.
struct HardwareFacts
{
    QString brand;
    QString model;
    QString osVersion;
    QString cpu;
    QString ram;
    QString arch;

    static HardwareFacts defaults();
};

struct DiskFacts
{
    QString total;
    QString free;

    static DiskFacts defaults();
};

// Where the facts come from: /sys, /proc and the file system here, the CIM
// queries of PowerShell on Windows. Each query answers its defaults on failure.
class DeviceFactsSource
{
public:
    virtual ~DeviceFactsSource() = default;
    virtual QCoro::Task<HardwareFacts> hardware() = 0;
    virtual QCoro::Task<DiskFacts> disk(QString downloadsRoot) = 0;
    virtual QCoro::Task<int> batteryLevel() = 0;

    static std::unique_ptr<DeviceFactsSource> forThisSystem();
};

#ifndef Q_OS_WIN
// Reads the facts below `systemRoot` ("/" normally; a fixture tree in tests).
class LinuxDeviceFacts : public DeviceFactsSource
{
public:
    explicit LinuxDeviceFacts(QString systemRoot = QStringLiteral("/"));
    QCoro::Task<HardwareFacts> hardware() override;
    QCoro::Task<DiskFacts> disk(QString downloadsRoot) override;
    QCoro::Task<int> batteryLevel() override;

private:
    QString readText(const QString &relativePath) const;

    QString m_root;
};
#endif

// The device record of getDeviceInfo, and the installation's identity (device
// id, install flag, collection counter) kept in the preferences.
class DesktopDeviceInfo
{
public:
    // The 26-key record. Never fails: every fact falls back to its default.
    static QCoro::Task<QVariantMap> collect();

    // "512.0 GB", "2.0 TB"; "غير محدد" for 0 or less.
    static QString formatStorage(double bytes);
    // Whole gibibytes rounded up: "16 GB"; "غير محدد" for 0 or less.
    static QString formatRam(qint64 bytes);
    // A reported charge of 1 to 100, else 100 (no battery, 0, not a number).
    static int batteryLevelFrom(const QString &text);

    static QString unknownText();

    static void resetForTesting();
};
