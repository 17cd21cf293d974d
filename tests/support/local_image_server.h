/*
 * Answers image requests from a table in memory, all on the thread that owns the object, so the
 * event loop must run for a request to be served. Each connection carries one request: read()
 * gathers it until the blank line, records it, and then holds it, sends the stored bytes or sends
 * a 404. Paths are compared as whole request targets, query included, so serve(), hold() and url()
 * must be given the same text.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A plain HTTP server on 127.0.0.1 (a free port) for image previews: it
// answers the paths it was given and 404 otherwise, and keeps each request's
// path and headers. A path may be held unanswered to keep its image loading.
class LocalImageServer : public QObject
{
public:
    struct Seen
    {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };

    LocalImageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket then lives as long as this object, which keeps a held connection
                // open.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        // Port 0 lets the system pick a free one; url() asks the server for the number it got.
        m_server.listen(localHost(), 0);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    void serve(const QByteArray &path, const QByteArray &body, const QByteArray &type = "image/png")
    {
        // Serving a path again replaces its earlier content, also for later requests of the same
        // link.
        m_files.insert(path, {body, type});
    }
    void serveImage(const QByteArray &path, const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        serve(path, bytes);
    }
    // Holding is checked before the table, so a held path gets no answer even if it was never
    // served. It affects requests that arrive after this call.
    void hold(const QByteArray &path) { m_held.append(path); }

    const QList<Seen> &requests() const { return m_requests; }

    static QImage sample(QSize size, QColor top, QColor bottom)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            // Runs from 0 at the top row to 1 at the bottom: in an image 101 px high, row 25 has
            // 0.25 and takes three quarters of the top colour. The lower bound of 1 avoids a
            // division by zero for a single row.
            const qreal t = qreal(y) / qMax(1, size.height() - 1);
            const QColor c = QColor::fromRgbF(top.redF() * (1 - t) + bottom.redF() * t,
                                              top.greenF() * (1 - t) + bottom.greenF() * t,
                                              top.blueF() * (1 - t) + bottom.blueF() * t);
            // Squares of 40 px alternate: pixel (0, 0) sums to 0 and is lightened, while (50, 10)
            // sums to 1 and keeps the row's colour.
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, ((x / 40 + y / 40) % 2) ? c : c.lighter(115));
        }
        return image;
    }

private:
    static QHostAddress localHost() { return QHostAddress(QHostAddress::LocalHost); }

    void read(QTcpSocket *socket)
    {
        // TCP may split a request at any byte, so what has come so far is kept for each socket
        // until the headers are complete.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        Seen seen;
        // "GET /a.png HTTP/1.1" yields "/a.png". A malformed line yields an empty path instead of
        // an index error.
        seen.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                seen.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // Recorded before the answer is chosen, so held and unknown paths are listed too.
        m_requests.append(seen);
        // This ends the life of what the reference pending names, so it must not be used below.
        m_pending.remove(socket);
        if (m_held.contains(seen.path))
            return;
        const auto file = m_files.constFind(seen.path);
        QByteArray response;
        if (file == m_files.cend()) {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            response = "HTTP/1.1 200 OK\r\nContent-Type: " + file->second + "\r\nContent-Length: " +
                       QByteArray::number(file->first.size()) + "\r\nConnection: close\r\n\r\n" + file->first;
        }
        socket->write(response);
        // Qt sends the bytes still waiting before it closes the connection.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> m_files;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_held;
    QList<Seen> m_requests;
};
