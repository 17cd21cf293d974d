#include "backend/user_stats_screen.h"
#include "kit/app_background.h"
#include "kit/app_refresh_scroll_area.h"
#include "kit/app_text_block.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "dialog_test_window.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

using TestSupport::LocalBackend;

namespace {

// The text without the bidi isolates around its left-to-right values.
QString plain(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

} // namespace

class TestUserStatsScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_id;

    void seed(LocalBackend &backend, QJsonObject row)
    {
        row.insert(QStringLiteral("id"), m_id);
        backend.admin("POST", QStringLiteral("rows/devices"), row);
    }

    static std::unique_ptr<UserStatsScreen> loadedScreen()
    {
        auto screen = std::make_unique<UserStatsScreen>();
        QSignalSpy loaded(screen.get(), &UserStatsScreen::loaded);
        if (!loaded.wait(30000))
            qWarning("the statistics page did not load");
        return screen;
    }

    static QStringList shown(const UserStatsScreen &screen)
    {
        return {plain(screen.totalDownloadsValue()->text()), plain(screen.dataSizeValue()->text()),
                plain(screen.favoriteValue()->text()), plain(screen.speedValue()->text())};
    }

private slots:
    void initTestCase()
    {
        AppFonts::load();
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        m_id = QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"))).toMap().value("id").toString();
    }

    void dataSizes_data()
    {
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1536") << 1536.0 << "1.5 GB";
        QTest::newRow("1024") << 1024.0 << "1 GB";
        QTest::newRow("900.5") << 900.5 << "900.5 MB";
        QTest::newRow("0") << 0.0 << "0 MB";
        QTest::newRow("1048576") << 1048576.0 << "1,024 GB";
    }

    void dataSizes()
    {
        QFETCH(double, megabytes);
        QFETCH(QString, text);
        QCOMPARE(UserStatsScreen::_formatDataSize(megabytes), text);
    }

    void showsTheRow()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"total_downloads", 1234}, {"total_downloaded_mb", 1536}, {"favorite_platform", "TikTok ( 3 )"},
                       {"avg_download_speed", "4.2 MB/s"},
                       {"platform_stats", "{\"TikTok\":3,\"YouTube\":2,\"Snapchat\":9,\"Other\":1}"}});
        auto screen = loadedScreen();
        QCOMPARE(shown(*screen), (QStringList{"1,234 فيديو", "1.5 GB", "TikTok ( 3 )", "4.2 MB/s"}));
        QCOMPARE(screen->platformValue("TikTok")->text(), QStringLiteral("3 فيديو"));
        QCOMPARE(screen->platformValue("YouTube")->text(), QStringLiteral("2 فيديو"));
        QCOMPARE(screen->platformValue("Telegram")->text(), QStringLiteral("0 فيديو"));
        QVERIFY(!screen->platformValue("Snapchat")); // counted, no card
        QVERIFY(screen->state().platformCounts.contains(QPair<QString, qint64>("Snapchat", 9)));
        QVERIFY(screen->state().platformCounts.contains(QPair<QString, qint64>("Other", 1)));
        // Row texts are plain text.
        QCOMPARE(screen->platformValue("TikTok")->textFormat(), Qt::PlainText);
        QCOMPARE(backend.requests("GET", "/rest/v1/devices").first().toObject().value("query").toString(),
                 QStringLiteral("id=eq.%1&select=total_downloads,total_downloaded_mb,saved_statuses_count,"
                                "favorite_platform,avg_download_speed,platform_stats,quick_downloads_count,"
                                "in_app_downloads_count").arg(m_id));
    }

    void noRowShowsTheStartValues()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        auto screen = loadedScreen();
        QCOMPARE(shown(*screen), (QStringList{"0 فيديو", "0 MB", "غير محدد", "-- MB/s"}));
        QVERIFY(!screen->state().loading);
    }

    void aBadCountIsSkipped()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"total_downloaded_mb", 1024}, {"platform_stats", QJsonObject{{"TikTok", "many"}, {"YouTube", 5.9}}}});
        auto screen = loadedScreen();
        QCOMPARE(plain(screen->dataSizeValue()->text()), QStringLiteral("1 GB"));
        QCOMPARE(screen->platformValue("TikTok")->text(), QStringLiteral("0 فيديو"));
        QCOMPARE(screen->platformValue("YouTube")->text(), QStringLiteral("5 فيديو"));
    }

    void pullToRefreshReloadsAndOfflineKeepsTheNumbers()
    {
        std::unique_ptr<UserStatsScreen> screen;
        {
            LocalBackend backend;
            QVERIFY(backend.isRunning());
            seed(backend, {{"total_downloads", 2}});
            screen = loadedScreen();
            QCOMPARE(plain(screen->totalDownloadsValue()->text()), QStringLiteral("2 فيديو"));
            screen->resize(420, 700);
            screen->show();
            QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
            seed(backend, {{"total_downloads", 3}});
            // The wheel turned up at the top of the list.
            QSignalSpy finished(screen->scrollArea(), &AppRefreshScrollArea::refreshFinished);
            QWheelEvent wheel(QPointF(100, 100), screen->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(screen->scrollArea()->viewport(), &wheel);
            QVERIFY(screen->scrollArea()->isRefreshing());
            QVERIFY(!screen->scrollArea()->refresh()); // one at a time
            QVERIFY(finished.wait(30000));
            QCOMPARE(plain(screen->totalDownloadsValue()->text()), QStringLiteral("3 فيديو"));
        }
        // The stand-in is gone: F5 refreshes, nothing changes.
        QSignalSpy finished(screen->scrollArea(), &AppRefreshScrollArea::refreshFinished);
        QTest::keyClick(screen->scrollArea(), Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCOMPARE(plain(screen->totalDownloadsValue()->text()), QStringLiteral("3 فيديو"));
    }

    void screenshot()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        seed(backend, {{"total_downloads", 128}, {"total_downloaded_mb", 5632.25},
                       {"favorite_platform", "منصة طويلة جداً باسم لا يتسع في بطاقته الصغيرة ( 99 )"},
                       {"avg_download_speed", "3.7 MB/s"},
                       {"platform_stats", QJsonObject{{"YouTube", 61}, {"TikTok", 40}, {"Instagram", 12},
                                                      {"Facebook", 6}, {"X / Twitter", 4}, {"Telegram", 3},
                                                      {"Pinterest", 2}}}});
        auto *screen = new UserStatsScreen;
        // The load may end while the window is being exposed.
        QSignalSpy loaded(screen, &UserStatsScreen::loaded);
        AppBackground background(screen);
        background.setLayoutDirection(Qt::RightToLeft);
        background.resize(520, 900);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QVERIFY(loaded.count() == 1 || loaded.wait(30000));
        DialogTestWindow::settle();
        const QImage shot = background.grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("user_stats_page"))));
        // Two platform cards a row, the seventh alone at the start (the right).
        const QLabel *youtube = screen->platformValue("YouTube");
        const QLabel *tiktok = screen->platformValue("TikTok");
        const QLabel *pinterest = screen->platformValue("Pinterest");
        const QPoint y = youtube->mapTo(screen, QPoint(0, 0));
        const QPoint t = tiktok->mapTo(screen, QPoint(0, 0));
        const QPoint p = pinterest->mapTo(screen, QPoint(0, 0));
        QCOMPARE(y.y(), t.y());
        QVERIFY(y.x() > t.x());
        QVERIFY(p.y() > y.y());
        QVERIFY(qAbs(p.x() - y.x()) < 4);
        // The long favourite is cut on one line.
        const QString favourite = screen->favoriteValue()->shownText(screen->favoriteValue()->width());
        QVERIFY(favourite.size() < screen->favoriteValue()->text().size());
        QCOMPARE(screen->favoriteValue()->width(), screen->speedValue()->width());
        QVERIFY(screen->favoriteValue()->height() < 30);
        // Not blank: the summary card is lighter than the backdrop.
        const QRect card(screen->totalDownloadsValue()->mapTo(&background, QPoint(0, 0)), QSize(40, 10));
        QVERIFY(qGray(shot.pixel(card.center())) > 10);
    }
};

VELMO_TEST_MAIN(TestUserStatsScreen)
#include "tst_user_stats_screen.moc"
