#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

// One request of the backend services (REST, IP lookups). Each limit ends
// the request with status 0: connectLimit until the request has been sent,
// headLimit from then until the status and headers arrive, stallLimit for
// every pause of the body after that.
struct BackendHttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // set in this order
    std::optional<QByteArray> body;
    std::chrono::milliseconds connectLimit{6000};
    std::chrono::milliseconds headLimit{6000};
    std::chrono::milliseconds stallLimit{30000};
    bool plainHttpAllowed = false; // http to any host, not only 127.0.0.1
};

// The status and the raw body of one reply; status 0 when the request failed
// at any step (refused address, connection, a limit, a transport error).
struct BackendHttpReply
{
    int status = 0;
    QByteArray body;
};

// Requests on one network manager without cookies, cache or redirects, so
// nothing carries over from one request to the next and the key headers
// never follow a redirect to another host.
class BackendHttp
{
public:
    BackendHttp() = delete;

    static QCoro::Task<BackendHttpReply> send(BackendHttpRequest request);

    // https anywhere, http only to 127.0.0.1 (which never leaves the computer)
    // unless plain http is allowed for this address.
    static bool isAllowedAddress(const QUrl &url, bool plainHttpAllowed = false);
};
