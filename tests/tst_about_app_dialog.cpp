#include "recording_shell.h"
#include "test_support.h"

#include "home/home_screen.h"
#include "home/home_screen_chrome.h"
#include "kit/app_background.h"
#include "kit/app_cards.h"
#include "kit/app_message_bar.h"
#include "kit/app_navigator.h"
#include "platform/bidi_text.h"
#include "platform/app_fonts.h"
#include "services/app_update_service.h"
#include "services/download_service.h"
#include "services/update_dialog_presenter.h"
#include "shell/about_app_dialog.h"
#include "shell/app_navigation_drawer.h"
#include "shell/settings_screen.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace {

// The update service as the About dialog sees it: a check that finds what
// the test chose, optionally held until the test lets it go.
class StandInUpdateService final : public AppUpdateService
{
public:
    enum class Answer { none, update, forcedUpdate, failure };

    StandInUpdateService() { setInstanceForTesting(this); }
    ~StandInUpdateService() override { setInstanceForTesting(nullptr); }

    QCoro::Task<AppUpdateCheckResult> checkForUpdate() override
    {
        ++checks;
        if (held) {
            QTimer release;
            release.setSingleShot(true);
            QObject::connect(&releaseAll, &QTimer::timeout, &release, [&release] { release.start(0); });
            co_await qCoro(&release, &QTimer::timeout);
        }
        AppVersionInfo info;
        info.latestVersion = QStringLiteral("2.5.0");
        switch (answer) {
        case Answer::none:
            co_return AppUpdateCheckResult{};
        case Answer::update:
            co_return AppUpdateCheckResult{info, false, true};
        case Answer::forcedUpdate:
            co_return AppUpdateCheckResult{info, true, true};
        case Answer::failure:
            throw std::runtime_error("the check failed");
        }
        co_return AppUpdateCheckResult{};
    }

    Answer answer = Answer::none;
    bool held = false;
    QTimer releaseAll; // start(0) lets held checks go
    int checks = 0;
};

// The update dialog's stand-in: what it was asked to show, and whether the
// About dialog was still open then.
class RecordingPresenter final : public UpdateDialogPresenter
{
public:
    RecordingPresenter() { AppUpdateService::setUpdateDialogPresenter(this); }
    ~RecordingPresenter() override { AppUpdateService::setUpdateDialogPresenter(nullptr); }

    void showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced) override
    {
        shown.append({context, info.latestVersion, forced, aboutOpen()});
    }

    struct Call
    {
        QPointer<QWidget> context;
        QString version;
        bool forced;
        bool aboutStillOpen;
    };
    std::function<bool()> aboutOpen;
    QList<Call> shown;
};

void click(QWidget *widget, QPoint at = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QCoreApplication::processEvents();
}

QCoro::Task<QVariant> emptyAnswers(QString method, QVariantMap)
{
    if (method == QLatin1String("getHistory"))
        co_return QStringLiteral("[]");
    co_return QVariant();
}

} // namespace

class TestAboutAppDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    AppNavigator *m_nav = nullptr;
    std::unique_ptr<StandInUpdateService> m_service;
    std::unique_ptr<RecordingPresenter> m_presenter;

    void startWindow(QWidget *page, QSize size = {960, 740})
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_nav = new AppNavigator;
        m_nav->setDurations({0, 0, 0});
        auto *background = new AppBackground(m_nav, m_window.get());
        m_nav->push(page);
        m_window->resize(size);
        background->setGeometry(QRect(QPoint(), size));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    AboutAppDialog *about() const
    {
        ModalRoute *route = m_nav ? m_nav->topRoute() : nullptr;
        return route ? qobject_cast<AboutAppDialog *>(route->content()) : nullptr;
    }

    AboutAppDialog *openAbout()
    {
        showAboutAppDialog(m_nav->topPage());
        QCoreApplication::processEvents();
        return about();
    }

    QString barMessage() const
    {
        const AppMessageBar *bar = AppMessageBar::current(m_nav);
        return bar ? bar->message() : QString();
    }

private slots:
    void initTestCase() { AppFonts::load(); }

    void init()
    {
        m_service = std::make_unique<StandInUpdateService>();
        m_presenter = std::make_unique<RecordingPresenter>();
        m_presenter->aboutOpen = [this] { return about() != nullptr; };
        qputenv("VELMO_DEVELOPER_SITE", "https://orrin.example.dev/about");
    }

    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
        m_presenter.reset();
        m_service.reset();
        DownloadService::instance().resetForTesting();
        AppUpdateService::resetForTesting();
    }

    void dialogLaysOutItsBoxAndVersion()
    {
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        QVERIFY(dialog);
        ModalRoute *route = m_nav->topRoute();
        QCOMPARE(route->options().barrierColor, QColor(0, 0, 0, 128));
        QVERIFY(route->options().barrierDismissible);
        QCOMPARE(route->options().backdropBlurSigma, 12.0);
        QCOMPARE(dialog->width(), 440);
        QVERIFY(dialog->height() <= int(740 * 0.88));
        QCOMPARE(dialog->versionChipText(), QStringLiteral("الإصدار الذهبي ") + isolatedLeftToRight("v2.0.0"));
        AppUpdateService::versionNotifier().set(QStringLiteral("2.6.0"));
        QCOMPARE(dialog->versionChipText(), QStringLiteral("الإصدار الذهبي ") + isolatedLeftToRight("v2.6.0"));
    }

    void noUpdateShowsTheGreenBarAndStays()
    {
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        click(dialog->checkUpdatesButton());
        QCOMPARE(barMessage(), QStringLiteral("جاري فحص التحديثات السحابية..."));
        QCOMPARE(AppMessageBar::current(m_nav)->backgroundColor(), QColor::fromRgba(AppMessageBar::kDefaultColor));
        // The checking bar has its second, then the answer's.
        QTRY_COMPARE_WITH_TIMEOUT(barMessage(), QStringLiteral("أنت تستخدم أحدث إصدار متاح بالفعل 🚀"), 5000);
        QCOMPARE(AppMessageBar::current(m_nav)->backgroundColor(), QColor::fromRgba(0xFF10B981));
        QCOMPARE(about(), dialog);
        QVERIFY(m_presenter->shown.isEmpty());
    }

    void foundUpdateClosesAboutThenShowsTheUpdateDialog_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("optional") << false;
        QTest::newRow("forced") << true;
    }

    void foundUpdateClosesAboutThenShowsTheUpdateDialog()
    {
        QFETCH(bool, forced);
        m_service->answer = forced ? StandInUpdateService::Answer::forcedUpdate : StandInUpdateService::Answer::update;
        startWindow(new QWidget);
        click(openAbout()->checkUpdatesButton());
        QTRY_COMPARE(m_presenter->shown.size(), 1);
        const RecordingPresenter::Call call = m_presenter->shown.first();
        QVERIFY(!call.aboutStillOpen);
        QCOMPARE(call.forced, forced);
        QCOMPARE(call.version, QStringLiteral("2.5.0"));
        QCOMPARE(call.context.data(), static_cast<QWidget *>(m_nav));
        QTRY_VERIFY(!about());
    }

    void closedDuringACheckShowsNothing()
    {
        m_service->held = true;
        m_service->answer = StandInUpdateService::Answer::update;
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        click(dialog->checkUpdatesButton());
        click(dialog->closeButton());
        QTRY_VERIFY(!about());
        m_service->releaseAll.start(0);
        // A later check of a new About dialog proves the first has ended.
        m_service->held = false;
        m_service->answer = StandInUpdateService::Answer::none;
        click(openAbout()->checkUpdatesButton());
        QTRY_COMPARE_WITH_TIMEOUT(barMessage(), QStringLiteral("أنت تستخدم أحدث إصدار متاح بالفعل 🚀"), 8000);
        QVERIFY(m_presenter->shown.isEmpty());
        QCOMPARE(AppMessageBar::pendingCount(m_nav), 0);
    }

    void failedCheckShowsTheRedBar()
    {
        m_service->answer = StandInUpdateService::Answer::failure;
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        click(dialog->checkUpdatesButton());
        QTRY_COMPARE_WITH_TIMEOUT(barMessage(), QStringLiteral("تعذر الاتصال بخادم التحديثات"), 5000);
        QCOMPARE(AppMessageBar::current(m_nav)->backgroundColor(), QColor::fromRgba(0xFFFF5252));
        QCOMPARE(about(), dialog);
    }

    void closesByBarrierRoundButtonAndCloseAction_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("barrier") << "barrier";
        QTest::newRow("round button") << "round";
        QTest::newRow("close action") << "action";
    }

    void closesByBarrierRoundButtonAndCloseAction()
    {
        QFETCH(QString, way);
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        if (way == "barrier")
            click(m_nav->topRoute(), QPoint(8, 8));
        else
            click(way == "round" ? dialog->closeButton() : dialog->closeActionButton());
        QTRY_VERIFY(!about());
    }

    void developerCardOpensTheSite()
    {
        RecordingShell shell;
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        QVERIFY(dialog->siteBar());
        const QLabel *host = dialog->siteBar()->findChild<QLabel *>(QStringLiteral("developerSiteHost"));
        QCOMPARE(host->text(), QStringLiteral("orrin.example.dev"));
        click(dialog->developerCard());
        QCOMPARE(barMessage(), QStringLiteral("جاري الانتقال إلى الموقع الرسمي للمطور: ") + isolatedLeftToRight("orrin.example.dev")
                                   + QStringLiteral(" 🌐"));
        QCOMPARE(AppMessageBar::current(m_nav)->backgroundColor(), QColor::fromRgba(0xFF7C3AED));
        QTRY_COMPARE(shell.calls, QStringList{QStringLiteral("url https://orrin.example.dev/about")});
        QCOMPARE(about(), dialog);
    }

    void noSiteMeansNoBarAndNoTap_data()
    {
        QTest::addColumn<QByteArray>("site");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not https") << QByteArray("http://orrin.example.dev");
    }

    void noSiteMeansNoBarAndNoTap()
    {
        QFETCH(QByteArray, site);
        qputenv("VELMO_DEVELOPER_SITE", site);
        RecordingShell shell;
        startWindow(new QWidget);
        AboutAppDialog *dialog = openAbout();
        QVERIFY(!dialog->siteBar());
        QVERIFY(!dialog->developerCard()->isTappable());
        click(dialog->developerCard());
        QVERIFY(shell.calls.isEmpty());
        QVERIFY(barMessage().isEmpty());
    }

    // The home screen's sidebar and narrow drawer, and a page's drawer
    // without a handler of its own.
    void opensFromTheSidebarAndTheDrawers()
    {
        DownloadService::instance().setInvokerForTesting(emptyAnswers);
        auto *home = new HomeScreen;
        startWindow(home);
        click(home->sidebar()->aboutEntry());
        QTRY_VERIFY(about());
        click(about()->closeButton());
        QTRY_VERIFY(!about());

        // Slot 9 holds the settings page.
        home->changeTab(9);
        QVERIFY(qobject_cast<SettingsScreen *>(home->currentPage()));

        m_window->resize(700, 740);
        m_nav->parentWidget()->resize(700, 740);
        QTRY_VERIFY(!home->isWideLayout());
        home->changeTab(0);
        click(home->appBar()->menuButton());
        QVERIFY(home->openedDrawer());
        click(home->openedDrawer()->aboutEntry());
        QTRY_VERIFY(about());
        QVERIFY(!m_nav->isDrawerOpen());
        click(about()->closeButton());
        QTRY_VERIFY(!about());

        home->changeTab(9);
        auto *settings = qobject_cast<SettingsScreen *>(home->currentPage());
        click(settings->menuButton());
        AppNavigationDrawer *drawer = settings->openedDrawer();
        QVERIFY(drawer);
        QVERIFY(!drawer->options().onAboutTap);
        click(drawer->aboutEntry());
        QTRY_VERIFY(about());
        QVERIFY(!m_nav->isDrawerOpen());
    }
};

VELMO_TEST_MAIN(TestAboutAppDialog)
#include "tst_about_app_dialog.moc"
