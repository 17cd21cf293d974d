/*
 * Shows an album from the download history as a grid of numbered tiles in a modal dialog, and its
 * items one at a time in a lightbox with zoom and page turning. A tapped image opens the lightbox
 * at its own position in the same list of paths, while a tapped video, the audio button and the
 * lightbox's open button hand a path to the caller's open handler. The grid and the content around
 * it compute their height from their width, so the dialog can shrink to a small album and scroll a
 * large one. In the lightbox, one fractional offset drives the place of each page: drags write it
 * directly, and an animation carries it to a whole index. Both entry points are coroutines that
 * finish when their modal is closed.
 */
#include "library/album_viewer_dialog.h"

#include "library/album_widgets.h"
#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "platform/bidi_text.h"
#include "kit/app_toast.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "services/media_converter_service.h"
#include "platform/detached_task.h"
#include "kit/tap_surface.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

// Column count, tile width, grid height and tile placement all use this one gap; they must agree
// or the last row would be cut off.
constexpr int kGap = 10;
constexpr QRgb kFallbackTile = 0xFF161F33;
constexpr QRgb kGreen = 0xFF22C55E;

// A directory counts as missing too, since isFile() is true for files alone.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Fills the box with square corners; callers that want round ones set a clip on the painter first.
void paintFallbackTile(QPainter &painter, const QRectF &box, bool video)
{
    painter.fillRect(box, QColor::fromRgba(kFallbackTile));
    GlassPainting::paintIcon(painter, box.center(), video ? QStringLiteral("videocam") : QStringLiteral("image"), 32,
                             QColor::fromRgba(video ? AppPalette::lilac : kGreen));
}

// A tappable painted widget: subclasses paint, the surface takes the taps.
class Tappable : public QWidget
{
public:
    // Subclasses call paintInk() as the last step of their paintEvent(), so the tap feedback lies
    // over what they drew.
    Tappable(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_tap(new TapSurface(this, std::move(onTap)))
    {
    }

protected:
    void paintInk(QPainter &painter, qreal radius)
    {
        // The radius should match the shape the subclass draws, or the ink spills past its
        // corners: 20 on a 40 by 40 button makes a circle, 0 covers the whole rectangle.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius, radius);
        m_tap->paint(painter, clip);
    }

private:
    TapSurface *m_tap;
};

// One grid tile: the image cropped to fill, or the fallback tile, with its
// "#n" badge and, for a video, a play mark.
class AlbumTile : public Tappable
{
public:
    // The path is moved into m_path, so the video test reads m_path and not the emptied parameter.
    // This relies on m_path being declared before m_video.
    AlbumTile(QString path, int number, std::function<void()> onTap, QWidget *parent)
        : Tappable(std::move(onTap), parent), m_path(std::move(path)), m_number(number),
          m_video(AlbumInfo::isVideoPath(m_path))
    {
        setAccessibleName(QStringLiteral("#") + QString::number(number));
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Decoded once per size; videos and missing files show the fallback.
        if (m_video || !fileExists(m_path))
            return;
        // The longer side in device pixels, so the tile stays sharp on scaled screens: 124 by 155
        // at a ratio of 1.5 gives 233. A resize that leaves this number unchanged decodes nothing.
        // The edge is stored before decoding, so a picture that fails is not tried again at the
        // same size.
        const int edge = qCeil(qMax(width(), height()) * devicePixelRatioF());
        if (edge != m_decodedEdge) {
            m_decodedEdge = edge;
            m_image = coverImage(m_path, edge);
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath path;
        path.addRoundedRect(box, 14, 14);
        // The rounded clip holds for the picture alone. It is dropped by restore() before the
        // border is stroked along the same curve, which would otherwise lose the outer half of its
        // line at the corners.
        painter.save();
        painter.setClipPath(path);
        if (m_image.isNull()) {
            paintFallbackTile(painter, box, m_video);
        } else {
            // The square decode, centred and cut to the tile.
            const qreal side = qMax(box.width(), box.height());
            // On a tile of 124 by 155 the square is 155 wide, so 15.5 pixels fall outside the clip
            // on the left and on the right.
            painter.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), m_image);
        }
        painter.restore();
        painter.setPen(QPen(withOpacity(AppPalette::white, 10), 1));
        painter.drawPath(path);
        if (m_video) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(AppPalette::black, 55));
            painter.drawEllipse(box.center(), 18, 18);
            GlassPainting::paintIcon(painter, box.center(), QStringLiteral("play_arrow"), 22,
                                     QColor::fromRgba(AppPalette::white));
        }
        const QString badge = QStringLiteral("#") + QString::number(m_number);
        const QFont font = uiFont(10.5, QFont::Bold);
        // The text width plus 6 pixels of padding at each end, so "#100" gets a wider pill than
        // "#1". The pill is anchored to the bottom right corner in both layout directions.
        const qreal badgeWidth = QFontMetricsF(font).horizontalAdvance(badge) + 12;
        const QRectF badgeBox(box.right() - 6 - badgeWidth, box.bottom() - 6 - 20, badgeWidth, 20);
        GlassPainting::paintRoundedBox(painter, badgeBox, 10, withOpacity(AppPalette::black, 60),
                                       withOpacity(AppPalette::white, 14), 1);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(AppPalette::white));
        painter.drawText(badgeBox, Qt::AlignCenter, badge);
        paintInk(painter, 14);
    }

private:
    QString m_path;
    int m_number;
    bool m_video;
    QImage m_image;
    int m_decodedEdge = 0;
};

// The grid of tiles, as tall as its rows need.
class AlbumGrid : public QWidget
{
public:
    AlbumGrid(qreal maxTileWidth, QWidget *parent) : QWidget(parent), m_maxTileWidth(maxTileWidth)
    {
        // QScrollArea looks at this flag on a resizable widget without a layout before it asks for
        // heightForWidth(). Without it the grid would be held to the viewport's height and lower
        // rows could not be scrolled to.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Only records the tile. It must already be a child of the grid, and it gets its place at the
    // grid's next resize, so tiles are added before the grid is first laid out.
    void addTile(QWidget *tile) { m_tiles.append(tile); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const AlbumGridMetrics metrics = AlbumGridMetrics::forWidth(width, m_maxTileWidth);
        // Division rounded up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. The column count is
        // at least 1, so this never divides by zero.
        const int rows = int((m_tiles.size() + metrics.columns - 1) / metrics.columns);
        // An empty grid is answered apart, because rows - 1 would make the height negative.
        // Rounding up keeps the last row whole.
        return rows <= 0 ? 0 : qCeil(rows * metrics.tileHeight + (rows - 1) * kGap);
    }
    QSize sizeHint() const override { return QSize(int(m_maxTileWidth) * 3, heightForWidth(int(m_maxTileWidth) * 3)); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The same metrics as in heightForWidth(), so the rows placed here end where the reported
        // height ends.
        const AlbumGridMetrics metrics = AlbumGridMetrics::forWidth(width(), m_maxTileWidth);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int column = i % metrics.columns;
            const int row = i / metrics.columns;
            const qreal offset = column * (metrics.tileWidth + kGap);
            // From right to left, column 0 touches the right edge. At width 600 with four tiles of
            // 142.5, column 1 has offset 152.5 and lands at 600 - 152.5 - 142.5 = 305.
            const qreal x = rtl ? width() - offset - metrics.tileWidth : offset;
            // Rounded to whole pixels only here, from the exact position, so rounding errors do
            // not add up along a row.
            m_tiles[i]->setGeometry(QRectF(x, row * (metrics.tileHeight + kGap), metrics.tileWidth, metrics.tileHeight)
                                        .toRect());
        }
    }

private:
    qreal m_maxTileWidth;
    QList<QWidget *> m_tiles;
};

// The content of the viewer, its height held to the maximum (the grid
// scrolls beyond it). It places its two parts itself: a layout of its own
// would answer the dialog's height-for-width in its place.
class ViewerContent : public QWidget
{
public:
    ViewerContent(int maxHeight, QWidget *parent) : QWidget(parent), m_maxHeight(maxHeight) {}

    // Must be called before the content is measured or shown: the size methods use the header and
    // the scroll area without a null check. Both are already children of this widget; this only
    // stores the pointers.
    void setParts(QWidget *header, QScrollArea *scroll, AlbumGrid *grid)
    {
        m_header = header;
        m_scroll = scroll;
        m_grid = grid;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Asks the widget inside the scroll area, since a scroll area limits its own size hint.
        // The inner widget is the tile grid or, for an album with no media, a text block, so both
        // ways of measuring are handled.
        const QWidget *inner = m_scroll->widget();
        const int grid = inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
        // With a maximum of 520, a header of 34 and a grid of 555, the sum of 601 is cut to 520;
        // the scroll area then gets the remaining 474 and scrolls.
        return qMin(m_maxHeight, headerHeight() + kHeaderGap + grid);
    }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int header = headerHeight();
        m_header->setGeometry(0, 0, width(), header);
        // A dialog shorter than the header and gap leaves the scroll area at height 0 instead of a
        // negative one.
        m_scroll->setGeometry(0, header + kHeaderGap, width(), qMax(0, height() - header - kHeaderGap));
    }

private:
    static constexpr int kHeaderGap = 12;
    int headerHeight() const { return m_header->sizeHint().height(); }

    int m_maxHeight;
    QWidget *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    AlbumGrid *m_grid = nullptr;
};

// Builds the row above the grid: a play button if the album has audio, otherwise the hint about
// tapping, with the item count at the far end in both cases.
QWidget *buildHeaderStrip(const AlbumInfo &album, const OpenFileHandler &onOpenFile, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (album.hasAudio()) {
        AppPillButton::Options play;
        play.label = QStringLiteral("تشغيل MP3");
        play.icon = QStringLiteral("music_note");
        play.color = QColor::fromRgba(AppPalette::amber);
        play.height = 34;
        // The tap handler keeps its own copy of the path, so it does not depend on the album
        // reference after this function returns.
        const QString audio = album.audioPath;
        play.onTap = [onOpenFile, audio] {
            if (onOpenFile)
                onOpenFile(audio);
        };
        row->addWidget(new AppPillButton(play, strip));
    } else {
        row->addWidget(new GlyphLabel(QStringLiteral("touch_app"), 16, withOpacity(AppPalette::white, 55), strip));
        auto *hint = new AppTextBlock(QStringLiteral("اضغط على أي صورة للتكبير"),
                                      TextStyle{withOpacity(AppPalette::white, 60), 12}, 0, strip);
        hint->setMaxLines(1);
        row->addWidget(hint, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    AppBadgePill::Options count;
    count.label = album.countLabel();
    count.icon = QStringLiteral("collections");
    count.color = QColor::fromRgba(AppPalette::lilac);
    count.fontSize = 11;
    row->addWidget(new AppBadgePill(count, strip));
    return strip;
}

} // namespace

// Picks the fewest columns whose tiles are no wider than the maximum, then shares the width out
// evenly. Width 600 with a maximum of 155 gives 610 / 165 = 3.7, so 4 columns of (600 - 30) / 4 =
// 142.5, each 178.125 high.
AlbumGridMetrics AlbumGridMetrics::forWidth(qreal width, qreal maxTileWidth)
{
    AlbumGridMetrics metrics;
    // The small subtraction keeps an exact fit from rounding up to one more column: 485 with a
    // maximum of 155 is 495 / 165 = 3 and must stay 3 even if the division comes out a hair above.
    // A width of 0 still gives one column.
    metrics.columns = qMax(1, int(std::ceil((width + kGap) / (maxTileWidth + kGap) - 1e-9)));
    metrics.tileWidth = qMax<qreal>(0, (width - (metrics.columns - 1) * kGap) / metrics.columns);
    // Tiles keep a width to height ratio of 4 to 5.
    metrics.tileHeight = metrics.tileWidth / 0.8;
    return metrics;
}

// The entry and the handler are taken by value so that they live in the coroutine while it waits
// for the dialog. Without a navigator nothing is shown and the task finishes at once.
QCoro::Task<> showAlbumViewerDialog(QWidget *context, NormalizedHistoryEntry entry, OpenFileHandler onOpenFile)
{
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    if (!navigator)
        co_return;
    const AlbumInfo album = AlbumInfo::fromHistoryItem(entry);
    const bool compact = navigator->width() < 520;
    // 62 percent of the window height, held between 240 and 520: a height of 800 gives 496, 300 is
    // raised to 240 and 1000 is cut to 520.
    const int maxHeight = qBound(240, int(navigator->height() * 0.62), 520);

    auto *content = new ViewerContent(maxHeight, nullptr);
    QWidget *header = buildHeaderStrip(album, onOpenFile, content);

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    AlbumGrid *grid = nullptr;
    if (!album.mediaPaths.isEmpty()) {
        grid = new AlbumGrid(compact ? 124 : 155, nullptr);
        // A weak pointer, so a tap handled after the content is gone opens no lightbox. The
        // content also serves as the context from which the lightbox finds the navigator.
        const QPointer<QWidget> viewer(content);
        const QStringList paths = album.mediaPaths;
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = paths[i];
            const bool video = AlbumInfo::isVideoPath(path);
            // Position i is an index into the full list, videos included, so the lightbox starts
            // on the tapped item and can page on to the videos around it. The badge counts from 1.
            grid->addTile(new AlbumTile(path, i + 1, [viewer, video, path, paths, i, onOpenFile] {
                if (video) {
                    if (onOpenFile)
                        onOpenFile(path);
                } else if (viewer) {
                    showAlbumLightbox(viewer, i, paths, onOpenFile);
                }
            }, grid));
        }
        scroll->setWidget(grid);
    } else {
        // The message goes into the scroll area as well, because ViewerContent measures whatever
        // widget is set there and needs one.
        scroll->setWidget(new AppTextBlock(QStringLiteral("تعذر العثور على ملفات هذا الألبوم على القرص"),
                                           TextStyle{withOpacity(AppPalette::white, 70), 13}, 1.5));
    }
    // Must come after setWidget(), which turns the background fill on; with it the dialog's glass
    // would be covered.
    scroll->widget()->setAutoFillBackground(false);
    content->setParts(header, scroll, grid);

    const QPointer<QWidget> inside(content);
    AppOutlinedButton::Options close;
    close.label = QStringLiteral("إغلاق");
    // The true passed here is not read: the wait at the end discards the dialog's result.
    close.onTap = [inside] { AppDialogs::close(inside.data(), true); };
    QList<QWidget *> actions{new AppOutlinedButton(close)};
    if (!album.albumDir.isEmpty()) {
        AppGlassButton::Options folder;
        folder.label = QStringLiteral("فتح المجلد");
        folder.icon = QStringLiteral("folder_open");
        folder.height = 40;
        folder.borderRadius = 12;
        const QString albumDir = album.albumDir;
        // Runs apart from this coroutine, so the dialog stays open and usable while the folder is
        // being opened.
        folder.onTap = [albumDir] { startDetached(MediaConverterService::openFolder(albumDir), "opening a folder"); };
        actions.append(new AppGlassButton(folder));
    }

    AppGlassDialog::Options dialog;
    dialog.title = album.title.isEmpty() ? QStringLiteral("ألبوم الوسائط") : album.title;
    dialog.subtitle = album.countLabel() + (album.hasAudio() ? QStringLiteral(" • يتضمن صوت MP3") : QString());
    dialog.icon = QStringLiteral("collections");
    dialog.content = content;
    dialog.actions = actions;
    dialog.showCloseButton = false;
    dialog.maxWidth = compact ? 500 : 660;
    ModalRouteOptions route = AppDialogs::routeOptions();
    route.barrierColor = withOpacity(AppPalette::black, 65);
    QCoro::Task<std::optional<bool>> shown = navigator->showModal<bool>(new AppGlassDialog(dialog), route);
    // Suspends until the dialog is closed.
    co_await std::move(shown);
}

// ---------------------------------------------------------------- lightbox

namespace {

// An image shown whole and centred, zoomed from 1 to 4 times with the wheel;
// a zoomed image pans by a drag. At 1 it leaves the drag to the pages.
class ZoomImage : public QWidget
{
public:
    ZoomImage(QString path, QWidget *parent) : QWidget(parent), m_path(std::move(path)) {}

    // Decodes on the first call and returns whether there is a picture; later calls only repeat
    // that answer. The flag is set before reading, so a missing or broken file is tried once and
    // keeps its fallback tile.
    bool load()
    {
        if (m_loaded)
            return !m_image.isNull();
        m_loaded = true;
        if (fileExists(m_path)) {
            QImageReader reader(m_path);
            reader.setAutoTransform(true);
            // This is the stored size, before any rotation from the metadata, and the scaling also
            // applies before that rotation. A 4000 by 3000 picture is read at 1760 by 1320.
            // Smaller pictures keep their size, and if the format cannot tell its size the picture
            // is read in full.
            const QSize source = reader.size();
            const QSize limit(1760, 1440); // twice the panel: sharp without holding the full picture
            if (source.isValid() && (source.width() > limit.width() || source.height() > limit.height()))
                reader.setScaledSize(source.scaled(limit, Qt::KeepAspectRatio));
            m_image = reader.read();
        }
        update();
        return !m_image.isNull();
    }

    qreal zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // Sideways scrolling moves the pages.
        if (event->angleDelta().y() == 0) {
            event->ignore();
            return;
        }
        // One step in multiplies by 1.25 and one step out by 0.8, its inverse, so a step each way
        // returns to the same zoom. From 1 the steps run 1.25, 1.56, 1.95, 2.44, 3.05, 3.81 and
        // then stop at 4.
        m_zoom = qBound(1.0, m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8), 4.0);
        // Applies the pan limits again, because zooming out shrinks the room to move; at zoom 1
        // this brings the picture back to the centre.
        setPan(m_pan);
        event->accept();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // An ignored press travels on to the parent viewport, where the lightbox accepts it and
        // follows the drag to turn pages.
        if (m_zoom <= 1 || event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        // Remembers the grabbed point with the pan taken out. A press at x 200 with a pan of 30
        // stores 170, so moving to 220 sets the pan to 50 and the picture follows the pointer
        // without a jump.
        m_dragFrom = event->position() - m_pan;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragFrom) {
            event->ignore();
            return;
        }
        setPan(event->position() - *m_dragFrom); 
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragFrom) {
            event->ignore();
            return;
        }
        m_dragFrom.reset();
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_image.isNull()) {
            const QRectF tile(QRectF(rect()).center() - QPointF(90, 90), QSizeF(180, 180));
            QPainterPath path;
            path.addRoundedRect(tile, 16, 16);
            painter.setClipPath(path);
            paintFallbackTile(painter, tile, false);
            return;
        }
        const QSizeF shown = shownSize();
        const QRectF target(QRectF(rect()).center() + m_pan - QPointF(shown.width() / 2, shown.height() / 2), shown);
        painter.drawImage(target, m_image);
    }

private:
    // The size that fits the widget, times the zoom. A picture of 1760 by 1320 in a page of 840 by
    // 560 fits at about 747 by 560 and measures 1493 by 1120 at zoom 2. Small pictures are
    // enlarged to fit as well.
    QSizeF shownSize() const
    {
        return QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    }

    // The image may move only as far as its zoomed edges reach.
    void setPan(QPointF pan)
    {
        const QSizeF shown = m_image.isNull() ? QSizeF() : shownSize();
        // Half of what sticks out on each axis: 1493 shown in a width of 840 may move about 327
        // either way. An axis on which the picture fits gets 0 and stays centred.
        const qreal x = qMax<qreal>(0, (shown.width() - width()) / 2);
        const qreal y = qMax<qreal>(0, (shown.height() - height()) / 2);
        m_pan = QPointF(qBound(-x, pan.x(), x), qBound(-y, pan.y(), y));
        update();
    }

    QString m_path;
    QImage m_image;
    bool m_loaded = false;
    qreal m_zoom = 1;
    QPointF m_pan;
    // Set only during a drag of a zoomed picture; move and release events are ignored while it is
    // empty.
    std::optional<QPointF> m_dragFrom;
};

// A video page: a card with a large play icon that plays the clip.
class VideoPage : public Tappable
{
public:
    VideoPage(std::function<void()> onTap, QWidget *parent) : Tappable(std::move(onTap), parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(QRectF(rect()).center() - QPointF(130, 90), QSizeF(260, 180));
        GlassPainting::paintRoundedBox(painter, card, 20, withOpacity(AppPalette::violet, 14),
                                       withOpacity(AppPalette::lilac, 35), 1);
        GlassPainting::paintIcon(painter, card.center() - QPointF(0, 18), QStringLiteral("play_circle"), 64,
                                 QColor::fromRgba(AppPalette::lilac));
        painter.setFont(uiFont(13, QFont::DemiBold));
        painter.setPen(QColor::fromRgba(AppPalette::white));
        painter.drawText(QRectF(card.left(), card.center().y() + 26, card.width(), 28), Qt::AlignCenter,
                         QStringLiteral("اضغط لتشغيل المقطع"));
        // The ink covers the whole page, not just the card.
        paintInk(painter, 0);
    }
};

// A round button over the pages.
class RoundButton : public Tappable
{
public:
    RoundButton(QString icon, QString name, std::function<void()> onTap, QWidget *parent)
        : Tappable(std::move(onTap), parent), m_icon(std::move(icon))
    {
        setAccessibleName(name);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(AppPalette::white, 16), 1));
        painter.setBrush(withOpacity(AppPalette::black, 55));
        // Pulled in by half a pixel so the one pixel outline lies inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        GlassPainting::paintIcon(painter, QRectF(rect()).center(), m_icon, 22, QColor::fromRgba(AppPalette::white));
        paintInk(painter, 20);
    }

private:
    QString m_icon;
};

// The lightbox panel: the position chip, the file name and a close button,
// the pages, the page buttons and the bottom row.
class Lightbox : public QWidget
{
public:
    // Needs at least one path, which showAlbumLightbox() checks, since the index is held to 0 up
    // to the last page: 9 in a list of 4 becomes 3. It is bounded against m_paths, which must be
    // declared before m_index, because the parameter has been moved from.
    Lightbox(int index, QStringList paths, OpenFileHandler onOpenFile)
        : m_paths(std::move(paths)), m_onOpenFile(std::move(onOpenFile)),
          m_index(qBound(0, index, int(m_paths.size()) - 1))
    {
        setLayoutDirection(Qt::RightToLeft);
        setMaximumSize(880, 720);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Without focus the arrow keys would not reach keyPressEvent().
        setFocusPolicy(Qt::StrongFocus);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(12);

        // This row must stay the first item of the column: refresh() finds it by that position to
        // swap the chip.
        auto *top = new QHBoxLayout;
        m_position = new AppBadgePill({QString(), QString(), QColor::fromRgba(AppPalette::lilac)}, this);
        top->addWidget(m_position);
        m_name = new AppTextBlock(QString(), TextStyle{QColor::fromRgba(AppPalette::white), 13, QFont::DemiBold}, 0, this);
        m_name->setMaxLines(1);
        top->addWidget(m_name, 1, Qt::AlignVCenter);
        top->addWidget(new RoundButton(QStringLiteral("close"), QStringLiteral("إغلاق"), [this] { closeBox(); }, this));
        column->addLayout(top);

        m_viewport = new QWidget(this);
        m_viewport->installEventFilter(this);
        column->addWidget(m_viewport, 1);
        for (int i = 0; i < m_paths.size(); ++i) {
            const QString path = m_paths[i];
            QWidget *page;
            if (AlbumInfo::isVideoPath(path))
                page = new VideoPage([this, path] { openFile(path); }, m_viewport);
            else
                page = new ZoomImage(path, m_viewport);
            // The pages are watched as well as the viewport, because a page that accepts a press
            // would otherwise keep the drag from the lightbox.
            page->installEventFilter(this);
            m_pages.append(page);
        }
        // The previous page lies at the right edge, the next at the left.
        m_previous = new RoundButton(QStringLiteral("chevron_right"), QStringLiteral("السابق"), [this] { goTo(m_index - 1); }, m_viewport);
        m_next = new RoundButton(QStringLiteral("chevron_left"), QStringLiteral("التالي"), [this] { goTo(m_index + 1); }, m_viewport);

        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(10);
        AppPillButton::Options open;
        open.color = QColor::fromRgba(AppPalette::violet);
        // Looks the path up at tap time, so the one button follows the current page. Its label and
        // icon are set in refresh().
        open.onTap = [this] { openFile(m_paths.value(m_index)); };
        m_open = new AppPillButton(open, this);
        bottom->addWidget(m_open);
        AppPillButton::Options copy;
        copy.label = QStringLiteral("نسخ المسار");
        copy.icon = QStringLiteral("content_copy");
        copy.color = QColor::fromRgba(0xFF22D3EE);
        copy.onTap = [this] { copyPath(); };
        bottom->addWidget(new AppPillButton(copy, this));
        bottom->addStretch(1);
        column->addLayout(bottom);

        m_slide.setDuration(220);
        m_slide.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_offset = value.toReal();
            placePages();
        });
        // The offset must match the starting index before the first placement. refresh() comes
        // last, since it uses the pages, both page buttons and the open button.
        m_offset = m_index;
        refresh();
    }

    int currentIndex() const { return m_index; }
    QSize sizeHint() const override { return QSize(880, 720); }

protected:
    // A drag of the pages, or a sideways scroll, moves one page; in right to
    // left the next page lies to the left, so a drag to the right brings it.
    // The pages' own events are only watched: a video page keeps its tap,
    // which a drag past the tap slop cancels.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool viewport = widget == m_viewport;
        if (!viewport && !m_pages.contains(widget))
            return QWidget::eventFilter(watched, event);
        // At least 1, because the drag distance is divided by it.
        const int w = qMax(1, m_viewport->width());
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // ZoomImage has no Q_OBJECT macro, so qobject_cast would not work on it. A zoomed
            // picture keeps its drag for panning.
            const auto *image = dynamic_cast<const ZoomImage *>(watched);
            if (mouse->button() != Qt::LeftButton || (image && image->zoom() > 1))
                break;
            // Measured in global coordinates, since the page itself moves under the pointer and
            // its local coordinates would shift with it.
            m_dragFrom = mouse->globalPosition().x();
            m_dragOffset = m_offset;
            // The viewport takes a press no page took, so the drag reaches it.
            return viewport;
        }
        case QEvent::MouseMove:
            if (m_dragFrom) {
                const qreal dx = static_cast<QMouseEvent *>(event)->globalPosition().x() - *m_dragFrom;
                m_slide.stop();
                // With a width of 800, a drag of 200 to the right from offset 1 gives 1.25: the
                // next page has come in by a quarter from the left. The limits stop the drag at
                // the first and last page.
                m_offset = qBound<qreal>(0, m_dragOffset + dx / w, qreal(m_paths.size() - 1));
                placePages();
                return viewport;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragFrom) {
                const qreal dx = static_cast<QMouseEvent *>(event)->globalPosition().x() - *m_dragFrom;
                m_dragFrom.reset();
                // More than 18 percent of the width turns the page, which is 144 pixels at 800;
                // less slides back. The target counts from m_index and not from the offset, so one
                // drag moves at most one page however long it is.
                const int target = dx > w * 0.18 ? m_index + 1 : dx < -w * 0.18 ? m_index - 1 : m_index;
                settleOn(qBound(0, target, int(m_paths.size()) - 1));
                return viewport;
            }
            break;
        case QEvent::Wheel: {
            const int dx = static_cast<QWheelEvent *>(event)->angleDelta().x();
            if (dx == 0)
                break;
            // Touchpads send many small steps, so they are added up until they reach 120, one
            // notch of a common wheel: three steps of 40 turn one page. The sum then restarts at
            // 0, even where there is no further page.
            m_wheelTravel += dx;
            if (std::abs(m_wheelTravel) >= 120) {
                goTo(m_index + (m_wheelTravel > 0 ? 1 : -1));
                m_wheelTravel = 0;
            }
            // Consumed before the page sees it, so a slanted scroll turns pages without also
            // zooming the picture.
            return true;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

    // No layout manages the pages inside the viewport, so they have to be placed again at each
    // resize, and once more when the lightbox is shown.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placePages();
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        placePages();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Right to left: the left arrow goes forward.
        if (event->key() == Qt::Key_Left && event->modifiers() == Qt::NoModifier)
            goTo(m_index + 1);
        else if (event->key() == Qt::Key_Right && event->modifiers() == Qt::NoModifier)
            goTo(m_index - 1);
        else
            QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassPainting::paintRoundedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22,
                                       withOpacity(0xFF0B1020, 92), withOpacity(AppPalette::lilac, 20), 1);
    }

private:
    // Ignores steps past either end and a step to the current page, so the buttons, keys and wheel
    // can call it without checking.
    void goTo(int index)
    {
        if (index < 0 || index >= m_paths.size() || index == m_index)
            return;
        settleOn(index);
    }

    // Slides from where the pages stand now to index.
    void settleOn(int index)
    {
        const bool changed = index != m_index;
        m_index = index;
        m_slide.stop();
        // Starts from the present offset and not from the old index, so a page turn during a
        // running slide or after a drag, say from 1.25 to 2, does not jump.
        m_slide.setStartValue(m_offset);
        m_slide.setEndValue(qreal(index));
        m_slide.start();
        if (changed)
            refresh();
    }

    // Brings the chip, the name, the buttons and the loaded pictures in line with m_index. At
    // index 3 of ten pages it loads pages 2, 3 and 4; pictures already decoded are kept, so paging
    // back reads nothing again.
    void refresh()
    {
        const QString path = m_paths.value(m_index);
        AppBadgePill::Options position;
        // Isolated as left to right, so that "2 / 5" keeps its order inside the right to left
        // panel.
        position.label = isolatedLeftToRight(QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_paths.size()));
        position.color = QColor::fromRgba(AppPalette::lilac);
        position.fontSize = 11;
        auto *chip = new AppBadgePill(position, this);
        layout()->itemAt(0)->layout()->replaceWidget(m_position, chip);
        // Deleted only after the layout has taken the new chip in its place.
        delete m_position;
        m_position = chip;
        m_name->setText(isolatedLeftToRight(QFileInfo(path).fileName()));

        const bool video = AlbumInfo::isVideoPath(path);
        // Starts from the button's present options, so its colour and tap handler survive the
        // change of label and icon.
        AppPillButton::Options open = m_open->options();
        open.label = video ? QStringLiteral("تشغيل") : QStringLiteral("فتح خارجياً");
        open.icon = video ? QStringLiteral("play_arrow") : QStringLiteral("open_in_new");
        m_open->setOptions(open);
        m_previous->setVisible(m_index > 0);
        m_next->setVisible(m_index < m_paths.size() - 1);
        // Pictures are decoded when their page comes near.
        for (int i = qMax(0, m_index - 1); i <= qMin(int(m_paths.size()) - 1, m_index + 1); ++i)
            if (auto *image = dynamic_cast<ZoomImage *>(m_pages[i]))
                image->load();
    }

    // Turns m_offset into positions; the drag, the slide and each resize all end here.
    void placePages()
    {
        const int w = m_viewport->width();
        const int h = m_viewport->height();
        // Page i lies i widths towards the reading end (the left).
        for (int i = 0; i < m_pages.size(); ++i) {
            // At offset 1.25 and width 800, page 1 has shift -200 and stands at x 200, while page
            // 2 has shift 600 and stands at x -600.
            const qreal shift = (i - m_offset) * w;
            m_pages[i]->setGeometry(QRectF(-shift, 0, w, h).toRect());
            // At rest one page is visible, between two pages both are; at offset 1.25, page 0 is
            // 1.25 away and hidden.
            m_pages[i]->setVisible(std::abs(i - m_offset) < 1);
        }
        m_previous->move(w - m_previous->width() - 8, (h - m_previous->height()) / 2);
        m_next->move(8, (h - m_next->height()) / 2);
        // Keeps the page buttons above the pages they share the viewport with.
        m_previous->raise();
        m_next->raise();
    }

    void openFile(const QString &path)
    {
        if (m_onOpenFile && !path.isEmpty())
            m_onOpenFile(path);
    }

    void copyPath()
    {
        const QString path = m_paths.value(m_index);
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(path);
        AppToast::show(this, QStringLiteral("تم نسخ مسار العنصر إلى الحافظة"));
    }

    void closeBox()
    {
        if (ModalRoute *route = ModalRoute::of(this))
            route->close();
    }

    QStringList m_paths;
    OpenFileHandler m_onOpenFile;
    // The page the lightbox has settled on or is sliding to, kept within 0 and the last index.
    int m_index;
    // The place shown now, in pages. It has a fraction during drags and slides and equals m_index
    // at rest.
    qreal m_offset = 0;
    AppBadgePill *m_position;
    AppTextBlock *m_name;
    QWidget *m_viewport;
    QList<QWidget *> m_pages;
    RoundButton *m_previous;
    RoundButton *m_next;
    AppPillButton *m_open;
    QVariantAnimation m_slide;
    // The global x of the press while pages are being dragged, empty otherwise; m_dragOffset holds
    // the offset at that moment.
    std::optional<qreal> m_dragFrom;
    qreal m_dragOffset = 0;
    int m_wheelTravel = 0;
};

} // namespace

QCoro::Task<> showAlbumLightbox(QWidget *context, int index, QStringList paths, OpenFileHandler onOpenFile)
{
    AppNavigator *navigator = AppDialogs::rootNavigator(context);
    // An empty list must stop here, because the lightbox needs a valid page to start on.
    if (!navigator || paths.isEmpty())
        co_return;
    ModalRouteOptions route;
    route.barrierColor = withOpacity(AppPalette::black, 90);
    // A tap on the dark area outside the panel closes the lightbox too.
    route.barrierDismissible = true;
    route.margins = QMargins(16, 16, 16, 16);
    QCoro::Task<std::optional<bool>> shown =
        navigator->showModal<bool>(new Lightbox(index, std::move(paths), std::move(onOpenFile)), route);
    co_await std::move(shown);
}
