#include "services/supabase_service.h"

#include "platform/build_settings.h"
#include "services/backend_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrl>

namespace {

SupabaseService::TimeLimits &timeLimits()
{
    static SupabaseService::TimeLimits limits;
    return limits;
}

QString baseUrl()
{
    QString base = BuildSettings::backendUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

QString SupabaseService::restBaseUrl()
{
    return baseUrl() + QStringLiteral("/rest/v1");
}

QString SupabaseService::devicesEndpoint()
{
    return restBaseUrl() + QStringLiteral("/devices");
}

QString SupabaseService::appVersionEndpoint()
{
    return restBaseUrl() + QStringLiteral("/app_version_control");
}

QString SupabaseService::remoteConfigEndpoint()
{
    return restBaseUrl() + QStringLiteral("/app_remote_config");
}

QString SupabaseService::realtimeWebSocketUrl()
{
    const QUrl base(baseUrl());
    const bool local = base.scheme() == QLatin1String("http") && base.host() == QLatin1String("127.0.0.1");
    QString authority = base.host();
    if (base.port() != -1)
        authority += QLatin1Char(':') + QString::number(base.port());
    return (local ? QStringLiteral("ws://") : QStringLiteral("wss://")) + authority
        + QStringLiteral("/realtime/v1/websocket?apikey=") + apiKey() + QStringLiteral("&vsn=1.0.0");
}

QString SupabaseService::apiKey()
{
    return BuildSettings::backendKey();
}

QString SupabaseService::bearerToken()
{
    return BuildSettings::backendKey();
}

QString SupabaseService::encodeComponent(const QString &value)
{
    // encodeURIComponent leaves these marks as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "!*'()"));
}

QList<QPair<QByteArray, QByteArray>> SupabaseService::defaultHeaders(const QString &prefer)
{
    QList<QPair<QByteArray, QByteArray>> headers{
        {"apikey", apiKey().toUtf8()},
        {"Authorization", "Bearer " + bearerToken().toUtf8()},
        {"Accept", "application/json"},
        {"Content-Type", "application/json; charset=utf-8"},
    };
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer.toUtf8()});
    return headers;
}

std::optional<QJsonValue> SupabaseService::_tryDecodeJson(const QByteArray &bytes)
{
    const std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // QJsonDocument reads only arrays and objects: a top-level text, number or
    // boolean is read as the one element of an array.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray("[") + trimmed.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

QCoro::Task<SupabaseHttpResponse> SupabaseService::sendRequest(QString method, QString url,
                                                               std::optional<JsonBody> body, QString prefer)
{
    BackendHttpRequest request;
    request.method = method.toUpper().toLatin1();
    request.url = QUrl(url, QUrl::StrictMode);
    request.headers = defaultHeaders(prefer);
    if (body)
        request.body = body->toJson();
    request.connectLimit = timeLimits().connect;
    request.headLimit = timeLimits().head;
    request.stallLimit = timeLimits().stall;

    const BackendHttpReply reply = co_await BackendHttp::send(std::move(request));
    if (reply.status == 0)
        co_return SupabaseHttpResponse{};
    if (!strictUtf8(reply.body))
        co_return SupabaseHttpResponse{}; // malformed UTF-8 fails the request
    co_return SupabaseHttpResponse{reply.status, _tryDecodeJson(reply.body)};
}

QCoro::Task<std::optional<QJsonValue>> SupabaseService::get(QString url)
{
    const SupabaseHttpResponse response = co_await sendRequest(QStringLiteral("GET"), std::move(url));
    if (!isSuccess(response.statusCode))
        co_return std::nullopt;
    co_return response.body;
}

QCoro::Task<bool> SupabaseService::post(QString url, JsonBody body, QString prefer)
{
    const SupabaseHttpResponse response =
        co_await sendRequest(QStringLiteral("POST"), std::move(url), std::move(body), std::move(prefer));
    co_return isSuccess(response.statusCode);
}

QCoro::Task<bool> SupabaseService::patch(QString url, JsonBody body)
{
    const SupabaseHttpResponse response = co_await sendRequest(QStringLiteral("PATCH"), std::move(url),
                                                               std::move(body), QStringLiteral("return=minimal"));
    co_return isSuccess(response.statusCode);
}

void SupabaseService::setTimeLimitsForTesting(TimeLimits limits)
{
    timeLimits() = limits;
}
