/*
 * Checks how notification texts are escaped and how they are delivered. Some tests look only at
 * strings: the XML escaping, the Windows toast script and its encoded form. The others run show()
 * on the shared service after redirecting its targets to the fake server's bus or to a small shell
 * script, then compare what arrived there. Those targets outlive a test, so each test that calls
 * show() sets them first.
 */
#include "platform/desktop_notification_service.h"
#include "fake_notification_server.h"
#include "test_support.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>

using TestSupport::FakeNotificationServer;
using TestSupport::ScopedEnv;

class TestDesktopNotificationService : public QObject
{
    Q_OBJECT

    FakeNotificationServer m_server;
    QTemporaryDir m_dir;
    DesktopNotificationService &service = DesktopNotificationService::instance();

    QDBusConnection clientBus() const { return m_server.clientBus(); }

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    // The server lives as long as the test object, so earlier notifications would otherwise spoil
    // the size checks and the fixed indexes into received.
    void init() { m_server.received.clear(); }

    void escapingOnce()
    {
        QCOMPARE(DesktopNotificationService::xmlEscape("& < > \" '"), QString("&amp; &lt; &gt; &quot; &apos;"));
        // Text that already looks like an entity is escaped again, so the reader sees the four
        // characters &lt; and not a bare <.
        QCOMPARE(DesktopNotificationService::xmlEscape("&lt;"), QString("&amp;lt;"));
    }

    void windowsToastCarriesTheTextsLiterally()
    {
        // The title holds '@, which would end a PowerShell here-string at the start of a line.
        // Escaping turns the apostrophe into &apos;, while $(...) may stay as it is because a
        // single-quoted here-string expands nothing.
        const QString script = DesktopNotificationService::toastScript("T'@x", "& < > \" ' $(Remove-Item C:\\x)");
        QVERIFY(script.contains("      <text>T&apos;@x</text>\n"));
        QVERIFY(script.contains("      <text>&amp; &lt; &gt; &quot; &apos; $(Remove-Item C:\\x)</text>\n"));
        QVERIFY(script.contains("$xml.LoadXml(@'\n<toast duration=\"short\">\n  <visual>\n"));
        QCOMPARE(script.count("'@"), 1); // only the here-string's own end
        QVERIFY(script.endsWith("CreateToastNotifier($appId).Show($toast)\n"));

        // The encoded form is Base64 over UTF-16 without a byte order mark, hence exactly two
        // bytes for each QChar of the script.
        const QByteArray decoded = QByteArray::fromBase64(DesktopNotificationService::encodedCommand(script).toLatin1());
        QCOMPARE(decoded.size(), script.size() * 2);
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(decoded.constData()), decoded.size() / 2),
                 script);
        QCOMPARE(decoded.at(0), '$'); // low byte first
        QCOMPARE(decoded.at(1), '\0');
    }

    void testModeShowsNothing()
    {
        service.setTargetsForTesting(clientBus(), m_dir.filePath("no-notify-send"));
        // Test mode still reports success, so the result alone cannot tell whether something was
        // sent.
        QVERIFY(QCoro::waitFor(service.show("body", "title")));
        {
            // A later notification, sent with test mode off, arrives alone: the first sent nothing.
            ScopedEnv testMode("VELMO_TEST_MODE", std::nullopt);
            QVERIFY(QCoro::waitFor(service.show("later", "title")));
        }
        // Delivery may lag behind show(), so the test polls. An exact size of 1 also catches a
        // late arrival of the first notification.
        QTRY_COMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received[0].body, QString("later"));
    }

    void notifiesOverTheSessionBus()
    {
        ScopedEnv testMode("VELMO_TEST_MODE", std::nullopt);
        service.setTargetsForTesting(clientBus(), m_dir.filePath("no-notify-send"));
        // The file would exist only if a shell had run the $(touch ...) inside the body.
        const QString marker = m_dir.filePath("ran");
        const QString body = "  a & <b>$(touch " + marker + ")</b>  ";
        // The body comes first and the title second. A title of blanks is replaced by the
        // application name, and the outer spaces of the body are trimmed before it is shown.
        QVERIFY(QCoro::waitFor(service.show(body, "   ")));
        QTRY_COMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received[0].summary, QString("ڤيلمو المَيديا"));
        QCOMPARE(m_server.received[0].body, "a &amp; &lt;b&gt;$(touch " + marker + ")&lt;/b&gt;");
        QCOMPARE(m_server.received[0].appName, QString("ڤيلمو المَيديا"));

        QVERIFY(QCoro::waitFor(service.show("", " Title ")));
        QTRY_COMPARE(m_server.received.size(), 2);
        QCOMPARE(m_server.received[1].summary, QString("Title"));
        QVERIFY(!QFile::exists(marker));
    }

    void fallsBackToNotifySend()
    {
        ScopedEnv testMode("VELMO_TEST_MODE", std::nullopt);
        const QString log = m_dir.filePath("notify-send.log");
        const QString fake = m_dir.filePath("bin/notify-send");
        // The script logs one argument per line. Writing to a .tmp file and renaming it means that
        // the log, once it exists, is complete and can be read at once.
        QVERIFY(TestSupport::writeShellScript(fake, "for a; do printf '%s\\n' \"$a\"; done > '" + log.toUtf8() + ".tmp'\n"
                                                    "mv '" + log.toUtf8() + ".tmp' '" + log.toUtf8() + "'"));
        const QDBusConnection noBus = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "velmo-no-bus");
        QVERIFY(!noBus.isConnected());
        service.setTargetsForTesting(noBus, fake);
        // With the bus disconnected the message goes to the script. A title of -t would look like
        // an option to notify-send, which is why -- has to precede it in the arguments checked
        // below.
        QVERIFY(QCoro::waitFor(service.show("x < y; $(id)", "-t")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QString("--\n-t\nx &lt; y; $(id)\n"));

        // With neither a bus nor a program to start, show() reports false.
        service.setTargetsForTesting(noBus, m_dir.filePath("missing/notify-send"));
        QVERIFY(!QCoro::waitFor(service.show("b", "t")));
    }
};

VELMO_TEST_MAIN(TestDesktopNotificationService)
#include "tst_desktop_notification_service.moc"
