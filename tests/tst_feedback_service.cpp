/*
 * Checks the requests FeedbackService sends and how it reads the answers, with its clock fixed at
 * kNow so that the remaining times come out exact. The clock is set once in initTestCase and stays
 * for the whole run. Tests that need rows put them into their own LocalBackend, wait for the
 * service's coroutine and compare the answer, in places also the recorded query or body. Texts,
 * dates and row defaults are tested on plain values without a backend.
 */
#include "services/feedback_service.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

using TestSupport::LocalBackend;

namespace {

const QDateTime kNow(QDate(2026, 3, 6), QTime(12, 0), QTimeZone::utc());

QString utcText(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// The age of a row comes from the given time and not from the order of the calls, so it can also
// add an older row.
void seedNewest(LocalBackend &backend, const QString &device, const QDateTime &when)
{
    backend.admin("POST", QStringLiteral("rows/user_feedback"),
                  QJsonObject{{"device_id", device}, {"message", "m"}, {"created_at", utcText(when)}});
}

} // namespace

class TestFeedbackService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The clock answers in local time while the rows are stored in UTC, so the cooldown has to
        // come out the same in whatever time zone the test runs.
        FeedbackService::setClockForTesting([] { return kNow.toLocalTime(); });
    }

    void submitSendsSixKeysInOrder()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // QJsonObject keeps its keys sorted by name, so the order written here is lost. The order
        // expected below, brand first, has to come from the service.
        const QJsonObject info{{"brand", "Dell"}, {"deviceName", "pc"}, {"modelCode", "X1"},
                               {"version", "12"}, {"appVersion", "v2.0.0"}, {"socName", "cpu"}};
        // The id, the message and the name are padded, and the body must hold them trimmed.
        QVERIFY(QCoro::waitFor(FeedbackService::instance().submitFeedback(" win-1 ", info, "  رسالة \n", "idea",
                                                                           " سارة ")));
        const QJsonArray posts = backend.requests("POST", "/rest/v1/user_feedback");
        QCOMPARE(posts.size(), qsizetype(1));
        const QString body = posts.first().toObject().value("body").toString();
        // Matched as raw text from start to end, because parsing the body into a QJsonObject would
        // sort the keys and hide their order. The anchors also rule out extra keys.
        static const QRegularExpression topKeys(QStringLiteral("^\\{\"device_id\":\"win-1\",\"user_name\":\"سارة\","
                                                               "\"type\":\"idea\",\"message\":\"رسالة\","
                                                               "\"device_info\":\\{\"brand\":\"Dell\",\"deviceName\":"
                                                               "\"pc\",\"modelCode\":\"X1\",\"version\":\"12\","
                                                               "\"appVersion\":\"v2.0.0\",\"socName\":\"cpu\"\\},"
                                                               "\"status\":\"pending\"\\}$"));
        QVERIFY2(topKeys.match(body).hasMatch(), qPrintable(body));
        // A refused row is a false answer.
        backend.fault({{"method", "POST"}, {"path", "/rest/v1/user_feedback"}, {"status", 500}});
        QVERIFY(!QCoro::waitFor(FeedbackService::instance().submitFeedback("win-1", {}, "m", "bug", "n")));
    }

    void cooldown_data()
    {
        QTest::addColumn<qint64>("ageSeconds"); // of the newest message
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<QString>("remaining");
        // 24 h less 23 h 30 min leaves 30 minutes, and the hours are left out when there are none.
        QTest::newRow("23 h 30 min") << qint64(23 * 3600 + 1800) << false << QStringLiteral("30 دقيقة");
        // The limit is inclusive: at exactly 24 hours the form is open again.
        QTest::newRow("exactly 24 h") << qint64(24 * 3600) << true << QStringLiteral("0 دقيقة");
        QTest::newRow("1 h ago") << qint64(3600) << false << QStringLiteral("23 ساعة و 0 دقيقة");
        // A message dated one hour ahead gives 24 + 1 = 25 hours, so the remaining time is not cut
        // to 24.
        QTest::newRow("in the future") << qint64(-3600) << false << QStringLiteral("25 ساعة و 0 دقيقة");
    }

    void cooldown()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, canSubmit);
        QFETCH(QString, remaining);
        LocalBackend backend;
        // Two hours older than the newest, to show which row is used. In the "1 h ago" case this
        // one would give 21 hours instead of 23.
        seedNewest(backend, "win-2", kNow.addSecs(-ageSeconds - 7200)); // an older one
        seedNewest(backend, "win-2", kNow.addSecs(-ageSeconds));
        // Another device's message from this very moment must not count.
        seedNewest(backend, "win-other", kNow);
        const FeedbackCooldown answer = QCoro::waitFor(FeedbackService::instance().checkCooldown("win-2"));
        QCOMPARE(answer.canSubmit, canSubmit);
        QCOMPARE(answer.remainingFormatted(), remaining);
        const QJsonArray gets = backend.requests("GET", "/rest/v1/user_feedback");
        QCOMPARE(gets.first().toObject().value("query").toString(),
                 QStringLiteral("device_id=eq.win-2&select=created_at&order=created_at.desc&limit=1"));
    }

    void cooldownIsOpenWithoutAnAnswer()
    {
        LocalBackend backend;
        // Without any rows the form is open.
        QCOMPARE(QCoro::waitFor(FeedbackService::instance().checkCooldown("win-3")), FeedbackCooldown::open());
        // The seeded row is brand new and would block the form if it were read, so the open answer
        // comes from the failed query.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/user_feedback"}, {"status", 500}});
        seedNewest(backend, "win-3", kNow);
        QCOMPARE(QCoro::waitFor(FeedbackService::instance().checkCooldown("win-3")), FeedbackCooldown::open());
    }

    void remainingTexts()
    {
        using namespace std::chrono;
        // 3570 seconds are 59.5 minutes, and the half minute is cut off, not rounded up.
        QCOMPARE((FeedbackCooldown{false, duration_cast<microseconds>(hours(23) + seconds(3570))}).remainingFormatted(),
                 QStringLiteral("23 ساعة و 59 دقيقة"));
        // Under a minute the text says 0 minutes although the form is still closed.
        QCOMPARE((FeedbackCooldown{false, seconds(40)}).remainingFormatted(), QStringLiteral("0 دقيقة"));
    }

    void dates()
    {
        FeedbackItem item;
        QCOMPARE(item.formattedDate(), QString());
        // Built in local time, so the expected texts do not depend on the machine's time zone.
        item.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
        QCOMPARE(item.formattedDate(), QStringLiteral("2026-03-05 02:07 م"));
        // On the 12-hour clock the hour 0 is written as 12 with the morning mark, and below, noon
        // is 12 with the afternoon mark.
        item.createdAt = QDateTime(QDate(2026, 3, 5), QTime(0, 30));
        QCOMPARE(item.formattedDate(), QStringLiteral("2026-03-05 12:30 ص"));
        item.createdAt = QDateTime(QDate(2026, 3, 5), QTime(12, 5));
        QCOMPARE(item.formattedDate(), QStringLiteral("2026-03-05 12:05 م"));
    }

    void rowsAreReadWithTheirDefaults()
    {
        // An unreadable time and a null note both become missing values, and the row itself is
        // still read.
        const FeedbackItem bare = FeedbackItem::fromJson({{"created_at", "not a time"}, {"admin_notes", QJsonValue()}});
        QCOMPARE(bare.type, QStringLiteral("bug"));
        QCOMPARE(bare.status, QStringLiteral("pending"));
        QVERIFY(!bare.adminNotes);
        QVERIFY(!bare.createdAt);
        const FeedbackItem full = FeedbackItem::fromJson(
            {{"type", "idea"}, {"message", "m"}, {"status", "resolved"}, {"admin_notes", "تم"},
             {"created_at", "2026-03-05T11:07:00+00:00"}});
        QCOMPARE(full.adminNotes, std::optional<QString>(QStringLiteral("تم")));
        // Compared in UTC, so it does not matter in which zone the item keeps its time.
        QCOMPARE(full.createdAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(11, 7), QTimeZone::utc()));
    }

    void historyIsTheNewest25AndANonObjectEmptiesIt()
    {
        LocalBackend backend;
        // Message 0 is 26 minutes old and message 25 is one minute old, so the limit drops message
        // 0.
        for (int i = 0; i < 26; ++i)
            backend.admin("POST", QStringLiteral("rows/user_feedback"),
                          QJsonObject{{"device_id", "win-4"}, {"message", QString::number(i)},
                                      {"created_at", utcText(kNow.addSecs(-60 * (26 - i)))}});
        const QList<FeedbackItem> items = QCoro::waitFor(FeedbackService::instance().getMyFeedback("win-4"));
        QCOMPARE(items.size(), qsizetype(25));
        QCOMPARE(items.first().message, QStringLiteral("25"));
        QCOMPARE(items.last().message, QStringLiteral("1"));
        QCOMPARE(backend.requests("GET", "/rest/v1/user_feedback").first().toObject().value("query").toString(),
                 QStringLiteral("device_id=eq.win-4&order=created_at.desc&limit=25"));

        // The answer has status 200, but its second element is a number. The whole list is then
        // dropped, including the valid first row.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/user_feedback"}, {"status", 200},
                       {"json", QJsonArray{QJsonObject{{"message", "a"}}, 3}}});
        QVERIFY(QCoro::waitFor(FeedbackService::instance().getMyFeedback("win-4")).isEmpty());
    }
};

VELMO_TEST_MAIN(TestFeedbackService)
#include "tst_feedback_service.moc"
