/*
 * Loads pictures from a small local server and checks the decoded size, the headers sent and the
 * ways a load can fail. Loaders start when they are constructed, and finish() waits for them to
 * leave the Loading state. One server is shared by all tests, so requests are judged by the last
 * entry or by growth in their number.
 */
#include "local_image_server.h"
#include "platform/network_image.h"
#include "test_support.h"

#include <QSignalSpy>

class TestNetworkImage : public QObject
{
    Q_OBJECT

    LocalImageServer server;

    static NetworkImageLoader::State finish(NetworkImageLoader &loader)
    {
        // The signal is awaited only while loading, since a loader that is already done would not
        // send it again. QVERIFY contains a bare return, which a function with a result cannot
        // hold, so it sits in a lambda.
        QSignalSpy finished(&loader, &NetworkImageLoader::finished);
        if (loader.state() == NetworkImageLoader::State::Loading)
            [&] { QVERIFY(finished.wait(10000)); }();
        return loader.state();
    }

private slots:
    void initTestCase()
    {
        server.serveImage("/big.png", LocalImageServer::sample({1200, 900}, Qt::red, Qt::blue));
        server.serve("/junk.png", "not an image");
    }

    void decodesAtTheRequestedWidthWithTheReferer()
    {
        NetworkImageLoader loader({server.url("/big.png"), QStringLiteral("https://www.tiktok.com/"), 420});
        QCOMPARE(finish(loader), NetworkImageLoader::State::Loaded);
        // The height follows the width in proportion: 900 * 420 / 1200 = 315.
        QCOMPARE(loader.image().size(), QSize(420, 315));
        QCOMPARE(server.requests().last().headers.value("referer"), QByteArray("https://www.tiktok.com/"));

        // A width of 0 keeps the original size, and without a referer the header is left out
        // altogether.
        NetworkImageLoader plain({server.url("/big.png"), std::nullopt, 0});
        QCOMPARE(finish(plain), NetworkImageLoader::State::Loaded);
        QCOMPARE(plain.image().size(), QSize(1200, 900));
        QVERIFY(!server.requests().last().headers.contains("referer"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("asked");
        QTest::newRow("missing") << server.url("/none.png") << true;
        QTest::newRow("not an image") << server.url("/junk.png") << true;
        QTest::newRow("a local file") << "file:///etc/hostname" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1/a.png" << false;
        QTest::newRow("no host") << "http:///a.png" << false;
        QTest::newRow("blank") << "   " << false;
    }

    void failures()
    {
        QFETCH(QString, address);
        QFETCH(bool, asked);
        const qsizetype before = server.requests().size();
        NetworkImageLoader loader({address, std::nullopt, 420});
        // Even an address that is refused starts as Loading and fails later, so a caller has time
        // to connect.
        QCOMPARE(loader.state(), NetworkImageLoader::State::Loading);
        QCOMPARE(finish(loader), NetworkImageLoader::State::Failed);
        QVERIFY(loader.image().isNull());
        // Refused addresses must never reach the server, while a failed download has to have asked
        // it.
        QCOMPARE(server.requests().size() > before, asked);
    }
};

VELMO_TEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
