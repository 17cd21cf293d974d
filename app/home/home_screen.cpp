/*
 * Builds the app's root page and connects it to app-wide services: it fills a page stack whose
 * index is the slot number, then puts the sidebar, app bar and bottom bar around it. Forward
 * navigation goes through changeTab, which remembers the slot being left, while back requests go
 * through showSlot, which does not. Service calls run as detached coroutines that test a guarded
 * pointer or the disposed flag before touching the screen again after a wait. The download page's
 * state drives the flags shown in the sidebar, the drawer and the current-downloads page. The
 * pages and bars must exist before the first refresh, because the refreshes write straight into
 * them.
 */
#include "home/home_screen.h"

#include "kit/app_destination.h"
#include "platform/detached_task.h"

#include "admin/admin_stats_screen.h"
#include "backend/feedback_screen.h"
#include "backend/user_stats_screen.h"
#include "services/analytics_service.h"
#include "shell/app_navigation_drawer.h"
#include "kit/app_toast.h"
#include "services/app_update_service.h"
#include "services/download_service.h"
#include "library/active_downloads_screen.h"
#include "library/history_screen.h"
#include "library/saved_links_screen.h"
#include "home/home_download_view.h"
#include "home/home_download_view_state.h"
#include "home/home_screen_chrome.h"
#include "platform/json_text.h"
#include "platform/platform_bridge.h"
#include "services/remote_config_manager.h"
#include "services/saved_links_service.h"
#include "services/share_apps.h"
#include "shell/about_app_dialog.h"
#include "shell/settings_screen.h"
#include "studio/media_tools_screen.h"
#include "telegram/telegram_screen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Two seconds in microseconds, the unit nowUs returns.
constexpr qint64 kExitHintWindowUs = 2'000'000;
constexpr int kMaxPageWidth = 960;

// Holds the replacement clock in a function-local static. It starts out empty, and nowUs then uses
// the real timer.
HomeScreen::Clock &testClock()
{
    static HomeScreen::Clock current;
    return current;
}

// Returns microseconds from an arbitrary starting point, so only differences between two results
// mean anything.
qint64 nowUs()
{
    if (testClock())
        return testClock()();
    // The timer starts inside the initialiser, on the first call that gets here, because an
    // elapsed timer gives no defined reading before it is started.
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // Nanoseconds to microseconds: 1,500,000,000 ns becomes 1,500,000.
    return monotonic.nsecsElapsed() / 1000;
}

// The page shown centred at the top, at most 960 wide.
class PageArea : public QWidget
{
public:
    // Taking over as parent ties the page's lifetime to this area, so the raw pointer needs no
    // ownership of its own.
    PageArea(QWidget *page, QWidget *parent) : QWidget(parent), m_page(page) { page->setParent(this); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // An area 1200 wide gives a page 960 wide at x = 120; an area 800 wide gives 800 at x = 0.
        // The height is never limited.
        const int width = qMin(kMaxPageWidth, this->width());
        m_page->setGeometry((this->width() - width) / 2, 0, width, height());
    }

private:
    QWidget *m_page;
};

// The packages of a stored share-target list; none when it is not a list of
// objects.
std::optional<QStringList> storedPackages(const QString &text)
{
    // Empty or malformed text parses to a null document, which is no array, so it also ends as
    // nullopt. Callers that treat empty text differently must test for it first.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QStringList packages;
    for (const QJsonValue &element : document.array()) {
        // One element of the wrong kind rejects the whole list, whereas an object whose package
        // reads as empty is merely skipped. An empty list and nullopt are therefore different
        // answers.
        if (!element.isObject())
            return std::nullopt;
        const QString package = jsonValueAsText(element.toObject().value(QStringLiteral("package")));
        if (!package.isEmpty())
            packages.append(package);
    }
    return packages;
}

// The table's rows for the chosen packages, in the table's order.
QJsonArray shareEntries(const QStringList &packages)
{
    // Walking the table rather than the packages drops packages the table does not know and writes
    // a package listed twice only once per table row.
    QJsonArray entries;
    for (const ShareApp &app : availableShareApps())
        if (packages.contains(app.package))
            entries.append(QJsonObject{{QStringLiteral("name"), app.name}, {QStringLiteral("package"), app.package}});
    return entries;
}

} // namespace

// The guarded pointer turns null by itself when the screen is destroyed, so callers must test it
// on each use.
QPointer<HomeScreen> &HomeScreen::scaffoldKey()
{
    static QPointer<HomeScreen> key;
    return key;
}

void HomeScreen::openDrawer()
{
    if (HomeScreen *home = scaffoldKey())
        home->openNavigationDrawer();
}

// Passing an empty function brings the real timer back.
void HomeScreen::setClockForTesting(Clock clock)
{
    testClock() = std::move(clock);
}

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent),
      m_selectedSharePackages{QStringLiteral("com.whatsapp"), QStringLiteral("org.telegram.messenger")},
      m_selectedInAppSharePackages{QStringLiteral("com.whatsapp"), QStringLiteral("org.telegram.messenger"),
                                   QStringLiteral("com.instagram.android")}
{
    // The pages come before any subscription or refresh, since the handlers connected below write
    // to the sidebar and the download page.
    scaffoldKey() = this;
    buildPages();

    // Before the first frame, in this order.
    m_appConnections.append(connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                    &HomeScreen::didChangeAppLifecycleState));
    DownloadService &downloads = DownloadService::instance();
    downloads.initialize();
    m_appConnections.append(connect(&AppNavigationDrawer::globalTabNotifier(), &ObservableBase::changed, this,
                                    &HomeScreen::onGlobalTabChanged));
    SavedLinksService::instance().init();
    m_appConnections.append(connect(&SavedLinksService::instance().linksNotifier, &ObservableBase::changed, this,
                                    &HomeScreen::refreshSavedLinksCount));
    // Queued, so the reload starts from the event loop and not inside the service's own signal
    // emission.
    m_appConnections.append(connect(&downloads, &DownloadService::onThumbnailsUpdated, this,
                                    [this] { startDetached(loadDownloadHistory(), "loading the history"); }, Qt::QueuedConnection));
    // These three wait on the service independently, so they may finish in any order. The share
    // selections set in the initialiser list stand until stored ones arrive.
    startDetached(initQuickServiceState(), "the quick service state");
    startDetached(loadSharePreferences(), "loading the share preferences");
    startDetached(loadDownloadHistory(), "loading the history");

    refreshSavedLinksCount();
    refreshDownloadStatus();
}

HomeScreen::~HomeScreen()
{
    // The engine is shut down by the quit path (the window's close), never
    // from here: a coroutine started by a destructor would outlive its object.
    disconnectFromApp();
}

// Takes the path by value because the coroutine can outlive the caller's string. The screen may be
// destroyed during the wait, so the toast is shown only while the guarded pointer still holds.
QCoro::Task<> HomeScreen::openMediaFile(QString path)
{
    const QPointer<HomeScreen> self(this);
    const bool opened = co_await DownloadService::instance().openMediaFile(std::move(path));
    if (!opened && self)
        AppToast::show(self, QStringLiteral("تعذر تشغيل الملف، ربما نُقل أو حُذف أو لا يوجد برنامج يفتحه"),
                       AppToastOptions::failure());
}

void HomeScreen::buildPages()
{
    m_pages = new QStackedWidget;
    HomeDownloadView::Handlers handlers;
    handlers.onOpenSavedLinks = [this] { changeTab(AppDestination::savedLinks); };
    handlers.onOpenFile = [this](QString path) { startDetached(openMediaFile(std::move(path)), "opening a file"); };
    handlers.onDownloadFinished = [this] { startDetached(loadDownloadHistory(), "loading the history"); };
    m_downloadView = new HomeDownloadView(m_latestEntry, handlers);
    m_pages->addWidget(m_downloadView);
    connect(m_downloadView->state(), &HomeDownloadViewState::changed, this, &HomeScreen::refreshDownloadStatus);
    // Every slot must add exactly one widget, in order, because applyTab uses the slot number as
    // the stack index. Skipping an unused slot would shift all later pages by one.
    for (int slot = 1; slot < AppDestination::slotCount; ++slot) {
        QWidget *page = buildPage(slot);
        if (!page) {
            // The pages of later slots hold an empty page until they exist.
            page = new QWidget;
            page->setObjectName(QStringLiteral("slot-%1").arg(slot));
        }
        m_pages->addWidget(page);
    }
    m_pageArea = new PageArea(m_pages, this);

    m_sidebar = new HomeSidebar([this](int slot) { changeTab(slot); }, [this] { showAboutAppDialog(this); }, this);
    m_appBar = new HomeAppBar([this] { openNavigationDrawer(); }, [this] { changeTab(AppDestination::mediaTools); }, this);
    m_bottomBar = new HomeBottomBar([this](int slot) { changeTab(slot); }, this);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Right to left: the sidebar comes first, on the right.
    body->addWidget(m_sidebar);
    body->addWidget(m_pageArea, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addLayout(body, 1);
    column->addWidget(m_bottomBar);
    // Runs only after all three bars are created, as it sets the current slot on each of them.
    applyTab();
    applyLayout();
}

// Returns a page without a parent; the stack takes ownership when buildPages adds it. Handlers
// that capture this are held by pages inside the screen's own widget tree.
QWidget *HomeScreen::buildPage(int slot)
{
    switch (slot) {
    case AppDestination::telegram:
        // Built with the home screen, it checks the Telegram sign-in at once.
        return new TelegramScreen;
    case AppDestination::userStats:
        return new UserStatsScreen;
    case AppDestination::settings:
        return new SettingsScreen;
    case AppDestination::mediaTools:
        return new MediaToolsScreen(
            [this](const QString &path) { startDetached(openMediaFile(path), "opening a file"); },
            [](const QString &path, const QString &package) {
                startDetached(DownloadService::instance().shareFile(path, package), "sharing a file");
            });
    case AppDestination::support:
        return new FeedbackScreen([] { HomeScreen::openDrawer(); });
    case AppDestination::history: {
        HistoryScreen::Handlers handlers;
        handlers.onOpen = [this](QString path) { startDetached(openMediaFile(std::move(path)), "opening a file"); };
        handlers.onShare = [](QString path, QString package) {
            startDetached(DownloadService::instance().shareFile(std::move(path), std::move(package)), "sharing a file");
        };
        auto *history = new HistoryScreen(m_historyItems, handlers);
        history->setSelectedAppPackages(m_selectedInAppSharePackages);
        return history;
    }
    case AppDestination::savedLinks: {
        SavedLinksScreen::Handlers handlers;
        handlers.onDownload = [this](QString url) {
            // The download page is brought to the front first, so the user sees the progress of
            // the link that is started next.
            changeTab(AppDestination::downloadPage);
            if (HomeDownloadViewState *state = downloadState())
                startDetached(state->setUrlAndDownload(std::move(url)), "downloading a saved link");
        };
        handlers.onTabChange = [this](int target) { changeTab(target); };
        return new SavedLinksScreen(handlers);
    }
    case AppDestination::activeDownloads: {
        ActiveDownloadsScreen::Handlers handlers;
        handlers.onPause = [this] {
            if (HomeDownloadViewState *state = downloadState())
                startDetached(state->pauseDownload(), "pausing the download");
        };
        handlers.onCancel = [this] {
            if (HomeDownloadViewState *state = downloadState())
                startDetached(state->cancelDownload(), "cancelling the download");
        };
        handlers.onResume = [this](ActiveDownloadTaskPtr task) {
            if (HomeDownloadViewState *state = downloadState())
                state->resumeTaskDirectly(std::move(task));
        };
        handlers.onTabSelected = [this](int target) { changeTab(target); };
        m_activeDownloads = new ActiveDownloadsScreen(handlers);
        return m_activeDownloads;
    }
    default:
        return nullptr;
    }
}

QWidget *HomeScreen::pageAt(int slot) const
{
    return m_pages->widget(slot);
}

QWidget *HomeScreen::currentPage() const
{
    return m_pages->currentWidget();
}

HomeDownloadView *HomeScreen::downloadView() const
{
    return m_downloadView;
}

// Null when the download view is gone, so callers test the result before each use.
HomeDownloadViewState *HomeScreen::downloadState() const
{
    return m_downloadView ? m_downloadView->state() : nullptr;
}

AppNavigationDrawer *HomeScreen::openedDrawer() const
{
    // A drawer counts as open only if the navigator is showing this very one; m_drawer alone can
    // still point to a drawer that is not the navigator's current one.
    const AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator || !m_drawer || navigator->drawer() != m_drawer)
        return nullptr;
    return m_drawer;
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, so the flag keeps the start-up work
    // to a single run.
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    QTimer::singleShot(0, this, &HomeScreen::runFirstFrameWork);
}

void HomeScreen::applyLayout()
{
    // At 880 the layout is already wide; at 879 it is narrow. The old m_wide must be read before
    // it is overwritten below, since the drawer is closed only on the step from narrow to wide.
    const bool wide = width() >= kWideLayoutWidth;
    // The sidebar takes the drawer's place.
    if (wide && !m_wide && openedDrawer())
        AppNavigator::of(this)->closeDrawer();
    m_wide = wide;
    m_sidebar->setVisible(wide);
    m_bottomBar->setVisible(!wide);
    // The later pages bring their own app bar.
    m_appBar->setVisible(!wide && m_currentTab <= AppDestination::userStats);
}

void HomeScreen::applyTab()
{
    m_pages->setCurrentIndex(m_currentTab);
    m_sidebar->setCurrentSlot(m_currentTab);
    m_bottomBar->setCurrentSlot(m_currentTab);
    m_appBar->setSlot(m_currentTab);
    // The app bar's visibility depends on the slot as well as the width, so a tab change needs the
    // layout pass too.
    applyLayout();
}

// The path for every forward move. Going from 0 to 3 and then to 5 leaves the history [0, 3], so
// back shows 3 and then 0.
void HomeScreen::changeTab(int slot)
{
    if (m_disposed)
        return;
    // Mapped before the comparison, so a request for slot 2 while slot 0 is shown counts as
    // choosing the current page again and adds nothing to the history.
    if (slot == AppDestination::unusedSlot2)
        slot = AppDestination::downloadPage;
    // Choosing the current slot again changes no page, but on the statistics slot it leaves an
    // open sub-page.
    if (slot == m_currentTab) {
        if (slot == AppDestination::userStats)
            AdminStatsScreen::popSubPageIfPossible();
        return;
    }
    // The current slot changes before the request is published, so the echo
    // through our own listener finds nothing to do.
    m_tabHistory.append(m_currentTab);
    m_currentTab = slot;
    AppNavigationDrawer::globalTabNotifier().set(slot);
    if (slot == AppDestination::history) {
        startDetached(loadDownloadHistory(), "loading the history");
        HistoryScreen::notifyHistoryChanged();
    }
    applyTab();
}

// Leaves m_tabHistory alone. If back recorded the slot it left, repeated back requests would swing
// between two pages and never reach the exit step.
void HomeScreen::showSlot(int slot)
{
    if (slot == AppDestination::history) {
        startDetached(loadDownloadHistory(), "loading the history");
        HistoryScreen::notifyHistoryChanged();
    }
    m_currentTab = slot;
    applyTab();
}

void HomeScreen::onGlobalTabChanged()
{
    const int requested = AppNavigationDrawer::globalTabNotifier().value();
    // Negative values are ignored, and the comparison with the current slot stops the echo that
    // changeTab causes when it publishes its own change.
    if (requested >= 0 && requested != m_currentTab && !m_disposed)
        changeTab(requested);
}

// Each request does one thing, innermost first: close the drawer, leave a statistics sub-page,
// return to the previous slot, go to the download page, and only then consider leaving the app.
void HomeScreen::handleBackRequest()
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (navigator && navigator->isDrawerOpen()) {
        navigator->closeDrawer();
        return;
    }
    if (m_currentTab == AppDestination::userStats && AdminStatsScreen::popSubPageIfPossible())
        return;
    if (!m_tabHistory.isEmpty()) {
        // takeLast removes the entry as it reads it, so each remembered slot is visited once.
        showSlot(m_tabHistory.takeLast());
        return;
    }
    if (m_currentTab != AppDestination::downloadPage) {
        showSlot(AppDestination::downloadPage);
        return;
    }
    const qint64 now = nowUs();
    // The first press has no stored time and only shows the hint. A second press 1.5 s later
    // closes the window, as does one at exactly 2 s; at 2.5 s the hint appears again and the
    // window restarts from that press.
    if (!m_lastBackPressAt || now - *m_lastBackPressAt > kExitHintWindowUs) {
        m_lastBackPressAt = now;
        AppToast::show(this, QStringLiteral("اضغط مرة أخرى للخروج من التطبيق"));
        return;
    }
    if (QWidget *top = window())
        top->close();
}

void HomeScreen::openNavigationDrawer()
{
    AppNavigator *navigator = AppNavigator::of(this);
    // The wide layout has the sidebar instead, so nothing opens there, nor after disposal or
    // without a navigator.
    if (!navigator || m_wide || m_disposed)
        return;
    AppNavigationDrawer::Options options;
    options.currentIndex = m_currentTab;
    options.onTabSelected = [self = QPointer<HomeScreen>(this)](int slot) {
        if (self)
            self->changeTab(slot);
    };
    options.savedLinksCount = int(SavedLinksService::instance().links().size());
    // The home screen outlives the drawer: the dialog opens on its navigator.
    options.onAboutTap = [self = QPointer<HomeScreen>(this)] {
        if (self)
            showAboutAppDialog(self);
    };
    m_drawer = new AppNavigationDrawer(options);
    // m_drawer is already set here, so the refresh gives the new drawer its download flags before
    // it is opened.
    refreshDownloadStatus();
    navigator->openDrawer(m_drawer);
}

void HomeScreen::refreshDownloadStatus()
{
    // The main download page's flags; off while its state does not exist.
    const HomeDownloadViewState *state = downloadState();
    const bool downloading = state && state->fields().isDownloading;
    const bool paused = state && state->fields().isPaused;
    // A paused download still counts as active, even when isDownloading is false; the second flag
    // tells the two apart.
    m_sidebar->setActiveDownload(downloading || paused, paused);
    if (m_drawer)
        m_drawer->setActiveDownload(downloading || paused, paused);
    // The current-downloads page follows the download page at every change.
    if (m_activeDownloads) {
        // Stays at its default values when the download page has no state, which resets the page
        // instead of leaving old progress on it.
        ActiveDownloadsScreen::Inputs inputs;
        if (state) {
            const HomeDownloadFields &fields = state->fields();
            inputs = {fields.isDownloading, fields.isPaused, fields.statusMessage, fields.progress,
                      fields.percentText,   fields.speedText, fields.etaText};
        }
        m_activeDownloads->setInputs(inputs);
    }
}

void HomeScreen::refreshSavedLinksCount()
{
    // Counts the service's list afresh each time, so the number cannot drift from the links
    // through missed or repeated signals.
    const int count = int(SavedLinksService::instance().links().size());
    m_sidebar->setSavedLinksCount(count);
    if (m_drawer)
        m_drawer->setSavedLinksCount(count);
}

void HomeScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Only the change to active matters; the other application states start no work.
    if (state != Qt::ApplicationActive || m_disposed)
        return;
    startDetached(loadDownloadHistory(), "loading the history");
    if (HomeDownloadViewState *state = downloadState())
        startDetached(state->checkClipboardForUrl(), "the clipboard check");
    checkForAppUpdates();
}

// Runs once, from the event loop after the first show event. Disposal can happen in between, hence
// the check.
void HomeScreen::runFirstFrameWork()
{
    if (m_disposed)
        return;
    DownloadService::instance().autoUpdateEngine();
    startDetached(checkInitialSharedText(), "the shared text check");
    if (HomeDownloadViewState *state = downloadState())
        startDetached(state->checkClipboardForUrl(), "the clipboard check");
    RemoteConfigManager::initializeAndCheck(this);
    AnalyticsService::trackDeviceHeartbeat(this);
    checkForAppUpdates();
    emit firstFrameWorkStarted();
}

void HomeScreen::checkForAppUpdates()
{
    // After the next frame.
    QTimer::singleShot(0, this, [this] {
        if (!m_disposed)
            startDetached(checkAndShowUpdate(), "the update check");
    });
}

QCoro::Task<> HomeScreen::checkAndShowUpdate()
{
    co_await AppUpdateService::checkAndShowUpdate(this);
}

QCoro::Task<> HomeScreen::initQuickServiceState()
{
    // The answer is discarded; this class keeps no quick-service flag.
    co_await DownloadService::instance().isQuickServiceEnabled();
}

QCoro::Task<> HomeScreen::checkInitialSharedText()
{
    const QPointer<HomeScreen> self(this);
    const std::optional<QString> text = co_await DownloadService::instance().getSharedText();
    // The order of the tests matters: the guarded pointer comes first, because everything after
    // the wait may run when the screen no longer exists.
    if (!self || !text || text->isEmpty())
        co_return;
    if (HomeDownloadViewState *state = downloadState())
        startDetached(state->processIncomingSharedText(*text), "shared text");
}

QCoro::Task<> HomeScreen::loadDownloadHistory()
{
    const QPointer<HomeScreen> self(this);
    // getHistory answers an empty list for any failure.
    const QList<NormalizedHistoryEntry> items = co_await DownloadService::instance().getHistory();
    // m_disposed is a member, so it may be read only once self is known to be alive.
    if (!self || m_disposed)
        co_return;
    // Loads started from several places can overlap. Each replaces the whole list, so the one that
    // finishes last decides what stays. An empty answer empties the list but leaves m_latestEntry.
    m_historyItems = items;
    // An empty reload keeps the newest entry shown so far.
    if (!items.isEmpty()) {
        m_latestEntry = items.first();
        if (m_downloadView)
            m_downloadView->setLatestEntry(m_latestEntry);
    }
    HistoryScreen::notifyHistoryChanged();
    emit historyLoaded();
}

QCoro::Task<> HomeScreen::loadSharePreferences()
{
    const QPointer<HomeScreen> self(this);
    const std::optional<QJsonObject> preferences = co_await DownloadService::instance().getShareAppsPreferences();
    // Without stored preferences the built-in selections stay and nothing is written back.
    if (!preferences || !self || m_disposed)
        co_return;
    const QString notif = jsonValueAsText(preferences->value(QStringLiteral("notifApps")));
    const QString inApp = jsonValueAsText(preferences->value(QStringLiteral("inAppApps")));

    bool needsSync = false;
    if (!notif.isEmpty()) {
        const std::optional<QStringList> packages = storedPackages(notif);
        // An unreadable list ends the whole step, so the in-app list is not read and nothing is
        // synced.
        if (!packages)
            co_return;
        if (!packages->isEmpty()) {
            // At most two packages are kept. Three stored ones leave the first two and request a
            // sync, so that the stored list is shortened as well; a stored empty list keeps the
            // defaults without a sync.
            m_selectedSharePackages = packages->mid(0, 2);
            needsSync = packages->size() > 2;
        }
    } else {
        needsSync = true;
    }

    if (!inApp.isEmpty()) {
        const std::optional<QStringList> packages = storedPackages(inApp);
        // The first selection may already be replaced at this point, but leaving here skips the
        // sync it may have asked for.
        if (!packages)
            co_return;
        if (!packages->isEmpty())
            m_selectedInAppSharePackages = *packages;
    } else {
        needsSync = true;
    }
    // Reached with needsSync set when either text was empty or the first list was too long, so
    // both selections are written out together.
    if (needsSync)
        co_await syncSelectedAppsToNative();
}

QCoro::Task<> HomeScreen::syncSelectedAppsToNative()
{
    // Both arrays are built before the first wait, so no member is read after a suspension during
    // which the screen could have been destroyed.
    const QJsonArray selected = shareEntries(m_selectedSharePackages);
    const QJsonArray inApp = shareEntries(m_selectedInAppSharePackages);
    co_await DownloadService::instance().updateSelectedShareApps(selected);
    co_await DownloadService::instance().updateInAppShareApps(inApp);
}

void HomeScreen::disconnectFromApp()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_appConnections))
        disconnect(connection);
    // Clearing makes a second call harmless, which happens when the destructor follows dispose.
    m_appConnections.clear();
}

QCoro::Task<> HomeScreen::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the wait, so loads still under way see it when they resume, and a second call
    // returns at once without waiting for the engine to finish shutting down.
    m_disposed = true;
    disconnectFromApp();
    co_await PlatformBridge::instance().disposeDesktopEngine();
}
