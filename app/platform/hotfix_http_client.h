#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// One answer of the hotfix servers. Status 0 stands for any failure before an
// answer (bad or refused address, network error, time-out, size cap).
struct HotfixFetchResult
{
    QByteArray body;  // only for a status from 200 to 299
    QString etag;
    int status = 0;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

// The GET requests of the hotfix service. What it fetches is code the engine
// runs, so: TLS is verified, only https is fetched (plain http only to
// 127.0.0.1, which never leaves the computer), redirects must pass the same
// rule, and every body is size-capped.
class HotfixHttpClient
{
public:
    static const QByteArray kUserAgent;

    // `timeLimit` applies to connecting plus receiving the response head, and
    // then to every stall of the body. `etag`, when given, is sent as If-None-Match.
    QCoro::Task<HotfixFetchResult> fetch(QString address, std::chrono::milliseconds timeLimit, qint64 maxBytes,
                                         QString etag = {});

    static bool isAllowedAddress(const QUrl &url);

private:
    QNetworkAccessManager *manager();

    // Made on first use as a child of the application, so it never outlives
    // the event loop it works on.
    QPointer<QNetworkAccessManager> m_manager;
};
