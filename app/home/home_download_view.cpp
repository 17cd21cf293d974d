/*
 * Builds the download page's widgets once and keeps them in step with HomeDownloadViewState, which
 * holds the page's data and runs its operations. A user action goes from a widget's callback to
 * the state; the state changes its fields and signals back, and applyState copies the fields into
 * the widgets. The trimmer card is the exception: it is created and removed as YouTube details
 * come and go. Opening a file or the saved links and the news of a finished download go out
 * through the handlers, each of which may be left empty.
 */
#include "home/home_download_view.h"

#include "platform/detached_task.h"

#include "library/active_download_card.h"
#include "kit/app_buttons.h"
#include "kit/app_theme.h"
#include "home/download_status_banner.h"
#include "home/download_url_input_field.h"
#include "home/home_download_view_state.h"
#include "home/home_link_actions_row.h"
#include "backend/islamic_reminder_card.h"
#include "home/latest_download_card.h"
#include "home/youtube_trimmer_card.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethod>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int maxContentWidth = 720;
constexpr int pagePadding = 18;
} // namespace

HomeDownloadView::HomeDownloadView(std::optional<NormalizedHistoryEntry> latestEntry, Handlers handlers,
                                   QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers)), m_latestEntry(std::move(latestEntry))
{
    m_state = new HomeDownloadViewState(this, [this] {
        if (m_handlers.onDownloadFinished)
            m_handlers.onDownloadFinished();
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    // The cap includes both side margins: 720 + 2 * 18 = 756, which leaves 720 for the cards once
    // the column has taken its margins.
    m_content->setMaximumWidth(maxContentWidth + 2 * pagePadding);
    auto *outer = new QHBoxLayout;
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    holder->setLayout(outer);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    // setWidget takes ownership of holder and also switches its autoFillBackground on, so the flag
    // has to be cleared again after this call.
    m_scroll->setWidget(holder);
    // The page lies on the app's background: nothing of the scroll area paints.
    holder->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_scroll);

    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    m_column->setSpacing(14);

    HomeDownloadViewState *state = m_state;
    // The submit callback captures the page because m_urlField is assigned only when this
    // constructor call returns; the pointer is read when the callback runs.
    m_urlField = new DownloadUrlInputField(
        {[this] { startDetached(m_state->submitPastedText(m_urlField->text()), "the pasted link"); }, [state] { state->handleFieldCleared(); },
         [state](const QString &text) { state->handleFieldEdited(text); }},
        m_content);
    m_column->addWidget(m_urlField);

    m_linkActions = new HomeLinkActionsRow(
        [this] {
            if (m_handlers.onOpenSavedLinks)
                m_handlers.onOpenSavedLinks();
        },
        m_content);
    m_column->addWidget(m_linkActions);

    m_downloadButton = new AppGlassButton({}, m_content);
    m_column->addWidget(m_downloadButton);

    m_activeCard = new ActiveDownloadCard(
        {[state] { startDetached(state->pauseDownload(), "pausing the download"); }, [state] { startDetached(state->resumeDownload(), "resuming the download"); },
         [state] { startDetached(state->cancelDownload(), "cancelling the download"); }},
        m_content);
    m_column->addWidget(m_activeCard);

    // The page always hands the card the text it took, so the card picks none itself.
    m_reminder = new IslamicReminderCard(QString(), [state] { state->dismissReminder(); }, m_content);
    m_column->addWidget(m_reminder);

    // The card needs an entry from the start, so a blank one stands in when the history has none;
    // applyState keeps the card hidden then.
    m_latestCard = new LatestDownloadCard(m_latestEntry.value_or(NormalizedHistoryEntry()),
                                          [this](const QString &path) {
                                              if (m_handlers.onOpenFile)
                                                  m_handlers.onOpenFile(path);
                                          },
                                          m_content);
    m_column->addWidget(m_latestCard);

    m_banner = new DownloadStatusBanner([state] { state->closeBanner(); }, m_content);
    m_column->addWidget(m_banner);
    m_column->addStretch(1);

    // A tap outside any control, and scrolling the page, remove the keyboard focus.
    m_content->installEventFilter(this);
    // In a wide window holder is wider than m_content, so the filter is needed on both to catch a
    // tap beside the column.
    holder->installEventFilter(this);
    AppTheme::styleSlimScrollBar(m_scroll->verticalScrollBar());
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &HomeDownloadView::dismissKeyboard);

    connect(m_state, &HomeDownloadViewState::changed, this, &HomeDownloadView::applyState);
    // canResume depends on the runs in flight, and endRun changes those without emitting changed,
    // so runEnded has to refresh the widgets too.
    connect(m_state, &HomeDownloadViewState::runEnded, this, &HomeDownloadView::applyState);
    connect(m_state, &HomeDownloadViewState::dismissKeyboardRequested, this, &HomeDownloadView::dismissKeyboard);
    applyState();
}

YouTubeTrimmerCard *HomeDownloadView::trimmerCard() const
{
    return m_trimmer.data();
}

void HomeDownloadView::setLatestEntry(std::optional<NormalizedHistoryEntry> entry)
{
    m_latestEntry = std::move(entry);
    if (m_latestEntry && *m_latestEntry != m_latestCard->entry())
        m_latestCard->setEntry(*m_latestEntry);
    applyState();
}

void HomeDownloadView::applyState()
{
    const HomeDownloadFields &m = m_state->fields();
    m_urlField->setText(m.urlText);
    m_linkActions->setLink(m.urlText, m.mediaTitle);
    applyTrimmerCard();

    AppGlassButton::Options button;
    const bool trimming = m.trimSettings && m.trimSettings->enabled;
    button.label = trimming ? QStringLiteral("تحميل واقتطاف الجزء المحدد") : QStringLiteral("تحميل الفيديو");
    button.icon = QStringLiteral("download");
    button.color = QColor::fromRgba(AppPalette::violet);
    button.height = 50;
    button.isLoading = m.isInspecting;
    button.loadingLabel = QStringLiteral("جاري فحص وتحليل الرابط...");
    HomeDownloadViewState *state = m_state;
    button.onTap = [state] { startDetached(state->handleDownloadProcess(), "the link submit"); };
    m_downloadButton->setOptions(button);

    ActiveDownloadCard::Inputs card;
    card.isDownloading = m.isDownloading;
    card.isPaused = m.isPaused;
    card.activeUrl = m.activeDownloadUrl;
    card.activeTitle = m.activeDownloadTitle;
    card.videoTitle = m.mediaTitle;
    card.progress = m.progress;
    card.percent = m.percentText;
    card.speed = m.speedText;
    card.eta = m.etaText;
    // False while an earlier run of the same link still owes its final reply, so just after a
    // pause the card cannot resume until endRun has counted that run out.
    card.canResume = m_state->canStartRunOf(m_state->currentLink());
    card.canPause = !m_state->isPhotoPostRunning();
    m_activeCard->setInputs(card);

    m_reminder->setReminder(m.reminderText);
    // Both cards stand only under a newest history entry.
    m_reminder->setVisible(m_latestEntry.has_value() && !m.reminderDismissed);
    m_latestCard->setVisible(m_latestEntry.has_value());
    m_banner->setStatus(m.statusMessage, m.statusIsError);
}

void HomeDownloadView::applyTrimmerCard()
{
    const HomeDownloadFields &m = m_state->fields();
    if (!m.hasYouTubeDetails) {
        // The card goes with the details; shown again, it starts afresh.
        if (m_trimmer) {
            m_trimmer->hide();
            // The card is destroyed later, from the event loop. Dropping the pointer now lets
            // details that arrive before then get a new card.
            m_trimmer->deleteLater();
            m_trimmer = nullptr;
        }
        return;
    }
    if (m_trimmer) {
        m_trimmer->setInputs(m.durationSeconds, m.mediaTitle, m.mediaThumbnail);
        return;
    }
    HomeDownloadViewState *state = m_state;
    m_trimmer = new YouTubeTrimmerCard(
        m.durationSeconds, m.mediaTitle, m.mediaThumbnail,
        [state](const YouTubeTrimSettings &settings) { state->reportTrimSettings(settings); }, m_content);
    // Places the card right under the link row: that row has index 1, so the card goes in at 2,
    // above the download button.
    m_column->insertWidget(m_column->indexOf(m_linkActions) + 1, m_trimmer);
}

// Focus is taken only from a widget inside this page, so a field in another window keeps it; the
// input method is asked to hide in either case.
void HomeDownloadView::dismissKeyboard()
{
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
    QGuiApplication::inputMethod()->hide();
}

// Watches presses without consuming them, since the base class decides the return value. A press
// that a control accepts does not travel up to m_content or its holder, so using a button or a
// field does not count as a tap outside.
bool HomeDownloadView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_content || watched == m_scroll->widget()))
        dismissKeyboard();
    return QWidget::eventFilter(watched, event);
}
