/*
 * Downloads one image and decodes it, ending in a single finished signal. The constructor starts
 * the request on a network manager shared by all loaders; a refused address goes to fail, any
 * other outcome passes through replyFinished, which sets the state and image before it emits.
 */
#include "platform/network_image.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

QNetworkAccessManager *network()
{
    static QPointer<QNetworkAccessManager> manager;
    // The application object owns the manager, and the QPointer turns null when it is deleted.
    if (!manager)
        manager = new QNetworkAccessManager(qApp);
    return manager;
}

constexpr int kTransferTimeoutMs = 30000;

} // namespace

NetworkImageLoader::NetworkImageLoader(Request request, QObject *parent) : QObject(parent)
{
    start(request);
}

NetworkImageLoader::~NetworkImageLoader()
{
    if (m_reply) {
        // Aborting a running reply emits finished at once, so disconnecting first keeps
        // replyFinished from running on a loader being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool NetworkImageLoader::isFetchable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void NetworkImageLoader::start(const Request &request)
{
    if (!isFetchable(request.address)) {
        // Put off to the event loop, because the constructor is still running and nobody can have
        // connected to finished yet.
        QTimer::singleShot(0, this, &NetworkImageLoader::fail);
        return;
    }
    QNetworkRequest networkRequest(QUrl(request.address.trimmed()));
    // Redirects may not leave http and https, nor go from https to http.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setTransferTimeout(kTransferTimeoutMs);
    if (request.referer)
        networkRequest.setRawHeader("Referer", request.referer->toUtf8());
    m_reply = network()->get(networkRequest);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length, so the received bytes are checked too.
        // The abort leads to replyFinished with an error.
        if ((received > maximumBytes || total > maximumBytes) && m_reply)
            m_reply->abort();
    });
    const int width = request.decodeWidth;
    connect(m_reply, &QNetworkReply::finished, this, [this, width] { replyFinished(width); });
}

void NetworkImageLoader::fail()
{
    m_state = State::Failed;
    emit finished();
}

void NetworkImageLoader::replyFinished(int decodeWidth)
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QUrl finalUrl = reply->url();
    // Redirects can change the address, so the final one has to pass the same test as the first.
    if (reply->error() != QNetworkReply::NoError || !isFetchable(finalUrl.toString())) {
        fail();
        return;
    }
    QByteArray bytes = reply->readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize source = reader.size();
    if (decodeWidth > 0 && source.isValid() && source.width() > 0) {
        // Keeps the proportions: 4000 by 3000 at width 400 gives height 300. A very flat source,
        // 5000 by 3 at width 200, would round to 0 and is raised to 1.
        const int height = qMax(1, qRound(double(source.height()) * decodeWidth / source.width()));
        reader.setScaledSize(QSize(decodeWidth, height));
    }
    m_image = reader.read();
    m_state = m_image.isNull() ? State::Failed : State::Loaded;
    emit finished();
}
