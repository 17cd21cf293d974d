// The home screen's status badges follow the main download page's download
// as it starts and pauses, over the real download road and the fake engine.

#include "kit/app_glass_dialog.h"
#include "shell/app_navigation_drawer.h"
#include "kit/app_navigator.h"
#include "services/download_pipeline_services.h"
#include "services/download_service.h"
#include "fake_engine_scenario.h"
#include "home/home_download_view.h"
#include "home/home_download_view_state.h"
#include "home/home_screen.h"
#include "home/home_screen_chrome.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The page is given this link and the scripted progress event repeats it, so both name the same
// download.
const QString kLink = QStringLiteral("https://media.test/clip.mp4");

// Builds one successful answer for the scenario, with its delay beside the reply. Only the pause
// result below passes a delay, 50.
QJsonObject reply(const QJsonObject &result, int afterMs = 0)
{
    return QJsonObject{{"afterMs", afterMs}, {"reply", QJsonObject{{"ok", true}, {"result", result}}}};
}

} // namespace

// One case carries a single download from the confirm dialog to the pause, so each check builds on
// the state the step before it left.
class TestHomeScreenDownloadStatus : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Keeps the event loop running while it polls and gives up with false after 20 seconds, so
    // callers wrap it in QVERIFY.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 20000); }

private slots:
    void badgesFollowTheDownload()
    {
        const QJsonObject info{{"title", "Clip"}, {"platform", "Web"}, {"duration", 12}, {"file_size", "1.0 MB"}};
        const QJsonObject progress{{"progress", QJsonObject{{"url", kLink}, {"progress", 0.4}, {"percent", "40.0%"},
                                                             {"speed", "1.0 MB/s"}, {"eta", "00:05"}}}};
        const QJsonObject paused{{"status", "PAUSED"}, {"title", "Clip"}, {"downloaded", 4000}, {"total", 10000}};
        // Three scripted requests in order: the media details, the download, then an empty result.
        // The download's row reports 40 % and then holds until pauseDownload arrives, so the first
        // badge checks cannot race with the end of the download.
        const QJsonArray requests{QJsonArray{reply(info)},
                                  QJsonArray{progress, QJsonObject{{"waitFor", "pauseDownload"}}, reply(paused, 50)},
                                  QJsonArray{reply(QJsonObject{})}};
        // The Telegram page's sign-in check at start takes no place in the order.
        FakeEngineScenario scenario(QJsonObject{{"requests", requests}, {"unordered", QJsonArray{"tgCheckAuth"}}});
        // The temporary folder and the storage reset come before the screen is built, so it does
        // not start from earlier state.
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        // Answers false at once, so no repair attempt runs inside the test.
        DownloadPipelineServices::current().attemptSelfHeal = []() -> QCoro::Task<bool> { co_return false; };

        auto *nav = new AppNavigator;
        nav->setLayoutDirection(Qt::RightToLeft);
        nav->setDurations({0, 0, 0});
        nav->resize(700, 800);
        auto *home = new HomeScreen;
        nav->push(home);
        nav->show();
        HomeDownloadViewState *state = home->downloadView()->state();
        QVERIFY(!home->sidebar()->entryFor(12)->badge());

        state->setUrlAndDownload(kLink);
        QWidget *confirm = nullptr;
        QVERIFY(waitFor([&] {
            auto *dialog = nav->topRoute() ? qobject_cast<AppGlassDialog *>(nav->topRoute()->content()) : nullptr;
            // The dialog appears some time after the call, so every poll looks at the top route
            // again; a missing route, dialog or button gives null and the wait goes on.
            return (confirm = dialog ? dialog->findChild<QWidget *>("confirmButton") : nullptr) != nullptr;
        }));
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        // The percentage shows that the progress event has reached the page, which must come
        // before the badge is dereferenced.
        QVERIFY(waitFor([&] { return state->fields().percentText == QStringLiteral("40.0%"); }));
        QCOMPARE(home->sidebar()->entryFor(12)->badge()->text, QStringLiteral("جارٍ"));

        QTest::mouseClick(home->appBar()->menuButton(), Qt::LeftButton);
        AppNavigationDrawer *drawer = home->openedDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->shownBadge(12)->text, QStringLiteral("جارٍ..."));

        // The open drawer and the sidebar change with the page, without a redraw of the home screen.
        state->pauseDownload();
        // The drawer opened before the pause is read again below, so that same object must have
        // changed its text.
        QVERIFY(waitFor([&] { return state->fields().isPaused; }));
        QCOMPARE(drawer->shownBadge(12)->text, QStringLiteral("موقوف"));
        QCOMPARE(home->sidebar()->entryFor(12)->badge()->text, QStringLiteral("موقوف"));

        // The widgets go first, then the engine is shut down and waited for, while the scenario
        // and the temporary folder still exist.
        delete nav;
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
    }
};

VELMO_TEST_MAIN(TestHomeScreenDownloadStatus)
#include "tst_home_screen_download_status.moc"
