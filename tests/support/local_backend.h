#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace TestSupport {

class ScopedEnv;

// The backend stand-in (local_backend/server.py) for one test: started on a
// free port with its own key and admin token, every backend setting pointed
// at it while it lives. It stops with the test process (its standard input
// closes).
class LocalBackend
{
public:
    LocalBackend();
    ~LocalBackend();
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString baseUrl() const;
    QString key() const { return m_key; }

    struct Reply
    {
        int status = 0;
        QJsonValue body;
    };
    // One admin API call (path after "/__admin/"), waited for in a local loop.
    Reply admin(const QByteArray &method, const QString &path, const QJsonValue &body = {});
    Reply adminRaw(const QByteArray &method, const QString &path, const QByteArray &body);

    // The raw log, filtered as the admin API filters it ("kind=http&method=POST").
    QJsonArray log(const QString &query = {});
    // The logged requests of one method and path.
    QJsonArray requests(const QString &method, const QString &path);
    QJsonArray rows(const QString &table);
    // Adds one fault (see the stand-in's admin API).
    void fault(const QJsonObject &fault);

private:
    QProcess m_process;
    int m_port = 0;
    QString m_key;
    QString m_token;
    QList<std::shared_ptr<ScopedEnv>> m_env;
};

} // namespace TestSupport
