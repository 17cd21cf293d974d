#include "local_backend.h"

#include "test_support.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace TestSupport {

namespace {

QString randomKey()
{
    // The publishable key's form: a 15-character prefix and 31 characters.
    const QString hex = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
    // Two ids give 64 hex digits, of which the first 31 are used.
    return QStringLiteral("sb_publishable_") + hex.left(31);
}

} // namespace

LocalBackend::LocalBackend() : m_key(randomKey()), m_token(QUuid::createUuid().toString(QUuid::Id128))
{
    // Keeps error output apart from standard output, whose first line is parsed as JSON. It is
    // also what the warning below prints.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {sourceDir() + QStringLiteral("/local_backend/server.py"), QStringLiteral("--key"), m_key,
                     QStringLiteral("--admin-token"), m_token, QStringLiteral("--exit-with-stdin")});
    const QDeadlineTimer deadline(60000); // a loaded machine may be slow to start Python
    QByteArray first;
    // The line may arrive in pieces, so they are collected until a newline is seen. The loop also
    // ends when the time is up or the process has stopped.
    while (!first.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        first += m_process.readAllStandardOutput();
    }
    const QJsonObject line = QJsonDocument::fromJson(first.left(first.indexOf('\n'))).object();
    // A missing or unreadable line gives port 0. Then isRunning() is false and no setting has been
    // changed.
    m_port = line.value(QStringLiteral("port")).toInt();
    if (m_port <= 0) {
        qWarning() << "the backend stand-in did not start:" << m_process.readAllStandardError();
        return;
    }
    const QByteArray base = baseUrl().toUtf8();
    const QList<std::pair<const char *, QByteArray>> settings{
        {"VELMO_BACKEND_URL", base},
        {"VELMO_BACKEND_KEY", m_key.toUtf8()},
        {"VELMO_UPDATE_HOST", base},
        {"VELMO_FALLBACK_CONFIG_URL", base + "/app_config.json"},
        {"VELMO_DOWNLOAD_HOST", base + "/files"},
        {"VELMO_IP_SERVICE_1", base + "/ip/1"},
        {"VELMO_IP_SERVICE_2", base + "/ip/2"},
        {"VELMO_IP_SERVICE_3", base + "/ip/3"},
        {"VELMO_IP_SERVICE_4", base + "/ip/4"},
    };
    for (const auto &[name, value] : settings)
        m_env.append(std::make_shared<ScopedEnv>(name, value));
}

LocalBackend::~LocalBackend()
{
    // The settings are dropped while the server is still up, before it is told to stop.
    m_env.clear();
    if (m_process.state() != QProcess::NotRunning) {
        // The server was started with --exit-with-stdin, so closing its input asks it to end. It
        // is killed only if it has not done so within 10 seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString LocalBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

LocalBackend::Reply LocalBackend::adminRaw(const QByteArray &method, const QString &path, const QByteArray &body)
{
    // One manager serves all instances and belongs to the application object, which must therefore
    // exist before the first call.
    static QNetworkAccessManager *manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(QUrl(baseUrl() + QStringLiteral("/__admin/") + path));
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = manager->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Other events of the test are handled during this wait too, so slots and timers may run
    // before the call returns. The finished signal also comes after a network error.
    loop.exec();
    Reply result;
    // Without an HTTP response, as when the connection is refused, the attribute is missing and
    // the status is 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray text = reply->readAll();
    reply->deleteLater();
    if (!text.trimmed().isEmpty()) {
        // The brackets let a bare value through, as a JSON document here must be an array or
        // object: true is parsed as [true] and taken out again. An empty reply skips this and
        // leaves the body null.
        const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]");
        result.body = document.array().first();
    }
    return result;
}

LocalBackend::Reply LocalBackend::admin(const QByteArray &method, const QString &path, const QJsonValue &body)
{
    QByteArray text;
    // Only an undefined value sends an empty body; a null is sent as the text null. The value is
    // written inside an array and the outer brackets are cut off, so ["a"] becomes "a".
    if (!body.isUndefined()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        text = wrapped.mid(1, wrapped.size() - 2);
    }
    return adminRaw(method, path, text);
}

QJsonArray LocalBackend::log(const QString &query)
{
    return admin("GET", QStringLiteral("log") + (query.isEmpty() ? QString() : QStringLiteral("?") + query)).body.toArray();
}

QJsonArray LocalBackend::requests(const QString &method, const QString &path)
{
    // Both values go into the query as they stand, so they must already be in URL form.
    return log(QStringLiteral("kind=http&method=%1&path=%2").arg(method, path));
}

QJsonArray LocalBackend::rows(const QString &table)
{
    // A reply that is not an array gives an empty list, so no rows can also mean that the call
    // failed.
    return admin("GET", QStringLiteral("rows/") + table).body.toArray();
}

void LocalBackend::fault(const QJsonObject &fault)
{
    admin("POST", QStringLiteral("faults"), fault);
}

} // namespace TestSupport
