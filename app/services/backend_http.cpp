#include "services/backend_http.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

QNetworkAccessManager *manager()
{
    // A child of the application, so it never outlives the event loop it works on.
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        instance->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return instance;
}

// Aborts the reply when one of its limits runs out, and remembers that it did.
// A child of the reply, so its handlers end with it.
class ReplyLimits : public QObject
{
public:
    ReplyLimits(QNetworkReply *reply, const BackendHttpRequest &request) : QObject(reply), m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, this, [this, reply] {
            m_expired = true;
            reply->abort();
        });
        m_timer->start(request.connectLimit);
        const auto head = request.headLimit;
        const auto stall = request.stallLimit;
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this, head] {
            if (!m_headSeen)
                m_timer->start(head);
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, stall] {
            m_headSeen = true;
            m_timer->start(stall);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this, stall] {
            if (m_headSeen)
                m_timer->start(stall);
        });
        QObject::connect(reply, &QNetworkReply::finished, m_timer, &QTimer::stop);
    }

    bool expired() const { return m_expired; }

private:
    QTimer *m_timer;
    bool m_headSeen = false;
    bool m_expired = false;
};

// Errors that come with a status the server sent (404, 500, ...), as opposed
// to a failed transport, a broken reply or a proxy.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

} // namespace

bool BackendHttp::isAllowedAddress(const QUrl &url, bool plainHttpAllowed)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && (plainHttpAllowed || url.host() == QLatin1String("127.0.0.1"));
}

QCoro::Task<BackendHttpReply> BackendHttp::send(BackendHttpRequest request)
{
    if (!isAllowedAddress(request.url, request.plainHttpAllowed))
        co_return BackendHttpReply{};

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = request.body
        ? manager()->sendCustomRequest(networkRequest, request.method, *request.body)
        : manager()->sendCustomRequest(networkRequest, request.method);
    const auto *limits = new ReplyLimits(reply, request);
    co_await reply;
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (limits->expired() || !status.isValid() || (error != QNetworkReply::NoError && !isHttpStatusError(error)))
        co_return BackendHttpReply{};
    co_return BackendHttpReply{status.toInt(), reply->readAll()};
}
