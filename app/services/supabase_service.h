#pragma once

#include "services/json_body.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>

// One reply of the backend: status 0 when the request failed at any step;
// the body decoded as JSON (any value), none when it was empty, blank, not
// JSON or not UTF-8.
struct SupabaseHttpResponse
{
    int statusCode = 0;
    std::optional<QJsonValue> body;
};

// The client of the backend's REST tables (PostgREST) and the address of its
// realtime socket. No call throws: a failed request is status 0 and no body.
// The addresses are https (http only to 127.0.0.1); the key is a setting of
// the build and is never logged.
class SupabaseService
{
public:
    SupabaseService() = delete;

    static QString restBaseUrl();
    static QString devicesEndpoint();
    static QString appVersionEndpoint();
    static QString remoteConfigEndpoint();
    // wss on the base's host and port (ws for an http base on 127.0.0.1).
    static QString realtimeWebSocketUrl();
    static QString apiKey();
    static QString bearerToken();

    static inline const QString kDefaultPrefer = QStringLiteral("resolution=merge-duplicates,return=minimal");

    // The decoded body for a status from 200 to 299, else none.
    static QCoro::Task<std::optional<QJsonValue>> get(QString url);
    // True for a status from 200 to 299.
    static QCoro::Task<bool> post(QString url, JsonBody body, QString prefer = kDefaultPrefer);
    static QCoro::Task<bool> patch(QString url, JsonBody body);

    static QCoro::Task<SupabaseHttpResponse> sendRequest(QString method, QString url,
                                                         std::optional<JsonBody> body = std::nullopt,
                                                         QString prefer = {});
    static QList<QPair<QByteArray, QByteArray>> defaultHeaders(const QString &prefer = {});

    // Any JSON value, a top-level scalar too, from strict UTF-8; none for an
    // empty or blank text, bad JSON or bad UTF-8.
    static std::optional<QJsonValue> _tryDecodeJson(const QByteArray &bytes);

    // "?id=eq." and the like take the id as a URI component.
    static QString encodeComponent(const QString &value);

    struct TimeLimits
    {
        std::chrono::milliseconds connect{6000};
        std::chrono::milliseconds head{6000};
        std::chrono::milliseconds stall{30000};
    };
    static void setTimeLimitsForTesting(TimeLimits limits);
};
