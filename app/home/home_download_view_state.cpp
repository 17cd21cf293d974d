/*
 * Holds the fields of the download page and runs its operations as coroutines. A link from the
 * field, the clipboard or shared text goes to handleDownloadProcess, which has it inspected; the
 * inspection's handlers or the quality sheet then start a download, and redraw tells the view of
 * field changes. Two rising counters help to tell current work from superseded work:
 * inspectionCounter for inspections, m_runCounter for downloads, with m_pageRun naming the run the
 * page follows. A download that resumes after an await checks through a QPointer that the page
 * still exists, then compares its number before it touches the fields.
 */
#include "home/home_download_view_state.h"

#include "services/reminders_service.h"

#include "platform/detached_task.h"

#include "kit/app_toast.h"
#include "home/download_conflict_dialog.h"
#include "home/download_dialogs.h"
#include "services/download_pipeline_services.h"
#include "services/download_service.h"
#include "services/saved_links_service.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

const QString kAlreadyDownloading = QStringLiteral("هذا المقطع قيد التحميل حالياً بالفعل");
const QString kResuming = QStringLiteral("جاري استئناف التحميل من مكان التوقف...");

// The first link in a text.
QString firstLink(const QString &text)
{
    // Matching stops at the first whitespace, so punctuation right after a link stays part of it.
    // No match gives an empty string, which the callers test for.
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s]+"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString clipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

ActiveDownloadTaskPtr firstTaskOf(const QList<ActiveDownloadTaskPtr> &tasks, const QString &url)
{
    for (const ActiveDownloadTaskPtr &task : tasks) {
        if (task->url == url)
            return task;
    }
    return nullptr;
}

} // namespace

HomeDownloadViewState::HomeDownloadViewState(QWidget *page, std::function<void()> onDownloadFinished)
    : QObject(page), m_page(page), m_onDownloadFinished(std::move(onDownloadFinished))
{
    subscribeToServiceEvents();
    m.reminderText = getNextIslamicReminder();
}

QString HomeDownloadViewState::fallbackReminder()
{
    return RemindersService::builtInReminders().first().text;
}

// Runs the change at once and emits changed afterwards, so listeners see all its fields updated
// together. As the change has ended when redraw returns, callers can capture their locals by
// reference.
void HomeDownloadViewState::redraw(const Redraw &change)
{
    change();
    emit changed();
}

void HomeDownloadViewState::dismissKeyboard()
{
    emit dismissKeyboardRequested();
}

// Title, thumbnail and duration stay: executeDownload calls this first and reads the title and
// thumbnail afterwards.
void HomeDownloadViewState::clearYouTubeDetails()
{
    m.hasYouTubeDetails = false;
    m.inspectedUrl.reset();
    m.formats = QJsonArray();
    m.trimSettings.reset();
}

void HomeDownloadViewState::clearInspectedMedia()
{
    clearYouTubeDetails();
    m.mediaTitle.clear();
    m.mediaThumbnail.reset();
    m.durationSeconds = 0;
}

// An active download wins over a paused one, and the field's text counts only when there is
// neither.
QString HomeDownloadViewState::currentLink() const
{
    if (m.activeDownloadUrl)
        return *m.activeDownloadUrl;
    // A paused download keeps its link after its run has ended: the card's
    // buttons act on it, whatever the field holds now.
    if (m.isPaused && m_pausedUrl)
        return *m_pausedUrl;
    return m.urlText.trimmed();
}

// value() yields 0 for a link that is not in the map and adds no entry, which matters because
// applyProgress tests the map with contains().
bool HomeDownloadViewState::canStartRunOf(const QString &link) const
{
    return m_runsInFlight.value(link) == 0;
}

// --- Submit ---------------------------------------------------------------

QCoro::Task<> HomeDownloadViewState::handleDownloadProcess()
{
    dismissKeyboard();
    if (const auto &heartbeat = DownloadPipelineServices::current().trackDeviceHeartbeat)
        heartbeat(m_page);

    const QString link = m.urlText.trimmed();
    if (link.isEmpty()) {
        redraw([this] {
            m.statusMessage = QStringLiteral("يرجى إدخال رابط الفيديو أولاً");
            m.statusIsError = true;
        });
        co_return;
    }
    if (m.isDownloading && m.activeDownloadUrl == link) {
        redraw([this] {
            m.statusMessage = kAlreadyDownloading;
            m.statusIsError = false;
            m.hasYouTubeDetails = false;
        });
        co_return;
    }
    // Raising the counter makes every earlier inspection stale, since isRequestCurrent compares
    // against it. If inspection 4 is running and a new link is submitted, the new request gets 5
    // and isRequestCurrent(4) turns false.
    const int requestId = ++m.inspectionCounter;

    // The second press on a YouTube video whose details are shown. It
    // supersedes any inspection still running.
    if (m.hasYouTubeDetails && !m.formats.isEmpty() && m.inspectedUrl == link) {
        // The superseded inspection is no longer current, so the busy flag is cleared here instead
        // of waiting for it.
        if (m.isInspecting)
            redraw([this] { m.isInspecting = false; });
        const std::optional<YouTubeTrimSettings> &trim = m.trimSettings;
        if (!trim || !trim->enabled || trim->isValid) {
            QPointer<HomeDownloadViewState> self(this);
            showQualityBottomSheet(
                m_page, m.formats,
                [self, link](QString formatId) {
                    if (self)
                        startDetached(self->executeDownload(link, std::optional<QString>(std::move(formatId))), "a download");
                },
                m.mediaThumbnail, m.mediaTitle);
        } else {
            redraw([this] {
                m.statusMessage = QStringLiteral("يرجى ضبط وقت البداية والنهاية بشكل صحيح ضمن مدة الفيديو");
                m.statusIsError = true;
            });
        }
        co_return;
    }

    // The same link inspected again keeps its title and details until new ones arrive; another
    // link must not start under the old title.
    if (m.inspectedUrl != link)
        redraw([this] { clearInspectedMedia(); });
    InspectionHandlers handlers = inspectionHandlers(link);
    co_await HomeLinkInspector::inspectAndRoute(m_page.data(), std::move(handlers), requestId, link);
}

// A handler may run after the page has gone, so each checks self first. The link is captured by
// value: the results belong to the link that was submitted, whatever the field holds by then.
InspectionHandlers HomeDownloadViewState::inspectionHandlers(QString link)
{
    QPointer<HomeDownloadViewState> self(this);
    InspectionHandlers handlers;
    handlers.isRequestCurrent = [self](int requestId) { return self && requestId == self->m.inspectionCounter; };
    handlers.onStatus = [self](bool busy, QString text, bool isError) {
        if (!self)
            return;
        self->redraw([&] {
            self->m.isInspecting = busy;
            if (!text.isEmpty())
                self->m.statusMessage = text;
            self->m.statusIsError = isError;
        });
    };
    handlers.onYouTubeData = [self, link](YouTubeInspectionData data) {
        if (!self)
            return;
        self->redraw([&] {
            HomeDownloadFields &m = self->m;
            m.hasYouTubeDetails = true;
            // Together with a non-empty formats list this marks the link as inspected, so the next
            // submit of it goes to the quality sheet instead of another inspection.
            m.inspectedUrl = link;
            m.mediaTitle = data.title;
            m.mediaThumbnail = data.thumbnail;
            m.durationSeconds = data.durationSeconds;
            m.formats = data.formats;
            m.statusMessage = QStringLiteral("تم جلب تفاصيل الفيديو، يمكنك الآن اقتطاف جزء منه أو الضغط على تحميل");
            m.statusIsError = false;
        });
    };
    handlers.onConfirm = [self, link](std::optional<QString> title, std::optional<QString> thumbnail) {
        if (!self)
            return;
        // The sheet's title names the download in the registry, on the card,
        // in the conflict dialog and in the saved links.
        if (title)
            self->m.mediaTitle = *title;
        self->m.mediaThumbnail = thumbnail;
        startDetached(self->executeDownload(link, std::nullopt), "a download");
    };
    handlers.onCancel = [self] {
        if (!self)
            return;
        self->redraw([&] {
            self->m.statusMessage = QStringLiteral("تم إلغاء التحميل");
            self->m.statusIsError = false;
        });
    };
    handlers.onGalleryDownload = [self, link](GalleryDownloadChoice choice) {
        if (self)
            startDetached(self->executeGalleryImagesDownload({std::move(choice), link}), "a photo post download");
    };
    return handlers;
}

// --- Starting a download --------------------------------------------------

int HomeDownloadViewState::beginRun(const QString &url)
{
    // The page follows one run at a time, the one numbered m_pageRun. Numbers are not reused, so
    // an older run that finishes late fails its comparison and leaves the fields alone.
    m_liveRunUrl = url;
    m_pageRun = ++m_runCounter;
    return m_pageRun;
}

void HomeDownloadViewState::endRun(const QString &url)
{
    // The entry is removed at zero, so the map holds just the links with a run in flight. The
    // signal comes last because waitForRunsOf checks the map again once it is woken.
    if (--m_runsInFlight[url] <= 0)
        m_runsInFlight.remove(url);
    emit runEnded();
}

// runEnded does not say which link's run has ended, so the loop checks the count again after each
// signal. With no run in flight it returns without waiting.
QCoro::Task<> HomeDownloadViewState::waitForRunsOf(QString link)
{
    // Ends early when the page goes; the caller checks that it is still there.
    while (!canStartRunOf(link)) {
        // g++ 12: a co_await inside the if's condition frees this frame early.
        const bool ended = co_await waitForSignalOf(this, &HomeDownloadViewState::runEnded);
        if (!ended)
            co_return;
    }
}

// Works in four steps: turn away a conflicting or repeated start, show the new download on the
// page, wait until the link's previous run has ended, then run the download and apply its result.
// The page changes before the wait, so a quick resume after a pause is answered at once.
QCoro::Task<> HomeDownloadViewState::executeDownload(QString url, std::optional<QString> formatId, bool resumingTask)
{
    if (m.isDownloading && m.activeDownloadUrl && *m.activeDownloadUrl != url) {
        const QString title = m.mediaTitle.isEmpty() ? QStringLiteral("مقطع فيديو جديد") : m.mediaTitle;
        QPointer<HomeDownloadViewState> self(this);
        // The replay passes on only the link and the format. Title, thumbnail and trim settings
        // are read from the fields again, where cancelDownload leaves them.
        showDownloadConflictDialog(title, url, [self, url, formatId] {
            if (self)
                startDetached(self->executeDownload(url, formatId), "a download");
        });
        co_return;
    }
    // A paused link passes this test even while its last run has yet to reply, because
    // pauseDownload has already set isDownloading to false.
    if (m.isDownloading && m.activeDownloadUrl == url) {
        redraw([this] {
            m.statusMessage = kAlreadyDownloading;
            m.statusIsError = false;
            m.hasYouTubeDetails = false;
        });
        co_return;
    }

    m.activeDownloadUrl = url;
    m.activeFormatId = formatId;
    if (!m.mediaTitle.isEmpty())
        m.activeDownloadTitle = m.mediaTitle;
    // Copied before the redraw below, whose clearYouTubeDetails resets the settings in the fields.
    const std::optional<YouTubeTrimSettings> trim = m.trimSettings;
    const bool trimming = trim && trim->enabled;
    const bool resuming = m.isPaused || resumingTask;
    // Recorded at the start, because the paused reply resets activeDownloadUrl and currentLink
    // then needs the link from here.
    m_pausedUrl = url;
    redraw([&] {
        clearYouTubeDetails();
        m.urlText.clear();
        m.isDownloading = true;
        m.isPaused = false;
        if (!resuming) {
            m.progress = 0;
            m.percentText.clear();
            m.speedText.clear();
            m.etaText.clear();
        }
        m.statusIsError = false;
        m.statusMessage = resuming   ? kResuming
                          : trimming ? QStringLiteral("جاري تحميل واقتطاف الجزء المختار...")
                                     : QStringLiteral("جاري التحميل إلى مجلد VideoDownloader...");
    });
    // The run works with these copies: the fields can change during the wait, for example when the
    // user inspects another link.
    const QString title = m.mediaTitle;
    const std::optional<QString> thumbnail = m.mediaThumbnail;
    const QString currentSpeed = m.speedText;
    // The page follows the previous run of this link again if this start
    // is ended while it waits.
    const std::optional<int> previousRun =
        m_liveRunUrl == url ? std::optional<int>(m_pageRun) : std::nullopt;
    // Must come after previousRun is taken, since it overwrites both m_liveRunUrl and m_pageRun.
    // Example: run 3 is paused but has not replied, and the user resumes; this start becomes run 4
    // and remembers 3, so pausing it makes run 3 the page's run again.
    const int run = beginRun(url);

    QPointer<HomeDownloadViewState> self(this);
    if (!canStartRunOf(url))
        m_waitingStart = WaitingStart{run, previousRun};
    co_await waitForRunsOf(url);
    if (!self)
        co_return;
    // A later start may have put its own record here, and that one must stay.
    if (m_waitingStart && m_waitingStart->run == run)
        m_waitingStart.reset();
    // A cancel, a pause or another start while the previous run was ending.
    if (run != m_pageRun)
        co_return;
    // Counted only now, so a start that was abandoned during the wait needs no endRun.
    ++m_runsInFlight[url];
    const DownloadExecutionResult result =
        co_await HomeDownloadController::executeDownload(currentSpeed, formatId, thumbnail, title, trim, url);
    if (!self)
        co_return;
    // Called for a superseded run too, otherwise a start waiting for this link would not go on. It
    // comes before the redraw so that the view finds the link free to run again.
    endRun(url);

    if (run == m_pageRun) {
        m_liveRunUrl.reset();
        redraw([&] {
            m.isDownloading = false;
            m.statusMessage = result.message;
            m.statusIsError = result.isError;
            m.activeDownloadUrl.reset();
            m.activeFormatId.reset();
            m.activeDownloadTitle.reset();
            switch (result.status) {
            case DownloadResultStatus::success:
                m.isPaused = false;
                // A link inspected or trimmed meanwhile is not this download's: it stays.
                if (m.urlText.trimmed().isEmpty() || m.urlText.trimmed() == url)
                    m.urlText.clear();
                if (!m.inspectedUrl || *m.inspectedUrl == url)
                    clearYouTubeDetails();
                if (!result.isExisting) {
                    m.reminderText = getNextIslamicReminder();
                    m.reminderDismissed = false;
                }
                break;
            case DownloadResultStatus::paused:
                m.isPaused = true;
                break;
            case DownloadResultStatus::cancelled:
                m.isPaused = false;
                m_pausedUrl.reset();
                m.progress = 0;
                m.percentText.clear();
                m.speedText.clear();
                m.etaText.clear();
                break;
            // An error leaves progress, isPaused and m_pausedUrl as they are. If a pause had
            // already gone through, its link is still there to resume.
            case DownloadResultStatus::error:
                break;
            }
        });
    }
    // Also a superseded run's file is new in the history.
    if (result.status == DownloadResultStatus::success && m_onDownloadFinished)
        m_onDownloadFinished();
}

QCoro::Task<> HomeDownloadViewState::executeGalleryImagesDownload(GalleryStart start)
{
    // start is taken by value and lives in the coroutine's frame, so this reference holds across
    // the await.
    const QString &url = start.url;
    if (m.isDownloading && m.activeDownloadUrl && *m.activeDownloadUrl != url) {
        QPointer<HomeDownloadViewState> self(this);
        showDownloadConflictDialog(start.choice.title, url, [self, start] {
            if (self)
                startDetached(self->executeGalleryImagesDownload(start), "a photo post download");
        });
        co_return;
    }
    // The post guards itself like any other download of the page. It keeps
    // no partial file, so it is never paused and never made a registry task.
    m.activeDownloadUrl = url;
    m.activeFormatId.reset();
    m.activeDownloadTitle = start.choice.title;
    m_pausedUrl.reset();
    // Set before the redraw, because the view reads it through isPhotoPostRunning to decide
    // whether the card can pause.
    m_photoPostRunning = true;
    redraw([&] {
        m.isDownloading = true;
        m.isPaused = false;
        m.progress = 0;
        m.percentText.clear();
        m.speedText.clear();
        m.etaText.clear();
        m.statusIsError = false;
        m.statusMessage = QStringLiteral("جاري تنزيل عناصر منشور ") + start.choice.platformName +
                          QStringLiteral("...");
    });
    // The run gets a number but no count in m_runsInFlight, so waitForRunsOf does not wait for it.
    const int run = beginRun(url);
    QPointer<HomeDownloadViewState> self(this);
    const GalleryDownloadChoice &choice = start.choice;
    const DownloadExecutionResult result = co_await HomeDownloadController::executeGalleryDownload(
        choice.musicUrl, choice.platformName, choice.selectedUrls, choice.title, url);
    if (!self)
        co_return;
    const bool success = result.status == DownloadResultStatus::success;
    if (run == m_pageRun) {
        m_liveRunUrl.reset();
        m_photoPostRunning = false;
        redraw([&] {
            m.isDownloading = false;
            m.statusMessage = result.message;
            m.statusIsError = result.isError;
            m.activeDownloadUrl.reset();
            m.activeDownloadTitle.reset();
            if (success) {
                m.reminderText = getNextIslamicReminder();
                m.reminderDismissed = false;
                // The field was not emptied at the start, so after a failure the link is still
                // there to submit again. On success it goes, unless the user has entered another
                // one.
                if (m.urlText.trimmed().isEmpty() || m.urlText.trimmed() == url)
                    m.urlText.clear();
            }
        });
    }
    if (success && m_onDownloadFinished)
        m_onDownloadFinished();
}

// --- The conflict dialog --------------------------------------------------

void HomeDownloadViewState::showDownloadConflictDialog(QString title, QString url, std::function<void()> replay)
{
    // The leading :: below is required, since this member hides the free function of the same
    // name. Either choice may be made after the page has gone, hence the check in both.
    const QString running = m.activeDownloadTitle.value_or(QString());
    QPointer<HomeDownloadViewState> self(this);
    ::showDownloadConflictDialog(
        m_page, running.isEmpty() ? QStringLiteral("مقطع فيديو آخر") : running,
        [self, title, url] {
            if (self)
                startDetached(self->saveForLater(title, url), "saving a link");
        },
        [self, replay] {
            if (self)
                startDetached(self->replaceRunning(replay), "replacing the running download");
        });
}

QCoro::Task<> HomeDownloadViewState::saveForLater(QString title, QString url)
{
    QPointer<HomeDownloadViewState> self(this);
    // g++ 12: no conditional temporaries inside a co_await expression.
    const std::optional<QString> savedTitle = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    co_await SavedLinksService::instance().addLink(savedTitle, url);
    if (!self)
        co_return;
    redraw([this] {
        clearYouTubeDetails();
        m.urlText.clear();
        m.statusMessage = QStringLiteral("تمت إضافة الرابط بنجاح إلى قائمة الروابط");
        m.statusIsError = false;
    });
    AppToast::show(m_page, QStringLiteral("تمت إضافة وحفظ الرابط في قائمة الروابط للتحميل لاحقاً"));
}

QCoro::Task<> HomeDownloadViewState::replaceRunning(std::function<void()> replay)
{
    QPointer<HomeDownloadViewState> self(this);
    // The replay has to wait for the whole cancel, whose last redraw resets isDownloading and the
    // progress; a start made earlier would lose both.
    co_await cancelDownload();
    if (self)
        replay();
}

// --- Pause, resume, cancel ------------------------------------------------

QCoro::Task<> HomeDownloadViewState::pauseDownload()
{
    if (m_photoPostRunning)
        co_return;
    const QString link = currentLink();
    if (!link.isEmpty())
        m_pausedUrl = link;
    // A start still waiting for the previous run's final reply never reaches
    // the engine: that run's pause is the one the page keeps.
    const bool endsWaitingStart = m_waitingStart && m_waitingStart->run == m_pageRun && m_liveRunUrl == link;
    bool replyToCome = true;
    if (endsWaitingStart) {
        replyToCome = m_waitingStart->previousRun.has_value();
        // With a previous run the page follows it again: start 4 waiting for run 3 sets m_pageRun
        // back to 3, and after its wait start 4 finds 4 != 3 and ends. Without one, a fresh number
        // such as 5 matches no run, so the start ends just the same.
        m_pageRun = replyToCome ? *m_waitingStart->previousRun : ++m_runCounter;
        if (!replyToCome)
            m_liveRunUrl.reset();
        m_waitingStart.reset();
    }
    // The registry is told even when the page has gone meanwhile.
    const QString title = m.mediaTitle;
    const std::optional<QString> percent =
        m.percentText.isEmpty() ? std::nullopt : std::optional<QString>(m.percentText);
    QPointer<HomeDownloadViewState> self(this);
    co_await DownloadService::instance().pauseDownload(link);
    if (!link.isEmpty()) {
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        // Looked up after the pause call, so the byte counts are the ones the registry holds by
        // then. Without a task they are passed as unknown, not as 0.
        const ActiveDownloadTaskPtr task = firstTaskOf(registry.tasks(), link);
        const std::optional<qint64> downloaded = task ? std::optional<qint64>(task->downloadedBytes) : std::nullopt;
        const std::optional<qint64> total = task ? std::optional<qint64>(task->totalBytes) : std::nullopt;
        co_await registry.markPaused(link, title, downloaded, total, percent);
    }
    if (!self)
        co_return;
    // activeDownloadUrl stays until the run's own reply ends it.
    redraw([&] {
        // No run will report back in this case, so the active link has to be cleared here.
        if (!replyToCome) {
            m.activeDownloadUrl.reset();
            m.activeDownloadTitle.reset();
        }
        m.isPaused = true;
        m.isDownloading = false;
        m.statusMessage = QStringLiteral("تم الإيقاف المؤقت للتحميل");
        m.statusIsError = false;
    });
}

QCoro::Task<> HomeDownloadViewState::resumeDownload()
{
    // The page's own download first; another paused task only when the
    // page has no link of its own.
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    const QString link = currentLink();
    ActiveDownloadTaskPtr task = link.isEmpty() ? nullptr : firstTaskOf(registry.tasks(), link);
    if (!task && link.isEmpty()) {
        task = registry.currentActiveTask();
        if (!task && !registry.pausedTasks().isEmpty())
            task = registry.pausedTasks().first();
    }
    if (task) {
        co_await resumeTask(task);
        co_return;
    }
    if (link.isEmpty())
        co_return;
    // The start sets the downloading flag itself: set here, it would read
    // as this very link already downloading and start nothing.
    redraw([this] {
        m.isPaused = false;
        m.speedText.clear();
        m.etaText.clear();
        m.statusMessage = kResuming;
        m.statusIsError = false;
    });
    // The redraw above has reset isPaused, so the last argument is what keeps the progress from
    // going back to 0.
    co_await executeDownload(link, m.activeFormatId, true);
}

void HomeDownloadViewState::resumeTaskDirectly(ActiveDownloadTaskPtr task)
{
    startDetached(resumeTask(std::move(task)), "resuming a download");
}

QCoro::Task<> HomeDownloadViewState::resumeTask(ActiveDownloadTaskPtr task)
{
    if (!task || task->url.isEmpty())
        co_return;
    // Another link downloading: ask before its details are replaced.
    if (m.isDownloading && m.activeDownloadUrl && *m.activeDownloadUrl != task->url) {
        QPointer<HomeDownloadViewState> self(this);
        showDownloadConflictDialog(task->title, task->url, [self, task] {
            if (self)
                startDetached(self->resumeTask(task), "resuming a download");
        });
        co_return;
    }
    // These writes emit nothing; the redraw in executeDownload shows them together and, when the
    // start goes ahead, empties urlText again. Setting activeDownloadUrl here does not block the
    // start, because the tests there also require isDownloading.
    m.urlText = task->url;
    m.mediaTitle = task->title;
    m.mediaThumbnail = task->thumbnailUrl;
    m.activeFormatId = task->formatId;
    m.activeDownloadUrl = task->url;
    m.progress = task->progress;
    m.percentText = task->percent;
    m.speedText.clear();
    m.etaText.clear();
    m.isPaused = false;
    m.statusIsError = false;
    co_await executeDownload(task->url, task->formatId, true);
}

// Whatever ties a run to the page is reset before the first await, so replies and progress that
// arrive during the cancel find no run of theirs. The banner, the flags and the progress follow
// once the service and the registry are done.
QCoro::Task<> HomeDownloadViewState::cancelDownload()
{
    // Every earlier inspection and run is superseded; a stale inspection
    // no longer holds the download button busy.
    ++m.inspectionCounter;
    m.isInspecting = false;
    // No run carries this number, so every earlier run and waiting start fails its comparison when
    // it resumes.
    m_pageRun = ++m_runCounter;
    m_waitingStart.reset();
    m_liveRunUrl.reset();
    m_photoPostRunning = false;
    // Has to be read before the lines below reset the fields it looks at.
    const QString link = currentLink();
    m.activeDownloadUrl.reset();
    m.activeFormatId.reset();
    m.activeDownloadTitle.reset();
    m_pausedUrl.reset();
    QPointer<HomeDownloadViewState> self(this);
    const std::optional<QString> cancelled = link.isEmpty() ? std::nullopt : std::optional<QString>(link);
    co_await DownloadService::instance().cancelDownload(cancelled);
    // The cancelled download's own task goes with its partial file; the
    // running task only stands in when the page knows no link.
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    const ActiveDownloadTaskPtr task =
        link.isEmpty() ? registry.currentActiveTask() : firstTaskOf(registry.tasks(), link);
    if (task)
        co_await registry.removeTask(task);
    // Checked after removeTask: a partial file still on disk by then turns the success message
    // into an error. The task is held here, so its path can still be read.
    const bool partialFileStays = task && !task->partFilePath.isEmpty() && QFileInfo::exists(task->partFilePath);
    if (!self)
        co_return;
    redraw([&] {
        m.isDownloading = false;
        m.isPaused = false;
        m.statusMessage = partialFileStays ? QStringLiteral("تم إلغاء التحميل، لكن تعذر حذف الملف الجزئي")
                                           : QStringLiteral("تم إلغاء التحميل بنجاح");
        m.statusIsError = partialFileStays;
        m.progress = 0;
        m.percentText.clear();
        m.speedText.clear();
        m.etaText.clear();
    });
}

// --- Link sources ---------------------------------------------------------

QCoro::Task<> HomeDownloadViewState::checkClipboardForUrl()
{
    const QString text = clipboardText().trimmed();
    const QString link = firstLink(text);
    // The link being downloaded is ignored, and so is an unchanged clipboard whose link is still
    // in the field. Once that download is over and the field is empty, the same clipboard text is
    // taken again.
    if (link.isEmpty() || link == m.activeDownloadUrl)
        co_return;
    if (link == m.urlText.trimmed() && text == m.lastClipboardText)
        co_return;
    m.lastClipboardText = text;
    const QString message = QStringLiteral("تم اكتشاف رابط جديد، جاري المعاينة...");
    co_await submitLinkFrom(link, message);
}

QCoro::Task<> HomeDownloadViewState::processIncomingSharedText(QString text)
{
    QString link = firstLink(text);
    if (link.isEmpty())
        link = text.trimmed();
    if (!link.startsWith(QLatin1String("http://")) && !link.startsWith(QLatin1String("https://")))
        co_return;
    const QString message = QStringLiteral("تم استلام رابط جديد، جاري المعاينة...");
    co_await submitLinkFrom(link, message);
}

QCoro::Task<> HomeDownloadViewState::setUrlAndDownload(QString url)
{
    const QString keepMessage;
    co_await submitLinkFrom(url, keepMessage);
}

QCoro::Task<> HomeDownloadViewState::submitLinkFrom(QString link, QString statusMessage)
{
    redraw([&] {
        // Clearing the details first makes handleDownloadProcess inspect the link afresh, even if
        // it is the one already shown, instead of opening the quality sheet.
        clearInspectedMedia();
        m.statusIsError = false;
        if (!statusMessage.isEmpty())
            m.statusMessage = statusMessage;
        m.urlText = link;
    });
    co_await handleDownloadProcess();
}

namespace {
// What one edit put in: the new text less the start and the end it shares
// with the old one.
QString insertedBy(const QString &before, const QString &after)
{
    // Example: from "abc" to "abXc" the shared start is 2 and the shared end is 1, so mid(2, 4 - 2
    // - 1) gives "X".
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    // The end may not reach back into the shared start. From "aa" to "aaa" the start is 2, which
    // leaves 0 for the end, and the result is one "a"; without the limit the same characters would
    // be counted twice.
    while (end < before.size() - start && end < after.size() - start
           && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    return after.mid(start, after.size() - start - end);
}
} // namespace

void HomeDownloadViewState::handleFieldEdited(const QString &text)
{
    // Only an edit that brings a link in whole (a paste, a drop, an input
    // method's commit) submits; a link typed key by key waits for Enter.
    static const QRegularExpression wholeLink(QStringLiteral("https?://[^\\s]+"));
    // Compares with the old text, so it has to run before m.urlText is overwritten.
    const bool bringsLink = wholeLink.match(insertedBy(m.urlText, text)).hasMatch();
    m.urlText = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        redraw([this] {
            m.hasYouTubeDetails = false;
            m.trimSettings.reset();
        });
        return;
    }
    emit changed();
    if (bringsLink) {
        dismissKeyboard();
        startDetached(handleDownloadProcess(), "the link brought into the field");
    }
}

QCoro::Task<> HomeDownloadViewState::submitPastedText(QString text)
{
    // The details stay, unlike in submitLinkFrom, so submitting the same link again while they are
    // shown leads to the quality sheet.
    redraw([&] { m.urlText = text; });
    co_await handleDownloadProcess();
}

void HomeDownloadViewState::handleFieldCleared()
{
    dismissKeyboard();
    redraw([this] {
        m.urlText.clear();
        m.hasYouTubeDetails = false;
        m.trimSettings.reset();
        m.statusMessage.clear();
        m.statusIsError = false;
    });
}

void HomeDownloadViewState::closeBanner()
{
    redraw([this] { m.statusMessage.clear(); });
}

void HomeDownloadViewState::dismissReminder()
{
    // The card stays away until a new file is downloaded or the service sends a reminder;
    // showNextReminder changes just the text.
    redraw([this] { m.reminderDismissed = true; });
}

// The timer is bound to this object and does not fire once it is gone. Settings equal to the
// stored ones cause no redraw.
void HomeDownloadViewState::reportTrimSettings(const YouTubeTrimSettings &settings)
{
    // The card reports while it is being built: take the value after this frame.
    QTimer::singleShot(0, this, [this, settings] {
        // A card that has just gone reports nothing the page still needs.
        if (!m.hasYouTubeDetails || m.trimSettings == settings)
            return;
        redraw([&] { m.trimSettings = settings; });
    });
}

// --- Events ---------------------------------------------------------------

QString HomeDownloadViewState::getNextIslamicReminder()
{
    // Started on the next turn: the caller is in the middle of a redraw.
    QTimer::singleShot(0, this, [this] { startDetached(showNextReminder(), "the next reminder"); });
    // This text fills the gap until showNextReminder, queued above, has fetched one to put in its
    // place.
    return ::getNextIslamicReminder();
}

QCoro::Task<> HomeDownloadViewState::showNextReminder()
{
    const QPointer<HomeDownloadViewState> self(this);
    QString text;
    try {
        text = co_await RemindersService::instance().getNextReminderForNewDownload();
    } catch (const std::exception &) {
        co_return; // the shown text stays
    }
    if (!self || !m_page)
        co_return;
    redraw([&] { m.reminderText = text; });
}

void HomeDownloadViewState::subscribeToServiceEvents()
{
    // The connections are queued, so the handlers run from the event loop and not inside the
    // service's emit. Progress can therefore arrive after the page has moved on, and applyProgress
    // has to filter it.
    DownloadService &service = DownloadService::instance();
    connect(&service, &DownloadService::onProgress, this, &HomeDownloadViewState::applyProgress,
            Qt::QueuedConnection);
    connect(
        &service, &DownloadService::onSharedTextReceived, this,
        [this](const QString &text) { startDetached(processIncomingSharedText(text), "shared text"); }, Qt::QueuedConnection);
    connect(
        &service, &DownloadService::onQuickDownloadClicked, this, [this] { startDetached(checkClipboardForUrl(), "the clipboard check"); },
        Qt::QueuedConnection);
    connect(
        &service, &DownloadService::onIslamicReminder, this,
        [this](const QString &text) {
            redraw([&] {
                m.reminderText = text;
                m.reminderDismissed = false;
            });
        },
        Qt::QueuedConnection);
}

void HomeDownloadViewState::applyProgress(const DownloadProgress &progress)
{
    // An event without a link is taken as the page's own; one with a link must match currentLink
    // if there is one. After a cancel the old run may still be in flight while m_liveRunUrl is
    // empty, and the second test then drops its events.
    const QString current = currentLink();
    if (!progress.url.isEmpty() && !current.isEmpty() && progress.url != current)
        return;
    // The late events of a cancelled or replaced run belong to no download of the page.
    if (!progress.url.isEmpty() && m_runsInFlight.contains(progress.url) && progress.url != m_liveRunUrl)
        return;
    redraw([&] {
        m.progress = progress.progress;
        m.percentText = progress.percent;
        m.speedText = progress.speed;
        m.etaText = progress.eta;
        // The speed can carry a stage text in place of a number; it is then shown in the banner as
        // well.
        if (progress.speed.startsWith(QStringLiteral("المرحلة")))
            m.statusMessage = progress.speed;
    });
}
