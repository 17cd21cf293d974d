#include "platform/hotfix_http_client.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

const QByteArray HotfixHttpClient::kUserAgent = QByteArrayLiteral("VelmoMedia-Hotfix/2.0");

QNetworkAccessManager *HotfixHttpClient::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(QCoreApplication::instance());
    return m_manager;
}

bool HotfixHttpClient::isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
}

namespace {

// Aborts the reply on a time-out, an oversized body or a redirect to an
// address that may not be fetched; remembers that it did.
// A child of the reply, so its handlers end with it.
class ReplyWatch : public QObject
{
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds timeLimit, qint64 maxBytes)
        : QObject(reply), m_reply(reply), m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { stop(); });
        // Connecting and the response head share twice the limit; after that
        // each stall of the body gets the limit.
        m_timer->start(timeLimit * 2);
        const auto renew = [this, timeLimit] { m_timer->start(timeLimit); };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, maxBytes, renew] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBytes)
                stop();
            else
                renew();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this, maxBytes, renew](qint64 received, qint64) {
            if (received > maxBytes)
                stop();
            else
                renew();
        });
        QObject::connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
            if (HotfixHttpClient::isAllowedAddress(target))
                emit reply->redirectAllowed();
            else
                stop();
        });
        QObject::connect(reply, &QNetworkReply::finished, m_timer, &QTimer::stop);
    }

    bool stopped() const { return m_stopped; }

private:
    void stop()
    {
        m_stopped = true;
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QTimer *m_timer;
    bool m_stopped = false;
};

} // namespace

QCoro::Task<HotfixFetchResult> HotfixHttpClient::fetch(QString address, std::chrono::milliseconds timeLimit,
                                                       qint64 maxBytes, QString etag)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isAllowedAddress(url))
        co_return HotfixFetchResult{};

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    if (!etag.isEmpty())
        request.setRawHeader("If-None-Match", etag.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply *reply = manager()->get(request);
    const auto *watch = new ReplyWatch(reply, timeLimit, maxBytes);
    co_await reply;
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch->stopped() || !status.isValid())
        co_return HotfixFetchResult{};
    HotfixFetchResult result;
    result.status = status.toInt();
    result.etag = QString::fromLatin1(reply->rawHeader("ETag"));
    if (result.succeeded() && reply->error() == QNetworkReply::NoError) {
        result.body = reply->readAll();
        if (result.body.size() > maxBytes)
            co_return HotfixFetchResult{};
    } else if (result.succeeded()) {
        // The body broke off after a good head.
        co_return HotfixFetchResult{};
    }
    co_return result;
}
