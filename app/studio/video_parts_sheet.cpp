#include "studio/video_parts_sheet.h"

#include "kit/app_action_bar.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/app_toast.h"
#include "kit/desktop_file_actions_bar.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/tap_surface.h"
#include "services/history_refresh.h"
#include "platform/bidi_text.h"
#include "platform/detached_task.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kTileSize = 62;
constexpr QRgb kRedAccent = 0xFFFF5252;

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

QWidget *thinDivider(QWidget *parent)
{
    return AppTheme::createDivider(parent);
}

} // namespace

PartThumbnailTile::PartThumbnailTile(QString path, std::function<void()> onPlay, QWidget *parent)
    : QWidget(parent), m_path(std::move(path))
{
    setFixedSize(kTileSize, kTileSize);
    setAccessibleName(QStringLiteral("تشغيل الجزء"));
    m_tap = new TapSurface(this);
    if (fileExists(m_path) && onPlay)
        m_tap->setOnTap([this, onPlay = std::move(onPlay)] {
            if (isPlayable())
                onPlay();
        });
}

bool PartThumbnailTile::isPlayable() const
{
    return m_tap->isEnabled() && fileExists(m_path);
}

void PartThumbnailTile::setThumbnail(const QString &thumbnailPath)
{
    if (!fileExists(thumbnailPath))
        return;
    QPixmap picture(thumbnailPath);
    if (picture.isNull())
        return;
    m_picture = picture;
    update();
}

void PartThumbnailTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    if (!m_picture.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // Cropped to fill: the picture's middle at the tile's proportions.
        const QSizeF source = m_picture.size();
        const qreal scale = qMax(box.width() / source.width(), box.height() / source.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRectF from(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
        painter.drawPixmap(box, m_picture, from);
        painter.restore();
        painter.setPen(QPen(withOpacity(AppPalette::lilac, 30), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clip);
    } else {
        GlassPainting::paintRoundedBox(painter, box, 12, withOpacity(AppPalette::violet, 14),
                                       withOpacity(AppPalette::lilac, 30), 1);
        GlassPainting::paintIcon(painter, box.center(), QStringLiteral("video_file"), 30, QColor::fromRgba(AppPalette::lilac));
    }
    const QRectF badge(box.center() - QPointF(13, 13), QSizeF(26, 26));
    painter.setPen(QPen(withOpacity(AppPalette::white, 35), 1));
    painter.setBrush(withOpacity(AppPalette::black, 55));
    painter.drawEllipse(badge);
    GlassPainting::paintIcon(painter, badge.center(), QStringLiteral("play_arrow"), 18, QColor::fromRgba(AppPalette::white));
    m_tap->paint(painter, clip);
}

QCoro::Task<> VideoPartsSheet::show(QWidget *context, MediaPlayCallback onPlay, MediaShareCallback,
                                    VideoSplitResult result, std::function<void()> onReSplit, QStringList)
{
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    if (!navigator)
        co_return;
    auto *sheet = new VideoPartsSheet(std::move(result), std::move(onPlay), std::move(onReSplit));
    ModalRouteOptions options = AppDialogs::routeOptions();
    options.margins = QMargins(16, 24, 16, 24);
    co_await AppNavigator::awaitRoute<bool>(navigator->openRoute(sheet, options)->result());
}

VideoPartsSheet::VideoPartsSheet(VideoSplitResult result, MediaPlayCallback onPlay, std::function<void()> onReSplit,
                                 QWidget *parent)
    : QWidget(parent), m_result(std::move(result)), m_parts(m_result.parts), m_onPlay(std::move(onPlay)),
      m_onReSplit(std::move(onReSplit))
{
    setObjectName(QStringLiteral("videoPartsSheet"));
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 16);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(thinDivider(this));

    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 2, 0, 2);
    cards->setSpacing(10);
    if (m_parts.isEmpty()) {
        m_empty = new QWidget(list);
        auto *empty = new QVBoxLayout(m_empty);
        empty->setContentsMargins(0, 24, 0, 24);
        empty->setSpacing(12);
        empty->addWidget(new GlyphLabel(QStringLiteral("folder_off"), 64, withOpacity(AppPalette::lilac, 30), m_empty), 0,
                         Qt::AlignHCenter);
        QLabel *text = plainLabel(QStringLiteral("تم حذف جميع الأجزاء المقطعة"), TextStyle{QColor::fromRgba(AppPalette::grey), 13.5},
                                  m_empty);
        text->setAlignment(Qt::AlignCenter);
        empty->addWidget(text);
        cards->addWidget(m_empty);
    }
    for (const VideoSegmentPart &part : std::as_const(m_parts))
        cards->addWidget(buildCard(part));
    auto *scroll = new AppScrollBody(list, this);
    AppTheme::styleSlimScrollBar(scroll->verticalScrollBar());
    column->addWidget(scroll, 1);
    column->addWidget(thinDivider(this));
    column->addWidget(buildFooter());

    startDetached(loadThumbnails(), "loading the parts' thumbnails");
}

QWidget *VideoPartsSheet::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new GlyphLabel(QStringLiteral("movie"), 26, QColor::fromRgba(AppPalette::lilac), header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(plainLabel(QStringLiteral("أجزاء الفيديو"), TextStyle{QColor::fromRgba(AppPalette::white), 17, QFont::Bold}, header));
    AppBadgePill::Options badge;
    badge.label = QString::number(m_parts.size()) + QStringLiteral(" أجزاء");
    badge.icon = QStringLiteral("layers");
    badge.color = QColor::fromRgba(AppPalette::violet);
    auto *pill = new AppBadgePill(badge, header);
    m_badgeLabel = badge.label;
    titleRow->addWidget(pill);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto *folder = new AppTextBlock(QStringLiteral("المجلد: ") + m_result.folderName, TextStyle{QColor::fromRgba(AppPalette::grey), 12}, 0, header);
    folder->setMaxLines(1);
    texts->addWidget(folder);
    row->addLayout(texts, 1);
    AppFieldIconButton::Options close;
    close.icon = QStringLiteral("close");
    close.tooltip = QStringLiteral("إغلاق");
    close.color = QColor::fromRgba(AppPalette::grey);
    close.onTap = [this] { closeSheet(); };
    row->addWidget(new AppFieldIconButton(close, header), 0, Qt::AlignTop);
    return header;
}

QWidget *VideoPartsSheet::buildCard(const VideoSegmentPart &part)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const QString path = part.path;
    const bool exists = fileExists(path);
    std::function<void()> play;
    if (exists && m_onPlay)
        play = [onPlay = m_onPlay, path] { onPlay(path); };
    auto *tile = new PartThumbnailTile(path, play, content);
    m_tiles.append(tile);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(plainLabel(QStringLiteral("الجزء ") + QString::number(part.partNumber),
                                TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::Bold}, content));
    QList<AppMetadataPill::Item> items{{std::nullopt, QStringLiteral("insert_drive_file"), isolatedLeftToRight(part.sizeLabel)}};
    if (!part.timeLabel.isEmpty())
        items.append({std::nullopt, QStringLiteral("schedule"), part.timeLabel});
    texts->addWidget(new AppMetadataPill(items, 10.5, content));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addLayout(row);

    DesktopFileActionsBar::Options actions;
    actions.path = path;
    actions.compact = true;
    actions.onOpen = [play] {
        if (play)
            play();
    };
    column->addWidget(new DesktopFileActionsBar(actions, content));

    AppGlassCard::Options card;
    card.padding = QMargins(12, 12, 12, 12);
    card.borderRadius = 16;
    return new AppGlassCard(content, card);
}

QWidget *VideoPartsSheet::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto button = [this, footer](AppLuxuryButton::Options options) {
        auto *made = new AppLuxuryButton(std::move(options), footer);
        made->setAccessibleName(made->options().label);
        m_footer.append(made);
        return made;
    };

    QList<QWidget *> folderRow;
    if (m_onReSplit) {
        AppLuxuryButton::Options again;
        again.label = QStringLiteral("إعادة التقطيع");
        again.icon = QStringLiteral("refresh");
        again.color = QColor::fromRgba(AppPalette::white);
        again.isSubtle = true;
        again.onTap = [this] {
            const std::function<void()> reSplit = m_onReSplit;
            closeSheet();
            reSplit();
        };
        folderRow.append(button(again));
    }
    AppLuxuryButton::Options open;
    open.label = QStringLiteral("فتح المجلد");
    open.icon = QStringLiteral("folder_open");
    open.color = QColor::fromRgba(AppPalette::lilac);
    open.isSubtle = true;
    open.onTap = [this] { startDetached(openPartsFolder(), "opening the parts folder"); };
    folderRow.append(button(open));
    auto *first = new QWidget(footer);
    first->setLayout(new AppActionBar(folderRow));
    column->addWidget(first);

    QList<QWidget *> doneRow;
    if (!m_parts.isEmpty()) {
        AppLuxuryButton::Options remove;
        remove.label = QStringLiteral("حذف الأجزاء");
        remove.icon = QStringLiteral("delete");
        remove.isDanger = true;
        remove.onTap = [this] { startDetached(confirmAndDelete(), "deleting the parts"); };
        doneRow.append(button(remove));
    }
    AppLuxuryButton::Options done;
    done.label = QStringLiteral("تم");
    done.onTap = [this] { closeSheet(); };
    doneRow.append(button(done));
    auto *second = new QWidget(footer);
    second->setLayout(new AppActionBar(doneRow));
    column->addWidget(second);
    return footer;
}

QString VideoPartsSheet::badgeText() const
{
    return m_badgeLabel;
}

AppLuxuryButton *VideoPartsSheet::footerButton(const QString &label) const
{
    for (AppLuxuryButton *button : m_footer)
        if (button->options().label == label)
            return button;
    return nullptr;
}

int VideoPartsSheet::heightForWidth(int width) const
{
    const int natural = layout()->totalHeightForWidth(width);
    const QWidget *host = parentWidget();
    if (!host)
        return natural;
    return qMin(natural, int(host->height() * kMaxHeightShare));
}

QSize VideoPartsSheet::sizeHint() const
{
    return QSize(kMaxWidth, heightForWidth(kMaxWidth));
}

void VideoPartsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(AppPalette::cardStop1));
    fill.setColorAt(0.5, QColor::fromRgba(AppPalette::cardStop2));
    fill.setColorAt(1, QColor::fromRgba(AppPalette::cardStop3));
    GlassPainting::paintRoundedBox(painter, box, 24, fill, withOpacity(AppPalette::lilac, 18), 1);
}

bool VideoPartsSheet::isOpen() const
{
    const ModalRoute *route = ModalRoute::of(this);
    return route && !route->isClosing();
}

void VideoPartsSheet::closeSheet()
{
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
}

QCoro::Task<> VideoPartsSheet::loadThumbnails()
{
    QStringList paths;
    for (const VideoSegmentPart &part : std::as_const(m_parts))
        paths.append(part.path);
    if (paths.isEmpty())
        co_return;
    const QPointer<VideoPartsSheet> self(this);
    const QMap<QString, QString> thumbnails = co_await MediaConverterService::getVideoThumbnails(paths);
    if (!self)
        co_return;
    const bool shown = isOpen();
    if (shown && !thumbnails.isEmpty()) {
        m_thumbnails.insert(thumbnails);
        for (int i = 0; i < m_parts.size(); ++i)
            m_tiles[i]->setThumbnail(m_thumbnails.value(m_parts[i].path));
    }
    emit thumbnailLoadEnded(shown);
}

QCoro::Task<> VideoPartsSheet::openPartsFolder()
{
    AppToast::show(this, QStringLiteral("جاري فتح مجلد الأجزاء في مدير الملفات..."),
                   {QColor::fromRgba(AppPalette::lilac), QStringLiteral("folder_open")});
    co_await MediaConverterService::openFolder(m_result.outputDir);
}

QCoro::Task<> VideoPartsSheet::confirmAndDelete()
{
    const QPointer<VideoPartsSheet> self(this);
    const QString count = QString::number(m_parts.size());
    const bool confirmed = co_await AppDialogs::showConfirm(
        this, QStringLiteral("حذف الأجزاء"), QStringLiteral("delete_forever"),
        QStringLiteral("هل أنت متأكد من حذف جميع الأجزاء (") + count
            + QStringLiteral(" أجزاء) بالكامل من الذاكرة؟ لن يمكنك استرجاعها بعد الحذف."),
        QStringLiteral("حذف أجزاء الفيديو"));
    if (!self || !confirmed)
        co_return;
    const bool deleted = co_await MediaConverterService::deleteAllParts(m_result.outputDir);
    if (!self || !deleted || !isOpen())
        co_return;
    HistoryRefresh::notifyChanged();
    AppNavigator *navigator = AppNavigator::of(this);
    closeSheet();
    AppToast::show(navigator, QStringLiteral("تم حذف جميع الأجزاء المقطعة بنجاح"),
                   {QColor::fromRgba(kRedAccent), QStringLiteral("delete_sweep")});
}
