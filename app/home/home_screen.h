#pragma once

#include "services/album_info.h"
#include "kit/app_navigator.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ActiveDownloadsScreen;
class AppNavigationDrawer;
class HomeAppBar;
class HomeBottomBar;
class HomeDownloadView;
class HomeDownloadViewState;
class HomeSidebar;
class QStackedWidget;

// The root page of the app. It holds the thirteen page slots, shows one at a
// time and keeps them all alive; from 880 px wide a 230-px sidebar leads to
// them, below that an app bar, the navigation drawer and a bottom bar. It
// owns the start-up work that needs a screen, the reactions to the app's
// return to the foreground and to back requests, the download history it
// hands to the pages and the share-target selections. When it goes away it
// shuts the download engine down.
//
// Slots: 0 main download page, 1 Telegram, 3 history, 4 my statistics,
// 5 saved links, 6 media tools, 9 settings, 10 support, 12 current
// downloads; 2, 7, 8 and 11 hold nothing (a change to 2 shows 0).
class HomeScreen : public QWidget, public BackRequestHandler
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

    // The home screen while it lives.
    static QPointer<HomeScreen> &scaffoldKey();
    // Opens the home screen's drawer, which exists in the narrow layout only.
    static void openDrawer();

    static constexpr int kWideLayoutWidth = 880;

    int currentTab() const { return m_currentTab; }
    const QList<int> &tabHistory() const { return m_tabHistory; }
    const QList<NormalizedHistoryEntry> &historyItems() const { return m_historyItems; }
    const std::optional<NormalizedHistoryEntry> &latestEntry() const { return m_latestEntry; }
    const QStringList &selectedSharePackages() const { return m_selectedSharePackages; }
    const QStringList &selectedInAppSharePackages() const { return m_selectedInAppSharePackages; }

    bool isWideLayout() const { return m_wide; }
    // The main download page (slot 0), through which the screen reaches that
    // page's operations while its state exists.
    HomeDownloadView *downloadView() const;
    QWidget *pageAt(int slot) const;
    QWidget *currentPage() const;
    HomeSidebar *sidebar() const { return m_sidebar; }
    HomeAppBar *appBar() const { return m_appBar; }
    HomeBottomBar *bottomBar() const { return m_bottomBar; }
    // The open drawer of this screen, or null.
    AppNavigationDrawer *openedDrawer() const;

    // Shows slot (2 becomes 0); the slot left is remembered for back.
    void changeTab(int slot);
    void handleBackRequest() override;
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    QCoro::Task<> loadDownloadHistory();
    QCoro::Task<> loadSharePreferences();

    // The disposal steps, once: stop following the app, the destination
    // request and the thumbnails, then shut the engine down (bounded by the
    // engine client's own waits).
    QCoro::Task<> dispose();

    // Microseconds of a monotonic clock, for the exit hint's 2 s.
    using Clock = std::function<qint64()>;
    static void setClockForTesting(Clock clock);

signals:
    void historyLoaded();
    // The after-first-frame steps have been started.
    void firstFrameWorkStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    // Opens a file of the history; a failure is told in a red toast.
    QCoro::Task<> openMediaFile(QString path);
    // The page of a slot that has one beside the download page, else null.
    QWidget *buildPage(int slot);
    HomeDownloadViewState *downloadState() const;
    void applyLayout();
    void applyTab();
    void openNavigationDrawer();
    void onGlobalTabChanged();
    void refreshDownloadStatus();
    void refreshSavedLinksCount();
    void runFirstFrameWork();
    void checkForAppUpdates();
    void disconnectFromApp();
    // Shows slot without touching the destination request (back).
    void showSlot(int slot);
    QCoro::Task<> initQuickServiceState();
    QCoro::Task<> checkInitialSharedText();
    QCoro::Task<> syncSelectedAppsToNative();
    QCoro::Task<> checkAndShowUpdate();

    int m_currentTab = 0;
    QList<int> m_tabHistory;
    QStringList m_selectedSharePackages;
    QStringList m_selectedInAppSharePackages;
    QList<NormalizedHistoryEntry> m_historyItems;
    std::optional<NormalizedHistoryEntry> m_latestEntry;
    std::optional<qint64> m_lastBackPressAt;

    bool m_wide = false;
    bool m_firstFrameSeen = false;
    bool m_disposed = false;
    QList<QMetaObject::Connection> m_appConnections;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_pageArea = nullptr;
    HomeSidebar *m_sidebar = nullptr;
    HomeAppBar *m_appBar = nullptr;
    HomeBottomBar *m_bottomBar = nullptr;
    QPointer<AppNavigationDrawer> m_drawer;
    QPointer<HomeDownloadView> m_downloadView; // downloadViewKey
    QPointer<ActiveDownloadsScreen> m_activeDownloads;
};
