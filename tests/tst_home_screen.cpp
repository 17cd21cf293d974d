/*
 * Runs a complete home screen inside a navigator and checks its layout, page changes, back
 * handling, history reloads and share targets. The service calls go to a fake bridge, which
 * records each call and gives scripted answers, so most tests set an answer, start the screen and
 * then count calls or read the screen's state. Time comes from a counter that the tests move
 * forward by hand. The requested tab and the service are shared by the whole process, so they are
 * reset around each test.
 */
#include "shell/app_navigation_drawer.h"
#include "kit/app_destination.h"
#include "kit/app_dialogs.h"
#include "kit/app_navigator.h"
#include "kit/app_toast.h"
#include "kit/navigation_entry.h"
#include "platform/detached_task.h"
#include "services/download_service.h"
#include "library/history_screen.h"
#include "home/home_screen.h"
#include "home/home_screen_chrome.h"
#include "home/home_download_view.h"
#include "home/latest_download_card.h"
#include "kit/desktop_file_actions_bar.h"
#include "fake_engine_scenario.h"
#include "platform/platform_bridge.h"
#include "telegram/telegram_screen.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

namespace {

// The stored share-target selections as the bridge answers them: each list
// is the JSON text of a list of {"package"} objects.
QString prefsJson(const QString &notif, const QString &inApp)
{
    // The lists are nested as text inside the outer object, so readers must parse twice. An empty
    // argument still writes its key, with an empty text as value, which differs from "[]", the
    // text of an empty list.
    const QJsonObject object{{"notifApps", notif}, {"inAppApps", inApp}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// {"a"} becomes the text [{"package":"a"}].
QString packagesJson(const QStringList &packages)
{
    QJsonArray entries;
    for (const QString &package : packages)
        entries.append(QJsonObject{{"package", package}});
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// The bridge as the home screen's service calls see it: scripted answers and
// a record of the calls.
struct FakeBridge
{
    // Holds one entry per call, in order and with repeats, so counting a name gives the number of
    // loads or writes.
    QStringList calls;
    QVariantMap lastArguments; // by method
    // The history is passed as JSON text, not as a list value, and starts out empty.
    QString history = QStringLiteral("[]");
    QString sharePreferences = prefsJson({}, {});
};

// The method and arguments are taken by value because a coroutine can outlive the expressions it
// was called with. The bridge is only a pointer and must outlive the call, which the test object's
// member does.
QCoro::Task<QVariant> answer(FakeBridge *bridge, QString method, QVariantMap arguments)
{
    bridge->calls.append(method);
    bridge->lastArguments.insert(method, arguments);
    if (method == QLatin1String("getHistory"))
        co_return bridge->history;
    if (method == QLatin1String("getShareAppsPreferences"))
        co_return bridge->sharePreferences;
    // Writes report success, so the screen sees its share selections as stored.
    if (method.startsWith(QLatin1String("update")))
        co_return true;
    // Everything else, openFile among them, gets an invalid QVariant. The test of a failed open
    // depends on this.
    co_return QVariant();
}

// The order of the titles is the order of the entries, and the first one is what the screen treats
// as newest. The title "gone" gets the path "/d/gone.mp4".
QString historyJson(const QStringList &titles)
{
    QJsonArray entries;
    for (const QString &title : titles)
        entries.append(QJsonObject{{"title", title}, {"path", "/d/" + title + ".mp4"}});
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// Reads back what the last call of a method asked to store. A method that was not called gives an
// empty list, so check the call count as well before trusting an empty result.
QStringList storedPackages(const FakeBridge &bridge, const QString &method)
{
    QStringList packages;
    const QJsonArray entries = QJsonDocument::fromJson(bridge.lastArguments.value(method).toMap().value("apps").toString().toUtf8()).array();
    for (const QJsonValue &entry : entries)
        packages.append(entry.toObject().value("package").toString());
    return packages;
}

} // namespace

class TestHomeScreen : public QObject
{
    Q_OBJECT

    FakeBridge m_bridge;
    // Deleted in cleanup(). A pushed screen belongs to the navigator and goes with it.
    AppNavigator *m_nav = nullptr;
    // Becomes null by itself once the screen is destroyed, which is how cleanup() notices a screen
    // left alive.
    QPointer<HomeScreen> m_home;
    // The time the screen reads, in microseconds, so 2'000'000 is two seconds.
    qint64 m_nowUs = 0;

    // The default width of 960 lies above the limit of 880 and gives the layout with the sidebar;
    // tests of the narrow layout pass their own width.
    void startHome(int width = 960)
    {
        m_nav = new AppNavigator;
        m_nav->setLayoutDirection(Qt::RightToLeft);
        // Without durations the transitions do not hold up the checks that follow.
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(width, 704);
        m_home = new HomeScreen;
        m_nav->push(m_home);
        m_nav->show();
        // The fake records a call before it answers, so seeing both names does not yet mean the
        // answers were used. The event round below gives the screen the chance to take them in.
        QTRY_VERIFY(m_bridge.calls.contains("getShareAppsPreferences") && m_bridge.calls.contains("getHistory"));
        QCoreApplication::processEvents();
    }

    // Tests compare this with an earlier reading, since starting the screen already loads the
    // history.
    int historyLoads() const { return int(m_bridge.calls.count("getHistory")); }

    // Back on the desktop: Alt+Left (the mouse back button does the same).
    void back() { pressKey(Qt::Key_Left, Qt::AltModifier); }
    void escape() { pressKey(Qt::Key_Escape, Qt::NoModifier); }

    // The event is sent straight to the navigator, so the result does not depend on which widget
    // has the focus. sendEvent() does not take ownership, so the event can live on the stack.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(m_nav, &press);
        QCoreApplication::processEvents();
    }

    // Finds the toasts below the navigator that still exist, so a second hint is seen as a list of
    // two.
    QStringList toasts() const
    {
        QStringList messages;
        for (const AppToast *toast : m_nav->findChildren<AppToast *>())
            messages.append(toast->message());
        return messages;
    }

private slots:
    void initTestCase()
    {
        // Set once for the whole run. The lambda reads the field at each call, so a test moves
        // time on by changing m_nowUs.
        HomeScreen::setClockForTesting([this] { return m_nowUs; });
    }

    void init()
    {
        m_bridge = FakeBridge();
        m_nowUs = 1'000'000'000;
        DownloadService::instance().setInvokerForTesting(
            [this](QString method, QVariantMap arguments) { return answer(&m_bridge, method, arguments); });
        // This notifier outlives the screens. Without the reset, the slot requested in one test
        // would still be there when the next home screen starts.
        AppNavigationDrawer::globalTabNotifier().set(-1);
    }

    void cleanup()
    {
        // The screen must be gone before the service is reset, since it uses that service while it
        // lives.
        delete m_nav;
        m_nav = nullptr;
        QVERIFY(m_home.isNull());
        DownloadService::instance().resetForTesting();
        // The Telegram page's sign-in check started an engine.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
    }

    // 880 is the first wide width and 879 the last narrow one, so a change from "at least" to
    // "more than" is caught.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("880") << 880 << true;
        QTest::newRow("879") << 879 << false;
    }

    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        startHome(width);
        QCOMPARE(m_home->isWideLayout(), wide);
        QCOMPARE(m_home->sidebar()->isVisible(), wide);
        QCOMPARE(m_home->appBar()->isVisible(), !wide);
        QCOMPARE(m_home->bottomBar()->isVisible(), !wide);
        if (wide) {
            // QRect::right() is left + width - 1, so in a window 880 wide the sidebar covers 650
            // to 879.
            QCOMPARE(m_home->sidebar()->width(), 230);
            // Right to left: the sidebar on the right.
            QCOMPARE(m_home->sidebar()->geometry().right(), m_home->width() - 1);
            QVERIFY(m_home->sidebar()->entryFor(0)->isSelected());
            // The rest concerns the bars of the narrow layout, which are hidden here.
            return;
        }
        QCOMPARE(m_home->bottomBar()->height(), 64);
        QCOMPARE(m_home->appBar()->title(), QStringLiteral("ڤيلمو المَيديا"));
        QCOMPARE(m_home->appBar()->menuButton()->toolTip(), QStringLiteral("القائمة الرئيسية"));
        // The drawer is opened through the button, which also proves that the button is wired up.
        QTest::mouseClick(m_home->appBar()->menuButton(), Qt::LeftButton);
        QVERIFY(m_home->openedDrawer());
        QVERIFY(m_home->openedDrawer()->isHighlighted(0));
    }

    // Slot 2 is another name for slot 0, whether the change comes from the screen itself or from
    // the shared notifier.
    void slotTwoShowsSlotZero()
    {
        startHome();
        m_home->changeTab(3);
        m_home->changeTab(2);
        QCOMPARE(m_home->currentTab(), 0);
        QCOMPARE(m_home->currentPage(), m_home->pageAt(0));
        AppNavigationDrawer::switchToTab(2);
        QCOMPARE(m_home->currentTab(), 0);
        // Going to 3 stores 0, and asking for 2 lands on 0 and stores 3. The later request for 2
        // finds slot 0 already shown and stores nothing.
        QCOMPARE(m_home->tabHistory(), (QList<int>{0, 3}));
    }

    void telegramSlotHoldsThePageWhichChecksTheSignInAtStart()
    {
        TestSupport::ScopedEnv engineExe("VELMO_ENGINE_EXE", std::nullopt);
        TestSupport::ScopedEnv scenarioFile("FAKE_ENGINE_SCENARIO", std::nullopt);
        // The fake engine has to exist before the screen, because the page sends its request at
        // start.
        FakeEngineScenario engine(QJsonObject{});
        startHome();
        QVERIFY(qobject_cast<TelegramScreen *>(m_home->pageAt(AppDestination::telegram)));
        // The tab is not opened at any point here: the page is built with the screen and asks
        // about the sign-in by itself.
        QTRY_VERIFY(!engine.records("request").isEmpty());
        QCOMPARE(engine.records("request").at(0).value("action").toString(), QStringLiteral("tgCheckAuth"));
    }

    // A single change must not be handled twice, once directly and once through the notifier it
    // writes to. The lengths of the tab history and the load counts would show it.
    void oneChangeAppendsOneSlotAndLoadsOnce()
    {
        startHome();
        // Read after the start, so the loads of the start itself are not counted.
        const int loads = historyLoads();
        QSignalSpy notified(&HistoryScreen::refreshCounter(), &ObservableBase::changed);
        m_home->changeTab(3);
        QCOMPARE(m_home->tabHistory(), QList<int>{0});
        QCOMPARE(AppNavigationDrawer::globalTabNotifier().value(), 3);
        // The home screen's load, and the history page's reload on each of
        // the two signals: the change itself and the load that follows.
        QTRY_COMPARE(historyLoads(), loads + 3);
        // One more round of events, then the same comparison: the wait above stops as soon as the
        // number is reached and would miss a fourth load arriving later.
        QCoreApplication::processEvents();
        QCOMPARE(historyLoads(), loads + 3);
        // Two signals with one page reload each, plus the home screen's own load, make the three
        // loads above.
        QCOMPARE(notified.count(), 2);
        // A request from elsewhere changes page once too.
        AppNavigationDrawer::switchToTab(5);
        QCOMPARE(m_home->currentTab(), 5);
        QCOMPARE(m_home->tabHistory(), (QList<int>{0, 3}));
        // The same slot again changes nothing.
        m_home->changeTab(5);
        AppNavigationDrawer::switchToTab(5);
        QCOMPARE(m_home->tabHistory(), (QList<int>{0, 3}));
    }

    void theDrawersCurrentEntryChangesNothing()
    {
        startHome(700);
        m_home->changeTab(3);
        QTest::mouseClick(m_home->appBar()->menuButton(), Qt::LeftButton);
        // The drawer may be deleted when it closes, so it is held by a guarded pointer.
        QPointer<AppNavigationDrawer> drawer = m_home->openedDrawer();
        QVERIFY(drawer);
        QTest::mouseClick(drawer->entryFor(3), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!m_nav->isDrawerOpen());
        QCOMPARE(m_home->currentTab(), 3);
        // Choosing the page already shown closes the drawer but must not add 3 to the history, or
        // the next back step would lead to the same page.
        QCOMPARE(m_home->tabHistory(), QList<int>{0});

        QTest::mouseClick(m_home->appBar()->menuButton(), Qt::LeftButton);
        QTest::mouseClick(m_home->openedDrawer()->entryFor(1), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(m_home->currentTab(), 1);
        // A different entry does change the page, and the slot just left is added.
        QCOMPARE(m_home->tabHistory(), (QList<int>{0, 3}));
        QCOMPARE(m_home->appBar()->title(), QStringLiteral("ميديا تيليجرام"));
    }

    void backWalksTheHistoryThenAsksToExit()
    {
        startHome();
        m_home->changeTab(3);
        m_home->changeTab(6);
        // Lets the reloads caused by the page changes get going before the starting number is
        // read.
        QTRY_VERIFY(historyLoads() >= 2);
        const int loads = historyLoads();

        back();
        // The changes were 0 to 3 to 6, so the first step back gives 3 and the second gives 0.
        // Only with the history used up does back turn to leaving the app.
        QCOMPARE(m_home->currentTab(), 3);
        // The home screen's load and the history page's two.
        QTRY_COMPARE(historyLoads(), loads + 3);
        back();
        QCOMPARE(m_home->currentTab(), 0);
        QVERIFY(toasts().isEmpty());
        back();
        QCOMPARE(m_home->currentTab(), 0);
        QCOMPARE(toasts(), QStringList{QStringLiteral("اضغط مرة أخرى للخروج من التطبيق")});
        // Back never wrote the destination request.
        QCOMPARE(AppNavigationDrawer::globalTabNotifier().value(), 6);

        // After more than 2 s the hint comes again.
        m_nowUs += 2'000'001;
        // At 2'000'001 microseconds after the first hint the chance to leave has passed, so this
        // press counts as a first one again.
        back();
        QVERIFY(m_nav->isVisible());
        QCOMPARE(toasts().size(), 2);
        // Within 2 s the window closes.
        m_nowUs += 1'999'000;
        // Time counts from the second hint: 1'999'000 microseconds is under two seconds, so this
        // press closes the window.
        back();
        QVERIFY(!m_nav->isVisible());
    }

    // Esc closes what lies on top and nothing else: never a page change,
    // never the exit hint or a quit.
    void escapeClosesOnlyTheTopDialogOrDrawer()
    {
        startHome(600);
        m_home->changeTab(3);
        // Pressed three times because one press could hide the start of a two-step exit.
        for (int i = 0; i < 3; ++i)
            escape();
        QCOMPARE(m_home->currentTab(), 3);
        QVERIFY(toasts().isEmpty());
        QVERIFY(m_nav->isVisible());

        HomeScreen::openDrawer();
        QVERIFY(m_home->openedDrawer());
        escape();
        // The drawer is waited for, since it need not be gone when the key event returns.
        QTRY_VERIFY(!m_home->openedDrawer());

        // The dialog's task does not end while the dialog is open, so it is started detached;
        // waiting for it here would block before Esc could be sent.
        startDetached(AppDialogs::show<bool>(m_home, new QLabel(QStringLiteral("x")), QStringLiteral("info"),
                                             QStringLiteral("t")),
                      "a dialog to close");
        QTRY_VERIFY(m_nav->topRoute());
        escape();
        QTRY_VERIFY(!m_nav->topRoute());
        QCOMPARE(m_home->currentTab(), 3);
        QCOMPARE(m_home->tabHistory(), QList<int>{0});
        // With nothing left on top, the key must again do nothing, although the tab history holds
        // a step to go back to.
        escape();
        QCOMPARE(m_home->currentTab(), 3);
        QVERIFY(toasts().isEmpty());
    }

    // The badge of the current-downloads entry never cuts its label.
    void sidebarBadgeLeavesTheLabelWhole()
    {
        startHome();
        QVERIFY(m_home->isWideLayout());
        NavigationEntry *entry = m_home->sidebar()->entryFor(AppDestination::activeDownloads);
        entry->setBadge(HomeSidebar::statusBadge(true, true));
        m_home->changeTab(AppDestination::activeDownloads); // the bold label of the chosen entry is the widest
        QCoreApplication::processEvents();
        QLabel *label = nullptr;
        // The entry holds more than one label, so the right one is found by its text.
        for (QLabel *candidate : entry->findChildren<QLabel *>())
            if (candidate->text() == QStringLiteral("التحميلات الحالية"))
                label = candidate;
        QVERIFY(label);
        QCOMPARE(entry->badge()->text, QStringLiteral("موقوف"));
        // A label narrower than its size hint cuts its text. The message prints both widths on
        // failure.
        QVERIFY2(label->width() >= label->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(label->sizeHint().width())));
    }

    // "marked" is a position in the bottom bar, not a slot: slot 3 sits at position 2 and slot 4
    // at position 3. With -1 no position is marked. Rows without the app bar leave the title empty
    // because it is not compared.
    void narrowPagesWithoutTheirBar_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("appBar");
        QTest::addColumn<int>("marked");
        QTest::addColumn<QString>("title");
        QTest::newRow("history") << 3 << true << 2 << "سجل التحميلات";
        QTest::newRow("statistics") << 4 << true << 3 << "لوحة الإحصائيات";
        QTest::newRow("media tools") << 6 << false << -1 << "";
        QTest::newRow("settings") << 9 << false << -1 << "";
        QTest::newRow("current downloads") << 12 << false << -1 << "";
    }

    void narrowPagesWithoutTheirBar()
    {
        QFETCH(int, slot);
        QFETCH(bool, appBar);
        QFETCH(int, marked);
        QFETCH(QString, title);
        startHome(600);
        m_home->changeTab(slot);
        QCOMPARE(m_home->appBar()->isVisible(), appBar);
        QCOMPARE(m_home->bottomBar()->selectedPosition(), marked);
        if (appBar)
            QCOMPARE(m_home->appBar()->title(), title);
        // Only the history page offers the media tools button. On pages without the app bar it is
        // invisible along with its parent.
        QCOMPARE(m_home->appBar()->mediaToolsButton()->isVisible(), slot == 3);
    }

    void bottomBarAndMediaToolsChangePage()
    {
        startHome(600);
        QTest::mouseClick(m_home->bottomBar()->destinationAt(2), Qt::LeftButton);
        QCOMPARE(m_home->currentTab(), 3);
        QTest::mouseClick(m_home->appBar()->mediaToolsButton(), Qt::LeftButton);
        QCOMPARE(m_home->currentTab(), 6);
        QTest::mouseClick(m_home->bottomBar()->destinationAt(1), Qt::LeftButton);
        QCOMPARE(m_home->currentTab(), 1);
        // Position 2 opens slot 3, the button opens slot 6 and position 1 opens slot 1. Each
        // change stores the slot it left, which gives 0, 3, 6.
        QCOMPARE(m_home->tabHistory(), (QList<int>{0, 3, 6}));
    }

    // "تشغيل" on a file that cannot be opened (gone, or no program takes it)
    // tells the user in a red toast.
    void failedOpenIsToldInRed()
    {
        // Has to be set before the start, because the screen loads the history as soon as it comes
        // up.
        m_bridge.history = historyJson({"gone"});
        startHome();
        LatestDownloadCard *card = nullptr;
        // The assignment sits inside the condition, so the search is repeated until the card has
        // been built from the loaded history.
        QTRY_VERIFY((card = m_home->downloadView()->findChild<LatestDownloadCard *>()) != nullptr);
        QWidget *open = card->actionsBar()->buttons().first();
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QTRY_COMPARE(toasts(), QStringList{QStringLiteral("تعذر تشغيل الملف، ربما نُقل أو حُذف أو لا يوجد برنامج يفتحه")});
        // The call did reach the bridge with the entry's path, so the toast comes from the
        // bridge's empty answer and not from a missing path.
        QCOMPARE(m_bridge.lastArguments.value("openFile").toMap().value("path").toString(), QStringLiteral("/d/gone.mp4"));
        QCOMPARE(m_nav->findChild<AppToast *>()->options().color, AppToastOptions::failure().color);
    }

    void historyReloads()
    {
        m_bridge.history = historyJson({"newest", "older"});
        startHome();
        // Waits for the entries themselves, because a recorded call does not prove that its answer
        // was taken in.
        QTRY_COMPARE(m_home->historyItems().size(), 2);
        QCOMPARE(m_home->latestEntry()->value("title"), QStringLiteral("newest"));

        // A thumbnails event and a return to the app each reload, and the
        // history page follows the signal the load raises.
        m_bridge.history = historyJson({"third", "newest", "older"});
        const int loads = historyLoads();
        emit DownloadService::instance().onThumbnailsUpdated();
        // One load by the home screen and one by the history page, which follows it.
        QTRY_COMPARE(historyLoads(), loads + 2);
        QTRY_COMPARE(m_home->latestEntry()->value("title"), QStringLiteral("third"));
        m_home->didChangeAppLifecycleState(Qt::ApplicationInactive);
        QCoreApplication::processEvents();
        // Becoming inactive loads nothing; only the return to active adds the next two.
        QCOMPARE(historyLoads(), loads + 2);
        m_home->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_COMPARE(historyLoads(), loads + 4);

        // An emptied history keeps the newest entry shown so far.
        m_bridge.history = QStringLiteral("[]");
        // Active is reported twice in a row here and still reloads. The list becomes empty while
        // the latest entry stays, so the two must not be derived from each other.
        m_home->didChangeAppLifecycleState(Qt::ApplicationActive);
        QTRY_VERIFY(m_home->historyItems().isEmpty());
        QCOMPARE(m_home->latestEntry()->value("title"), QStringLiteral("third"));
    }

    // "notif" and "inApp" are the selections the screen ends up with, while the last two columns
    // are what it writes back. These can differ, and "synced" says whether it writes at all.
    void sharePreferences_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("notif");
        QTest::addColumn<QStringList>("inApp");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QStringList>("storedNotif");
        QTest::addColumn<QStringList>("storedInApp");
        const QStringList defaultNotif{"com.whatsapp", "org.telegram.messenger"};
        const QStringList defaultInApp{"com.whatsapp", "org.telegram.messenger", "com.instagram.android"};
        // Empty texts mean that nothing was chosen yet: the defaults are used and stored at once.
        QTest::newRow("first start") << prefsJson({}, {}) << defaultNotif << defaultInApp << true
                                     << defaultNotif << defaultInApp;
        // At most two notification targets are kept, the first two in stored order, so the third
        // is dropped and the shorter list is written back.
        QTest::newRow("three notification targets")
            << prefsJson(packagesJson({"com.snapchat.android", "com.whatsapp", "com.facebook.orca"}),
                         packagesJson({"com.whatsapp"}))
            << QStringList{"com.snapchat.android", "com.whatsapp"} << QStringList{"com.whatsapp"} << true
            // The table's order, not the stored one.
            << QStringList{"com.whatsapp", "com.snapchat.android"} << QStringList{"com.whatsapp"};
        // An empty list also gives the default notification targets, but with a valid in-app list
        // nothing is written.
        QTest::newRow("empty stored list") << prefsJson("[]", packagesJson({"com.whatsapp"}))
                                           << defaultNotif << QStringList{"com.whatsapp"} << false << QStringList()
                                           << QStringList();
        // The missing in-app text is what causes the write here; compare the row above.
        QTest::newRow("empty list, no in-app text") << prefsJson("[]", {}) << defaultNotif
                                                    << defaultInApp << true << defaultNotif << defaultInApp;
        // Unknown packages stay in the selection but are left out of what is stored. Of a, b and c
        // the first two remain, and as neither is known the stored notification list is empty.
        QTest::newRow("unknown in-app package")
            << prefsJson(packagesJson({"a", "b", "c"}), packagesJson({"com.unknown", "com.twitter.android"}))
            << QStringList{"a", "b"} << QStringList{"com.unknown", "com.twitter.android"} << true << QStringList()
            << QStringList{"com.twitter.android"};
        // An object in place of the list gives the defaults, and nothing is stored even though the
        // in-app text is empty.
        QTest::newRow("not a list") << prefsJson("{}", {}) << defaultNotif << defaultInApp << false
                                    << QStringList() << QStringList();
    }

    void sharePreferences()
    {
        QFETCH(QString, stored);
        QFETCH(bool, synced);
        m_bridge.sharePreferences = stored;
        startHome();
        // Waits for the second write only in rows that expect one; the others pass at once and are
        // checked by the counts of 0 below.
        QTRY_COMPARE(m_bridge.calls.contains("updateInAppShareApps") || !synced, true);
        QCoreApplication::processEvents();
        // QTEST compares with the column of that name in the current row, so these columns need no
        // fetch.
        QTEST(m_home->selectedSharePackages(), "notif");
        QTEST(m_home->selectedInAppSharePackages(), "inApp");
        QCOMPARE(m_bridge.calls.count("updateSelectedShareApps"), synced ? 1 : 0);
        QCOMPARE(m_bridge.calls.count("updateInAppShareApps"), synced ? 1 : 0);
        if (!synced)
            return;
        QTEST(storedPackages(m_bridge, "updateSelectedShareApps"), "storedNotif");
        QTEST(storedPackages(m_bridge, "updateInAppShareApps"), "storedInApp");
    }

    void firstFrameWorkAndDisposal()
    {
        // Built by hand and not through startHome(), because the state between pushing the screen
        // and showing the window is what matters here.
        m_nav = new AppNavigator;
        m_nav->setDurations({0, 0, 0});
        m_home = new HomeScreen;
        // The spy is attached before the push, so work started too early would be counted.
        QSignalSpy started(m_home, &HomeScreen::firstFrameWorkStarted);
        m_nav->push(m_home);
        QCoreApplication::processEvents();
        // Being pushed and getting events is not enough; the work waits until the window is shown.
        QCOMPARE(started.count(), 0);
        m_nav->show();
        QVERIFY(started.wait(5000));
        QVERIFY(m_bridge.calls.contains("getSharedText"));
        QVERIFY(m_bridge.calls.contains("getDeviceInfo"));
        // The static key has to point at this screen, since code without a pointer to it finds it
        // that way.
        QCOMPARE(HomeScreen::scaffoldKey().data(), m_home.data());

        // Once disposed the screen follows nothing.
        QCoro::waitFor(m_home->dispose());
        AppNavigationDrawer::switchToTab(3);
        // The request for slot 3 goes out after the disposal, and the screen stays on slot 0. The
        // widget itself still exists and is deleted in cleanup().
        QCOMPARE(m_home->currentTab(), 0);
    }
};

VELMO_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
