/*
 * Shows the newest history entry as a card with a kind chip, a preview row and quick file actions.
 * The entry is classified once per rebuild, and that kind then selects the colours, preview,
 * caption and the way of opening. A new entry replaces the whole inner card, so no part of the old
 * one has to be updated in place. Taps on the row and the open action both end in open(), which
 * reads the entry held at that moment.
 */
#include "home/latest_download_card.h"

#include "platform/bidi_text.h"

#include "library/album_viewer_dialog.h"
#include "library/album_widgets.h"
#include "kit/app_cards.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "kit/desktop_file_actions_bar.h"
#include "kit/flow_layout.h"
#include "kit/glass_painting.h"
#include "kit/tap_surface.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr QRgb kGreen = 0xFF22C55E;
constexpr qreal kPreviewEdge = 75;

// isFile() is false for a folder as well as for a missing path, so a directory never passes as a
// picture.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The kind chip: glyph and label in the accent, on the accent at 14%.
class KindChip : public QWidget
{
public:
    KindChip(const LatestDownloadCard::KindStyle &style, QWidget *parent)
        : QWidget(parent), m_style(style)
    {
        setAccessibleName(style.chipLabel);
        // With a fixed policy, layouts take sizeHint() as the chip's size and do not stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The width adds the leading inset 10, glyph 16, gap 6, label and trailing 12. A label 100 px
    // wide gives 144. qCeil() rounds fractions up so that the last letter is not cut. Keep these
    // numbers in step with paintEvent().
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(qCeil(10 + 16 + 6 + metrics.horizontalAdvance(m_style.chipLabel) + 12), 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        GlassPainting::paintRoundedBox(painter, box, 10, withOpacity(m_style.accent, 14),
                                       withOpacity(m_style.accent, 35), 1);
        // Glyph and text are placed by hand, so the right-to-left case is mirrored here. For a
        // 144-px chip the box runs from 0.5 to 143.5: the glyph's centre is at 18.5 left to right
        // and at 125.5 right to left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal iconX = rtl ? box.right() - 10 - 8 : box.left() + 10 + 8;
        GlassPainting::paintIcon(painter, QPointF(iconX, box.center().y()), m_style.chipIcon, 16, m_style.accent);
        QRectF text = box.adjusted(10 + 16 + 6, 0, -10, 0);
        if (rtl)
            text = box.adjusted(10, 0, -(10 + 16 + 6), 0);
        painter.setFont(font());
        painter.setPen(m_style.accent);
        painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                         m_style.chipLabel);
    }

private:
    // Hides QWidget::font() inside this class, so sizeHint() measures with the same font that
    // paintEvent() draws with.
    QFont font() const { return uiFont(12, QFont::Bold); }

    LatestDownloadCard::KindStyle m_style;
};

// The 75-px preview of a single file: the picture filling a dark tile, else
// the kind's glyph, and a play or loudspeaker badge in the middle.
class PreviewTile : public QWidget
{
public:
    PreviewTile(const QImage &picture, const LatestDownloadCard::KindStyle &style, QString badge, QWidget *parent)
        : QWidget(parent), m_picture(picture), m_style(style), m_badge(std::move(badge))
    {
        setFixedSize(int(kPreviewEdge), int(kPreviewEdge));
        // Clicks pass through to the EntryRow beneath, so the preview is part of its one tap
        // target.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, withOpacity(AppPalette::black, 35));
        if (!m_picture.isNull()) {
            // The clip rounds the picture's corners. It is undone before the outline is drawn, as
            // it would otherwise cut away the outer half of the 1-px line.
            painter.save();
            painter.setClipPath(path);
            painter.drawImage(box, m_picture);
            painter.restore();
        } else {
            GlassPainting::paintIcon(painter, box.center(), m_style.fallbackIcon, 30, m_style.fallbackColor);
        }
        painter.setPen(QPen(withOpacity(AppPalette::white, 8), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // Drawn last, so the dark disc and its glyph stay readable over a picture. For a file
        // without a picture they cover the middle of the fallback glyph.
        if (!m_badge.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(AppPalette::black, 55));
            painter.drawEllipse(box.center(), 15, 15);
            GlassPainting::paintIcon(painter, box.center(), m_badge, 18, QColor::fromRgba(AppPalette::white));
        }
    }

private:
    QImage m_picture;
    LatestDownloadCard::KindStyle m_style;
    QString m_badge;
};

// The entry row: one tap target with the ink of the toolkit.
class EntryRow : public QWidget
{
public:
    EntryRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent)
    {
        m_tap = new TapSurface(this, std::move(onTap));
    }

protected:
    // A parent paints before its children, so the ink lies under the preview and the texts.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        m_tap->paint(painter, clip);
    }

private:
    TapSurface *m_tap;
};

// Limited to one line, so a long size or date cannot make the row taller.
AppTextBlock *greyLine(const QString &text, QWidget *parent)
{
    auto *line = new AppTextBlock(text, TextStyle{QColor::fromRgba(AppPalette::grey), 12}, 0, parent);
    line->setMaxLines(1);
    return line;
}

} // namespace

// The album test comes first: an album whose path names an image is still an Album. Whatever is
// neither album, audio nor image counts as Video, so that kind is also the fallback.
LatestDownloadCard::Kind LatestDownloadCard::kindOf(const NormalizedHistoryEntry &entry, const AlbumInfo &album)
{
    const QString path = entry.value(QStringLiteral("path"));
    if (album.isAlbum)
        return Kind::Album;
    if (AlbumInfo::isAudioPath(path))
        return Kind::Audio;
    if (AlbumInfo::isImagePath(path))
        return Kind::Image;
    return Kind::Video;
}

LatestDownloadCard::KindStyle LatestDownloadCard::styleOf(Kind kind)
{
    const QColor lilac = QColor::fromRgba(AppPalette::lilac);
    const QColor amber = QColor::fromRgba(AppPalette::amber);
    const QColor green = QColor::fromRgba(kGreen);
    switch (kind) {
    case Kind::Album:
        return {lilac, QStringLiteral("collections"), QStringLiteral("أحدث ألبوم تم تحميله"),
                QStringLiteral("collections"), lilac};
    case Kind::Audio:
        return {amber, QStringLiteral("music_note"), QStringLiteral("أحدث ملف صوتي تم تحميله"),
                QStringLiteral("music_note"), amber};
    case Kind::Image:
        return {green, QStringLiteral("image"), QStringLiteral("أحدث صورة تم تحميلها"), QStringLiteral("image"), green};
    // Video leaves the switch and shares the final return, which also gives the function a result
    // after the switch. Its chip is green but its fallback glyph lilac, unlike the other kinds,
    // which use one colour for both.
    case Kind::Video:
        break;
    }
    return {green, QStringLiteral("check_circle"), QStringLiteral("أحدث فيديو تم تحميله"),
            QStringLiteral("video_file"), lilac};
}

// Tries the thumbnail, then the file itself if it is an image. A thumbnail path whose file is gone
// is skipped, and a video or audio file without one yields an empty path.
QString LatestDownloadCard::previewImagePath(const NormalizedHistoryEntry &entry)
{
    const QString thumb = entry.value(QStringLiteral("thumb"));
    if (fileExists(thumb))
        return thumb;
    const QString path = entry.value(QStringLiteral("path"));
    if (AlbumInfo::isImagePath(path) && fileExists(path))
        return path;
    return {};
}

LatestDownloadCard::LatestDownloadCard(NormalizedHistoryEntry entry, OpenFile onOpen, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_onOpen(std::move(onOpen))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The texts and the chip row can wrap, so the height depends on the width; the flag tells the
    // parent layout to ask for it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout must be installed before this call, because rebuild() adds the card through
    // layout().
    rebuild();
}

void LatestDownloadCard::setEntry(NormalizedHistoryEntry entry)
{
    m_entry = std::move(entry);
    rebuild();
}

void LatestDownloadCard::rebuild()
{
    // Deleting the old card also takes it out of the layout, so the new one does not end up below
    // it. m_row and m_actions are set again further down; do not keep them across setEntry().
    delete m_card;
    const AlbumInfo album = AlbumInfo::fromHistoryItem(m_entry);
    // Set before the two build calls below, which read m_kind.
    m_kind = kindOf(m_entry, album);
    const KindStyle style = styleOf(m_kind);
    const bool isAlbum = m_kind == Kind::Album;
    const QString path = m_entry.value(QStringLiteral("path"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildChipRow(album, style));
    column->addWidget(buildEntryRow(album, style));

    column->addWidget(AppTheme::createDivider(content));

    m_caption = isAlbum ? QStringLiteral("خيارات الألبوم السريعة:") : QStringLiteral("خيارات الملف السريعة:");
    column->addWidget(new AppTextBlock(m_caption, TextStyle{withOpacity(AppPalette::white, 70), 12.5, QFont::Bold},
                                       0, content));

    DesktopFileActionsBar::Options actions;
    actions.path = path;
    if (isAlbum) {
        // An album opens in the viewer, so the open action gets its own icon and a label with the
        // item count: 12 items end in "(12)".
        actions.folderPath = album.albumDir;
        actions.openLabel = QStringLiteral("عرض الألبوم (") + QString::number(album.itemCount) + QStringLiteral(")");
        actions.openIcon = QStringLiteral("collections");
    }
    // An album needs no path, since open() hands the whole entry to the viewer. A single file
    // without a path gets no open action.
    if (isAlbum || !path.isEmpty())
        actions.onOpen = [this] { open(); };
    m_actions = new DesktopFileActionsBar(actions, content);
    column->addWidget(m_actions);

    AppGlassCard::Options card;
    card.padding = QMargins(16, 16, 16, 16);
    card.margin = QMargins(0, 0, 0, 16);
    card.borderColor = withOpacity(AppPalette::lilac, 22);
    m_card = new AppGlassCard(content, card);
    layout()->addWidget(m_card);
    // The new content may need another height, so the parent layout is told to ask again.
    updateGeometry();
}

QWidget *LatestDownloadCard::buildChipRow(const AlbumInfo &album, const KindStyle &style)
{
    auto *row = new QWidget;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The flow layout moves the album badges to a second line when they do not fit beside the
    // chip; the flag lets the row grow for it.
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    auto *flow = new FlowLayout(row, 6, 6);
    flow->addWidget(new KindChip(style, row));
    if (m_kind == Kind::Album)
        flow->addWidget(new AlbumBadgesRow(album, row));
    return row;
}

QWidget *LatestDownloadCard::buildEntryRow(const AlbumInfo &album, const KindStyle &style)
{
    // Created without a parent: the column in rebuild() adopts the row when it is added.
    auto *row = new EntryRow([this] { open(); }, nullptr);
    m_row = row;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // Both are cleared first because the card is reused: after a video, an album or image would
    // otherwise keep the play badge.
    m_previewBadge.clear();
    m_previewShowsPicture = false;
    if (m_kind == Kind::Album) {
        auto *stack = new AlbumStackThumbnail(album, kPreviewEdge, 12, row);
        stack->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_previewShowsPicture = stack->showsCover();
        layout->addWidget(stack, 0, Qt::AlignTop);
    } else {
        // The edge is asked for in physical pixels, rounded up: 75 at a ratio of 1.5 is 112.5, so
        // 113. An empty or unreadable picture shows as a null image, and the tile draws the glyph.
        const QImage picture =
            coverImage(previewImagePath(m_entry), qCeil(kPreviewEdge * devicePixelRatioF()));
        m_previewShowsPicture = !picture.isNull();
        if (m_kind == Kind::Video)
            m_previewBadge = QStringLiteral("play_arrow");
        else if (m_kind == Kind::Audio)
            m_previewBadge = QStringLiteral("volume_up");
        layout->addWidget(new PreviewTile(picture, style, m_previewBadge, row), 0, Qt::AlignTop);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new AppTextBlock(m_entry.value(QStringLiteral("title")),
                                   TextStyle{QColor::fromRgba(AppPalette::white), 14, QFont::DemiBold}, 1.35, row);
    title->setMaxLines(2);
    title->setAccessibleName(QStringLiteral("title"));
    texts->addWidget(title);
    // The size is isolated as left-to-right text, so that a value such as "12.5 MB" keeps its
    // order inside the Arabic line.
    texts->addWidget(greyLine(QStringLiteral("الحجم: ") + isolatedLeftToRight(m_entry.value(QStringLiteral("size"))), row));
    texts->addWidget(greyLine(QStringLiteral("التاريخ: ") + m_entry.value(QStringLiteral("date")), row));
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

// The viewer receives m_onOpen along with the album entry, while a single file calls it directly.
// That call is guarded, since invoking an empty std::function throws; an empty path does nothing.
void LatestDownloadCard::open()
{
    if (m_kind == Kind::Album) {
        showAlbumViewerDialog(this, m_entry, m_onOpen);
        return;
    }
    const QString path = m_entry.value(QStringLiteral("path"));
    if (!path.isEmpty() && m_onOpen)
        m_onOpen(path);
}
