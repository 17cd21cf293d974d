/*
 * Checks the device record built by DesktopDeviceInfo and the Linux facts read from system files.
 * The identity tests collect through the shared store and then compare the result with the prefs
 * file on disk, so init() clears the file, the store and the static state before each test. The
 * formatting tests call static helpers with plain values. The Linux tests build a small system
 * tree in a temporary folder and pass it as the root, apart from one that reads the real machine.
 */
#include "platform/app_paths.h"
#include "platform/desktop_device_info.h"
#include "platform/desktop_storage_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Creates the parent folders first. Truncating lets a second call replace a value, which the
// battery check uses to go from 57 to 0.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class TestDesktopDeviceInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DesktopStorageService &store = DesktopStorageService::instance();

    // Must name the same support folder that initTestCase() hands to AppPaths, or init() would
    // leave old prefs behind and filePrefs() would read nothing.
    QString prefsPath() const { return QDir(m_dir.filePath("support")).filePath("desktop_prefs.json"); }

    // Reads the file without going through the store, so a match proves that the values reached
    // the disk. A missing file gives an empty object.
    QJsonObject filePrefs() const
    {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        // The four folders lie below m_dir, which keeps the test's prefs apart from those of the
        // user running it.
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"),
                            m_dir.filePath("dl")});
    }

    void init()
    {
        // The file goes before the store is reset, so that a store reading it afresh finds nothing
        // from the previous test.
        QFile::remove(prefsPath());
        store.resetForTesting();
        DesktopDeviceInfo::resetForTesting();
    }

    void identityAcrossCollections()
    {
        const QVariantMap first = QCoro::waitFor(DesktopDeviceInfo::collect());
        // The id is the prefix win- and a version 4 UUID: the third group starts with 4 and the
        // fourth with 8, 9, a or b.
        const QRegularExpression uuid4("^win-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QVERIFY2(uuid4.match(first.value("id").toString()).hasMatch(), qPrintable(first.value("id").toString()));
        QCOMPARE(first.value("isNew"), QVariant(true));
        QCOMPARE(first.value("launchCount").toLongLong(), 1);

        const QVariantMap second = QCoro::waitFor(DesktopDeviceInfo::collect());
        QCOMPARE(second.value("id"), first.value("id"));
        QCOMPARE(second.value("isNew"), QVariant(false));
        QCOMPARE(second.value("launchCount").toLongLong(), 2);

        const QJsonObject stored = filePrefs();
        QCOMPARE(stored.value("unique_device_id").toString(), first.value("id").toString());
        QCOMPARE(stored.value("has_tracked_install"), QJsonValue(true));
        QCOMPARE(stored.value("app_launch_count").toInteger(), 2);

        // A new process keeps the identity.
        store.resetForTesting();
        QCOMPARE(QCoro::waitFor(DesktopDeviceInfo::collect()).value("id"), first.value("id"));
    }

    void concurrentFirstCollectionsMakeOneId()
    {
        // Both collections are started before either is waited for, so they can overlap while no
        // id is stored yet.
        auto a = DesktopDeviceInfo::collect();
        auto b = DesktopDeviceInfo::collect();
        const QVariantMap first = QCoro::waitFor(std::move(a));
        const QVariantMap second = QCoro::waitFor(std::move(b));
        QCOMPARE(first.value("id"), second.value("id"));
        // Either call may come first, so the counts are checked by their sum: 1 + 2 = 3. For the
        // same reason the next check asks just that the two isNew flags differ.
        QCOMPARE(first.value("launchCount").toLongLong() + second.value("launchCount").toLongLong(), 3);
        QVERIFY(first.value("isNew").toBool() != second.value("isNew").toBool());
    }

    void testModeRecord()
    {
        // The stored launch count of 41 becomes 42 in the record, since collecting counts as a
        // launch. The text "5" is not read as a number and gives 0.
        store.apply({{"quick_service_enabled", QJsonValue(true)},
                     {"quick_downloads_count", QJsonValue(3)},
                     {"in_app_downloads_count", QJsonValue("5")}, // wrong type counts as absent
                     {"last_quick_download_title", QJsonValue("t")},
                     {"app_launch_count", QJsonValue(41)}});
        const QVariantMap info = QCoro::waitFor(DesktopDeviceInfo::collect());
        // The 26 entries are the 19 expected below, the 5 checked for being non-empty, and id and
        // isNew, which the identity tests cover. A new entry needs this number raised.
        QCOMPARE(info.size(), 26);
        const QVariantMap expected{
            {"brand", "Windows PC"},
            {"modelCode", "windows"},
            {"version", "Windows"},
            {"totalRam", "غير محدد"},
            {"totalStorage", "غير محدد"},
            {"freeStorage", "غير محدد"},
            {"batteryLevel", 100},
            {"isBatterySaving", false},
            {"networkType", "Desktop Network"},
            {"carrierName", "شبكة محلية"},
            {"isQuickService", true},
            {"isTileAdded", false},
            {"lastQuickDownloadTitle", "t"},
            {"appVersion", "v2.0.0"},
            {"pendingQuickDownloads", "[]"},
            {"quickDownloadsCount", 3},
            {"inAppDownloadsCount", 0},
            {"lastQuickDownloadAt", "لم يُستخدم بعد"},
            {"launchCount", 42},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(info.value(it.key()) == it.value(), qPrintable(it.key() + " = " + info.value(it.key()).toString()));
        // These values depend on the machine that runs the test, so they are checked for presence
        // and not for content.
        for (const char *key : {"deviceName", "socName", "systemLocale", "timezone", "cpuArchitecture"})
            QVERIFY2(!info.value(key).toString().isEmpty(), key);
    }

    void storageAndMemoryTexts_data()
    {
        QTest::addColumn<double>("storageBytes");
        QTest::addColumn<QString>("storage");
        QTest::newRow("512 GB") << 549755813888.0 << "512.0 GB";
        QTest::newRow("2 TB") << 2199023255552.0 << "2.0 TB";
        // The unit is chosen before rounding: 999.96 is below 1000 and stays in GB although it
        // prints as 1000.0, while exactly 1000 GB switches to TB.
        QTest::newRow("999.96 GB stays GB") << 999.96 * 1073741824.0 << "1000.0 GB";
        QTest::newRow("1000 GB is TB") << 1000.0 * 1073741824.0 << "1.0 TB";
        QTest::newRow("nothing") << 0.0 << "غير محدد";
    }

    void storageAndMemoryTexts()
    {
        QFETCH(double, storageBytes);
        QFETCH(QString, storage);
        QCOMPARE(DesktopDeviceInfo::formatStorage(storageBytes), storage);
    }

    void memoryAndBatteryTexts()
    {
        // 17179869184 bytes are exactly 16 times 1024^3. One byte more gives 17, so RAM is rounded
        // up and not to the nearest whole number. Zero counts as unknown.
        QCOMPARE(DesktopDeviceInfo::formatRam(17179869184), QString("16 GB"));
        QCOMPARE(DesktopDeviceInfo::formatRam(17179869185), QString("17 GB"));
        QCOMPARE(DesktopDeviceInfo::formatRam(0), QString("غير محدد"));
        QCOMPARE(DesktopDeviceInfo::batteryLevelFrom(" 57\n"), 57);
        QCOMPARE(DesktopDeviceInfo::batteryLevelFrom("100"), 100);
        // A level is accepted as a whole number from 1 to 100 once the surrounding blanks are
        // trimmed. Anything else, 0 included, falls back to 100.
        for (const char *text : {"0", "", "101", "abc", "-3", "5.5"})
            QCOMPARE(DesktopDeviceInfo::batteryLevelFrom(text), 100);
    }

    void linuxFactsFromTheSystemFiles()
    {
        QTemporaryDir root;
        writeText(root.filePath("sys/class/dmi/id/sys_vendor"), "LENOVO\n");
        writeText(root.filePath("sys/class/dmi/id/product_name"), "ThinkPad X1\n");
        // The first "model name" line wins; the second processor's "other" must not replace it,
        // nor may vendor_id be taken for the name.
        writeText(root.filePath("proc/cpuinfo"), "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                                 "model name\t: Intel(R) Core(TM) i7 CPU @ 2.80GHz\n"
                                                 "processor\t: 1\nmodel name\t: other\n");
        // 16384000 kB are 15.625 GB in steps of 1024, which round up to the 16 GB expected below.
        writeText(root.filePath("proc/meminfo"), "MemTotal:       16384000 kB\nMemFree:         1000 kB\n");
        // The mains supply has no capacity file, so the level has to come from BAT0 beside it.
        writeText(root.filePath("sys/class/power_supply/AC/type"), "Mains\n");
        writeText(root.filePath("sys/class/power_supply/BAT0/type"), "Battery\n");
        writeText(root.filePath("sys/class/power_supply/BAT0/capacity"), "57\n");
        LinuxDeviceFacts facts(root.path());
        const HardwareFacts hardware = QCoro::waitFor(facts.hardware());
        QCOMPARE(hardware.brand, QString("LENOVO"));
        QCOMPARE(hardware.model, QString("ThinkPad X1"));
        QCOMPARE(hardware.cpu, QString("Intel(R) Core(TM) i7 CPU @ 2.80GHz"));
        QCOMPARE(hardware.ram, QString("16 GB"));
        QCOMPARE(QCoro::waitFor(facts.batteryLevel()), 57);

        // The same facts object is asked again, so the battery level must be read anew on each
        // call. The 0 is out of range and gives 100.
        writeText(root.filePath("sys/class/power_supply/BAT0/capacity"), "0\n");
        QCOMPARE(QCoro::waitFor(facts.batteryLevel()), 100);

        // Nothing readable: the defaults.
        QTemporaryDir empty;
        LinuxDeviceFacts none(empty.path());
        const HardwareFacts defaults = QCoro::waitFor(none.hardware());
        QCOMPARE(defaults.brand, QString("Windows PC"));
        QCOMPARE(defaults.model, QString("windows"));
        QCOMPARE(defaults.ram, QString("غير محدد"));
        QCOMPARE(QCoro::waitFor(none.batteryLevel()), 100);
    }

    void linuxFactsOfThisMachine()
    {
        LinuxDeviceFacts facts;
        QVERIFY(QCoro::waitFor(facts.hardware()).ram.endsWith(" GB")); // /proc files read despite their size 0
        const QRegularExpression size("^\\d+\\.\\d (GB|TB)$");
        // This folder does not exist, yet real sizes are expected, so a download folder can be
        // asked about before it is made.
        const DiskFacts disk = QCoro::waitFor(facts.disk(m_dir.filePath("not/yet/created")));
        QVERIFY2(size.match(disk.total).hasMatch(), qPrintable(disk.total));
        QVERIFY2(size.match(disk.free).hasMatch(), qPrintable(disk.free));
    }
};

VELMO_TEST_MAIN(TestDesktopDeviceInfo)
#include "tst_desktop_device_info.moc"
