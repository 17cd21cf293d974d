#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkReply;

// One preview image fetched from the web: only http and https addresses with
// a host are asked for, with an optional Referer (some sites refuse images
// without one), and the image is decoded straight to a fixed width so a huge
// source never sits in memory whole. It starts at once.
class NetworkImageLoader : public QObject
{
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };

    struct Request
    {
        QString address;
        std::optional<QString> referer;
        int decodeWidth = 0; // 0 keeps the source size
    };

    explicit NetworkImageLoader(Request request, QObject *parent = nullptr);
    ~NetworkImageLoader() override;

    State state() const { return m_state; }
    const QImage &image() const { return m_image; }

    static bool isFetchable(const QString &address);
    // Bodies beyond this are not images worth previewing.
    static constexpr qint64 maximumBytes = 32 * 1024 * 1024;

signals:
    // Loaded or failed; emitted once, on a later turn of the event loop.
    void finished();

private:
    void start(const Request &request);
    void fail();
    void replyFinished(int decodeWidth);

    State m_state = State::Loading;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};
