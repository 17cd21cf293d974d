/*
 * Drives the navigation drawer through real clicks inside an AppNavigator, and also reads drawers
 * built on the stack that are never shown. The destination request, the dedication and the app
 * version are held in static observables that outlive a single test, so tests set a known value
 * first and then act. A NotifierRecorder hears writes only from its construction on, which is why
 * it is created after the set-up writes and just before the action whose effect is checked.
 */
#include "shell/app_navigation_drawer.h"
#include "kit/app_navigator.h"
#include "services/app_update_service.h"
#include "test_support.h"

#include <QPointer>

namespace {

// Every value the destination request takes, as its listeners hear them.
class NotifierRecorder : public QObject
{
public:
    NotifierRecorder()
    {
        // The lambda reads the value during delivery, so a quick -1 then 5 is kept as two entries.
        // Passing this as context ends the connection with the recorder, while the static notifier
        // lives on.
        connect(&AppNavigationDrawer::globalTabNotifier(), &ObservableBase::changed, this,
                [this] { values.append(AppNavigationDrawer::globalTabNotifier().value()); });
    }
    QList<int> values;
};

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    // Lets work queued by the click run before the caller checks results. The clicked entry may be
    // gone afterwards together with its drawer, so widget must not be used past this point.
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs init and cleanup around each data row as well, so every row of badges and
// dedication starts with a new navigator and reset notifiers.
class TestAppNavigationDrawer : public QObject
{
    Q_OBJECT

    AppNavigator *m_nav = nullptr;

    // Returns a QPointer because the drawer is destroyed once it closes; callers can then test for
    // null instead of holding a dangling pointer.
    QPointer<AppNavigationDrawer> openDrawer(AppNavigationDrawer::Options options)
    {
        auto *drawer = new AppNavigationDrawer(std::move(options));
        m_nav->openDrawer(drawer);
        return drawer;
    }

private slots:
    void init()
    {
        m_nav = new AppNavigator;
        m_nav->setLayoutDirection(Qt::RightToLeft);
        // With zero durations closing needs no animation time, so a test can check isDrawerOpen()
        // straight after click().
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(700, 760);
        m_nav->push(new QWidget);
        m_nav->show();
        // -1 stands for no request. Without this reset, the index chosen in one test would still
        // be set when the next begins.
        AppNavigationDrawer::globalTabNotifier().set(-1);
        AnalyticsService::vipDedicationNotifier().set({{"type", "none"}, {"name", ""}, {"customTitle", ""}});
    }

    void cleanup() { delete m_nav; }

    void switchToTabIsHeardAgainForTheSameIndex()
    {
        AppNavigationDrawer::globalTabNotifier().set(5);
        NotifierRecorder recorder;
        // The request already holds 5, so the step through -1 is what gives listeners a real
        // change to 5 again.
        AppNavigationDrawer::switchToTab(5);
        QCOMPARE(recorder.values, (QList<int>{-1, 5}));
    }

    void choosingTheCurrentEntryOnlyCloses()
    {
        QList<int> selected;
        QPointer<AppNavigationDrawer> drawer = openDrawer({3, [&selected](int i) { selected.append(i); }});
        QVERIFY(drawer->isHighlighted(3));
        QVERIFY(!drawer->isHighlighted(0));
        NotifierRecorder recorder;
        // Entry 3 is the current one, so both the host callback and the notifier must stay silent.
        // The recorder is attached late so that it cannot pick up writes from opening.
        click(drawer->entryFor(3));
        QVERIFY(!m_nav->isDrawerOpen());
        QVERIFY(drawer.isNull());
        QVERIFY(selected.isEmpty());
        QVERIFY(recorder.values.isEmpty());
    }

    void choosingAnEntryClosesTellsTheHostAndRequestsIt()
    {
        QList<int> events;
        AppNavigationDrawer::globalTabNotifier().set(0); // as the home screen leaves it
        NotifierRecorder recorder;
        QPointer<AppNavigationDrawer> drawer = openDrawer({0, [&](int i) {
                                                               // Checks the order: the drawer is already closed
                                                               // when the host is told. A failed QVERIFY leaves
                                                               // only this lambda, so i is not appended and the
                                                               // events comparison fails as well.
                                                               QVERIFY(!m_nav->isDrawerOpen());
                                                               events.append(i);
                                                           }});
        click(drawer->entryFor(10));
        QCOMPARE(events, QList<int>{10});
        QCOMPARE(recorder.values, (QList<int>{-1, 10}));
        QVERIFY(!m_nav->isDrawerOpen());
    }

    void aSettingsDrawerWritesTwiceAndHomeChangesOnce()
    {
        // A home-like listener: changes page for values >= 0 that differ from its page.
        int homePage = 9;
        int homeChanges = 0;
        // Context object for the connection below. Declared after the counters, it is destroyed
        // before them, so the lambda cannot run on dead locals.
        QObject home;
        connect(&AppNavigationDrawer::globalTabNotifier(), &ObservableBase::changed, &home, [&] {
            const int value = AppNavigationDrawer::globalTabNotifier().value();
            if (value >= 0 && value != homePage) {
                homePage = value;
                ++homeChanges;
            }
        });
        AppNavigationDrawer::globalTabNotifier().set(9);
        NotifierRecorder recorder;
        // The host callback is itself switchToTab, so one click writes -1, 1 from the callback and
        // -1, 1 from the drawer. Home skips each -1, moves from 9 to 1 once, and ignores the
        // second 1 because it equals homePage.
        QPointer<AppNavigationDrawer> drawer = openDrawer({9, &AppNavigationDrawer::switchToTab});
        click(drawer->entryFor(1));
        QCOMPARE(recorder.values, (QList<int>{-1, 1, -1, 1}));
        QCOMPARE(homeChanges, 1);
        QCOMPARE(homePage, 1);
    }

    void entriesInOrder()
    {
        QList<int> first;
        for (const auto &d : AppNavigationDrawer::firstSection())
            first.append(d.index);
        // The numbers are destination indexes, not row positions: index 12 sits in the second row.
        // entryFor, isHighlighted and shownBadge take the same index.
        QCOMPARE(first, (QList<int>{0, 12, 5, 1, 3, 4}));
        QCOMPARE(AppNavigationDrawer::secondSection().first().index, 6);
        QCOMPARE(AppNavigationDrawer::bottomPanel().last().label, QStringLiteral("حول التطبيق"));
        AppNavigationDrawer drawer({9, {}});
        QVERIFY(drawer.isHighlighted(9));
        QCOMPARE(drawer.entryFor(9)->accessibleName(), QStringLiteral("إعدادات التطبيق"));
    }

    void badges_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("count");
        // An empty status or count means that no badge is expected.
        QTest::newRow("nothing") << false << false << 0 << "" << "";
        // The paused flag counts only along with an active download, so this row expects no status
        // badge, while its single link still shows 1.
        QTest::newRow("paused flag without a download") << false << true << 1 << "" << "1";
        QTest::newRow("running") << true << false << 25 << "جارٍ..." << "25";
        QTest::newRow("paused") << true << true << 0 << "موقوف" << "";
    }

    void badges()
    {
        QFETCH(bool, active);
        QFETCH(bool, paused);
        QFETCH(int, links);
        QFETCH(QString, status);
        QFETCH(QString, count);
        // The options are, in order, current index, selection callback, about handler, active
        // download, paused and saved link count.
        AppNavigationDrawer drawer({0, {}, {}, active, paused, links});
        const std::optional<NavigationBadge> statusBadge = drawer.shownBadge(12);
        QCOMPARE(statusBadge ? statusBadge->text : QString(), status);
        // The colour is checked only when a badge exists. fromRgba keeps the alpha byte, so 0xFF
        // at the front means opaque.
        if (statusBadge)
            QCOMPARE(statusBadge->color, QColor::fromRgba(paused ? 0xFF1E293B : 0xFF8B5CF6));
        const std::optional<NavigationBadge> countBadge = drawer.shownBadge(5);
        QCOMPARE(countBadge ? countBadge->text : QString(), count);
        QVERIFY(!drawer.shownBadge(0));
    }

    void badgesFollowTheHostWhileOpen()
    {
        QPointer<AppNavigationDrawer> drawer = openDrawer({0, {}});
        QVERIFY(!drawer->shownBadge(12));
        // Changes the drawer after it was opened: the badge must follow the setters, not just the
        // options given at construction.
        drawer->setActiveDownload(true, false);
        QCOMPARE(drawer->shownBadge(12)->text, QStringLiteral("جارٍ..."));
        drawer->setActiveDownload(true, true);
        QCOMPARE(drawer->shownBadge(12)->text, QStringLiteral("موقوف"));
        QVERIFY(drawer->shownBadge(12)->bordered);
        drawer->setSavedLinksCount(3);
        QCOMPARE(drawer->shownBadge(5)->text, QStringLiteral("3"));
    }

    void dedication_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("none") << "none" << "x" << "" << false << "" << "";
        QTest::newRow("empty type") << "" << "x" << "" << false << "" << "";
        // An empty name falls back to a default that depends on the type; custom does the same for
        // its title.
        QTest::newRow("mother, no name") << "mother" << "" << "" << true << "تاج راسي أمي الغالية: ست الحبايب"
                                         << "favorite";
        QTest::newRow("friend_m named") << "friend_m" << "سامر" << "" << true << "إهداء خاص لصديق المطور: سامر"
                                        << "stars";
        QTest::newRow("friend_f, no name") << "friend_f" << "" << "" << true << "إهداء خاص لصديقة المطور: لوران"
                                           << "star_outline";
        QTest::newRow("custom, nothing given") << "custom" << "" << "" << true
                                               << "إهداء خاص لـ أخي الحبيب: تاليك" << "military_tech";
        QTest::newRow("custom, both given") << "custom" << "علي" << "صديقي" << true << "إهداء خاص لـ صديقي: علي"
                                            << "military_tech";
        // An unknown type still yields a result, with empty text and the stars icon. Only "none",
        // an empty type or a missing type gives nothing.
        QTest::newRow("unknown type") << "gold" << "x" << "y" << true << "" << "stars";
    }

    void dedication()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(bool, shown);
        const auto result = AppNavigationDrawer::dedicationFor({{"type", type}, {"name", name}, {"customTitle", title}});
        QCOMPARE(result.has_value(), shown);
        if (!result)
            return;
        // QTEST compares with the named column of the current row, so text and icon need no
        // QFETCH.
        QTEST(result->text, "text");
        QTEST(result->icon, "icon");
    }

    void dedicationWithoutTypeShowsNothing()
    {
        QVERIFY(!AppNavigationDrawer::dedicationFor({{"name", "x"}}));
    }

    void bannerAndChipFollowTheirObservables()
    {
        // Puts the version back to its starting value, from which the chip reads v2.0.0; the call
        // at the end keeps 2.1.0 from reaching later tests.
        AppUpdateService::resetForTesting();
        AppNavigationDrawer drawer({0, {}});
        QCOMPARE(drawer.versionChipText(), QStringLiteral("v2.0.0"));
        QVERIFY(!drawer.shownDedication());
        AnalyticsService::vipDedicationNotifier().set({{"type", "mother"}, {"name", "فاطمة"}, {"customTitle", ""}});
        QCOMPARE(drawer.shownDedication(), std::optional<QString>(QStringLiteral("تاج راسي أمي الغالية: فاطمة")));
        // The notifier carries the bare number and the chip adds the "v". The drawer was built
        // earlier, so it has to pick up the change by itself.
        AppUpdateService::versionNotifier().set(QStringLiteral("2.1.0"));
        QCOMPARE(drawer.versionChipText(), QStringLiteral("v2.1.0"));
        AppUpdateService::resetForTesting();
    }

    void aboutClosesThenRunsTheHostHandler()
    {
        QPointer<AppNavigationDrawer> bare = openDrawer({0, {}});
        click(bare->aboutEntry());
        QVERIFY(!m_nav->isDrawerOpen());

        // Starts as true so that the check below fails unless the handler really ran and saw the
        // drawer closed.
        bool drawerOpenWhenCalled = true;
        int calls = 0;
        QPointer<AppNavigationDrawer> drawer = openDrawer({0, {}, [&] {
                                                              drawerOpenWhenCalled = m_nav->isDrawerOpen();
                                                              ++calls;
                                                          }});
        NotifierRecorder recorder;
        click(drawer->aboutEntry());
        QCOMPARE(calls, 1);
        QVERIFY(!drawerOpenWhenCalled);
        QVERIFY(recorder.values.isEmpty());
    }
};

VELMO_TEST_MAIN(TestAppNavigationDrawer)
#include "tst_app_navigation_drawer.moc"
