/*
 * Runs the analytics service against a local HTTP backend and checks the requests it logs, the
 * device row left behind and what the presenter was asked to show. initTestCase() sets up the
 * folders, reads the device id and registers the presenter once; init() then clears the service's
 * static state, the recorded calls and the stored ban before a test. Most tests seed a row for
 * this device, run a heartbeat, a download event or a realtime record, and compare the logged
 * bodies with the row. The data-driven tests call the parsing helpers directly.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/analytics_presenter.h"
#include "services/analytics_service.h"
#include "services/app_update_service.h"
#include "local_backend.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

using TestSupport::LocalBackend;

namespace {

// Records what the heartbeat asks to show; a message dialog stays open until confirm().
class RecordingPresenter : public QObject, public AnalyticsPresenter
{
    Q_OBJECT
public:
    // One entry per request to show something, so a size of 1 after several triggers proves that
    // the repeats were suppressed. init() empties the three lists.
    QStringList banReasons;
    QStringList unbanMessages;
    QList<QJsonObject> messages;

    void showBanScreen(QWidget *, const QString &reason) override { banReasons.append(reason); }
    void showUnbanDialog(QWidget *, const QString &message) override { unbanMessages.append(message); }
    QCoro::Task<bool> showAdminDirectMessageDialog(QWidget *, QJsonObject message) override
    {
        // Recorded before the coroutine suspends, so a test can see the message while the dialog
        // still counts as open.
        messages.append(message);
        // Suspends until confirmed() is emitted, which stands for the user pressing the button;
        // the true returned afterwards reports that.
        co_await qCoro(this, &RecordingPresenter::confirmed);
        co_return true;
    }
    // Resumes a waiting dialog. Call it after the message has been recorded, since a signal
    // emitted with nobody waiting is lost.
    void confirm() { emit confirmed(); }

signals:
    void confirmed();
};

// The log keeps a request body as text, so it has to be parsed here. A body that is not a JSON
// object gives an empty object.
QJsonObject bodyOf(const QJsonValue &entry)
{
    return QJsonDocument::fromJson(entry.toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}

// The keys of a logged JSON body in the order they were written.
QStringList keyOrder(const QJsonValue &entry)
{
    // Scans the raw text because QJsonObject sorts its keys, so parsing the body would lose the
    // order being tested.
    const QString text = entry.toObject().value(QStringLiteral("body")).toString();
    QStringList keys;
    int depth = 0;
    // A quoted string directly followed by a colon is a key; a string value is followed by a comma
    // or a bracket and does not match. This relies on compact JSON without a space before the
    // colon.
    static const QRegularExpression key(QStringLiteral("^\"((?:[^\"\\\\]|\\\\.)*)\":"));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const auto match = key.match(QStringView(text).mid(i));
            // Depth 1 is the outer object. In {"a":{"b":1}} the scan collects a at depth 1 and
            // passes over b at depth 2.
            if (depth == 1 && match.hasMatch())
                keys.append(match.captured(1));
            // Skip the whole string.
            ++i;
            // A backslash skips two characters, so an escaped quote does not end the string.
            // Brackets inside strings are passed over too and leave the depth alone.
            while (i < text.size() && text.at(i) != QLatin1Char('"'))
                i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
        }
    }
    return keys;
}

// Checks the shape of a time stamp such as 2025-01-02 03:04:05, not whether the month or hour is
// in range.
const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

} // namespace

class TestAnalyticsService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The service gets a pointer to this object, which as a member lives as long as the test
    // object does.
    RecordingPresenter m_presenter;
    // Read once in initTestCase(); seed() and row() use it to address this device's row.
    QString m_id;

    QString deviceId()
    {
        // Asks the bridge for the id, so the tests follow whatever it reports on this machine.
        // waitFor() runs the event loop until the task has finished.
        return QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"))).toMap().value("id").toString();
    }

    void seed(LocalBackend &backend, QJsonObject row)
    {
        // The row is a by-value copy, so adding the id does not touch the caller's object.
        row.insert(QStringLiteral("id"), m_id);
        // Seeding uses the backend's admin route and not /rest/v1/devices, so it does not show up
        // in the request counts of the tests.
        backend.admin("POST", QStringLiteral("rows/devices"), row);
    }

    // Gives an empty object when this device has no row; reading a field from that yields an
    // undefined value.
    QJsonObject row(LocalBackend &backend)
    {
        for (const QJsonValue &r : backend.rows(QStringLiteral("devices"))) {
            if (r.toObject().value("id").toString() == m_id)
                return r.toObject();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // The order matters: the folders are redirected first, then the storage service is reset,
        // so that the id is read with the test folders in place.
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        m_id = deviceId();
        QVERIFY(m_id.startsWith(QStringLiteral("win-")));
        AnalyticsService::setPresenter(&m_presenter);
    }

    void init()
    {
        // The service is used through static calls, so its state would otherwise outlive a test
        // and suppress notices or change totals in the next one.
        AnalyticsService::resetForTesting();
        m_presenter.banReasons.clear();
        m_presenter.unbanMessages.clear();
        m_presenter.messages.clear();
        // The ban is stored through the bridge, apart from the service's own state. Without this,
        // the tests that store one would make later heartbeats show it again.
        QCoro::waitFor(PlatformBridge::instance().invoke(
            QStringLiteral("setLocalBanStatus"), {{QStringLiteral("isBanned"), false}, {QStringLiteral("banReason"), QString()}}));
    }

    void newDeviceIsUpsertedInKeyOrder()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // Just the second IP service gets an answer, so the lookup has to move past the first one.
        backend.admin("PUT", QStringLiteral("ip/2"),
                      QJsonObject{{QStringLiteral("json"), QJsonObject{{QStringLiteral("country_code"), QStringLiteral("TR")},
                                                                      {QStringLiteral("city"), QStringLiteral("Levent")},
                                                                      {QStringLiteral("region"), QStringLiteral("Istanbul")}}}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));

        const QJsonArray gets = backend.requests("GET", "/rest/v1/devices");
        QCOMPARE(gets.size(), qsizetype(1));
        // The text is compared as a whole, so adding, dropping or reordering a selected column
        // makes the test fail.
        QCOMPARE(gets.first().toObject().value("query").toString(),
                 QStringLiteral("id=eq.%1&select=is_banned,ban_reason,unban_message,total_downloads,total_downloaded_mb,"
                                "saved_statuses_count,first_installed_at,favorite_platform,avg_download_speed,"
                                "platform_stats,admin_message,vip_dedication_type,vip_dedication_name,vip_custom_title")
                     .arg(m_id));
        const QJsonArray posts = backend.requests("POST", "/rest/v1/devices");
        QCOMPARE(posts.size(), qsizetype(1));
        // Names the id as the column that identifies an existing row, which lets the POST update
        // that row rather than add a second one.
        QCOMPARE(posts.first().toObject().value("query").toString(), QStringLiteral("on_conflict=id"));
        const QStringList expected{
            "id", "brand", "device_name", "model_code", "android_version", "last_seen_at", "first_installed_at",
            "soc_name", "total_ram", "total_storage", "free_storage_gb", "battery_level", "is_battery_saving",
            "network_type", "carrier_name", "system_locale", "timezone", "is_quick_service_active", "is_tile_added",
            "last_quick_download_title", "fcm_token", "app_version", "cpu_architecture", "launch_count",
            "quick_downloads_count", "in_app_downloads_count", "last_quick_download_at", "total_downloads",
            "total_downloaded_mb", "favorite_platform", "avg_download_speed", "platform_stats", "country_name",
            "country_code", "city"};
        // Compares the order as well as the set of keys, which is why keyOrder() is used and not
        // the parsed record.
        QCOMPARE(keyOrder(posts.first()), expected);
        const QJsonObject record = bodyOf(posts.first());
        QVERIFY(kStamp.match(record.value("last_seen_at").toString()).hasMatch());
        // No row existed, so the first install time is taken from this heartbeat's own stamp.
        QCOMPARE(record.value("first_installed_at"), record.value("last_seen_at"));
        // The key must be present with a null value; a missing key would read as undefined and
        // fail the comparison.
        QCOMPARE(record.value("fcm_token"), QJsonValue(QJsonValue::Null));
        QCOMPARE(record.value("app_version").toString(), QStringLiteral("v") + AppUpdateService::_installedPackageVersion);
        // The starting values for a device without a row: zero downloads, the text for an unknown
        // platform and a speed placeholder.
        QCOMPARE(record.value("total_downloads").toInt(), 0);
        QCOMPARE(record.value("favorite_platform").toString(), QStringLiteral("غير محدد"));
        QCOMPARE(record.value("avg_download_speed").toString(), QStringLiteral("-- MB/s"));
        // The answer held just the code TR; the country name Turkey was filled in from it.
        QCOMPARE((QStringList{record.value("country_name").toString(), record.value("country_code").toString(),
                              record.value("city").toString()}),
                 (QStringList{"Turkey", "TR", "Levent"}));
        // The platform counts keep their order inside the record.
        QVERIFY(posts.first().toObject().value("body").toString().contains(
            QStringLiteral("\"platform_stats\":{\"TikTok\":0,\"Instagram\":0,\"YouTube\":0,\"Facebook\":0,"
                           "\"X / Twitter\":0,\"Pinterest\":0,\"Telegram\":0,\"Snapchat\":0,\"Other\":0}")));
        QCOMPARE(row(backend).value("brand"), record.value("brand"));
        // Every IP service tried on its own path, in order.
        QCOMPARE(backend.requests("GET", "/ip/1/json").size(), qsizetype(1));
        QCOMPARE(backend.requests("GET", "/ip/2/").size(), qsizetype(1));
        // The second service located the device, so the third was not asked.
        QCOMPARE(backend.requests("GET", "/ip/3/json/").size(), qsizetype(0));
        // The heartbeat also hands the device id to the update service for its realtime use.
        QCOMPARE(AppUpdateService::instance().realtimeDeviceId(), m_id);
    }

    void unlocatedRecordHasNoLocationAndAFailedReadKeepsTheRow()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"total_downloads", 40}, {"first_installed_at", "2025-01-02 03:04:05"}});
        // The count of 1 makes just the next read fail; the heartbeat further down reaches the
        // stored row again.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/devices"}, {"count", 1}, {"status", 500}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        const QJsonObject record = bodyOf(backend.requests("POST", "/rest/v1/devices").first());
        // After a failed read the totals are unknown. Sending the starting values would overwrite
        // the stored 40 with 0, so these keys are left out and the upsert keeps the row's own. The
        // location keys are missing because no IP service was given an answer.
        for (const char *key : {"first_installed_at", "total_downloads", "total_downloaded_mb", "favorite_platform",
                                "avg_download_speed", "platform_stats", "country_name", "country_code", "city"})
            QVERIFY2(!record.contains(QLatin1String(key)), key);
        QCOMPARE(row(backend).value("total_downloads").toInt(), 40);
        QCOMPARE(row(backend).value("first_installed_at").toString(), QStringLiteral("2025-01-02 03:04:05"));
        // A later read carries the row's own values.
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        // The log now holds both POSTs, so last() picks the one from the second heartbeat.
        const QJsonObject second = bodyOf(backend.requests("POST", "/rest/v1/devices").last());
        QCOMPARE(second.value("first_installed_at").toString(), QStringLiteral("2025-01-02 03:04:05"));
        QCOMPARE(second.value("total_downloads").toInt(), 40);
    }

    void anAnswerThatIsNoListStillLeadsToTheUpsert()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // A successful answer with an object in place of a list is treated like a failed read: the
        // upsert goes out, but without the totals.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/devices"}, {"count", 1}, {"json", QJsonObject{{"id", "x"}}}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        const QJsonArray posts = backend.requests("POST", "/rest/v1/devices");
        QCOMPARE(posts.size(), qsizetype(1));
        QVERIFY(!bodyOf(posts.first()).contains("total_downloads"));
        // A list whose first element is no row ends the heartbeat.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/devices"}, {"count", 1}, {"json", QJsonArray{1}}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        // Still the one POST from the first heartbeat, so the second one sent none.
        QCOMPARE(backend.requests("POST", "/rest/v1/devices").size(), qsizetype(1));
    }

    void bannedRowStoresTheBanAndSendsNoUpsert()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The ban flag is given as text here, and "true" must count as banned just as the boolean
        // does.
        seed(backend, {{"is_banned", "true"}, {"ban_reason", "مخالفة"}});
        // The widget that pages are shown over; heartbeats that need no page pass nullptr.
        QWidget context;
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        QCOMPARE(backend.requests("GET", "/rest/v1/devices").size(), qsizetype(1));
        // A banned device stops after the read, so its row is not refreshed.
        QCOMPARE(backend.requests("POST", "/rest/v1/devices").size(), qsizetype(0));
        const QVariantMap local =
            QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getLocalBanStatus"))).toMap();
        // The ban is also kept on the device, which allows it to be shown when the backend cannot
        // be reached.
        QCOMPARE(local.value("isBanned"), QVariant(true));
        QCOMPARE(local.value("banReason").toString(), QStringLiteral("مخالفة"));
        // The local state, the row and the realtime channel all ask: one page.
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        QCoro::waitFor(AnalyticsService::handleRealtimeDeviceRecord({{"id", m_id}, {"is_banned", true}}, &context));
        // One entry after two heartbeats and a realtime record, with the reason taken from the
        // row.
        QCOMPARE(m_presenter.banReasons, QStringList{QStringLiteral("مخالفة")});
    }

    void storedBanShowsWithTheBackendDown()
    {
        // Stores a ban with an empty reason, so the general ban text has to appear in its place.
        QCoro::waitFor(PlatformBridge::instance().invoke(
            QStringLiteral("setLocalBanStatus"), {{QStringLiteral("isBanned"), true}, {QStringLiteral("banReason"), QString()}}));
        // Points the service at a local port where no test backend runs, so the ban can come from
        // the stored state alone.
        const TestSupport::ScopedEnv down("VELMO_BACKEND_URL", QByteArray("http://127.0.0.1:9"));
        QWidget context;
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        QCOMPARE(m_presenter.banReasons, QStringList{QStringLiteral("تم حظر هذا الجهاز من استخدام التطبيق")});
    }

    void unbanNoticeClearsTheMessage()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"unban_message", "  أهلاً بعودتك  "}});
        QWidget context;
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        // The blanks around the message are trimmed before it is shown.
        QCOMPARE(m_presenter.unbanMessages, QStringList{QStringLiteral("أهلاً بعودتك")});
        // Polls because the PATCH may still be on its way when the heartbeat returns.
        QTRY_COMPARE(backend.requests("PATCH", "/rest/v1/devices").size(), qsizetype(1));
        // The body holds this one key, so clearing the message leaves the other columns as they
        // are.
        QCOMPARE(backend.requests("PATCH", "/rest/v1/devices").first().toObject().value("body").toString(),
                 QStringLiteral("{\"unban_message\":null}"));
        QCOMPARE(row(backend).value("unban_message"), QJsonValue(QJsonValue::Null));
        // Blanks only: no notice, no PATCH.
        seed(backend, {{"unban_message", "   "}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        QCOMPARE(m_presenter.unbanMessages.size(), qsizetype(1));
        QCOMPARE(backend.requests("PATCH", "/rest/v1/devices").size(), qsizetype(1));
    }

    void doneMarksTheShownMessageInTheRowAsItIsNow()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QJsonObject m1{{"id", "m1"}, {"title", "t1"}, {"message", "first"}, {"sent_at", "x"}, {"is_read", false}};
        // This message has no id, and its read flag is the text "true", not a boolean. Both must
        // be coped with below.
        const QJsonObject m2{{"title", "t2"}, {"message", "second"}, {"sent_at", "y"}, {"is_read", "true"}};
        seed(backend, {{"admin_message", QJsonArray{m1, m2}}});
        QWidget context;
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(&context));
        // waitFor() returned although nothing has been confirmed, so the heartbeat does not wait
        // for the dialog. The dialog may open a little later, hence the polling.
        QTRY_COMPARE(m_presenter.messages.size(), qsizetype(1));
        QCOMPARE(m_presenter.messages.first().value("id").toString(), QStringLiteral("m1"));
        // The operators send another message while the dialog is open.
        const QJsonObject m3{{"message", "third"}, {"sent_at", "z"}};
        // Changes the row behind the service's back; the list it read for the dialog has two
        // messages and is now out of date.
        backend.admin("PATCH", QStringLiteral("rows/devices/") + m_id,
                      QJsonObject{{"admin_message", QJsonArray{m1, m2, m3}}});
        m_presenter.confirm();
        // The admin PATCH uses another path and is not counted; the one found here is the
        // service's own.
        QTRY_COMPARE(backend.requests("PATCH", "/rest/v1/devices").size(), qsizetype(1));
        const QJsonArray marked = row(backend).value("admin_message").toArray();
        // Three messages remain, so the service marked the current list. Writing back the two it
        // had read earlier would have dropped the third.
        QCOMPARE(marked.size(), qsizetype(3));
        QCOMPARE(marked.at(0).toObject().value("is_read"), QJsonValue(true));
        QVERIFY(kStamp.match(marked.at(0).toObject().value("read_at").toString()).hasMatch());
        QCOMPARE(marked.at(1).toObject().value("is_read"), QJsonValue(QStringLiteral("true"))); // a text stays unread
        QVERIFY(!marked.at(1).toObject().contains("read_at"));
        // The new message is stored exactly as sent, without a read flag or a time.
        QCOMPARE(marked.at(2).toObject(), m3);
        // The realtime echo shows the next unread message, once.
        QCoro::waitFor(AnalyticsService::handleRealtimeDeviceRecord(row(backend), &context));
        QCoro::waitFor(AnalyticsService::handleRealtimeDeviceRecord(row(backend), &context));
        QTRY_COMPARE(m_presenter.messages.size(), qsizetype(2));
        QCOMPARE(m_presenter.messages.at(1).value("message").toString(), QStringLiteral("second"));
        // Another device's row is not ours.
        QCoro::waitFor(AnalyticsService::handleRealtimeDeviceRecord({{"id", "win-other"}, {"is_banned", true}}, &context));
        QVERIFY(m_presenter.banReasons.isEmpty());
    }

    void messagesOfEveryShape_data()
    {
        QTest::addColumn<QJsonValue>("raw");
        // Distinguishes no result (-1) from an empty list (0), which the helper reports
        // differently.
        QTest::addColumn<int>("count"); // -1: none
        const QJsonObject m{{"message", "a"}};
        QTest::newRow("list") << QJsonValue(QJsonArray{m, m}) << 2;
        QTest::newRow("object") << QJsonValue(m) << 1;
        QTest::newRow("text of a list") << QJsonValue(QStringLiteral("[{\"message\":\"a\"}]")) << 1;
        QTest::newRow("text of an object") << QJsonValue(QStringLiteral("{\"message\":\"a\"}")) << 1;
        QTest::newRow("bad text") << QJsonValue(QStringLiteral("{nope")) << -1;
        // One element of the wrong type rejects the whole list, including the valid message before
        // it.
        QTest::newRow("element not an object") << QJsonValue(QJsonArray{m, 3}) << -1;
        // A value that is neither list, object nor text gives an empty list, not a missing one.
        QTest::newRow("number") << QJsonValue(7) << 0;
    }

    void messagesOfEveryShape()
    {
        QFETCH(QJsonValue, raw);
        QFETCH(int, count);
        const auto messages = AnalyticsService::_adminMessagesFrom(raw);
        QCOMPARE(messages ? int(messages->size()) : -1, count);
    }

    void ipLocations_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("location"); // empty: not located
        // A country given as its two-letter code is turned into the name, and the code is filled
        // in.
        QTest::newRow("TR") << QJsonObject{{"country", "TR"}, {"city", "Ankara"}} << QStringList{"Turkey", "TR", "Ankara"};
        // The name is matched without regard to case, and a missing city gets the placeholder
        // text.
        QTest::newRow("turkey") << QJsonObject{{"country_name", "turkey"}} << QStringList{"Turkey", "TR", "غير محدد"};
        // Levent within Istanbul is believed and kept. The keys are spelled differently from row
        // to row because the services name their fields differently.
        QTest::newRow("Levent, Istanbul") << QJsonObject{{"countryName", "Turkey"}, {"cityName", "Levent"}, {"regionName", "Istanbul"}}
                                          << QStringList{"Turkey", "TR", "Levent"};
        // Levent combined with another region is replaced by that region, here Kocaeli. The city
        // is trimmed and compared without regard to case.
        QTest::newRow("levent, Kocaeli") << QJsonObject{{"country", "Turkey"}, {"city", " levent "}, {"region_name", "Kocaeli"}}
                                         << QStringList{"Turkey", "TR", "Kocaeli"};
        // An empty city falls back to the region, whatever the country.
        QTest::newRow("empty city, Ankara") << QJsonObject{{"country", "Egypt"}, {"country_code", "EG"}, {"city", ""}, {"region", "Ankara"}}
                                            << QStringList{"Egypt", "EG", "Ankara"};
        QTest::newRow("both empty") << QJsonObject{{"country", "Egypt"}, {"city", QJsonValue::Null}} << QStringList{"Egypt", "", "غير محدد"};
        // A city without a country does not count as a location.
        QTest::newRow("no country") << QJsonObject{{"city", "Cairo"}} << QStringList{};
        // The placeholder for unknown is no country either, so it is treated as not located.
        QTest::newRow("unknown country") << QJsonObject{{"country", "غير محدد"}} << QStringList{};
        // 300 characters come back as 100, which bounds what is stored from an outside answer.
        QTest::newRow("long text cut") << QJsonObject{{"country", QString(300, QLatin1Char('A'))}}
                                       << QStringList{QString(100, QLatin1Char('A')), "", "غير محدد"};
    }

    void ipLocations()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, location);
        const auto located = AnalyticsService::_locationFromService(answer);
        // A missing result becomes an empty list, so one comparison covers both outcomes.
        const QStringList shown = located ? QStringList{located->country, located->countryCode, located->city} : QStringList();
        QCOMPARE(shown, location);
    }

    void ipServicesAreTriedInTurn()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The body names a country, but the status is 500. Getting X back would mean that the
        // status was ignored.
        backend.admin("PUT", QStringLiteral("ip/1"), QJsonObject{{"status", 500}, {"json", QJsonObject{{"country", "X"}}}});
        // This answer cannot be parsed, which must lead on to the third service rather than end
        // the lookup.
        backend.admin("PUT", QStringLiteral("ip/2"), QJsonObject{{"body_kind", "not_json"}});
        backend.admin("PUT", QStringLiteral("ip/3"), QJsonObject{{"json", QJsonObject{{"status", "success"}, {"country", "Egypt"}}}});
        IpLocation location = QCoro::waitFor(AnalyticsService::_fetchIpLocation());
        QCOMPARE(location.country, QStringLiteral("Egypt"));
        QCOMPARE(backend.requests("GET", "/ip/3/json/").first().toObject().value("query").toString(),
                 QStringLiteral("fields=status,country,countryCode,regionName,city"));
        backend.admin("DELETE", QStringLiteral("ip/3"));
        location = QCoro::waitFor(AnalyticsService::_fetchIpLocation());
        // With no usable answer left, the lookup still returns a location: placeholders for
        // country and city, and an empty code.
        QCOMPARE((QStringList{location.country, location.countryCode, location.city}),
                 (QStringList{"غير محدد", "", "غير محدد"}));
        // Service 3 alone may be plain http to any host; the others must be https.
        const TestSupport::ScopedEnv one("VELMO_IP_SERVICE_1", QStringLiteral("http://localhost:%1/ip/1").arg(backend.port()).toUtf8());
        // Clears the log, since the earlier lookups already asked the first service and would
        // spoil the count below.
        backend.admin("DELETE", QStringLiteral("log"));
        QCoro::waitFor(AnalyticsService::_fetchIpLocation());
        // No request at all shows that the address was turned down before anything was sent.
        QCOMPARE(backend.requests("GET", "/ip/1/json").size(), qsizetype(0));
    }

    void quickPressesSendOneHeartbeat()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        QWidget context;
        // The tasks start running when called, so the second and third calls find the first still
        // under way. They are awaited afterwards, not in between.
        auto first = AnalyticsService::trackDeviceHeartbeat(&context);
        auto second = AnalyticsService::trackDeviceHeartbeat(&context);
        auto third = AnalyticsService::trackDeviceHeartbeat(&context);
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCoro::waitFor(third);
        // Three calls led to one read and one upsert; the later two completed without sending
        // their own.
        QCOMPARE(backend.requests("GET", "/rest/v1/devices").size(), qsizetype(1));
        QCOMPARE(backend.requests("POST", "/rest/v1/devices").size(), qsizetype(1));
    }

    void platforms_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("platform");
        QTest::newRow("tiktok") << "https://www.tiktok.com/@a/video/1" << "TikTok";
        QTest::newRow("douyin") << "https://v.douyin.com/x" << "TikTok";
        QTest::newRow("instagram") << "https://instagram.com/p/x" << "Instagram";
        QTest::newRow("instagr.am") << "http://instagr.am/p/x" << "Instagram";
        QTest::newRow("youtube") << "https://m.youtube.com/watch?v=1" << "YouTube";
        // A link without a scheme must still be recognised by its host.
        QTest::newRow("youtu.be") << "youtu.be/abc" << "YouTube";
        QTest::newRow("facebook") << "https://web.facebook.com/v" << "Facebook";
        QTest::newRow("fb.watch") << "https://fb.watch/x" << "Facebook";
        QTest::newRow("x") << "https://x.com/a/status/1" << "X / Twitter";
        QTest::newRow("twitter") << "https://mobile.twitter.com/a" << "X / Twitter";
        QTest::newRow("t.co") << "https://t.co/abc" << "X / Twitter";
        // This platform is matched by its name anywhere in the link, even in the path of another
        // host.
        QTest::newRow("telegram anywhere") << "https://example.org/telegram/1" << "Telegram";
        QTest::newRow("t.me") << "https://t.me/channel" << "Telegram";
        QTest::newRow("snapchat") << "https://www.snapchat.com/spotlight/1" << "Snapchat";
        // The name is matched under other country endings. The host also contains "t.co", which a
        // plain text search would count as X / Twitter.
        QTest::newRow("pinterest stem") << "https://pinterest.co.uk/pin/1" << "Pinterest";
        QTest::newRow("pin.it") << "https://pin.it/x" << "Pinterest";
        QTest::newRow("pinimg") << "https://i.pinimg.com/a.jpg" << "Pinterest";
        // The host ends in "x.com" but is not that domain or a subdomain of it; dropbox.com in the
        // next row is the same trap.
        QTest::newRow("netflix") << "https://www.netflix.com/title/1" << "Other";
        QTest::newRow("dropbox") << "https://dropbox.com/s/x" << "Other";
        // A known domain in the path does not count; the host decides here.
        QTest::newRow("youtube in a path") << "https://example.org/youtube.com" << "Other";
        QTest::newRow("nothing") << "" << "Other";
    }

    void platforms()
    {
        QFETCH(QString, link);
        QFETCH(QString, platform);
        QCOMPARE(AnalyticsService::_detectPlatformFromUrl(link), platform);
    }

    void downloadsAreCountedOnTopOfTheRow()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The platform counts are given as JSON text, one of them not a number, so the service has
        // to parse them and survive the bad entry.
        seed(backend, {{"total_downloads", 40}, {"total_downloaded_mb", 100.5},
                       {"platform_stats", "{\"YouTube\":3,\"TikTok\":\"x\",\"Other\":1}"}});
        QCoro::waitFor(AnalyticsService::recordDownloadEvent(QStringLiteral("4.2 MB/s"),
                                                             QStringLiteral("https://youtu.be/a"), 10));
        const QJsonArray patches = backend.requests("PATCH", "/rest/v1/devices");
        QCOMPARE(patches.size(), qsizetype(1));
        QCOMPARE(keyOrder(patches.first()),
                 (QStringList{"total_downloads", "total_downloaded_mb", "favorite_platform", "avg_download_speed",
                              "platform_stats", "battery_level", "is_battery_saving", "free_storage_gb",
                              "network_type", "carrier_name", "last_seen_at"}));
        const QJsonObject update = bodyOf(patches.first());
        // The stored values are the base: 40 + 1 downloads, 100.5 + 10 megabytes and 3 + 1 for
        // YouTube, which makes it the favourite with 4.
        QCOMPARE(update.value("total_downloads").toInt(), 41);
        QCOMPARE(update.value("total_downloaded_mb").toDouble(), 110.5);
        QCOMPARE(update.value("favorite_platform").toString(), QStringLiteral("YouTube ( 4 )"));
        QCOMPARE(update.value("avg_download_speed").toString(), QStringLiteral("4.2 MB/s"));
        // The download was not for this platform, so its stored count is carried over unchanged.
        QCOMPARE(update.value("platform_stats").toObject().value("Other").toInt(), 1);
        QCOMPARE(row(backend).value("total_downloads").toInt(), 41);
    }

    void favouriteTieGoesToTheFirstPlatform()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // YouTube is counted first in each round, so both stand at 3 in the end and the order of
        // the calls would favour YouTube.
        for (int i = 0; i < 3; ++i) {
            QCoro::waitFor(AnalyticsService::recordDownloadEvent(QStringLiteral("1.0 MB/s"), QStringLiteral("https://youtube.com/watch?v=1"), 1));
            QCoro::waitFor(AnalyticsService::recordDownloadEvent(QStringLiteral("صور TikTok"), QStringLiteral("https://tiktok.com/@a/photo/1"), 1));
        }
        const QJsonObject update = bodyOf(backend.requests("PATCH", "/rest/v1/devices").last());
        // In the tie the platform listed earlier in the counts wins, and TikTok comes before
        // YouTube there.
        QCOMPARE(update.value("favorite_platform").toString(), QStringLiteral("TikTok ( 3 )"));
        // The speed argument is passed on as text, so a label that is no speed is kept as it is.
        QCOMPARE(update.value("avg_download_speed").toString(), QStringLiteral("صور TikTok"));
    }

    void anOfflineDownloadArrivesLater()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"total_downloads", 40}, {"platform_stats", QJsonObject{{"TikTok", 2}}}});
        // Just the read for the download event fails; the PATCH that follows and later reads go
        // through.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/devices"}, {"count", 1}, {"status", 503}});
        QCoro::waitFor(AnalyticsService::recordDownloadEvent(QStringLiteral("2.0 MB/s"), QStringLiteral("https://vm.tiktok.com/x"), 5));
        // The PATCH after the failed read leaves the totals alone.
        const QJsonObject first = bodyOf(backend.requests("PATCH", "/rest/v1/devices").first());
        QVERIFY(!first.contains("total_downloads"));
        QVERIFY(!first.contains("platform_stats"));
        // Values that do not depend on the stored row are still sent at once.
        QCOMPARE(first.value("avg_download_speed").toString(), QStringLiteral("2.0 MB/s"));
        QCOMPARE(row(backend).value("total_downloads").toInt(), 40);
        // The next heartbeat reads the row and sends the download on top of it.
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        const QJsonObject record = bodyOf(backend.requests("POST", "/rest/v1/devices").first());
        // The waiting download is added to the fresh row: 40 + 1 downloads, 2 + 1 for TikTok, and
        // 5 megabytes on top of a row that had no such value.
        QCOMPARE(record.value("total_downloads").toInt(), 41);
        QCOMPARE(record.value("total_downloaded_mb").toDouble(), 5.0);
        QCOMPARE(record.value("platform_stats").toObject().value("TikTok").toInt(), 3);
        QCOMPARE(record.value("favorite_platform").toString(), QStringLiteral("TikTok ( 3 )"));
        // The stored row agrees, so the download was counted once.
        QCOMPARE(row(backend).value("total_downloads").toInt(), 41);
    }

    void dedicationFollowsTheRow()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"vip_dedication_type", "friend_f"}, {"vip_dedication_name", "سارة"}});
        QCoro::waitFor(AnalyticsService::trackDeviceHeartbeat(nullptr));
        // The row has no custom title, and the notifier holds an empty text for it rather than
        // leaving the key out.
        const VipDedication expected{{"type", "friend_f"}, {"name", "سارة"}, {"customTitle", ""}};
        QCOMPARE(AnalyticsService::vipDedicationNotifier().value(), expected);
        // A record for this device without the dedication fields resets the type to "none"; the
        // earlier values must not linger.
        QCoro::waitFor(AnalyticsService::handleRealtimeDeviceRecord({{"id", m_id}}, nullptr));
        QCOMPARE(AnalyticsService::vipDedicationNotifier().value().value("type"), QStringLiteral("none"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// below it.
VELMO_TEST_MAIN(TestAnalyticsService)
#include "tst_analytics_service.moc"
