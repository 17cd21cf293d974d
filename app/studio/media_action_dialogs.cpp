/*
 * Runs two modal dialogs over a video: one extracts its sound as an MP3, the other cuts it into
 * parts. The MediaActionDialogs functions check the source, open a dialog on the root navigator
 * and wait for its route. Inside a dialog each phase is a fresh view that showPhase swaps in. The
 * long work runs in detached coroutines that hold the dialog weakly and own copies of the path and
 * callbacks, so they can outlive it. The MP3 dialog stays open to show its result or error, while
 * the split dialog closes and hands over to the parts sheet or a toast.
 */
#include "studio/media_action_dialogs.h"

#include "splitter/smart_video_splitter_screen.h"

#include "kit/app_action_bar.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_progress.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "kit/glyph_label.h"
#include "platform/app_paths.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"
#include "platform/media_files.h"
#include "services/history_refresh.h"
#include "studio/part_length_chooser.h"
#include "studio/video_parts_sheet.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The top byte is the alpha, which QColor::fromRgba reads as well; without the FF the colour would
// be fully transparent.
constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kDoneGreen = 0xFF22C55E;

const AppToastOptions kFailureToast{QColor::fromRgba(kRedAccent), QStringLiteral("error_outline")};

// With a null parent the caller must put the widget into a layout or give it a parent later, as
// busyView and showPhase do with theirs.
QWidget *column(QWidget *parent, int spacing)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// The cast is unchecked, so pass only widgets made by column(), whose layout is known to be a
// QVBoxLayout.
QVBoxLayout *columnOf(QWidget *widget)
{
    return static_cast<QVBoxLayout *>(widget->layout());
}

// The busy view of both dialogs: a spinner, the lines, the strip.
QWidget *busyView(const QList<QLabel *> &lines, AppProgressStrip *bar)
{
    QWidget *view = column(nullptr, 10);
    columnOf(view)->setContentsMargins(0, 6, 0, 4);
    columnOf(view)->addWidget(new AppSpinnerView(QColor::fromRgba(AppPalette::lilac), 34, view), 0, Qt::AlignHCenter);
    for (QLabel *line : lines) {
        // The lines and the strip arrive without a parent. The view adopts them, so they are
        // deleted together with it when the next phase replaces it.
        line->setParent(view);
        columnOf(view)->addWidget(line);
    }
    bar->setParent(view);
    columnOf(view)->addWidget(bar);
    return view;
}

QLabel *centredLine(const QString &text, const TextStyle &style)
{
    QLabel *line = plainLabel(text, style);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    return line;
}

QWidget *actionRow(const QList<QWidget *> &actions, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setLayout(new AppActionBar(actions));
    return row;
}

} // namespace

MediaDialogFrame::MediaDialogFrame(const QString &subtitle)
{
    // showPhase adds its views through layout(), so this must be in place before a subclass
    // constructor shows its first phase.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppGlassDialog::Options options;
    options.subtitle = subtitle;
    // The frame is the content of the dialog it creates, not the dialog itself. Callers therefore
    // open dialog() on the navigator, and the frame finds its route through ModalRoute::of(this).
    options.content = this;
    options.maxWidth = 440;
    m_dialog = new AppGlassDialog(std::move(options));
    m_dialog->setLayoutDirection(Qt::RightToLeft);
}

// A route that is already closing counts as not shown, so work that ends during the closing does
// not update a dialog on its way out. Before the dialog is opened there is no route, and the
// answer is false as well.
bool MediaDialogFrame::isShown() const
{
    const ModalRoute *route = ModalRoute::of(this);
    return route && !route->isClosing();
}

void MediaDialogFrame::closeDialog()
{
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

// Replaces the whole body and the header in one go. The action row is left out when there are no
// actions, and closable decides whether the header offers its close button; both busy phases pass
// false.
void MediaDialogFrame::showPhase(const QString &title, const QString &icon, QWidget *content, QList<QWidget *> actions,
                                 bool closable)
{
    auto *view = new QWidget(this);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(content);
    if (!actions.isEmpty()) {
        column->addSpacing(20);
        column->addWidget(actionRow(actions, view));
    }
    // The call often comes from a button inside the old view, for example start() from the start
    // button, so deleting that view at once would destroy the button during its own tap handler.
    // Hiding it first keeps the two views from showing together until the event loop deletes it.
    // The first phase has no view to replace.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    layout()->addWidget(view);
    m_dialog->setHeader(title, icon);
    m_dialog->setCloseButtonShown(closable);
    updateGeometry();
}

// The MP3 dialog.

Mp3ConversionDialog::Mp3ConversionDialog(QString videoPath, std::function<void()> onRefresh, MediaPlayCallback onPlay)
    : MediaDialogFrame(QStringLiteral("استخراج الصوت بأعلى نقاوة أصلية 320kbps")), m_videoPath(std::move(videoPath)), m_fileName(MediaFiles::nameWithoutExtension(QFileInfo(m_videoPath).fileName())),
      m_onRefresh(std::move(onRefresh)), m_onPlay(std::move(onPlay))
{
    setObjectName(QStringLiteral("mp3ConversionDialog"));
    showIdle();
}

// Looks a button up by its accessible name, which is why the phases set that name on the buttons
// they build. After a phase change the old buttons exist until their deferred deletion, and
// isVisibleTo skips them because their view is hidden. It also works while the dialog itself is
// not on screen yet. Returns null when nothing matches.
QWidget *Mp3ConversionDialog::button(const QString &label) const
{
    if (!dialog())
        return nullptr;
    for (KitButton *candidate : dialog()->findChildren<KitButton *>())
        if (candidate->accessibleName() == label && candidate->isVisibleTo(dialog()))
            return candidate;
    return nullptr;
}

// Serves both the first opening and the return after a failure, when finish has filled m_error and
// the message appears under the card. Setting the phase back to Idle is what lets start() run
// again for another try.
void Mp3ConversionDialog::showIdle()
{
    m_phase = Phase::Idle;
    QWidget *content = column(nullptr, 10);
    QWidget *inner = column(nullptr, 8);
    auto *name = new AppTextBlock(m_fileName, TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::DemiBold}, 0, inner);
    name->setMaxLines(2);
    columnOf(inner)->addWidget(name);
    auto *format = new QHBoxLayout;
    format->setSpacing(6);
    format->addWidget(new GlyphLabel(QStringLiteral("check_circle"), 16, QColor::fromRgba(AppPalette::green), inner));
    format->addWidget(plainLabel(QStringLiteral("صيغة الإخراج: MP3 عالية الدقة (LAME VBR 0)"),
                                 TextStyle{withOpacity(AppPalette::white, 70), 12}, inner), 1);
    columnOf(inner)->addLayout(format);
    AppSubCard::Options card;
    card.padding = QMargins(14, 12, 14, 12);
    columnOf(content)->addWidget(new AppSubCard(inner, card, content));
    if (m_error) {
        auto *error = new AppTextBlock(*m_error, TextStyle{QColor::fromRgba(kRedAccent), 12.5}, 0, content);
        error->setObjectName(QStringLiteral("mp3Error"));
        columnOf(content)->addWidget(error);
    }

    AppLuxuryButton::Options start;
    start.label = QStringLiteral("بدء استخراج وتحويل الصوت");
    start.icon = QStringLiteral("bolt");
    start.color = QColor::fromRgba(AppPalette::violet);
    // The explicit this-> is needed because the local options object named start hides the method.
    start.onTap = [this] { this->start(); };
    auto *startButton = new AppLuxuryButton(start);
    startButton->setAccessibleName(start.label);
    showPhase(QStringLiteral("تحويل الفيديو إلى MP3"), QStringLiteral("audiotrack"), content, {startButton}, true);
}

// Reads m_progress for the strip's first position, so start() sets it beforehand. The strip is
// kept in m_bar for setProgress to move later.
void Mp3ConversionDialog::showConverting()
{
    m_phase = Phase::Converting;
    m_bar = new AppProgressStrip;
    m_bar->set(m_progress, QColor::fromRgba(AppPalette::violet));
    QWidget *content = busyView({centredLine(QStringLiteral("جاري استخراج وتحويل الصوت السريع..."),
                                             TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::DemiBold}),
                                 centredLine(QStringLiteral("يتم التشفير بأعلى جودة MP3 LAME VBR 0"),
                                             TextStyle{withOpacity(AppPalette::white, 60), 12})},
                                m_bar);
    showPhase(QStringLiteral("تحويل الفيديو إلى MP3"), QStringLiteral("audiotrack"), content, {}, false);
}

// Needs m_result to be filled, since it is dereferenced without a check; finish stores it just
// before the call.
void Mp3ConversionDialog::showDone()
{
    m_phase = Phase::Done;
    // The strip belongs to the busy view that showPhase is about to discard. With the pointer
    // cleared, a later setProgress stores the number and leaves the widget alone.
    m_bar = nullptr;
    QWidget *content = column(nullptr, 12);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new GlyphLabel(QStringLiteral("music_note"), 28, QColor::fromRgba(kDoneGreen), inner), 0, Qt::AlignVCenter);
    QWidget *texts = column(inner, 4);
    auto *name = new AppTextBlock(m_result->fileName.value_or(QStringLiteral("audio.mp3")),
                                  TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::DemiBold}, 0, texts);
    name->setMaxLines(1);
    columnOf(texts)->addWidget(name);
    columnOf(texts)->addWidget(new AppTextBlock(QStringLiteral("الحجم: ") + isolatedLeftToRight(m_result->sizeLabel.value_or(QString()))
                                                    + QStringLiteral(" • تم الحفظ في AudioDownloader"),
                                                TextStyle{withOpacity(AppPalette::white, 65), 12}, 0, texts));
    row->addWidget(texts, 1);
    AppSubCard::Options card;
    card.padding = QMargins(14, 12, 14, 12);
    card.tintColor = QColor::fromRgba(kDoneGreen);
    card.borderColor = withOpacity(kDoneGreen, 40);
    columnOf(content)->addWidget(new AppSubCard(inner, card, content));

    const QString output = m_result->outputPath.value_or(QString());
    auto outlined = [](QString label, QString icon, QColor colour, std::function<void()> onTap) {
        AppOutlinedButton::Options options;
        options.label = label;
        options.icon = icon;
        options.onTap = std::move(onTap);
        // An invalid colour, as from QColor(), means the button keeps its own default border and
        // label colours.
        if (colour.isValid()) {
            options.borderColor = withOpacity(colour, 45);
            options.labelColor = colour;
        }
        auto *button = new AppOutlinedButton(options);
        button->setAccessibleName(label);
        return button;
    };
    AppLuxuryButton::Options play;
    play.label = QStringLiteral("تشغيل الصوت");
    play.icon = QStringLiteral("play_arrow");
    // Captures copies of the callback and the path instead of this, so the handler does not read
    // the dialog's members.
    play.onTap = [onPlay = m_onPlay, output] {
        if (onPlay)
            onPlay(output);
    };
    auto *playButton = new AppLuxuryButton(play);
    playButton->setAccessibleName(play.label);
    columnOf(content)->addWidget(actionRow({outlined(QStringLiteral("نسخ المسار"), QStringLiteral("content_copy"), QColor(),
                                                     [this] { startDetached(copyPath(), "copying the MP3 path"); }),
                                            playButton},
                                           content));
    columnOf(content)->addWidget(actionRow(
        {outlined(QStringLiteral("فتح المجلد"), QStringLiteral("folder_open"), QColor::fromRgba(AppPalette::lilac),
                  [] { startDetached(MediaConverterService::openFolder(AppPaths::getAudioDownloadDirSync()), "opening the audio folder"); }),
         outlined(QStringLiteral("إغلاق النافذة"), QStringLiteral("close"), QColor(), [this] { closeDialog(); })},
        content));
    showPhase(QStringLiteral("تم تحويل الصوت بنجاح!"), QStringLiteral("check_circle"), content, {}, true);
}

QCoro::Task<> Mp3ConversionDialog::copyPath()
{
    // Without a result the clipboard receives an empty text. The copy is made even if the dialog
    // is closing; only the toast depends on it being shown.
    QGuiApplication::clipboard()->setText(m_result ? m_result->outputPath.value_or(QString()) : QString());
    if (isShown())
        AppToast::show(this, QStringLiteral("تم نسخ مسار الملف إلى الحافظة"),
                       {QColor::fromRgba(AppPalette::green), QStringLiteral("check_circle")});
    // There is nothing to await here, and this statement alone makes the function a coroutine, as
    // its Task return type requires.
    co_return;
}

// Accepts a tap in the idle phase only, so a second tap cannot launch a second conversion. The old
// error is cleared and the progress set before the busy view is built, because that view starts
// from m_progress: the strip opens at a fifth, not empty.
void Mp3ConversionDialog::start()
{
    if (m_phase != Phase::Idle)
        return;
    m_error.reset();
    m_progress = 0.2;
    showConverting();
    startDetached(convert(QPointer<Mp3ConversionDialog>(this), m_videoPath, m_onRefresh), "converting a video to MP3");
}

void Mp3ConversionDialog::setProgress(double fraction)
{
    m_progress = fraction;
    if (m_bar)
        m_bar->set(fraction, QColor::fromRgba(AppPalette::violet));
}

// Works without this: the dialog may be destroyed during the co_await, so it is reached only
// through the QPointer. The other parameters are taken by value because the coroutine frame must
// keep them alive until the conversion ends.
QCoro::Task<> Mp3ConversionDialog::convert(QPointer<Mp3ConversionDialog> dialog, QString videoPath,
                                           std::function<void()> onRefresh)
{
    // Progress may be reported after the dialog is gone; the captured QPointer is null by then and
    // the report is dropped.
    const Mp3ProgressCallback onProgress = [dialog](double fraction) {
        if (dialog)
            dialog->setProgress(fraction);
    };
    const MediaConversionResult result = co_await MediaConverterService::convertToMp3(videoPath, onProgress);
    const bool succeeded = result.success && result.outputPath;
    // The file and its history entry exist whether or not the dialog is still shown.
    if (succeeded) {
        HistoryRefresh::notifyChanged();
        if (onRefresh)
            onRefresh();
    }
    // Tested after the refresh, so closing the dialog skips only the result view.
    if (dialog && dialog->isShown())
        dialog->finish(result);
}

// A success without an output path is treated as a failure, by the same test that convert uses
// before refreshing the history. Failures return to the idle phase with the service's message, or
// a general one if it gave none.
void Mp3ConversionDialog::finish(const MediaConversionResult &result)
{
    if (!result.success || !result.outputPath) {
        m_error = result.errorMessage.value_or(QStringLiteral("فشل تحويل الصوت، يرجى المحاولة لاحقاً"));
        showIdle();
        return;
    }
    m_result = result;
    showDone();
}

// The split dialog.

VideoSplitDialog::VideoSplitDialog(QString videoPath, double durationSeconds, std::function<void()> onComplete,
                                   MediaPlayCallback onPlay, MediaShareCallback onShare, AppNavigator *navigator)
    : MediaDialogFrame(QStringLiteral("المدة الإجمالية: ") + isolatedLeftToRight(MediaConverterService::formatTime(durationSeconds))),
      m_videoPath(std::move(videoPath)), m_duration(durationSeconds), m_onComplete(std::move(onComplete)),
      m_onPlay(std::move(onPlay)), m_onShare(std::move(onShare)), m_navigator(navigator)
{
    // The initialisers have set m_duration by now, and showIdle relies on it for the first part
    // count.
    setObjectName(QStringLiteral("videoSplitDialog"));
    showIdle();
}

// Empty outside the idle phase, because showSplitting clears m_info when its view goes.
QString VideoSplitDialog::infoText() const
{
    return m_info ? m_info->text() : QString();
}

// Empty until a split has started.
QString VideoSplitDialog::progressText() const
{
    return m_progressLine ? m_progressLine->text() : QString();
}

void VideoSplitDialog::showIdle()
{
    QWidget *content = column(nullptr, 12);
    m_chooser = new PartLengthChooser({QStringLiteral("اختر مدة كل جزء:"), true, [this] { openEditor(); }}, content);
    // Each new choice in the chooser recalculates the part count and rewrites the info line.
    connect(m_chooser, &PartLengthChooser::changed, this, &VideoSplitDialog::updatePartsCalc);
    columnOf(content)->addWidget(m_chooser);
    m_info = new AppTextBlock(QString(), TextStyle{withOpacity(AppPalette::white, 70), 12.5}, 0, content);
    columnOf(content)->addWidget(m_info);

    AppGlowActionButton::Options start;
    start.label = QStringLiteral("بدء التقطيع السريع");
    start.icon = QStringLiteral("content_cut");
    start.onTap = [this] { this->start(); };
    m_start = new AppGlowActionButton(start);
    m_start->setAccessibleName(start.label);
    // Writes into m_info and reads m_chooser, so it can run only after both are created. It fills
    // the line, which starts out empty.
    updatePartsCalc();
    showPhase(QStringLiteral("تقطيع الفيديو إلى أجزاء"), QStringLiteral("content_cut"), content, {m_start}, true);
}

void VideoSplitDialog::updatePartsCalc()
{
    // An estimate from the chosen length and the full duration. It is kept in m_partCount, where
    // the busy view uses it as the total until the service reports its own count.
    m_partCount = m_chooser->choice().expectedParts(m_duration);
    m_info->setText(QStringLiteral("سيتم تقسيم الفيديو إلى ") + QString::number(m_partCount)
                    + QStringLiteral(" أجزاء وحفظها في مجلد مخصص باسم المقطع."));
}

void VideoSplitDialog::showSplitting()
{
    // These widgets live in the view that is about to be deleted. Clearing m_chooser also makes
    // later calls of start() and openEditor() return at once, so the chosen length has to be read
    // before this point.
    m_chooser = nullptr;
    m_info = nullptr;
    m_start = nullptr;
    m_bar = new AppProgressStrip;
    m_progressLine = centredLine(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::DemiBold});
    // Fills in the first text, such as "part 1 of 4" when four parts are expected. setProgress
    // tests m_bar alone before using the line as well, so both must exist before this call.
    setProgress(m_progress, m_currentPart, m_partCount);
    QWidget *content = busyView({m_progressLine}, m_bar);
    showPhase(QStringLiteral("تقطيع الفيديو إلى أجزاء"), QStringLiteral("content_cut"), content, {}, false);
}

// The numbers are stored even when no strip exists, and showSplitting starts from the stored
// values.
void VideoSplitDialog::setProgress(double fraction, int part, int count)
{
    m_progress = fraction;
    m_currentPart = part;
    m_partCount = count;
    if (!m_bar)
        return;
    m_bar->set(fraction, QColor::fromRgba(AppPalette::violet));
    m_progressLine->setText(QStringLiteral("جاري التقطيع السريع: جزء ") + QString::number(part) + QStringLiteral(" من ")
                            + QString::number(count));
}

void VideoSplitDialog::openEditor()
{
    if (m_splitting || !m_chooser)
        return;
    // The length in force becomes the editor's safety cap; the dialog gives
    // way to it, and the editor's export completes what the dialog would have.
    const int cap = m_chooser->choice().seconds();
    // The editor opens on the navigator because this dialog is closing and cannot serve as its
    // context. If the navigator is gone, the dialog still closes but no editor follows.
    QWidget *context = m_navigator ? static_cast<QWidget *>(m_navigator.data()) : nullptr;
    closeDialog();
    if (!context)
        return;
    startDetached(SmartVideoSplitterScreen::open(context, cap, m_onPlay, m_onShare, m_videoPath, m_duration,
                                                 m_onComplete),
                  "the timeline editor");
}

// Nothing here sets m_splitting back: a dialog splits once, since split() closes it on success and
// on failure alike. The length is read before showSplitting drops the chooser.
void VideoSplitDialog::start()
{
    if (m_splitting || !m_chooser)
        return;
    const int seconds = m_chooser->choice().seconds();
    m_splitting = true;
    m_progress = 0;
    m_currentPart = 1;
    showSplitting();
    startDetached(split(QPointer<VideoSplitDialog>(this), m_videoPath, seconds, m_onComplete, m_onPlay, m_onShare,
                        m_navigator),
                  "splitting a video");
}

// Like convert, it does not use this and keeps its own copies of everything needed after the wait.
// The navigator comes along because the toast and the parts sheet appear once the dialog has
// closed.
QCoro::Task<> VideoSplitDialog::split(QPointer<VideoSplitDialog> dialog, QString videoPath, int partSeconds,
                                      std::function<void()> onComplete, MediaPlayCallback onPlay,
                                      MediaShareCallback onShare, QPointer<AppNavigator> navigator)
{
    const SplitProgressCallback onProgress = [dialog](double fraction, int part, int count) {
        if (dialog)
            dialog->setProgress(fraction, part, count);
    };
    const VideoSplitResult result = co_await MediaConverterService::splitVideo(videoPath, onProgress, partSeconds);
    // Dismissed meanwhile: nothing more follows.
    if (!dialog || !dialog->isShown())
        co_return;
    // Closed before the outcome is examined, so the sheet or the failure toast does not appear
    // over the dialog. From here on only the copies are used, and the navigator is checked because
    // it too may have gone during the wait.
    dialog->closeDialog();
    if (!navigator)
        co_return;
    // A success that brings no parts is reported as a failure, since the sheet would have nothing
    // to list.
    if (!result.success || result.parts.isEmpty()) {
        AppToast::show(navigator, result.errorMessage.value_or(QStringLiteral("فشل التقطيع")), kFailureToast);
        co_return;
    }
    if (onComplete)
        onComplete();
    // Lets the sheet start over with the same video. It opens a new dialog, which reads the
    // duration again, and it holds the navigator weakly because the sheet may call it much later.
    std::function<void()> reSplit = [navigator, onComplete, onPlay, onShare, videoPath] {
        if (navigator)
            startDetached(MediaActionDialogs::showSplitDialog(navigator, onComplete, onPlay, onShare, videoPath),
                          "the split dialog");
    };
    const QStringList noPackages;
    co_await VideoPartsSheet::show(navigator, onPlay, onShare, result, std::move(reSplit), noPackages);
}

QCoro::Task<> MediaActionDialogs::showConvertToMp3Dialog(QWidget *context, std::function<void()> onRefresh,
                                                         MediaPlayCallback onPlay, QString videoPath)
{
    // isFile is false for a missing path and also for a folder, so both end in the toast and no
    // dialog opens.
    if (!QFileInfo(videoPath).isFile()) {
        AppToast::show(context, QStringLiteral("الملف المصدر غير موجود"), kFailureToast);
        co_return;
    }
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    if (!navigator)
        co_return;
    auto *dialog = new Mp3ConversionDialog(std::move(videoPath), std::move(onRefresh), std::move(onPlay));
    // Waits for the dialog's route and ignores its value. The conversion is detached and not part
    // of this wait, so the task can end while a file is still being written.
    co_await AppNavigator::awaitRoute<bool>(navigator->openRoute(dialog->dialog(), AppDialogs::routeOptions())->result());
}

QCoro::Task<> MediaActionDialogs::showSplitDialog(QWidget *context, std::function<void()> onComplete,
                                                  MediaPlayCallback onPlay, MediaShareCallback onShare, QString videoPath)
{
    // Reading the duration takes time, and the widget that asked may be deleted or hidden
    // meanwhile. In either case no dialog opens and no message is shown.
    const QPointer<QWidget> asking(context);
    const double duration = co_await MediaConverterService::getVideoDuration(videoPath);
    if (!asking || !asking->isVisible())
        co_return;
    // The negated form also catches NaN, so the dialog is never built without a usable duration.
    if (!(duration > 0)) {
        AppToast::show(asking, QStringLiteral("تعذر قراءة مدة الفيديو لتقطيعه"), kFailureToast);
        co_return;
    }
    AppNavigator *navigator = AppDialogs::rootNavigator(asking);
    if (!navigator)
        co_return;
    // The navigator is handed in so that the dialog can open the editor or the parts sheet after
    // it has closed itself.
    auto *dialog = new VideoSplitDialog(std::move(videoPath), duration, std::move(onComplete), std::move(onPlay),
                                        std::move(onShare), navigator);
    co_await AppNavigator::awaitRoute<bool>(navigator->openRoute(dialog->dialog(), AppDialogs::routeOptions())->result());
}
