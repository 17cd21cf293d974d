/*
 * Lists the download in progress and the paused ones, with cards to pause, cancel, resume, delete
 * or rescue them. Static functions turn the page's inputs and the registry's tasks into display
 * models, and the cards copy these into their widgets. refresh brings the page up to date: it runs
 * after setInputs, on the registry's changed signal and around a recovery, and it reuses cards by
 * task key. Pause and resume go to the owner's handlers, while cancel, delete and recovery run
 * here as detached coroutines. These can outlast the page, so they check or avoid it after a wait.
 */
#include "library/active_downloads_screen.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_progress.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "platform/bidi_text.h"
#include "kit/glyph_label.h"
#include "library/download_progress_widgets.h"
#include "library/library_page_bar.h"
#include "platform/detached_task.h"
#include "services/download_service.h"
#include "services/history_refresh.h"
#include "services/partial_video_recovery.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRedAccent = 0xFFFF5252;
// Binary megabytes: 1572864 bytes read as 1.5.
constexpr qreal kBytesPerMb = 1048576.0;

QWidget *sectionHeader(const QString &icon, QLabel *label, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphLabel(icon, 20, QColor::fromRgba(AppPalette::lilac), row));
    label->setParent(row);
    layout->addWidget(label, 1);
    return row;
}

QLabel *headerLabel(const QString &text)
{
    return plainLabel(text, {QColor::fromRgba(AppPalette::white), 15, QFont::Bold});
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

void toast(QWidget *context, const QString &message, QRgb color, const QString &icon)
{
    AppToast::show(context, message, {QColor::fromRgba(color), icon});
}

// The parts both task cards share below their top row: the title in at
// most two lines and the progress bar.
std::pair<AppTextBlock *, AppProgressStrip *> addTitleAndBar(QVBoxLayout *column, qreal titleSize, QWidget *content)
{
    auto *title = new AppTextBlock(QString(), {QColor::fromRgba(AppPalette::white), titleSize, QFont::Bold}, 1.35, content);
    title->setMaxLines(2);
    column->addWidget(title);
    auto *bar = new AppProgressStrip(content);
    column->addWidget(bar);
    return {title, bar};
}

// The glass card around a task card's content.
void wrapInTaskCard(QWidget *owner, QWidget *content, std::optional<QColor> accent, std::optional<QColor> border)
{
    AppGlassCard::Options card;
    card.padding = QMargins(16, 14, 16, 14);
    card.borderRadius = 18;
    card.accentColor = accent;
    card.borderColor = border;
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppGlassCard(content, card, owner));
}

} // namespace

// --- The models -------------------------------------------------------------

bool ActiveDownloadsScreen::showsRunningSection(const Inputs &inputs, const ActiveDownloadTaskPtr &current)
{
    // The page's pause wins: even with a current task in the registry the section is hidden then.
    return !inputs.isPaused && (inputs.isDownloading || current);
}

// Merges the two sources field by field. For percent, speed and time left the page's inputs win
// and the task fills the gaps; for the title it is the other way round, with the status message
// second. The task may be null, as it is tested before each use.
ActiveDownloadsScreen::RunningModel ActiveDownloadsScreen::runningModel(const Inputs &in,
                                                                       const ActiveDownloadTaskPtr &task)
{
    RunningModel model;
    if (!in.percent.isEmpty())
        model.percent = in.percent;
    else if (task && !task->percent.isEmpty())
        model.percent = task->percent;
    else
        model.percent = ActiveDownloadTask::fractionText(in.progress);
    const QString speed = !in.speed.isEmpty() ? in.speed : task ? task->speed : QString();
    const QString eta = !in.eta.isEmpty() ? in.eta : task ? task->eta : QString();
    if (task && !task->title.isEmpty())
        model.title = task->title;
    else if (!in.statusMessage.isEmpty())
        model.title = in.statusMessage;
    else
        model.title = QStringLiteral("جاري تنزيل ملف الوسائط بأقصى سرعة...");
    // The stage is told from the wording of the status message, so changing that text where it is
    // produced would leave the card on the download stage.
    if (in.statusMessage.contains(QStringLiteral("المرحلة 2/2"))) {
        model.stage = QStringLiteral("جاري الدمج والمعالجة (المرحلة 2/2)");
        model.stageIcon = QStringLiteral("auto_awesome");
    } else {
        model.stage = QStringLiteral("جارِ التحميل الآن");
        model.stageIcon = QStringLiteral("arrow_downward");
    }
    // Taken from the page alone, so it can be 0 while the percent text comes from the task.
    model.progress = in.progress;
    model.speedLine = QStringLiteral("السرعة: ") + (speed.isEmpty() ? QStringLiteral("--") : isolatedLeftToRight(speed)) +
                      QStringLiteral("   •   ") + QStringLiteral("المتبقي: ") +
                      (eta.isEmpty() ? QStringLiteral("--") : isolatedLeftToRight(eta));
    return model;
}

// Works out size, progress and percent of a paused task from measured bytes where it can, then
// from what the task recorded, then as a fixed text. It looks at the disk, so two calls for the
// same task can differ.
ActiveDownloadsScreen::PausedModel ActiveDownloadsScreen::pausedModel(const ActiveDownloadTask &task)
{
    PausedModel model;
    model.bytes = task.downloadedBytes;
    if (!task.partFilePath.isEmpty()) {
        const QFileInfo part(task.partFilePath);
        // The file may hold more than the task last recorded, so the larger count wins: 30 MB
        // recorded and 32 on disk gives 32. A missing file leaves the recorded count.
        if (part.isFile() && part.size() > model.bytes)
            model.bytes = part.size();
    }
    const double downloaded = model.bytes >= 1 ? double(model.bytes) / kBytesPerMb : 0;
    const double total = task.totalBytes >= 1 ? double(task.totalBytes) / kBytesPerMb : 0;
    // 52428800 of 104857600 bytes reads 50.0 MB / 100.0 MB; with no total just the downloaded size
    // is shown.
    if (downloaded > 0 && total > 0)
        model.sizeLine = oneDecimal(downloaded) + QStringLiteral(" MB / ") + oneDecimal(total) + QStringLiteral(" MB");
    else if (downloaded > 0)
        model.sizeLine = ActiveDownloadTask::sizeText(model.bytes);
    else
        model.sizeLine = QStringLiteral("0.0 MB");

    // Both figures are needed for a true ratio; this also keeps a zero total out of the division
    // below.
    const bool measured = total > 0 && model.bytes > 0;
    // Clamped at 1, since the file can be larger than the total the task knows. Unmeasured, a
    // negative recorded value becomes 0.
    if (measured)
        model.progress = qBound(0.0, double(model.bytes) / double(task.totalBytes), 1.0);
    else
        model.progress = task.progress > 0 ? task.progress : 0;

    // Falls through from the computed ratio to the task's own text, unless that is a stopped text
    // or 0.0%, then to the downloaded size and last to the word for paused. With 50 of 100 MB the
    // first case applies, at 0.5.
    if (measured)
        model.percent = ActiveDownloadTask::fractionText(model.progress);
    else if (!task.percent.isEmpty() && !task.percent.contains(QStringLiteral("متوقف")) &&
             task.percent != QLatin1String("0.0%"))
        model.percent = task.percent;
    else if (model.bytes > 0)
        model.percent = ActiveDownloadTask::sizeText(model.bytes);
    else
        model.percent = QStringLiteral("متوقف مؤقتاً");
    return model;
}

QString ActiveDownloadsScreen::taskKey(const ActiveDownloadTask &task)
{
    // Names a task for the card map and the set of running recoveries. The partial file comes
    // first because it can tell apart two downloads of one link. A task that gains a path later
    // changes its key and is given a new card.
    return task.partFilePath.isEmpty() ? task.url : task.partFilePath;
}

// --- The running card -------------------------------------------------------

ActiveTaskCard::ActiveTaskCard(std::function<void()> onPause, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_stage = plainLabel(QString(), {QColor::fromRgba(AppPalette::lilac), 12, QFont::Bold}, content);
    top->addWidget(m_stage, 1);
    m_percent = new PercentBadge(content, 16);
    top->addWidget(m_percent);
    column->addLayout(top);

    std::tie(m_title, m_bar) = addTitleAndBar(column, 14.5, content);
    m_speed = plainLabel(QString(), {withOpacity(AppPalette::white, 70), 12}, content);
    column->addWidget(m_speed);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // This one card serves whichever download runs, so the callbacks carry no task and go straight
    // into the buttons.
    auto *pause = new AppPillButton({QStringLiteral("إيقاف مؤقت"), std::move(onPause), QStringLiteral("pause"),
                                     QColor::fromRgba(AppPalette::amber)},
                                    content);
    auto *cancel = new AppPillButton({QStringLiteral("إلغاء التحميل"), std::move(onCancel), QStringLiteral("close"),
                                      QColor::fromRgba(AppPalette::red)},
                                     content);
    pause->setObjectName(QStringLiteral("pauseButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_pause = pause;
    m_cancel = cancel;
    buttons->addWidget(pause, 1);
    buttons->addWidget(cancel, 1);
    column->addLayout(buttons);

    wrapInTaskCard(this, content, QColor::fromRgba(AppPalette::violet), std::nullopt);
}

void ActiveTaskCard::set(const ActiveDownloadsScreen::RunningModel &model)
{
    m_model = model;
    m_stage->setText(model.stage);
    m_percent->set(model.percent, QColor::fromRgba(AppPalette::violet));
    m_title->setText(model.title);
    m_bar->set(model.progress, QColor::fromRgba(AppPalette::violet));
    m_speed->setText(model.speedLine);
}

// --- A paused card ----------------------------------------------------------

PausedTaskCard::PausedTaskCard(Handlers handlers, QWidget *parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    AppBadgePill::Options paused;
    paused.label = QStringLiteral("متوقف مؤقتاً");
    paused.icon = QStringLiteral("pause");
    paused.color = QColor::fromRgba(AppPalette::amber);
    paused.fontSize = 11;
    top->addWidget(new AppBadgePill(paused, content));
    top->addStretch(1);
    m_percent = new PercentBadge(content);
    top->addWidget(m_percent);
    column->addLayout(top);

    std::tie(m_title, m_bar) = addTitleAndBar(column, 14, content);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(6);
    sizeRow->addWidget(new GlyphLabel(QStringLiteral("storage"), 16, withOpacity(AppPalette::white, 60), content));
    m_size = plainLabel(QString(), {withOpacity(AppPalette::white, 70), 12}, content);
    sizeRow->addWidget(m_size, 1);
    column->addLayout(sizeRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // This button and the next stay blank until set() gives them options, so set() has to follow
    // construction before the card is shown.
    m_resume = new AppPillButton({}, content);
    m_resume->setObjectName(QStringLiteral("resumeButton"));
    m_recover = new AppPillButton({}, content);
    m_recover->setObjectName(QStringLiteral("recoverButton"));
    AppPillButton::Options remove;
    remove.icon = QStringLiteral("delete");
    remove.color = QColor::fromRgba(AppPalette::red);
    remove.width = 44;
    // Reads m_task at the tap rather than capturing a task, because refresh reuses the card and
    // may hand it another object for the same key.
    remove.onTap = [this] {
        if (m_handlers.onDelete && m_task)
            m_handlers.onDelete(m_task);
    };
    auto *trash = new AppPillButton(remove, content);
    trash->setObjectName(QStringLiteral("deleteButton"));
    trash->setToolTip(QStringLiteral("حذف"));
    m_delete = trash;
    buttons->addWidget(m_resume, 1);
    buttons->addWidget(m_recover, 1);
    buttons->addWidget(trash);
    column->addLayout(buttons);

    wrapInTaskCard(this, content, std::nullopt, withOpacity(AppPalette::amber, 30));
}

// The task must not be null, as it is dereferenced at once. Options are rebuilt on each call, so a
// card moves into and out of recovery, or gains a resume action, just by being set again.
void PausedTaskCard::set(ActiveDownloadTaskPtr task, bool recovering)
{
    m_task = std::move(task);
    m_model = ActiveDownloadsScreen::pausedModel(*m_task);
    const QColor amber = QColor::fromRgba(AppPalette::amber);
    m_percent->set(m_model.percent, amber);
    m_title->setText(m_task->title);
    m_bar->set(m_model.progress, amber);
    m_size->setText(QStringLiteral("المحمل: ") + isolatedLeftToRight(m_model.sizeLine));

    // The main download page ignores a task without a link.
    const bool resumable = !m_task->url.isEmpty();
    // Starts with no action; a task with a link gets one below, the others keep a grey button
    // without one.
    AppPillButton::Options resume{QStringLiteral("استئناف"), {}, QStringLiteral("play_arrow"),
                                  QColor::fromRgba(resumable ? AppPalette::teal : AppPalette::grey)};
    if (resumable)
        resume.onTap = [this] {
            if (m_handlers.onResume && m_task)
                m_handlers.onResume(m_task);
        };
    m_resume->setOptions(resume);

    AppPillButton::Options recover;
    recover.color = QColor::fromRgba(AppPalette::violet);
    // The button keeps its action during a recovery; recoverTaskPartialVideo drops a second
    // request for the same key.
    if (recovering) {
        recover.label = QStringLiteral("جاري الاستخراج...");
        recover.icon = QStringLiteral("hourglass_top");
    } else {
        recover.label = QStringLiteral("حفظ كفيديو");
        recover.icon = QStringLiteral("movie");
    }
    recover.onTap = [this] {
        if (m_handlers.onRecover && m_task)
            m_handlers.onRecover(m_task);
    };
    m_recover->setOptions(recover);
}

// --- The page ---------------------------------------------------------------

ActiveDownloadsScreen::ActiveDownloadsScreen(Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("activeDownloadsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    LibraryPageBar::Options bar;
    bar.title = QStringLiteral("التحميلات الحالية والمؤقتة");
    bar.destination = 12;
    bar.onTabSelected = [this](int slot) {
        if (m_handlers.onTabSelected)
            m_handlers.onTabSelected(slot);
    };
    bar.actionIcon = QStringLiteral("add_circle");
    bar.actionTooltip = QStringLiteral("التحميل الرئيسي");
    bar.onAction = [this] {
        if (m_handlers.onTabSelected)
            m_handlers.onTabSelected(0);
    };
    m_bar = new LibraryPageBar(bar, this);
    outer->addWidget(m_bar);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 12, 16, 24);
    m_column->setSpacing(12);

    // The order in this column matters: refresh puts the paused cards right behind the paused
    // header, which leaves them above the empty card and the stretch.
    m_runningHeader = sectionHeader(QStringLiteral("downloading"), headerLabel(QStringLiteral("التحميل الجاري الآن")), content);
    m_column->addWidget(m_runningHeader);
    // Pausing is left to the owner, while cancelling also clears the registry entry and so runs
    // here as a coroutine.
    m_running = new ActiveTaskCard(
        [this] {
            if (m_handlers.onPause)
                m_handlers.onPause();
        },
        [this] { startDetached(cancelRunning(), "cancelling the running download"); }, content);
    m_column->addWidget(m_running);
    m_pausedHeader = headerLabel(QString());
    m_pausedHeaderRow = sectionHeader(QStringLiteral("pause_circle"), m_pausedHeader, content);
    m_column->addWidget(m_pausedHeaderRow);

    // The empty card.
    auto *emptyContent = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyContent);
    emptyColumn->setContentsMargins(0, 8, 0, 4);
    emptyColumn->setSpacing(12);
    AppIconAvatar::Options avatar;
    avatar.icon = QStringLiteral("cloud_done");
    avatar.color = QColor::fromRgba(AppPalette::lilac);
    avatar.size = 72;
    avatar.iconSize = 36;
    avatar.isCircle = true;
    emptyColumn->addWidget(new AppIconAvatar(avatar, emptyContent), 0, Qt::AlignHCenter);
    emptyColumn->addWidget(centredText(QStringLiteral("لا توجد عمليات تحميل نشطة أو موقوفة مؤقتاً"),
                                       {QColor::fromRgba(AppPalette::white), 16, QFont::Bold}, emptyContent));
    emptyColumn->addWidget(centredText(QStringLiteral("عند بدء تنزيل أي فيديو، ستتمكن من متابعته بنسبته الدقيقة أو إيقافه واستئنافه في "
                                           "أي وقت حتى بعد إغلاق التطبيق، أو حفظ ما تم تحميله منه كفيديو صالح."),
                            {withOpacity(AppPalette::white, 65), 13}, emptyContent));
    AppGlassButton::Options go;
    go.label = QStringLiteral("الانتقال للتحميل الرئيسي");
    go.icon = QStringLiteral("download");
    go.onTap = [this] {
        if (m_handlers.onTabSelected)
            m_handlers.onTabSelected(0);
    };
    m_emptyButton = new AppGlassButton(go, emptyContent);
    emptyColumn->addWidget(m_emptyButton);
    AppGlassCard::Options emptyCard;
    emptyCard.padding = QMargins(20, 20, 20, 20);
    m_empty = new AppGlassCard(emptyContent, emptyCard, content);
    m_column->addWidget(m_empty);
    m_column->addStretch(1);
    m_scroll = pageScrollArea(content, this);
    outer->addWidget(m_scroll, 1);

    // The load may go on in the background. What it has done before the signal is connected is
    // picked up by the refresh below, later changes by the signal.
    startDetached(ActiveDownloadsService::instance().init(), "loading the download registry");
    connect(&ActiveDownloadsService::instance(), &ActiveDownloadsService::changed, this, &ActiveDownloadsScreen::refresh);
    refresh();
}

QList<PausedTaskCard *> ActiveDownloadsScreen::pausedCards() const
{
    QList<PausedTaskCard *> cards;
    // In the order of the layout, which is that of the registry.
    for (int i = 0; i < m_column->count(); ++i)
        if (auto *card = qobject_cast<PausedTaskCard *>(m_column->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

void ActiveDownloadsScreen::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    refresh();
}

// Shows, hides and fills the sections, then matches the paused cards to the registry's list. Cards
// of tasks that are still paused survive, so their buttons are not replaced under the user's
// pointer.
void ActiveDownloadsScreen::refresh()
{
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    const ActiveDownloadTaskPtr current = registry.currentActiveTask();
    const QList<ActiveDownloadTaskPtr> paused = registry.pausedTasks();
    const bool running = showsRunningSection(m_inputs, current);
    // A registry task of any kind is enough to keep the empty card away. With the page paused and
    // no tasks, running and listed are both false and the empty card shows.
    const bool listed = running || !registry.tasks().isEmpty();

    m_runningHeader->setVisible(running);
    m_running->setVisible(running);
    if (running)
        m_running->set(runningModel(m_inputs, current));
    m_pausedHeaderRow->setVisible(listed && !paused.isEmpty());
    m_pausedHeader->setText(QStringLiteral("مقاطع موقوفة مؤقتاً جاهزة للاستئناف") + QStringLiteral(" (") +
                            QString::number(paused.size()) + QStringLiteral(")"));
    m_empty->setVisible(!listed);

    // Cards are kept by task key and moved into the registry's order; a
    // card of a task that left goes after the current event.
    QHash<QString, PausedTaskCard *> kept;
    // The paused header sits at index 2, behind the running header and card, which count even when
    // hidden. The first paused card goes to 3, the next to 4.
    int position = m_column->indexOf(m_pausedHeaderRow) + 1;
    for (const ActiveDownloadTaskPtr &task : paused) {
        const QString key = taskKey(*task);
        // Taking the card also removes it from the old map, so what is left there after the loop
        // belongs to tasks no longer listed as paused.
        PausedTaskCard *card = m_pausedCards.take(key);
        if (!card) {
            PausedTaskCard::Handlers handlers;
            // The handlers take the task as an argument and capture just the page, so they stay
            // right when the card is set to another task object.
            handlers.onResume = [this](ActiveDownloadTaskPtr t) {
                if (m_handlers.onResume)
                    m_handlers.onResume(std::move(t));
            };
            handlers.onRecover = [this](ActiveDownloadTaskPtr t) {
                startDetached(recoverTaskPartialVideo(std::move(t)), "saving a partial download as a video");
            };
            handlers.onDelete = [this](ActiveDownloadTaskPtr t) {
                startDetached(deleteTask(std::move(t)), "deleting a paused download");
            };
            card = new PausedTaskCard(handlers, m_column->parentWidget());
        }
        m_column->removeWidget(card);
        m_column->insertWidget(position++, card);
        card->set(task, m_recoveringKeys.contains(key));
        card->setVisible(listed);
        kept.insert(key, card);
    }
    for (PausedTaskCard *gone : std::as_const(m_pausedCards)) {
        // A card can leave as a result of its own button, whose handler may still be running,
        // hence deleteLater. Out of the layout it remains a child of the content, so it is hidden
        // until then.
        m_column->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_pausedCards = kept;
}

// Tells the owner first, waits for the service to cancel, then takes the task out of the registry.
// After the wait it uses the registry and no member, so the page may be gone by then.
QCoro::Task<> ActiveDownloadsScreen::cancelRunning()
{
    if (m_handlers.onCancel)
        m_handlers.onCancel();
    co_await DownloadService::instance().cancelDownload();
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    // Asked for after the wait, since the current task can have changed or left meanwhile.
    if (const ActiveDownloadTaskPtr current = registry.currentActiveTask())
        co_await registry.removeTask(current);
}

// The task comes by value, so the coroutine holds its own pointer across the waits even when the
// card that passed it has been deleted.
QCoro::Task<> ActiveDownloadsScreen::deleteTask(ActiveDownloadTaskPtr task)
{
    if (!task)
        co_return;
    ActiveDownloadsService &registry = ActiveDownloadsService::instance();
    // Either the task's own flag or the registry's current task means a run that has to be
    // cancelled before the entry goes. A paused task skips to the removal.
    const bool running = task->isDownloading || registry.currentActiveTask() == task;
    if (running) {
        if (m_handlers.onCancel)
            m_handlers.onCancel();
        co_await DownloadService::instance().cancelDownload(task->url);
    }
    co_await registry.removeTask(task);
}

// Saves what a paused download has so far as a video and reports the outcome in a toast. A key in
// m_recoveringKeys marks the work as under way across the wait, and the card shows this through
// refresh.
QCoro::Task<> ActiveDownloadsScreen::recoverTaskPartialVideo(ActiveDownloadTaskPtr task)
{
    if (!task)
        co_return;
    // Worked out once before the wait: were the task's path to change meanwhile, a key built
    // afterwards would not match the one inserted.
    const QString key = taskKey(*task);
    // A second tap ends here, which matters as the button stays active.
    if (m_recoveringKeys.contains(key))
        co_return;
    m_recoveringKeys.insert(key);
    refresh();
    const QPointer<ActiveDownloadsScreen> self(this);
    const PartialVideoRecovery::Result result = co_await PartialVideoRecovery::recover(task);
    using Outcome = PartialVideoRecovery::Outcome;
    // Comes before the check of self: the saved video concerns the history even when the page is
    // gone.
    if (result.outcome == Outcome::Remuxed || result.outcome == Outcome::Copied)
        HistoryRefresh::notifyChanged();
    if (!self)
        co_return;
    // The cases leave with break, not co_return, so that each of them reaches the clean-up below.
    switch (result.outcome) {
    case Outcome::NoSource:
        toast(this, QStringLiteral("لم يتم العثور على ملف جزئي لتحويله حالياً"), AppPalette::amber, QStringLiteral("info"));
        break;
    case Outcome::TooSmall:
        toast(this, QStringLiteral("الملف الجزئي صغير جداً ولا يحتوي على إطارات كافية بعد"), AppPalette::amber,
              QStringLiteral("warning"));
        break;
    case Outcome::Remuxed:
        toast(this, QStringLiteral("تم استخراج وحفظ الجزء المحمّل بنجاح كفيديو صالح"), AppPalette::green,
              QStringLiteral("check_circle"));
        break;
    case Outcome::Copied:
        toast(this, QStringLiteral("تم نسخ الجزء المتاح بنجاح إلى مجلد التنزيلات"), AppPalette::green,
              QStringLiteral("check_circle"));
        break;
    case Outcome::NothingWritten:
        break;
    case Outcome::Failed:
        toast(this, QStringLiteral("تعذر استخراج الجزء الصالح: ") + result.error, kRedAccent,
              QStringLiteral("error_outline"));
        break;
    }
    // The key goes before refresh, which reads the set; left in, it would keep the card on the
    // extracting label and block another try.
    m_recoveringKeys.remove(key);
    refresh();
}
