#include "local_backend.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/alert_banner_presenter.h"
#include "services/app_update_service.h"
#include "services/realtime_channel.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using TestSupport::LocalBackend;
using namespace std::chrono_literals;

namespace {

struct RecordingBanner : AlertBannerPresenter
{
    void showBanner(const QString &message, const QString &title) override { shown.append({message, title}); }
    QList<std::pair<QString, QString>> shown;
};

} // namespace

class TestRealtimeChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<AppUpdateService> m_service;
    RecordingBanner m_banner;

    QStringList framesIn()
    {
        QStringList texts;
        for (const QJsonValue &entry : m_backend->log("kind=frame&dir=in"))
            texts.append(entry["text"].toString());
        return texts;
    }

    int openSockets() { return m_backend->admin("GET", "counts").body["open_sockets"].toInt(); }
    int socketsOpened() { return m_backend->admin("GET", "counts").body["sockets"].toInt(); }
    // Every request for the socket, refused or not.
    QJsonArray attempts() { return m_backend->requests("GET", "/realtime/v1/websocket"); }

    void startService(RealtimeChannel::Timings timings = {8000ms, 25000ms, 300ms})
    {
        m_service = AppUpdateService::createForTesting();
        AppUpdateService::setInstanceForTesting(m_service.get());
        m_service->realtimeChannel()->setTimingsForTesting(timings);
    }

private slots:
    void initTestCase()
    {
        TestSupport::useAppFolders(m_dir.path());
        QDir().mkpath(m_dir.filePath("docs"));
        DesktopStorageService::instance().resetForTesting();
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY(m_backend->isRunning());
        AlertBannerPresenter::install(&m_banner);
    }

    void init()
    {
        m_backend->admin("POST", "reset", QJsonObject{{"rows", true}});
        m_banner.shown.clear();
    }

    void cleanup()
    {
        AppUpdateService::setInstanceForTesting(nullptr);
        m_service.reset();
        RealtimeChannel::setEnabledInTestModeForTesting(false);
        QTRY_COMPARE(openSockets(), 0);
    }

    void cleanupTestCase() { AlertBannerPresenter::install(nullptr); }

    void testModeOpensNoSocket()
    {
        startService();
        // The cache load ends before the channel would connect; a check proves it has.
        TestSupport::waitForOrThrow(m_service->checkForUpdate());
        QCOMPARE(socketsOpened(), 0);
    }

    void joinsByteForByteAndHeartbeats()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService({8000ms, 100ms, 300ms});
        m_service->setRealtimeDeviceId(" win-abc ");
        m_service->setRealtimeDeviceId("win-abc");
        QTRY_VERIFY(framesIn().count(QString::fromUtf8(RealtimeChannel::heartbeatFrame())) >= 2);
        const QStringList frames = framesIn();
        QCOMPARE(frames.at(0), QString::fromUtf8(RealtimeChannel::versionJoinFrame()));
        QCOMPARE(frames.at(0), QString("{\"topic\":\"realtime:public:app_version_control\",\"event\":\"phx_join\",\"payload\":{\"config\":{\"broadcast\":{\"self\":false},\"presence\":{\"key\":\"\"},\"postgres_changes\":[{\"event\":\"*\",\"schema\":\"public\",\"table\":\"app_version_control\"}]}},\"ref\":\"ver_1\"}"));
        QCOMPARE(frames.at(1), QString("{\"topic\":\"realtime:velmo_broadcasts\",\"event\":\"phx_join\",\"payload\":{\"config\":{\"broadcast\":{\"self\":false,\"ack\":false},\"presence\":{\"key\":\"\"}}},\"ref\":\"bc_1\"}"));
        QCOMPARE(frames.at(2), QString("{\"topic\":\"realtime:public:devices\",\"event\":\"phx_join\",\"payload\":{\"config\":{\"broadcast\":{\"self\":false},\"presence\":{\"key\":\"\"},\"postgres_changes\":[{\"event\":\"UPDATE\",\"schema\":\"public\",\"table\":\"devices\",\"filter\":\"id=eq.win-abc\"}]}},\"ref\":\"dev_1\"}"));
        QCOMPARE(frames.count(QString::fromUtf8(RealtimeChannel::devicesJoinFrame("win-abc"))), 1);
    }

    void aDropReconnectsWithTheJoins()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService();
        QTRY_COMPARE(openSockets(), 1);
        QTRY_COMPARE(framesIn().size(), 2);
        m_backend->admin("POST", "realtime/sockets/all/drop", QJsonObject{});
        QTRY_COMPARE(socketsOpened(), 2);
        QTRY_COMPARE(framesIn().size(), 4);
        QCOMPARE(framesIn().at(2), QString::fromUtf8(RealtimeChannel::versionJoinFrame()));
        QCOMPARE(openSockets(), 1);
    }

    // While the server refuses the socket, one attempt follows each failure
    // after the reconnect period, for as long as it refuses.
    void whileRefusedAttemptsRepeatEveryPeriod()
    {
        QCOMPARE(RealtimeChannel::Timings{}.reconnect, 12000ms);
        m_backend->fault({{"path", "/realtime/v1/websocket"}, {"reset", true}});
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService({8000ms, 25000ms, 100ms});
        QTRY_VERIFY(attempts().size() >= 4);
        QCOMPARE(socketsOpened(), 0);
        const QJsonArray tries = attempts();
        for (qsizetype i = 1; i < tries.size(); ++i) {
            // A coarse timer may fire up to 5 % early.
            const double gap = tries[i]["time"].toDouble() - tries[i - 1]["time"].toDouble();
            QVERIFY2(gap >= 0.095, qPrintable(QString::number(gap)));
        }

        // Accepted again: the next attempt opens and joins.
        m_backend->admin("DELETE", "faults");
        QTRY_COMPARE(openSockets(), 1);
        QTRY_COMPARE(framesIn().size(), 2);
        QCOMPARE(framesIn().at(0), QString::fromUtf8(RealtimeChannel::versionJoinFrame()));
    }

    // The socket's error and its end (or the end alone) give one reconnect,
    // and the new socket lives on: ten periods later it is still the only one.
    void anErrorOrEndReconnectsOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("transport aborted: error, then end") << "abort";
        QTest::newRow("closed by the server: end") << "close";
    }

    void anErrorOrEndReconnectsOnce()
    {
        QFETCH(QString, mode);
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService({8000ms, 25000ms, 100ms});
        QTRY_COMPARE(openSockets(), 1);
        QTRY_COMPARE(framesIn().size(), 2);
        m_backend->admin("POST", "realtime/sockets/all/drop", QJsonObject{{"mode", mode}});
        QTRY_COMPARE(socketsOpened(), 2);
        QTRY_COMPARE(framesIn().size(), 4);

        // Ten reconnect periods, counted by a timer of that period.
        QTimer period;
        period.setTimerType(Qt::PreciseTimer);
        QSignalSpy ticks(&period, &QTimer::timeout);
        period.start(100ms);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 10, 20000);
        QCOMPARE(socketsOpened(), 2);
        QCOMPARE(openSockets(), 1);
        QCOMPARE(attempts().size(), 2);
        QVERIFY(m_service->realtimeChannel()->isOpen());
    }

    void aMutedSocketIsReplaced()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService({8000ms, 100ms, 100ms});
        QTRY_COMPARE(openSockets(), 1);
        m_backend->admin("POST", "realtime/sockets/all/mute", QJsonObject{});
        QTRY_VERIFY(socketsOpened() >= 2);
    }

    void anAlertTwiceShowsOneBanner()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService();
        QTRY_COMPARE(framesIn().size(), 2);
        const QJsonObject alert{{"payload", QJsonObject{{"id", 7}, {"title", " تنبيه "}, {"body", "نص"}}}};
        m_backend->admin("POST", "realtime/broadcast", alert);
        m_backend->admin("POST", "realtime/broadcast", alert);
        m_backend->admin("POST", "realtime/broadcast", QJsonObject{{"payload", QJsonObject{{"id", 8}, {"body", ""}}}});
        QTRY_COMPARE(m_banner.shown.size(), 2);
        QCOMPARE(m_banner.shown.at(0), std::make_pair(QString("نص"), QString("تنبيه")));
        QCOMPARE(m_banner.shown.at(1), std::make_pair(QString("تنبيه ڤيلمو الميديا"), QString("تنبيه ڤيلمو الميديا")));
    }

    // An alert's own version is never trusted: it only starts a check.
    void aForgedUpdateAlertOnlyChecks()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService();
        QTRY_COMPARE(framesIn().size(), 2);
        m_backend->admin("POST", "realtime/broadcast",
                         QJsonObject{{"payload", QJsonObject{{"id", 9}, {"title", "x"},
                                                             {"data", QJsonObject{{"type", "app_update"}, {"version", "9.0.0"},
                                                                                  {"is_force_update", true},
                                                                                  {"windows_url", "https://evil.example/x.exe"}}}}}});
        QTRY_COMPARE(m_backend->requests("GET", "/rest/v1/app_version_control").size(), 1);
        QVERIFY(m_banner.shown.isEmpty());
        QVERIFY(!QFile::exists(QDir(m_dir.filePath("docs")).filePath("app_force_update_lock.json")));
    }

    void aPushedForcedVersionLocksWithoutAFetch()
    {
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        startService();
        QTRY_COMPARE(framesIn().size(), 2);
        m_backend->admin("POST", "rows/app_version_control",
                         QJsonObject{{"id", "other"}, {"latest_version", "9.0.0"}, {"is_force_update", true}});
        m_backend->admin("POST", "rows/app_version_control",
                         QJsonObject{{"id", "app_version"}, {"latest_version", "2.0.0"},
                                     {"windows_download_url", "https://dl.example/w.exe"}});
        m_backend->admin("PATCH", "rows/app_version_control/app_version",
                         QJsonObject{{"latest_version", "9.0.0"}, {"is_force_update", true}});
        const QString lock = QDir(m_dir.filePath("docs")).filePath("app_force_update_lock.json");
        QTRY_VERIFY(QFile::exists(lock));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\"latestVersion\":\"9.0.0\""));
        QCOMPARE(m_backend->requests("GET", "/rest/v1/app_version_control").size(), 0);
        m_backend->admin("DELETE", "rows/app_version_control/app_version");
        m_backend->admin("DELETE", "rows/app_version_control/other");
        // An alert after the deletions proves they were handled: they change nothing.
        m_backend->admin("POST", "realtime/broadcast", QJsonObject{{"payload", QJsonObject{{"id", 10}, {"body", "b"}}}});
        QTRY_COMPARE(m_banner.shown.size(), 1);
        QVERIFY(QFile::exists(lock));
    }
};

VELMO_TEST_MAIN(TestRealtimeChannel)
#include "tst_realtime_channel.moc"
