/*
 * Builds a page that lets the user pick a video, extract its sound to MP3 and split it into parts.
 * The constructor creates the widgets once; from then on the state lives in m, and applyState
 * copies it into them. Picking a video fills m, and the conversion, the split and the timeline
 * editor take the selected path from there. Each of these runs as a coroutine that may outlive the
 * page or the selection, so it checks a QPointer after waiting, and the three that work on a video
 * also compare its path with the selected one before storing a result.
 */
#include "studio/media_tools_screen.h"

#include "splitter/smart_video_splitter_screen.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_destination.h"
#include "kit/app_file_picker.h"
#include "kit/app_message_bar.h"
#include "kit/app_page_bar.h"
#include "kit/app_pills.h"
#include "kit/app_progress.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "platform/app_paths.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"
#include "services/number_helper.h"
#include "shell/app_navigation_drawer.h"
#include "studio/part_length_chooser.h"
#include "studio/video_parts_sheet.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A QRgb is laid out as 0xAARRGGBB; the leading FF keeps the colour opaque, since QColor::fromRgba
// takes the alpha from the value.
constexpr QRgb kFailureRed = 0xFFD32F2F;
// Shared by the splitter card's heading and its progress strip, so the two match.
constexpr QRgb kCyan = 0xFF22D3EE;

// Passing the widget to the constructor installs the column as its layout, so the widget must not
// have one yet. The margins are zeroed because the style would otherwise add its own to the
// padding of the card around it.
QVBoxLayout *newColumn(QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A card's heading: the icon tile, the title and the line below it.
QWidget *cardHeading(const QString &icon, QColor colour, const QString &title, const QString &line, QWidget *parent)
{
    auto *heading = new QWidget(parent);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    AppIconAvatar::Options avatar;
    avatar.icon = icon;
    avatar.color = colour;
    avatar.size = 44;
    avatar.iconSize = 22;
    // Top alignment keeps the tile level with the title when the texts beside it grow taller than
    // its 44 pixels.
    row->addWidget(new AppIconAvatar(avatar, heading), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(title, TextStyle{QColor::fromRgba(AppPalette::white), 15, QFont::Bold}, heading));
    texts->addWidget(new AppTextBlock(line, TextStyle{QColor::fromRgba(AppPalette::grey), 12}, 0, heading));
    // The row takes ownership of the nested layout, which was created without a parent. The
    // stretch of 1 gives the texts the width the tile leaves.
    row->addLayout(texts, 1);
    return heading;
}

// Gives the page's cards the same padding, which is why their content uses zero margins. Without
// an accent the optional stays empty and is passed on like that.
AppGlassCard *card(QWidget *content, std::optional<QColor> accent = std::nullopt)
{
    AppGlassCard::Options options;
    options.padding = QMargins(16, 16, 16, 16);
    options.accentColor = accent;
    return new AppGlassCard(content, options);
}

} // namespace

// Returns one filter in Qt's form, a label followed by space-separated patterns in parentheses.
// The dialog reads the patterns from between the parentheses, so both must stay around the joined
// list.
QStringList MediaToolsScreen::videoNameFilters()
{
    QStringList patterns;
    // Each extension yields two patterns, "avi" giving "*.avi" and "*.AVI", so that upper-case
    // names also match where the comparison is case-sensitive. The eight extensions make sixteen
    // patterns.
    for (const QString &extension : {QStringLiteral("avi"), QStringLiteral("flv"), QStringLiteral("mkv"), QStringLiteral("mov"),
                                     QStringLiteral("mp4"), QStringLiteral("mpeg"), QStringLiteral("webm"), QStringLiteral("wmv")})
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return {QStringLiteral("ملفات الفيديو (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

// The four cards are built whether or not a video is selected; later changes show, hide and refill
// them instead of building them again.
MediaToolsScreen::MediaToolsScreen(MediaPlayCallback onPlay, MediaShareCallback onShare, QWidget *parent)
    : QWidget(parent), m_onPlay(std::move(onPlay)), m_onShare(std::move(onShare))
{
    setObjectName(QStringLiteral("mediaToolsScreen"));
    auto *outer = newColumn(this, 0);
    // The page's drawer has destination 6 selected and no badges.
    m_appBar = new AppPageBar({QStringLiteral("أدوات واستوديو الوسائط"), [] {
                                   // The bar receives a function, not a drawer, so each call
                                   // builds a new drawer.
                                   AppNavigationDrawer::Options options;
                                   options.currentIndex = AppDestination::mediaTools;
                                   return new AppNavigationDrawer(options);
                               }});
    AppFieldIconButton::Options swap;
    swap.icon = QStringLiteral("video_library");
    swap.tooltip = QStringLiteral("اختيار فيديو آخر");
    // A tap handler returns nothing and cannot wait, so the coroutine is handed to startDetached
    // together with a description of the work.
    swap.onTap = [this] { startDetached(pickVideoFromDevice(), "picking a video"); };
    swap.color = QColor::fromRgba(AppPalette::lilac);
    m_swapAction = new AppFieldIconButton(swap);
    m_appBar->addAction(m_swapAction);
    outer->addWidget(m_appBar);

    auto *body = new QWidget;
    auto *column = newColumn(body, 14);
    // Replaces the zero margins that newColumn has just set.
    column->setContentsMargins(18, 14, 18, 18);
    m_pickCard = buildPickVideoCard();
    m_videoCard = buildSelectedVideoInfoCard();
    m_mp3Card = buildMp3Card();
    m_splitterCard = buildSplitterCard();
    for (QWidget *each : {m_pickCard, m_videoCard, m_mp3Card, m_splitterCard})
        column->addWidget(each);
    // Takes up the spare height, so the cards stay at the top when they do not fill the page.
    column->addStretch(1);

    outer->addWidget(AppTheme::createPageScrollArea(body), 1);
    // Must come after the four builders, because it dereferences the widgets they store in
    // members. With m still empty it leaves the pick card showing and hides the other three and
    // the swap action.
    applyState();
}

// The card shown while no video is selected. Its button starts the same pick as the swap actions,
// which appear once there is a selection.
QWidget *MediaToolsScreen::buildPickVideoCard()
{
    auto *content = new QWidget;
    auto *column = newColumn(content, 14);
    AppIconAvatar::Options avatar;
    avatar.icon = QStringLiteral("movie_filter");
    avatar.color = QColor::fromRgba(AppPalette::lilac);
    avatar.size = 72;
    avatar.iconSize = 36;
    avatar.isCircle = true;
    column->addWidget(new AppIconAvatar(avatar, content), 0, Qt::AlignHCenter);
    QLabel *heading = plainLabel(QStringLiteral("اختر أي مقطع فيديو من جهازك"),
                                 TextStyle{QColor::fromRgba(AppPalette::white), 17, QFont::Bold}, content);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *line = plainLabel(QStringLiteral("استخرج الصوت بجودة MP3 الأصلية 320kbps، أو قم بتقطيع الفيديو إلى أجزاء متساوية فائقة السرعة للمشاركة."),
                              TextStyle{QColor::fromRgba(AppPalette::grey), 13}, content);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addWidget(new AppGlassButton({QStringLiteral("اختيار مقطع فيديو"),
                                          [this] { startDetached(pickVideoFromDevice(), "picking a video"); },
                                          QStringLiteral("video_library")},
                                         content));
    return card(content, QColor::fromRgba(AppPalette::violet));
}

// Leaves both text lines empty and keeps pointers to them; applyState fills them from m and shows
// the card once a video is selected.
QWidget *MediaToolsScreen::buildSelectedVideoInfoCard()
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    AppIconAvatar::Options avatar;
    avatar.icon = QStringLiteral("movie");
    avatar.color = QColor::fromRgba(AppPalette::lilac);
    avatar.size = 48;
    avatar.iconSize = 24;
    row->addWidget(new AppIconAvatar(avatar, content), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_fileNameLine = new AppTextBlock(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold}, 0, content);
    // Limits the name to one line, so a long file name does not make the card taller.
    m_fileNameLine->setMaxLines(1);
    texts->addWidget(m_fileNameLine);
    m_detailsLine = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 65), 12}, content);
    texts->addWidget(m_detailsLine);
    row->addLayout(texts, 1);
    AppFieldIconButton::Options swap;
    swap.icon = QStringLiteral("swap_horiz");
    swap.tooltip = QStringLiteral("تغيير الفيديو");
    swap.color = QColor::fromRgba(AppPalette::lilac);
    swap.onTap = [this] { startDetached(pickVideoFromDevice(), "picking a video"); };
    row->addWidget(new AppFieldIconButton(swap, content), 0, Qt::AlignVCenter);
    return card(content);
}

// Puts the busy strip, the result row and the start button into one column. applyState decides
// which of the first two shows, so this method sets no visibility itself.
QWidget *MediaToolsScreen::buildMp3Card()
{
    auto *content = new QWidget;
    auto *column = newColumn(content, 12);
    column->addWidget(cardHeading(QStringLiteral("audiotrack"), QColor::fromRgba(AppPalette::green),
                                  QStringLiteral("تحويل الفيديو إلى MP3"),
                                  QStringLiteral("استخراج الصوت بجودة الاستوديو الأصلية (320kbps)"), content));

    m_mp3Busy = new QWidget(content);
    auto *busy = newColumn(m_mp3Busy, 8);
    m_mp3Bar = new AppProgressStrip(m_mp3Busy);
    busy->addWidget(m_mp3Bar);
    busy->addWidget(plainLabel(QStringLiteral("جاري استخراج الصوت فائق الجودة بسرعة ونقاء..."),
                               TextStyle{withOpacity(AppPalette::white, 70), 12}, m_mp3Busy));
    column->addWidget(m_mp3Busy);

    // Everything in the result row is a child of this widget, which goes into m_mp3Result below,
    // so hiding that one card hides the row with its buttons.
    auto *resultContent = new QWidget;
    auto *resultRow = new QHBoxLayout(resultContent);
    resultRow->setContentsMargins(0, 0, 0, 0);
    resultRow->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_mp3Name = new AppTextBlock(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 13, QFont::DemiBold}, 0, resultContent);
    m_mp3Name->setMaxLines(1);
    texts->addWidget(m_mp3Name);
    m_mp3Size = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 60), 11.5}, resultContent);
    texts->addWidget(m_mp3Size);
    resultRow->addLayout(texts, 1);
    // Captures resultContent by value, since the pointer is all it needs to parent the three
    // buttons made with it.
    auto iconButton = [resultContent](QString icon, QString tooltip, QColor colour, std::function<void()> onTap) {
        AppFieldIconButton::Options options;
        options.icon = std::move(icon);
        options.tooltip = std::move(tooltip);
        options.color = colour;
        options.onTap = std::move(onTap);
        return new AppFieldIconButton(options, resultContent);
    };
    resultRow->addWidget(iconButton(QStringLiteral("folder_open"), QStringLiteral("فتح مجلد الصوتيات"), QColor::fromRgba(AppPalette::lilac), [] {
        startDetached(MediaConverterService::openFolder(AppPaths::getAudioDownloadDirSync()), "opening the audio folder");
    }));
    resultRow->addWidget(iconButton(QStringLiteral("play_circle"), QStringLiteral("تشغيل"), QColor::fromRgba(AppPalette::green), [this] {
        // The result is read at the moment of the tap, not when the button is made. The last test
        // is needed because calling an empty std::function throws std::bad_function_call.
        if (m.lastMp3Result && m.lastMp3Result->outputPath && m_onPlay)
            m_onPlay(*m.lastMp3Result->outputPath);
    }));
    resultRow->addWidget(iconButton(QStringLiteral("content_copy"), QStringLiteral("نسخ المسار"), withOpacity(AppPalette::white, 75),
                                    [this] { startDetached(copyMp3Path(), "copying the MP3 path"); }));
    AppSubCard::Options sub;
    sub.padding = QMargins(12, 10, 12, 10);
    sub.tintColor = QColor::fromRgba(AppPalette::green);
    m_mp3Result = new AppSubCard(resultContent, sub, content);
    column->addWidget(m_mp3Result);

    // The tap action is empty here; applyState supplies it at the end of the constructor and swaps
    // it as a conversion starts and ends.
    m_mp3Button = new AppGlassButton({QStringLiteral("بدء التحويل إلى MP3"), {}, QStringLiteral("music_note"),
                                      QColor::fromRgba(AppPalette::green)},
                                     content);
    column->addWidget(m_mp3Button);
    return card(content);
}

// Builds two alternative bodies under one heading: m_splitBusy with the strip and its line, and
// m_splitIdle with the chooser and buttons. applyState shows one of them at a time.
QWidget *MediaToolsScreen::buildSplitterCard()
{
    auto *content = new QWidget;
    auto *column = newColumn(content, 12);
    column->addWidget(cardHeading(QStringLiteral("content_cut"), QColor::fromRgba(kCyan), QStringLiteral("تقطيع الفيديو إلى أجزاء"),
                                  QStringLiteral("تقسيم فوري بدون إعادة تشفير (Stream Copy)"), content));

    m_splitBusy = new QWidget(content);
    auto *busy = newColumn(m_splitBusy, 8);
    m_splitBar = new AppProgressStrip(m_splitBusy);
    busy->addWidget(m_splitBar);
    m_splitProgressLine = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 70), 12}, m_splitBusy);
    busy->addWidget(m_splitProgressLine);
    column->addWidget(m_splitBusy);

    m_splitIdle = new QWidget(content);
    auto *idle = newColumn(m_splitIdle, 12);
    m_chooser = new PartLengthChooser(
        {QStringLiteral("مدة الجزء الواحد:"), false,
         [this] { startDetached(openSplitterEditor(), "the timeline editor"); }},
        m_splitIdle);
    // A new part length changes the expected number of parts, so the texts are worked out again.
    // With the page as receiver, Qt drops the connection when the page is destroyed.
    connect(m_chooser, &PartLengthChooser::changed, this, &MediaToolsScreen::applyState);
    idle->addWidget(m_chooser);
    m_expectedLine = plainLabel(QString(), TextStyle{withOpacity(AppPalette::white, 70), 12.5}, m_splitIdle);
    m_expectedLine->setWordWrap(true);
    idle->addWidget(m_expectedLine);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    AppOutlinedButton::Options parts;
    parts.icon = QStringLiteral("layers");
    parts.borderColor = withOpacity(AppPalette::lilac, 45);
    parts.labelColor = QColor::fromRgba(AppPalette::lilac);
    parts.height = 42;
    parts.onTap = [this] {
        // Tests the present result at the tap, because another pick or split may have replaced it
        // since the button was made.
        if (m.lastSplitResult && !m.lastSplitResult->parts.isEmpty())
            startDetached(openPartsSheet(*m.lastSplitResult), "the parts sheet");
    };
    m_showPartsButton = new AppOutlinedButton(parts, m_splitIdle);
    buttons->addWidget(m_showPartsButton, 1);
    // Unlike the MP3 button, this one keeps a fixed action and is not disabled during work: it
    // sits in m_splitIdle, which is hidden while a split runs.
    m_splitButton = new AppGlowActionButton({QStringLiteral("بدء التقطيع السريع"),
                                             [this] { startDetached(startSplitting(), "splitting a video"); },
                                             QStringLiteral("content_cut")},
                                            m_splitIdle);
    buttons->addWidget(m_splitButton, 1);
    idle->addLayout(buttons);
    column->addWidget(m_splitIdle);
    return card(content);
}

// Redraws the page from m in full, whatever has changed, so it can be called repeatedly with the
// same outcome. Code that changes m calls it afterwards, or the widgets keep showing the former
// state.
void MediaToolsScreen::applyState()
{
    const bool selected = m.selectedVideoPath.has_value();
    m_pickCard->setVisible(!selected);
    m_videoCard->setVisible(selected);
    m_mp3Card->setVisible(selected);
    m_splitterCard->setVisible(selected);
    m_swapAction->setVisible(selected);

    m_fileNameLine->setText(m.fileName);
    m_detailsLine->setText(videoDetailsText());

    m_mp3Busy->setVisible(m.converting);
    m_mp3Bar->set(m.mp3Progress, QColor::fromRgba(AppPalette::green));
    // Needs a result that also succeeded. After a failed conversion the result is present, yet the
    // row stays hidden and the button keeps its first label.
    const bool mp3Done = m.lastMp3Result && m.lastMp3Result->success;
    // While a repeat conversion runs, the earlier result stays in m but its row is hidden; the
    // busy strip takes its place.
    m_mp3Result->setVisible(!m.converting && mp3Done);
    if (mp3Done) {
        m_mp3Name->setText(m.lastMp3Result->fileName.value_or(QStringLiteral("audio.mp3")));
        // The size is isolated so that the Arabic text around it does not reorder its
        // left-to-right characters.
        m_mp3Size->setText(QStringLiteral("الحجم: ") + isolatedLeftToRight(m.lastMp3Result->sizeLabel.value_or(QString()))
                           + QStringLiteral(" • تم الحفظ في AudioDownloader"));
    }
    // Reads the button's options, changes two and writes them back, so the icon and colour given
    // at construction survive.
    AppGlassButton::Options mp3 = m_mp3Button->options();
    mp3.label = mp3Done ? QStringLiteral("إعادة استخراج الصوت إلى MP3") : QStringLiteral("بدء التحويل إلى MP3");
    // During a conversion the action is an empty function, in addition to the button being
    // disabled below.
    mp3.onTap = m.converting ? std::function<void()>() : [this] { startDetached(startConvertingMp3(), "converting a video to MP3"); };
    m_mp3Button->setOptions(mp3);
    m_mp3Button->setEnabled(!m.converting);

    m_splitBusy->setVisible(m.splitting);
    m_splitIdle->setVisible(!m.splitting);
    m_splitBar->set(m.splitProgress, QColor::fromRgba(kCyan));
    m_splitProgressLine->setText(splitProgressText());
    m_expectedLine->setText(expectedPartsText());
    // No result and a result without parts both count as 0, which hides the parts button and gives
    // the split button its first-time label. With 3 parts the button reads "عرض الأجزاء (3)" and
    // the other offers a repeat.
    const int parts = m.lastSplitResult ? int(m.lastSplitResult->parts.size()) : 0;
    m_showPartsButton->setVisible(parts > 0);
    if (parts > 0) {
        AppOutlinedButton::Options options = m_showPartsButton->options();
        options.label = QStringLiteral("عرض الأجزاء (") + QString::number(parts) + QLatin1Char(')');
        m_showPartsButton->setOptions(options);
    }
    AppGlowActionButton::Options split = m_splitButton->options();
    split.label = parts > 0 ? QStringLiteral("إعادة التقطيع السريع") : QStringLiteral("بدء التقطيع السريع");
    m_splitButton->setOptions(split);
    // Sent after the widgets are up to date, so a listener that reads the page finds the new
    // state. It is sent on each call, even if nothing differed.
    emit stateChanged();
}

QString MediaToolsScreen::videoDetailsText() const
{
    return QStringLiteral("الحجم: ") + isolatedLeftToRight(m.sizeLabel) + QStringLiteral(" | المدة: ")
        + isolatedLeftToRight(MediaConverterService::formatTime(m.duration));
}

// Takes the chooser's current choice and the selected video's duration at each call, so it needs
// m_chooser to exist already.
QString MediaToolsScreen::expectedPartsText() const
{
    return QStringLiteral("الناتج المتوقع: ") + QString::number(m_chooser->choice().expectedParts(m.duration))
        + QStringLiteral(" أجزاء في مجلد مخصص باسم المقطع.");
}

QString MediaToolsScreen::splitProgressText() const
{
    return QStringLiteral("جاري تقطيع الجزء ") + QString::number(m.currentPart) + QStringLiteral("...");
}

// Searches the whole widget tree by accessible name and returns the first match, or null.
// isVisible also depends on the ancestors, so a button inside a hidden card, or on a page that is
// not on screen, is not found.
QWidget *MediaToolsScreen::shownButton(const QString &labelOrTooltip) const
{
    for (QWidget *widget : findChildren<QWidget *>())
        if (widget->accessibleName() == labelOrTooltip && widget->isVisible())
            return widget;
    return nullptr;
}

void MediaToolsScreen::showFailure(const QString &message)
{
    AppMessageBar::show(this, message, {QColor::fromRgba(kFailureRed)});
}

// Asks for a file, checks it, reads its duration and then makes it the selection. A cancelled
// dialog or a path that is not a file ends quietly; an unreadable file shows a message. In these
// cases the former selection stays.
QCoro::Task<> MediaToolsScreen::pickVideoFromDevice()
{
    const QPointer<MediaToolsScreen> self(this);
    const std::optional<QString> chosen =
        co_await AppFilePicker::instance().getOpenFilePath(this, QStringLiteral("اختيار مقطع فيديو"), videoNameFilters());
    // The page may have been destroyed while the dialog was open, so self is tested before any
    // member is touched.
    if (!self || !chosen)
        co_return;
    const QFileInfo file(*chosen);
    if (!file.isFile())
        co_return;
    const QString path = file.absoluteFilePath();
    if (!file.isReadable()) {
        showFailure(QStringLiteral("تعذر اختيار الفيديو: ") + QStringLiteral("لا يمكن قراءة الملف"));
        co_return;
    }
    const qint64 bytes = file.size();
    const double duration = co_await MediaConverterService::getVideoDuration(path);
    if (!self)
        co_return;
    // m changes only after the last wait, in one go, so the page does not show the new name with
    // the former duration.
    m.selectedVideoPath = path;
    m.fileName = file.fileName();
    // 1048576 is 1024 × 1024, so a file of 5242880 bytes is passed on as 5.0.
    m.sizeLabel = NumberHelper::formatMb(double(bytes) / 1048576.0);
    m.duration = duration;
    // Parts that already exist for this video are offered at once, without a new split. The
    // converting and splitting flags are left alone, because work on the former video runs on and
    // clears them itself.
    m.lastSplitResult = MediaConverterService::getExistingParts(path);
    // The former video's MP3 must not appear under the new one's name.
    m.lastMp3Result.reset();
    applyState();
}

// Converts the selected video and returns at once when there is none or a conversion is running,
// so two cannot overlap on this page.
QCoro::Task<> MediaToolsScreen::startConvertingMp3()
{
    if (!m.selectedVideoPath || m.converting)
        co_return;
    const QPointer<MediaToolsScreen> self(this);
    // A copy, because another pick may replace the selected path during the wait; it is compared
    // with the selection afterwards.
    const QString path = *m.selectedVideoPath;
    // Set before the first wait, so a second call already meets the flag.
    m.converting = true;
    // The strip starts a fifth full and stays there until the first progress report replaces the
    // value.
    m.mp3Progress = 0.2;
    applyState();
    // Captures the QPointer instead of this, so a report arriving after the page has gone is
    // ignored.
    const Mp3ProgressCallback onProgress = [self](double fraction) {
        if (!self)
            return;
        self->m.mp3Progress = fraction;
        self->applyState();
    };
    const MediaConversionResult result = co_await MediaConverterService::convertToMp3(path, onProgress);
    if (!self)
        co_return;
    // Cleared whichever video is selected now; otherwise the check at the top would block further
    // conversions.
    m.converting = false;
    // A result of a video no longer selected is not this one's.
    const bool current = m.selectedVideoPath == path;
    // If video A is converting and the user picks B, A's result is dropped and its failure is not
    // reported under B. For the current video a failed result is stored too, replacing an earlier
    // success.
    if (current)
        m.lastMp3Result = result;
    applyState();
    if (current && !result.success)
        showFailure(result.errorMessage.value_or(QStringLiteral("فشل تحويل المقطع إلى MP3")));
}

// Follows the same pattern as the conversion, with its own flag, so a split and a conversion may
// run side by side.
QCoro::Task<> MediaToolsScreen::startSplitting()
{
    if (!m.selectedVideoPath || m.splitting)
        co_return;
    const QPointer<MediaToolsScreen> self(this);
    const QString path = *m.selectedVideoPath;
    // Read once before the wait; the length stays the same for the whole split.
    const int seconds = m_chooser->choice().seconds();
    m.splitting = true;
    m.splitProgress = 0;
    // Makes the line name part 1 until the first report, instead of the last number of an earlier
    // split.
    m.currentPart = 1;
    applyState();
    // The third argument, the part count, is ignored because the progress line names just the
    // current part.
    const SplitProgressCallback onProgress = [self](double fraction, int part, int) {
        if (!self)
            return;
        self->m.splitProgress = fraction;
        self->m.currentPart = part;
        self->applyState();
    };
    const VideoSplitResult result = co_await MediaConverterService::splitVideo(path, onProgress, seconds);
    if (!self)
        co_return;
    m.splitting = false;
    // Comparing an optional with a plain string is false when the optional is empty, so no
    // separate test is needed.
    const bool current = m.selectedVideoPath == path;
    if (current)
        m.lastSplitResult = result;
    // Runs before the sheet opens, so the page behind it already shows the idle controls and the
    // new parts button.
    applyState();
    if (!current)
        co_return;
    // A split that reports success but lists no parts goes to the failure branch, where the
    // fallback text serves if there is no error message.
    if (result.success && !result.parts.isEmpty())
        co_await openPartsSheet(result);
    else
        showFailure(result.errorMessage.value_or(QStringLiteral("فشل تقطيع الفيديو")));
}

// Opens the timeline editor on the selected video, with the chooser's length as its cap. An empty
// result leaves the earlier parts in place.
QCoro::Task<> MediaToolsScreen::openSplitterEditor()
{
    if (!m.selectedVideoPath)
        co_return;
    const QPointer<MediaToolsScreen> self(this);
    const QString path = *m.selectedVideoPath;
    const int cap = m_chooser->choice().seconds();
    // Copies of the callbacks live in the coroutine's own frame, so they stay valid during the
    // wait even if the page is destroyed.
    const MediaPlayCallback onPlay = m_onPlay;
    const MediaShareCallback onShare = m_onShare;
    const std::optional<VideoSplitResult> result =
        co_await SmartVideoSplitterScreen::open(this, cap, onPlay, onShare, path, m.duration);
    // Like a quick split's, the editor's result counts only while its video is still the selected one.
    if (!self || !result || m.selectedVideoPath != path)
        co_return;
    m.lastSplitResult = *result;
    applyState();
}

// Takes the result by value: m.lastSplitResult may be replaced by another pick or split while the
// sheet is open, and the coroutine keeps its own copy.
QCoro::Task<> MediaToolsScreen::openPartsSheet(VideoSplitResult result)
{
    // No re-split and no share targets from this page.
    const std::function<void()> noReSplit;
    const QStringList noPackages;
    co_await VideoPartsSheet::show(this, m_onPlay, m_onShare, std::move(result), noReSplit, noPackages);
}

// Has no wait in it; co_return makes it a coroutine, so it can be started like the page's other
// actions. Without a result or an output path it leaves the clipboard as it was and shows no
// toast.
QCoro::Task<> MediaToolsScreen::copyMp3Path()
{
    if (!m.lastMp3Result || !m.lastMp3Result->outputPath)
        co_return;
    QGuiApplication::clipboard()->setText(*m.lastMp3Result->outputPath);
    AppToast::show(this, QStringLiteral("تم نسخ مسار الملف إلى الحافظة"),
                   {QColor::fromRgba(AppPalette::green), QStringLiteral("check")});
}
