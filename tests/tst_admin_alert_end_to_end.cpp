#include "backend/in_app_reminder_banner.h"
#include "kit/app_navigator.h"
#include "kit/app_text_block.h"
#include "platform/app_fonts.h"
#include "platform/desktop_notification_service.h"
#include "services/realtime_channel.h"
#include "shell/my_app.h"
#include "dialog_test_window.h"
#include "fake_notification_server.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>

using TestSupport::FakeNotificationServer;
using TestSupport::LocalBackend;

// An administrators' alert pushed through the backend stand-in reaches the
// running app over its realtime socket: one system notification on the
// desktop's notification server (a private session bus here) and one banner
// at the top of the app's navigator.
class TestAdminAlertEndToEnd : public QObject
{
    Q_OBJECT

    FakeNotificationServer m_notifications;
    std::unique_ptr<LocalBackend> m_backend;

    bool broadcastsJoined()
    {
        const QJsonArray sockets = m_backend->admin("GET", QStringLiteral("realtime/sockets")).body.toArray();
        for (const QJsonValue &socket : sockets)
            if (socket["open"].toBool() && socket["joins"].toArray().contains(QStringLiteral("realtime:velmo_broadcasts")))
                return true;
        return false;
    }

    int pushAlert(const QJsonObject &alert)
    {
        return m_backend->admin("POST", QStringLiteral("realtime/broadcast"), QJsonObject{{"payload", alert}})
            .body["sent"]
            .toInt();
    }

private slots:
    void initTestCase()
    {
        AppFonts::load();
        QVERIFY(m_notifications.isRunning());
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY(m_backend->isRunning());
        // Test mode keeps the socket closed and the notification unsent; the
        // socket is opened for this test, the notification sent while the
        // alerts arrive (below).
        RealtimeChannel::setEnabledInTestModeForTesting(true);
        DesktopNotificationService::instance().setTargetsForTesting(m_notifications.clientBus(),
                                                                    QStringLiteral("/nonexistent/notify-send"));
        // Long enough that a loaded machine still finds the banner.
        InAppReminderBanner::setTiming({60000, 380});
    }

    void alertBecomesANotificationAndABanner()
    {
        MyApp app;
        app.navigator()->setDurations({0, 0, 0});
        app.resize(960, 740);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The app's own start-up work creates the update service, which opens the socket.
        QTRY_VERIFY_WITH_TIMEOUT(broadcastsJoined(), 30000);

        const QString title = QStringLiteral("تنبيه من الإدارة");
        const QString body = QStringLiteral("صيانة الخادم الليلة لمدة <b>10</b> دقائق");
        {
            TestSupport::TestModeOff off;
            QCOMPARE(pushAlert({{"id", "alert-1"}, {"title", title}, {"body", body}}), 1);
            QTRY_COMPARE_WITH_TIMEOUT(m_notifications.received.size(), qsizetype(1), 20000);
        }
        const FakeNotificationServer::Received notification = m_notifications.received.first();
        QCOMPARE(notification.appName, QStringLiteral("ڤيلمو المَيديا"));
        QCOMPARE(notification.summary, title);
        QCOMPARE(notification.body, QStringLiteral("صيانة الخادم الليلة لمدة &lt;b&gt;10&lt;/b&gt; دقائق"));

        QTRY_VERIFY(InAppReminderBanner::current());
        QPointer<InAppTopBannerWidget> banner = InAppReminderBanner::current();
        QCOMPARE(banner->parentWidget(), app.navigator());
        auto *titleBlock = banner->findChild<AppTextBlock *>(QStringLiteral("bannerTitle"));
        auto *messageBlock = banner->findChild<AppTextBlock *>(QStringLiteral("bannerMessage"));
        QVERIFY(titleBlock && messageBlock);
        QCOMPARE(titleBlock->text(), title);
        QCOMPARE(messageBlock->text(), body);
        QTRY_COMPARE(banner->progress(), 1.0);
        // At its place on the navigator, under the title bar, over the home screen.
        const QRect card = banner->geometry().adjusted(12, 12, -12, -12);
        QCOMPARE(card.left(), 14);
        QCOMPARE(card.right(), app.navigator()->width() - 14 - 1);
        QCOMPARE(card.top(), 10);
        const QRect region(banner->mapTo(&app, QPoint(0, 0)), banner->size());
        QVERIFY(TestSupport::saveScreenshot(app.grab().toImage(),
                                            DialogTestWindow::screenshotPath(QStringLiteral("admin_alert_end_to_end")),
                                            region));

        // The server delivering the same alert again shows nothing; the next
        // alert proves the repeat has been handled, and replaces the banner.
        {
            TestSupport::TestModeOff off;
            QCOMPARE(pushAlert({{"id", "alert-1"}, {"title", title}, {"body", body}}), 1);
            QCOMPARE(pushAlert({{"id", "alert-2"}, {"body", QStringLiteral("تحديث الخوادم اكتمل")}}), 1);
            QTRY_COMPARE_WITH_TIMEOUT(m_notifications.received.size(), qsizetype(2), 20000);
        }
        QCOMPARE(m_notifications.received.at(1).summary, QStringLiteral("تنبيه ڤيلمو الميديا"));
        QCOMPARE(m_notifications.received.at(1).body, QStringLiteral("تحديث الخوادم اكتمل"));
        QTRY_VERIFY(InAppReminderBanner::current() && InAppReminderBanner::current() != banner);
        QCOMPARE(InAppReminderBanner::current()->content().message, QStringLiteral("تحديث الخوادم اكتمل"));
        QCOMPARE(InAppReminderBanner::current()->content().title, QStringLiteral("تنبيه ڤيلمو الميديا"));
        QTRY_VERIFY(!banner);
        InAppReminderBanner::dismiss();
    }
};

VELMO_TEST_MAIN(TestAdminAlertEndToEnd)
#include "tst_admin_alert_end_to_end.moc"
