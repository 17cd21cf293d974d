/*
 * Checks SupabaseService in two ways: the addresses, encoding and JSON decoding it does by itself,
 * and the requests it sends to a LocalBackend, which answers them, can be told to spoil its
 * answers, and logs what arrived. The service is used through static calls and takes its base
 * address and key from the environment, so a test changes them with ScopedEnv for the length of a
 * block. QCoro::waitFor runs each request to its end before the next one starts, which is why log
 * entries can be matched to calls by index. A status of 0 stands for no usable reply.
 */
#include "services/supabase_service.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using TestSupport::LocalBackend;

namespace {

// The log keeps a header as a [name, value] pair; the names come back in logged order and with
// their capitals, so a test can compare both.
QJsonArray headerNames(const QJsonObject &entry)
{
    QJsonArray names;
    for (const QJsonValue &header : entry.value(QStringLiteral("headers")).toArray())
        names.append(header.toArray().first());
    return names;
}

QString headerValue(const QJsonObject &entry, const QString &name)
{
    for (const QJsonValue &header : entry.value(QStringLiteral("headers")).toArray()) {
        if (header.toArray().first().toString().compare(name, Qt::CaseInsensitive) == 0)
            return header.toArray().at(1).toString();
    }
    return QStringLiteral("<none>");
}

// Two kinds of nothing stay apart here: nullopt means the text was rejected, while the valid text
// null gives a value holding QJsonValue::Null.
std::optional<QJsonValue> json(const char *text)
{
    return SupabaseService::_tryDecodeJson(QByteArray(text));
}

} // namespace

// Qt Test runs the private slots in declared order and calls replyTable() once for each row that
// replyTable_data() adds.
class TestSupabaseService : public QObject
{
    Q_OBJECT

private slots:
    void addresses()
    {
        // Held for the whole method, because the key is part of the WebSocket addresses in the
        // blocks and is read again after them.
        const TestSupport::ScopedEnv key("VELMO_BACKEND_KEY", QByteArray("sb_publishable_abc"));
        {
            // The trailing slash must not be doubled: the result is .example/rest/v1, not
            // .example//rest/v1.
            const TestSupport::ScopedEnv base("VELMO_BACKEND_URL", QByteArray("https://abc.backend.example/"));
            QCOMPARE(SupabaseService::restBaseUrl(), QStringLiteral("https://abc.backend.example/rest/v1"));
            QCOMPARE(SupabaseService::devicesEndpoint(), QStringLiteral("https://abc.backend.example/rest/v1/devices"));
            QCOMPARE(SupabaseService::appVersionEndpoint(),
                     QStringLiteral("https://abc.backend.example/rest/v1/app_version_control"));
            QCOMPARE(SupabaseService::remoteConfigEndpoint(),
                     QStringLiteral("https://abc.backend.example/rest/v1/app_remote_config"));
            QCOMPARE(SupabaseService::realtimeWebSocketUrl(),
                     QStringLiteral("wss://abc.backend.example/realtime/v1/websocket?apikey=sb_publishable_abc&vsn=1.0.0"));
        }
        {
            // An explicit port has to survive the change of scheme from https to wss.
            const TestSupport::ScopedEnv base("VELMO_BACKEND_URL", QByteArray("https://abc.backend.example:8443"));
            QCOMPARE(SupabaseService::realtimeWebSocketUrl(),
                     QStringLiteral("wss://abc.backend.example:8443/realtime/v1/websocket?apikey=sb_publishable_abc&vsn=1.0.0"));
        }
        {
            // Plain http maps to ws, not wss. The changed result also shows that the address is
            // not fixed at its first reading.
            const TestSupport::ScopedEnv base("VELMO_BACKEND_URL", QByteArray("http://127.0.0.1:5123"));
            QCOMPARE(SupabaseService::realtimeWebSocketUrl(),
                     QStringLiteral("ws://127.0.0.1:5123/realtime/v1/websocket?apikey=sb_publishable_abc&vsn=1.0.0"));
        }
        QCOMPARE(SupabaseService::apiKey(), QStringLiteral("sb_publishable_abc"));
        QCOMPARE(SupabaseService::bearerToken(), QStringLiteral("sb_publishable_abc"));
        // A space becomes %20 and a plus %2B, since a bare plus in a query is often read as a
        // space; é is two UTF-8 bytes, hence %C3%A9.
        QCOMPARE(SupabaseService::encodeComponent(QStringLiteral("win-a b+c/é")), QStringLiteral("win-a%20b%2Bc%2F%C3%A9"));
    }

    void decodesAnyJsonValueFromStrictUtf8()
    {
        QCOMPARE(json("{\"a\":1}"), std::optional<QJsonValue>(QJsonObject{{QStringLiteral("a"), 1}}));
        QCOMPARE(json(" [] "), std::optional<QJsonValue>(QJsonArray()));
        QCOMPARE(json("\"نص\""), std::optional<QJsonValue>(QStringLiteral("نص")));
        QCOMPARE(json("12.5"), std::optional<QJsonValue>(12.5));
        QCOMPARE(json("false"), std::optional<QJsonValue>(false));
        // The optional is filled here; a decoder that returned nullopt for null would fail this
        // line.
        QCOMPARE(json("null"), std::optional<QJsonValue>(QJsonValue(QJsonValue::Null)));
        // "1,2" and "1],[2" are two values, not one, and must fail even if a decoder puts brackets
        // around its input to accept scalars: [1,2] would then parse. The byte 0xFF cannot occur
        // in UTF-8, so the last entry fails on encoding, not on grammar.
        for (const char *bad : {"", " \r\n\t", "{not json", "1,2", "1],[2", "[\"\xff\"]"})
            QVERIFY2(!json(bad), bad);
    }

    // A row holds the fault for the backend, then what sendRequest() should report as status and
    // body, and whether post() should count as done.
    void replyTable_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body"); // undefined: none
        QTest::addColumn<bool>("posted");

        // A null key leaves a fault with a status and no body setting, as the 204 row needs.
        const auto reply = [](int status, const char *key, QJsonValue value) {
            QJsonObject fault{{QStringLiteral("status"), status}};
            if (key)
                fault.insert(QLatin1String(key), value);
            return fault;
        };
        // The column's type is QJsonValue, not an optional, so Undefined marks a missing body.
        // Null would not do, being a valid body.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("200 object") << reply(200, "json", QJsonObject{{QStringLiteral("a"), 1}}) << 200
                                    << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << true;
        QTest::newRow("200 []") << reply(200, "json", QJsonArray()) << 200 << QJsonValue(QJsonArray()) << true;
        QTest::newRow("200 text") << reply(200, "json", QStringLiteral("نعم")) << 200 << QJsonValue(QStringLiteral("نعم")) << true;
        QTest::newRow("200 number") << reply(200, "json", 42) << 200 << QJsonValue(42) << true;
        // A 2xx reply without readable JSON keeps its status and still counts as posted; only the
        // body is missing.
        QTest::newRow("200 blank") << reply(200, "body_kind", QStringLiteral("blank")) << 200 << none << true;
        QTest::newRow("200 bad JSON") << reply(200, "body_kind", QStringLiteral("not_json")) << 200 << none << true;
        // Unlike malformed JSON, which keeps its 200, a body that is not UTF-8 voids the whole
        // reply: status 0, and the post fails.
        QTest::newRow("200 bad UTF-8") << reply(200, "body_kind", QStringLiteral("bad_utf8")) << 0 << none << false;
        QTest::newRow("201 empty") << reply(201, "body_kind", QStringLiteral("empty")) << 201 << none << true;
        QTest::newRow("204 empty") << reply(204, nullptr, {}) << 204 << none << true;
        // sendRequest() still hands over the body of an error reply, so callers can read its
        // message; get() does not.
        QTest::newRow("401") << reply(401, "json", QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}})
                             << 401 << QJsonValue(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}})
                             << false;
        QTest::newRow("500") << reply(500, "json", QJsonObject{{QStringLiteral("message"), QStringLiteral("boom")}}) << 500
                             << QJsonValue(QJsonObject{{QStringLiteral("message"), QStringLiteral("boom")}}) << false;
        // Limits injected at 300 ms.
        QTest::newRow("headers held 1 s") << QJsonObject{{QStringLiteral("hold_ms"), 1000}} << 0 << none << false;
        const QJsonArray rows{QJsonObject{{QStringLiteral("x"), QStringLiteral("y")}}};
        // The rows are valid JSON, so only their delivery fails here and in the next row. An
        // incomplete body gives status 0, not a 200 with part of the data.
        QTest::newRow("body stalled 1 s") << QJsonObject{{QStringLiteral("stall_ms"), 1000}, {QStringLiteral("json"), rows}}
                                          << 0 << none << false;
        QTest::newRow("body cut") << QJsonObject{{QStringLiteral("cut"), true}, {QStringLiteral("json"), rows}} << 0
                                  << none << false;
    }

    void replyTable()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(bool, posted);
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The row has an id as well as x, so the last check can tell whether select=x was applied.
        backend.admin("POST", QStringLiteral("rows/t"), QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("x"), QStringLiteral("y")}});
        // The fault is tied to the path without the query, and its count covers the three calls
        // below: sendRequest(), get() and post().
        fault.insert(QStringLiteral("path"), QStringLiteral("/rest/v1/t"));
        fault.insert(QStringLiteral("count"), 3);
        backend.fault(fault);
        // The limits belong to the service, not to a request, so they stay in force until the
        // empty braces further down put the defaults back.
        SupabaseService::setTimeLimitsForTesting({std::chrono::milliseconds(300), std::chrono::milliseconds(300),
                                                  std::chrono::milliseconds(300)});
        const QString url = SupabaseService::restBaseUrl() + QStringLiteral("/t?select=x");

        const SupabaseHttpResponse response = QCoro::waitFor(SupabaseService::sendRequest(QStringLiteral("get"), url));
        QCOMPARE(response.statusCode, status);
        // Turns a missing body into the Undefined that the table uses for it.
        QCOMPARE(response.body.value_or(QJsonValue(QJsonValue::Undefined)), body);
        // get() passes a body on only for 200 to 299. In the 401 row sendRequest() yields the
        // message object, and get() yields nothing.
        const std::optional<QJsonValue> got = QCoro::waitFor(SupabaseService::get(url));
        QCOMPARE(got.value_or(QJsonValue(QJsonValue::Undefined)),
                 status >= 200 && status < 300 ? body : QJsonValue(QJsonValue::Undefined));
        JsonBody sent;
        sent.add(QStringLiteral("x"), QStringLiteral("z"));
        QCOMPARE(QCoro::waitFor(SupabaseService::post(url, sent)), posted);
        SupabaseService::setTimeLimitsForTesting({});

        // Without the fault the table answers again (Qt may have sent a broken
        // request a second time, so the fault's count is not relied on).
        backend.admin("DELETE", QStringLiteral("faults"));
        // Exactly one row with the old value is expected, so a post answered by the fault must
        // have left the table alone.
        QCOMPARE(QCoro::waitFor(SupabaseService::get(url)),
                 std::optional<QJsonValue>(QJsonArray{QJsonObject{{QStringLiteral("x"), QStringLiteral("y")}}}));
    }

    void headersAndBodies()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QString url = SupabaseService::restBaseUrl() + QStringLiteral("/devices");
        JsonBody body;
        // The keys are not in alphabetical order on purpose of the check below: a QJsonObject
        // would sort them to alpha, id, zeta, while JsonBody keeps the order of the add() calls.
        body.add(QStringLiteral("id"), QStringLiteral("d1")).add(QStringLiteral("zeta"), 1).add(QStringLiteral("alpha"), 2.5);
        QVERIFY(QCoro::waitFor(SupabaseService::post(url + QStringLiteral("?on_conflict=id"), body)));
        QVERIFY(QCoro::waitFor(SupabaseService::patch(url + QStringLiteral("?id=eq.d1"), body)));
        JsonBody second;
        second.add(QStringLiteral("id"), QStringLiteral("d2"));
        // An empty third argument replaces the default preference and leaves the Prefer header
        // out.
        QVERIFY(QCoro::waitFor(SupabaseService::post(url, second, QString())));
        QCOMPARE(QCoro::waitFor(SupabaseService::get(url + QStringLiteral("?id=eq.d1&select=zeta"))),
                 std::optional<QJsonValue>(QJsonArray{QJsonObject{{QStringLiteral("zeta"), 1}}}));

        // Entries 0 to 3 are the post with on_conflict, the patch, the post without a preference,
        // and the get.
        const QJsonArray log = backend.log(QStringLiteral("kind=http"));
        QCOMPARE(log.size(), qsizetype(4));
        // Listed in the order of sending. contains() compares exactly, so a header sent with other
        // capitals would be missing from names and fail the comparison.
        const QJsonArray ours{QStringLiteral("apikey"), QStringLiteral("Authorization"), QStringLiteral("Accept"),
                              QStringLiteral("Content-Type"), QStringLiteral("Prefer")};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject entry = log.at(i).toObject();
            // The Part's headers, in its order, between the ones Qt adds.
            QJsonArray names;
            for (const QJsonValue &name : headerNames(entry)) {
                if (ours.contains(name))
                    names.append(name);
            }
            // Content-Type stays in the expected list for the GET as well, although that request
            // has no body.
            QJsonArray expected = ours;
            if (i >= 2)
                expected.removeLast(); // no Prefer for an empty preference, nor for GET
            QCOMPARE(names, expected);
            QCOMPARE(headerValue(entry, QStringLiteral("apikey")), QStringLiteral("{key}"));
            QCOMPARE(headerValue(entry, QStringLiteral("Authorization")), QStringLiteral("Bearer {key}"));
            QCOMPARE(headerValue(entry, QStringLiteral("Accept")), QStringLiteral("application/json"));
            QCOMPARE(headerValue(entry, QStringLiteral("Content-Type")), QStringLiteral("application/json; charset=utf-8"));
        }
        QCOMPARE(headerValue(log.at(0).toObject(), QStringLiteral("Prefer")),
                 QStringLiteral("resolution=merge-duplicates,return=minimal"));
        QCOMPARE(headerValue(log.at(1).toObject(), QStringLiteral("Prefer")), QStringLiteral("return=minimal"));
        QCOMPARE(log.at(1).toObject().value(QStringLiteral("method")).toString(), QStringLiteral("PATCH"));
        // Bodies in the order written; a content-length only with a body.
        QCOMPARE(log.at(0).toObject().value(QStringLiteral("body")).toString(),
                 QStringLiteral("{\"id\":\"d1\",\"zeta\":1,\"alpha\":2.5}"));
        // The body above is 32 characters, all ASCII, so its length in bytes is the same.
        QCOMPARE(headerValue(log.at(0).toObject(), QStringLiteral("Content-Length")), QStringLiteral("32"));
        QCOMPARE(headerValue(log.at(3).toObject(), QStringLiteral("Content-Length")), QStringLiteral("<none>"));
        // A new client per request: no cookie the server set comes back.
        QCOMPARE(headerValue(log.at(3).toObject(), QStringLiteral("Cookie")), QStringLiteral("<none>"));
    }

    void plainHttpOnlyToTheLoopbackAddress()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // The port is that of the running backend, so a request that did go out could reach it and
        // show in the log. The loopback address needs the http scheme, and the name localhost does
        // not count as that address.
        for (const QString &base : {QStringLiteral("http://localhost:%1"), QStringLiteral("ftp://127.0.0.1:%1")}) {
            const TestSupport::ScopedEnv elsewhere("VELMO_BACKEND_URL", base.arg(backend.port()).toUtf8());
            const SupabaseHttpResponse response = QCoro::waitFor(
                SupabaseService::sendRequest(QStringLiteral("GET"), SupabaseService::devicesEndpoint()));
            QCOMPARE(response.statusCode, 0);
        }
        QCOMPARE(QCoro::waitFor(SupabaseService::get(QStringLiteral("not a url"))), std::nullopt);
        // Status 0 alone could also mean a failed connection; the empty log shows that nothing
        // arrived.
        QCOMPARE(backend.log(QStringLiteral("kind=http")).size(), qsizetype(0)); // refused unsent
    }

    void wrongKeyIs401()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // Set once the backend is running, so only the key sent by the service differs from the
        // one the backend accepts.
        const TestSupport::ScopedEnv wrong("VELMO_BACKEND_KEY", QByteArray("sb_publishable_wrong"));
        const SupabaseHttpResponse response =
            QCoro::waitFor(SupabaseService::sendRequest(QStringLiteral("GET"), SupabaseService::devicesEndpoint()));
        QCOMPARE(response.statusCode, 401);
        // The body is tested for presence first, since reading through an empty optional is
        // undefined.
        QVERIFY(response.body && response.body->isObject());
    }
};

VELMO_TEST_MAIN(TestSupabaseService)
#include "tst_supabase_service.moc"
