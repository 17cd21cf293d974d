/*
 * Runs two modal pickers and hands the answer to a callback: a list of download formats, and a
 * grid of images with optional music. Each show function starts a coroutine that builds a body,
 * opens it in a dialog and suspends until it closes. A format row or the gallery's download button
 * closes the dialog with a value; the cancel button closes it without one, so no callback runs.
 * GalleryPickerBody owns the selection, the grid reads it through a pointer, and a change to it
 * must be followed by refresh() so the toolbar, counter, tiles and button agree.
 */
#include "home/download_dialogs.h"

#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_theme.h"
#include "kit/fitted_scroll_area.h"
#include "kit/glass_painting.h"
#include "kit/network_image_view.h"
#include "platform/json_text.h"
#include "kit/tap_surface.h"

#include <QHBoxLayout>
#include <QHash>
#include <QJsonObject>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace DownloadDialogs {

// Halves doubled brackets, so "1080p ((mp4))" becomes "1080p (mp4)". A pass goes over the text
// without looking at its own result, so three brackets in a row become two.
QString cleanFormatLabel(const QString &label)
{
    QString once = label;
    once.replace(QStringLiteral("(("), QStringLiteral("("));
    once.replace(QStringLiteral("))"), QStringLiteral(")"));
    return once;
}

// An entry that is not an object reads as an empty one, so it still yields a row, with isAudio
// false and no id.
FormatRow formatRow(const QJsonValue &entry)
{
    const QJsonObject object = entry.toObject();
    FormatRow row;
    row.label = cleanFormatLabel(jsonValueAsText(object.value(QStringLiteral("label"))));
    row.size = jsonValueAsText(object.value(QStringLiteral("size")));
    row.isAudio = object.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("audio"));
    // A row without a usable id is shown but cannot be chosen: the caller
    // downloads by that id.
    const QJsonValue id = object.value(QStringLiteral("format_id"));
    // A number is turned into text here, so ids are strings from this point on. Null, missing,
    // boolean, array and object values leave formatId unset.
    if (id.isString() || id.isDouble())
        row.formatId = jsonValueAsText(id);
    return row;
}

// The name must match exactly, letter case included. The last return catches other names, the
// empty one too, with the same title and glyph as TikTok but no referer, so the image requests
// name no site for a post of unknown origin.
GalleryPlatform galleryPlatform(const QString &platformName)
{
    if (platformName == QLatin1String("Instagram"))
        return {QStringLiteral("ألبوم صور انستغرام"), QStringLiteral("photo_library"),
                QStringLiteral("https://www.instagram.com/")};
    if (platformName == QLatin1String("X"))
        return {QStringLiteral("ألبوم صور منصة إكس"), QStringLiteral("collections"), std::nullopt};
    if (platformName == QLatin1String("Pinterest"))
        return {QStringLiteral("ألبوم صور بنترست"), QStringLiteral("push_pin"),
                QStringLiteral("https://www.pinterest.com/")};
    if (platformName == QLatin1String("TikTok"))
        return {QStringLiteral("ألبوم صور تيك توك"), QStringLiteral("slideshow"),
                QStringLiteral("https://www.tiktok.com/")};
    return {QStringLiteral("ألبوم صور تيك توك"), QStringLiteral("slideshow"), std::nullopt};
}

// Gives the columns, the dialog's greatest width and the share of the window height the body may
// take. A window of 400 by 800 gets 3 columns, 460 and 0.54, so the body may be 432 pixels tall;
// from 760 wide it is 4 columns, 620 and 0.56.
GalleryLayout galleryLayout(QSize window)
{
    const bool wide = window.width() >= 760;
    const bool compact = window.width() < 430;
    return {wide ? 4 : 3, wide ? 620 : 460, compact ? 0.54 : 0.56};
}

// Everything starts selected, in the order given. An address that occurs twice enters m_selected
// once: images a, b, a give a, b. toggle() relies on this, since removing one occurrence has to
// leave none behind.
GallerySelection::GallerySelection(QStringList images) : m_images(std::move(images))
{
    for (const QString &image : std::as_const(m_images)) {
        if (!m_selected.contains(image))
            m_selected.append(image);
    }
}

// removeOne tells whether the address was there, so one call both tests and deselects. Selecting
// again appends at the end: from a, b, c, toggling a twice gives b, c, a.
void GallerySelection::toggle(const QString &address)
{
    if (!m_selected.removeOne(address))
        m_selected.append(address);
}

void GallerySelection::toggleAll()
{
    if (allSelected()) {
        m_selected.clear();
        return;
    }
    // What is already chosen keeps its place and the missing ones follow in image order: with c
    // selected out of a, b, c the result is c, a, b.
    for (const QString &image : std::as_const(m_images)) {
        if (!m_selected.contains(image))
            m_selected.append(image);
    }
}

} // namespace DownloadDialogs

using namespace DownloadDialogs;

namespace {

// Accepts null, and does nothing when widget is null or no route is found for it.
void closeWithoutValue(QWidget *widget)
{
    if (ModalRoute *route = widget ? ModalRoute::of(widget) : nullptr)
        route->close();
}

// The button is placed among the dialog's actions, outside the body, so it holds a guarded pointer
// and finds the route through the body at the moment of the tap. It is returned without a parent.
AppOutlinedButton *cancelButton(QPointer<QWidget> body, int height, qreal radius)
{
    AppOutlinedButton::Options options;
    options.label = QStringLiteral("إلغاء");
    options.icon = QStringLiteral("close");
    options.height = height;
    options.borderRadius = radius;
    options.onTap = [body] { closeWithoutValue(body.data()); };
    auto *button = new AppOutlinedButton(options);
    button->setObjectName(QStringLiteral("cancelButton"));
    return button;
}

// Format list ------------------------------------------------------------

enum FormatRole { LabelRole = Qt::UserRole + 1, SizeRole, AudioRole, IdRole };

// Space below each card. It is part of the row's height, and the delegate leaves it unpainted.
constexpr int kRowGap = 8;

// The delegate's sizeHint and FormatListView::contentHeight both use this, so the list's wanted
// height agrees with its rows: 68 with a size line, 56 without.
int rowHeight(bool hasSize)
{
    return (hasSize ? 60 : 48) + kRowGap;
}

class FormatRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {200, rowHeight(!index.data(SizeRole).toString().isEmpty())};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool rtl = option.direction == Qt::RightToLeft;
        // IdRole is set on rows that have an id and left out on others, so its presence decides
        // whether the row looks enabled, reacts to hover and can be chosen.
        const bool enabled = index.data(IdRole).isValid();
        const bool hovered = enabled && (option.state & QStyle::State_MouseOver);
        // A row of 68 pixels leaves a card 59 high: half a pixel off each edge and the gap off the
        // bottom.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5 - kRowGap);
        // The view uses the same painter for the next row, so the opacity and hints set here must
        // be undone by the restore at the end.
        painter->save();
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter->setOpacity(enabled ? 1 : 0.45);
        GlassPainting::paintRoundedBox(
            *painter, card, 14,
            GlassPainting::diagonalGradient(card, {withOpacity(AppPalette::white, hovered ? 10 : 6),
                                                   withOpacity(AppPalette::white, hovered ? 5 : 3)}),
            hovered ? withOpacity(AppPalette::lilac, 40) : withOpacity(AppPalette::white, 10), 1);

        // From the reading start: the download glyph, the texts, the kind badge.
        const auto fromStart = [&](qreal offset, qreal width) {
            // offset counts from the edge where reading begins. On a card from 0 to 300, the
            // glyph's 14 and 22 give 14 to 36 left to right and 264 to 286 right to left.
            return rtl ? QRectF(card.right() - offset - width, card.top(), width, card.height())
                       : QRectF(card.left() + offset, card.top(), width, card.height());
        };
        const QRectF glyph = fromStart(14, 22);
        GlassPainting::paintIcon(*painter, glyph.center(), QStringLiteral("download"), 20,
                                 QColor::fromRgba(AppPalette::lilac));
        const QRectF badge = fromStart(card.width() - 14 - 30, 30);
        const QRectF badgeBox(badge.left(), card.center().y() - 15, 30, 30);
        GlassPainting::paintRoundedBox(*painter, badgeBox, 9, withOpacity(AppPalette::violet, 18),
                                       withOpacity(AppPalette::lilac, 30), 1);
        const bool audio = index.data(AudioRole).toBool();
        GlassPainting::paintIcon(*painter, badgeBox.center(),
                                 audio ? QStringLiteral("audiotrack") : QStringLiteral("videocam"), 16,
                                 QColor::fromRgba(AppPalette::lilac));

        // The texts get what the glyph and the badge leave, margins included: 48 at the start and
        // 56 at the end are taken, so 196 remain on a card of 300.
        const QRectF texts = fromStart(14 + 22 + 12, card.width() - (14 + 22 + 12) - (14 + 30 + 12));
        // The side is already chosen from the direction; AlignAbsolute stops Qt from mirroring it
        // a second time in a right-to-left layout.
        const int align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::TextSingleLine;
        const QString size = index.data(SizeRole).toString();
        const TextStyle labelStyle{QColor::fromRgba(AppPalette::white), 13.5, QFont::Bold};
        const TextStyle sizeStyle{withOpacity(AppPalette::white, 70), 11.5};
        const QFontMetricsF labelMetrics(labelStyle.font());
        const QString label =
            labelMetrics.elidedText(index.data(LabelRole).toString(), Qt::ElideRight, texts.width());
        painter->setFont(labelStyle.font());
        painter->setPen(labelStyle.color);
        if (size.isEmpty()) {
            painter->drawText(texts, align | Qt::AlignVCenter, label);
        } else {
            // Label and size form a block 38 high around the centre: 20 for the label, 1 between,
            // 17 for the size.
            const qreal top = card.center().y() - 19;
            painter->drawText(QRectF(texts.left(), top, texts.width(), 20), align | Qt::AlignVCenter, label);
            painter->setFont(sizeStyle.font());
            painter->setPen(sizeStyle.color);
            painter->drawText(QRectF(texts.left(), top + 21, texts.width(), 17), align | Qt::AlignVCenter,
                              QFontMetricsF(sizeStyle.font()).elidedText(size, Qt::ElideRight, texts.width()));
        }
        painter->restore();
    }
};

// The rows, painted as they scroll into view; as tall as they are, so the
// dialog shrinks to a short list.
class FormatListView : public QListView
{
public:
    FormatListView(const QJsonArray &formats, QWidget *parent = nullptr) : QListView(parent)
    {
        auto *model = new QStandardItemModel(this);
        for (const QJsonValue &entry : formats) {
            const FormatRow row = formatRow(entry);
            auto *item = new QStandardItem;
            item->setData(row.label, LabelRole);
            item->setData(row.size, SizeRole);
            item->setData(row.isAudio, AudioRole);
            if (row.formatId)
                item->setData(*row.formatId, IdRole);
            item->setData(row.label, Qt::AccessibleTextRole);
            item->setEditable(false);
            model->appendRow(item);
        }
        setModel(model);
        setItemDelegate(new FormatRowDelegate(this));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Rows keep no selected state, because a click is already the answer; clicked is still
        // emitted in this mode.
        setSelectionMode(QAbstractItemView::NoSelection);
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        connect(this, &QListView::clicked, this, &FormatListView::choose);
        connect(this, &QListView::activated, this, &FormatListView::choose);
    }

    // Summed from the model and not from laid-out rows, so it is right before the view is first
    // shown. Two rows with a size and one without give 68 + 68 + 56 = 192; an empty list gives 0.
    int contentHeight() const
    {
        int height = 0;
        for (int i = 0; i < model()->rowCount(); ++i)
            height += rowHeight(!model()->index(i, 0).data(SizeRole).toString().isEmpty());
        return height;
    }

    QSize sizeHint() const override { return {360, contentHeight()}; }
    // The list may shrink to nothing, so when the body reaches its maximum height the list gives
    // way and scrolls.
    QSize minimumSizeHint() const override { return {0, 0}; }

    // The row's id, the dialog closed with it.
    void choose(const QModelIndex &index)
    {
        const QVariant id = index.data(IdRole);
        // A row without an id leaves the dialog open. The QString matches the type runQualitySheet
        // waits for.
        if (id.isValid())
            AppDialogs::close(this, id.toString());
    }
};

class FormatListBody : public QWidget
{
public:
    FormatListBody(const QJsonArray &formats, const std::optional<QString> &thumbnailUrl, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("formatListBody"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // No address, an empty one and one of spaces all mean no preview widget at all.
        const QString address = thumbnailUrl.value_or(QString()).trimmed();
        if (!address.isEmpty()) {
            NetworkImageView::Options options;
            options.request = {address, std::nullopt, 0};
            options.fixedHeight = 120;
            options.corners = NetworkImageView::Corners::all(14);
            options.fill = withOpacity(AppPalette::slate, 70);
            options.border = withOpacity(AppPalette::lilac, 30);
            options.borderWidth = 1;
            options.spinnerSize = 20;
            options.spinnerColor = QColor::fromRgba(AppPalette::lilac);
            auto *preview = new NetworkImageView(options, this);
            preview->setObjectName(QStringLiteral("preview"));
            // A preview that cannot be had leaves no gap.
            connect(preview, &NetworkImageView::finished, preview, [preview] {
                // The layout gives a hidden widget neither height nor spacing, so the list moves
                // up.
                if (preview->state() == NetworkImageLoader::State::Failed)
                    preview->hide();
            });
            column->addWidget(preview);
        }
        m_list = new FormatListView(formats, this);
        m_list->setObjectName(QStringLiteral("formatList"));
        column->addWidget(m_list, 1);
    }

    QListView *list() const { return m_list; }

private:
    FormatListView *m_list;
};

// Owns its arguments, since it runs on after showQualityBottomSheet has returned. onSelected gets
// the chosen id, and is not called after a cancel or an exception.
QCoro::Task<> runQualitySheet(QPointer<QWidget> context, QJsonArray formats,
                              std::function<void(QString)> onSelected, std::optional<QString> thumbnailUrl,
                              QString title)
{
    std::optional<QString> chosen;
    try {
        auto *body = new FormatListBody(formats, thumbnailUrl);
        // Caps the body at 58 percent of the window height, 464 pixels in a window of 800,
        // measured once at opening. Without a live context there is no window to measure and no
        // cap.
        if (context)
            body->setMaximumHeight(qRound(context->window()->height() * 0.58));
        AppDialogOptions options;
        options.subtitle = QStringLiteral("اختر الدقة المطلوبة للبدء في التحميل فوراً");
        options.maxWidth = 460;
        options.actions = {cancelButton(body, 40, 12)};
        const QString icon = QStringLiteral("video_collection");
        QString heading = title.trimmed();
        if (heading.isEmpty())
            heading = QStringLiteral("اختيار جودة الفيديو");
        chosen = co_await AppDialogs::show<QString>(context.data(), body, icon, heading, options);
    } catch (...) {
        chosen.reset();
    }
    if (chosen && onSelected)
        onSelected(*chosen);
}

} // namespace

void showQualityBottomSheet(QWidget *context, QJsonArray formats, std::function<void(QString formatId)> onSelected,
                            std::optional<QString> thumbnailUrl, QString title)
{
    runQualitySheet(context, std::move(formats), std::move(onSelected), std::move(thumbnailUrl), std::move(title));
}

// Photo-post picker -------------------------------------------------------

// What the picker's download button closes it with.
struct GalleryPickerAnswer
{
    QStringList selected;
    std::optional<QString> musicUrl;
};
// This macro has to stand outside any namespace, so the struct sits between the two unnamed ones.
// It lets a QVariant carry the answer.
Q_DECLARE_METATYPE(GalleryPickerAnswer)

namespace {

constexpr int kTileSpacing = 10;
constexpr qreal kTileAspect = 0.78; // width over height
constexpr int kTileDecodeWidth = 420;
constexpr int kGridMargin = 6;      // room for the selected tiles' glow

// The tiles, painted; each image is fetched once its tile comes into view.
class GalleryGrid : public QWidget
{
public:
    // selection is borrowed: the grid reads it while painting and leaves changes to onTap, so it
    // must stay valid and at a fixed address while the grid is in use.
    GalleryGrid(const GallerySelection *selection, int columns, std::optional<QString> referer,
                std::function<void(int)> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_selection(selection), m_columns(columns), m_referer(std::move(referer)),
          m_onTap(std::move(onTap)), m_spinner(new KitSpinner(this))
    {
        setObjectName(QStringLiteral("galleryGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::PointingHandCursor);
        // Keyed by address, so tiles that repeat an address share one look. The starting values
        // match the selection, so nothing animates when the grid first appears.
        for (const QString &address : selection->images())
            m_shown.insert(address, selection->isSelected(address) ? 1 : 0);
        setProperty("columns", m_columns);
    }

    int count() const { return int(m_selection->images().size()); }

    // width is a parameter so that heightForWidth can lay out tiles for a width the grid does not
    // have yet. With 3 columns at 422 wide, a tile is (410 - 20) / 3 = 130 wide and about 166.7
    // high. Tile 3 starts the second row, at top 182.7; its left is 6, or 422 - 6 - 130 = 286 when
    // the layout runs right to left.
    QRectF tileRect(int index, int width) const
    {
        const qreal inner = width - 2 * kGridMargin;
        const qreal tileWidth = (inner - (m_columns - 1) * kTileSpacing) / m_columns;
        const qreal tileHeight = tileWidth / kTileAspect;
        const int row = index / m_columns;
        const int column = index % m_columns;
        const qreal x = kGridMargin + column * (tileWidth + kTileSpacing);
        const qreal left = layoutDirection() == Qt::RightToLeft ? width - x - tileWidth : x;
        return {left, kGridMargin + row * (tileHeight + kTileSpacing), tileWidth, tileHeight};
    }
    QRectF tileRect(int index) const { return tileRect(index, width()); }

    int tileAt(QPointF point) const
    {
        for (int i = 0; i < count(); ++i) {
            if (tileRect(i).contains(point))
                return i;
        }
        return -1;
    }

    // The image of an address, fetched on first sight.
    const NetworkImageLoader *loaderFor(const QString &address) const { return m_loaders.value(address); }

    // Brings the tiles' looks to the selection, animated.
    void selectionChanged()
    {
        for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
            const qreal target = m_selection->isSelected(it.key()) ? 1 : 0;
            if (it.value() == target)
                continue;
            auto *animation = new QVariantAnimation(this);
            animation->setDuration(150);
            animation->setStartValue(it.value());
            animation->setEndValue(target);
            const QString address = it.key();
            connect(animation, &QVariantAnimation::valueChanged, this, [this, address](const QVariant &value) {
                m_shown[address] = value.toReal();
                update();
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        update();
    }

    QSize sizeHint() const override { return {420, heightForWidth(420)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (count() == 0)
            return 2 * kGridMargin;
        // The last tile lies in the lowest row, so its bottom edge decides. Six images in 3
        // columns at 422 wide end at 349.3, which gives 350 + 6 = 356.
        return qCeil(tileRect(count() - 1, width).bottom()) + kGridMargin;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Where the tiles are, for whoever drives the grid from outside.
        QList<QRect> boxes;
        for (int i = 0; i < count(); ++i)
            boxes.append(tileRect(i).toRect());
        setProperty("tileRects", QVariant::fromValue(boxes));
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRect exposed = event->rect();
        bool anyLoading = false;
        for (int i = 0; i < count(); ++i) {
            const QRectF tile = tileRect(i);
            // The extra 12 pixels take in tiles whose glow reaches into the exposed area, though
            // the tile itself lies outside it.
            if (!tile.adjusted(-12, -12, 12, 12).intersects(exposed))
                continue;
            const QString &address = m_selection->images().at(i);
            // Painting is what starts a download, so an address is not requested until a tile
            // showing it comes near the exposed area.
            const NetworkImageLoader *loader = ensureLoader(address);
            anyLoading |= loader->state() == NetworkImageLoader::State::Loading;
            paintTile(painter, i, tile, address, *loader);
        }
        m_spinner->setRunning(anyLoading);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
        m_pressAt = event->position();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int tile = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
        // A tap begins and ends on the same tile and moves no further than the slop, so a drag
        // does not toggle a tile.
        const bool tap = tile >= 0 && tile == m_pressed &&
                         (event->position() - m_pressAt).manhattanLength() <= TapSurface::tapSlop;
        m_pressed = -1;
        if (tap && m_onTap)
            m_onTap(tile);
    }

private:
    const NetworkImageLoader *ensureLoader(const QString &address)
    {
        // The lookup makes a null slot for a new address, and the reference fills it in place;
        // nothing may be added to m_loaders while it is held. A loader stays in the hash once
        // made, failed ones included, so a repaint does not fetch the same address again.
        NetworkImageLoader *&loader = m_loaders[address];
        if (!loader) {
            loader = new NetworkImageLoader({address, m_referer, kTileDecodeWidth}, this);
            setProperty("loadingImages", property("loadingImages").toInt() + 1);
            connect(loader, &NetworkImageLoader::finished, this, [this] {
                setProperty("loadingImages", property("loadingImages").toInt() - 1);
                update();
            });
        }
        return loader;
    }

    // shown runs from 0 to 1 and drives the selected look. At 0.5 the border is 1.5 wide at
    // opacity 55 and the check mark has just turned solid. The glow comes before the clip because
    // it reaches outside the tile; the marks and the border come after restore(), which lifts the
    // clip.
    void paintTile(QPainter &painter, int index, const QRectF &tile, const QString &address,
                   const NetworkImageLoader &loader) const
    {
        constexpr qreal radius = 14;
        const qreal shown = m_shown.value(address);
        const QColor violet = QColor::fromRgba(AppPalette::violet);
        const QColor lilac = QColor::fromRgba(AppPalette::lilac);
        if (shown > 0)
            GlassPainting::paintBoxShadows(painter, tile, radius, {{withOpacity(violet, 45 * shown), 12, 0, {0, 3}}});

        QPainterPath clip;
        clip.addRoundedRect(tile, radius, radius);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(tile, withOpacity(AppPalette::slate, 80));
        switch (loader.state()) {
        case NetworkImageLoader::State::Loaded:
            paintImageCovering(painter, tile, loader.image());
            break;
        case NetworkImageLoader::State::Loading:
            m_spinner->paint(painter, QRectF(tile.center() - QPointF(10, 10), QSizeF(20, 20)), lilac, 2);
            break;
        case NetworkImageLoader::State::Failed:
            GlassPainting::paintIcon(painter, tile.center(), QStringLiteral("image_not_supported"), 28,
                                     withOpacity(AppPalette::grey, 80));
            break;
        }
        // Darkens the bottom 30 pixels so the white number stays readable on a bright image.
        QLinearGradient shade(tile.bottomLeft() - QPointF(0, 30), tile.bottomLeft());
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(1, withOpacity(AppPalette::black, 70));
        painter.fillRect(QRectF(tile.left(), tile.bottom() - 30, tile.width(), 30), shade);
        painter.restore();

        // The check mark at the top right, the position at the bottom left.
        const QRectF check(tile.right() - 8 - 22, tile.top() + 8, 22, 22);
        if (shown >= 0.5) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(lilac);
            painter.drawEllipse(check);
            GlassPainting::paintIcon(painter, check.center(), QStringLiteral("check"), 15, Qt::white);
        } else {
            painter.setPen(QPen(withOpacity(AppPalette::white, 75), 1.5));
            painter.setBrush(withOpacity(AppPalette::black, 45));
            // Inset by half the 1.5 pen, so the outline stays within the same 22 pixel circle as
            // the filled mark.
            painter.drawEllipse(check.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        const TextStyle number{QColor::fromRgba(AppPalette::white), 11.5, QFont::Bold};
        painter.setFont(number.font());
        painter.setPen(number.color);
        // AlignAbsolute keeps the number at the left in both directions. Positions are shown from
        // 1, so index 0 reads #1.
        painter.drawText(QRectF(tile.left() + 9, tile.bottom() - 24, tile.width() / 2, 20),
                         Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("#") + QString::number(index + 1));

        const qreal borderWidth = 1 + shown;
        const QColor border = shown > 0 ? withOpacity(lilac, 10 + 90 * shown) : withOpacity(AppPalette::white, 10);
        GlassPainting::paintRoundedBox(painter, tile, radius, Qt::NoBrush, border, borderWidth);
    }

    const GallerySelection *m_selection;
    int m_columns;
    std::optional<QString> m_referer;
    std::function<void(int)> m_onTap;
    KitSpinner *m_spinner;
    QHash<QString, NetworkImageLoader *> m_loaders;
    QHash<QString, qreal> m_shown; // 0 unselected .. 1 selected, animated
    int m_pressed = -1;
    QPointF m_pressAt;
};

// A toolbar choice: a glyph, a label and an optional state glyph on a pill,
// scaled down (never wrapped) when the row is short.
class ToolbarToggle : public QWidget
{
public:
    struct Look
    {
        QString glyph;
        QString label;
        QString stateGlyph; // none when empty
        QColor color;
        QColor fill;
        QColor border;
    };

    // The toggle has an empty look until setLook is called; GalleryPickerBody::refresh supplies
    // it.
    ToolbarToggle(std::function<void()> onTap, QWidget *parent = nullptr)
        : QWidget(parent), m_tap(new TapSurface(this, std::move(onTap)))
    {
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    const Look &look() const { return m_look; }
    void setLook(Look look)
    {
        m_look = std::move(look);
        setAccessibleName(m_look.label);
        updateGeometry();
        update();
    }

    ContentRow row() const
    {
        ContentRow row;
        row.fit = ContentRow::Fit::ScaleDown;
        row.direction = layoutDirection();
        row.items.append(ContentRow::Item::icon(m_look.glyph, 16, m_look.color));
        row.items.append(
            ContentRow::Item::label(m_look.label, TextStyle{QColor(), 12, QFont::DemiBold}.font(), m_look.color, 6));
        if (!m_look.stateGlyph.isEmpty())
            row.items.append(ContentRow::Item::icon(m_look.stateGlyph, 15, m_look.color, 6));
        return row;
    }

    QSize sizeHint() const override { return {qCeil(row().naturalSize().width()) + 24, 32}; }
    // Less than the natural width is allowed, down to the side padding of 12 + 12; the row then
    // scales down.
    QSize minimumSizeHint() const override { return {24, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect());
        GlassPainting::paintRoundedBox(painter, box, 10, m_look.fill, m_look.border, 1);
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        m_tap->paint(painter, clip);
        row().paint(painter, box.adjusted(12, 0, -12, 0));
    }

private:
    TapSurface *m_tap;
    Look m_look;
};

// "3 / 6", always left to right; violet while something is chosen.
class SelectionCounter : public QWidget
{
public:
    explicit SelectionCounter(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return m_text; }
    bool isHighlighted() const { return m_highlighted; }
    void set(qsizetype selected, qsizetype total)
    {
        m_text = QString::number(selected) + QStringLiteral(" / ") + QString::number(total);
        m_highlighted = selected > 0;
        setAccessibleName(m_text);
        // The width follows the text, plus 12 at each side, so going from 9 to 10 selected widens
        // the pill. font() is the class's own and hides the widget's, so measuring and painting
        // agree.
        setFixedWidth(qCeil(QFontMetricsF(font()).horizontalAdvance(m_text)) + 24);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF box = QRectF(rect());
        const QColor violet = QColor::fromRgba(AppPalette::violet);
        GlassPainting::paintRoundedBox(painter, box, 10,
                                       m_highlighted ? withOpacity(violet, 22) : withOpacity(AppPalette::white, 4),
                                       m_highlighted ? withOpacity(violet, 55) : withOpacity(AppPalette::white, 8), 1);
        painter.setFont(font());
        painter.setPen(m_highlighted ? QColor::fromRgba(AppPalette::white) : withOpacity(AppPalette::white, 40));
        // In a right-to-left paragraph the two numbers would change places and 3 / 6 would read as
        // 6 / 3.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

    QFont font() const { return TextStyle{QColor(), 12.5, QFont::Bold}.font(); }

private:
    QString m_text;
    bool m_highlighted = false;
};

class GalleryPickerBody : public QWidget
{
public:
    // m_musicOn is computed from the member m_musicUrl, because the argument has been moved from
    // by then; the member must stay declared before the flag. Music starts switched on when there
    // is an address.
    GalleryPickerBody(QStringList images, QString musicUrl, const GalleryPlatform &platform, int columns,
                      QWidget *parent = nullptr)
        : QWidget(parent), m_selection(std::move(images)), m_musicUrl(std::move(musicUrl)),
          m_musicOn(!m_musicUrl.isEmpty())
    {
        setObjectName(QStringLiteral("galleryPickerBody"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        auto *toolbar = new QHBoxLayout;
        toolbar->setSpacing(8);
        m_selectAll = new ToolbarToggle([this] {
            m_selection.toggleAll();
            refresh();
        });
        m_selectAll->setObjectName(QStringLiteral("selectAllToggle"));
        toolbar->addWidget(m_selectAll);
        // Without a track there is no toggle, m_music stays null and m_musicOn stays false.
        if (!m_musicUrl.isEmpty()) {
            m_music = new ToolbarToggle([this] {
                m_musicOn = !m_musicOn;
                refresh();
            });
            m_music->setObjectName(QStringLiteral("musicToggle"));
            toolbar->addWidget(m_music);
        }
        toolbar->addStretch(1);
        m_counter = new SelectionCounter;
        m_counter->setObjectName(QStringLiteral("selectionCounter"));
        toolbar->addWidget(m_counter);
        column->addLayout(toolbar);

        // The grid keeps the address of m_selection and reports a tile by its index, which is
        // turned into an image address here. Tiles that repeat an address therefore toggle
        // together.
        m_grid = new GalleryGrid(&m_selection, columns, platform.referer, [this](int tile) {
            m_selection.toggle(m_selection.images().at(tile));
            refresh();
        });
        auto *scroll = new FittedScrollArea(m_grid);
        scroll->setObjectName(QStringLiteral("galleryScroll"));
        column->addWidget(scroll, 1);
    }

    // Must be called before the body is shown: the constructor does not call refresh(), so this
    // call gives the toggles, the counter and the button their first state.
    void setDownloadButton(AppLuxuryButton *button)
    {
        m_download = button;
        refresh();
    }

    // Music alone is enough, so the answer may carry an empty image list.
    bool canDownload() const { return !m_selection.selected().isEmpty() || m_musicOn; }

    GalleryPickerAnswer answer() const
    {
        return {m_selection.selected(), m_musicOn ? std::optional<QString>(m_musicUrl) : std::nullopt};
    }

    void download()
    {
        if (canDownload())
            AppDialogs::close(this, answer());
    }

    // Brings every part in line with the selection and the music choice.
    void refresh()
    {
        const bool all = m_selection.allSelected();
        m_selectAll->setLook({all ? QStringLiteral("deselect") : QStringLiteral("select_all"),
                              all ? QStringLiteral("إلغاء التحديد") : QStringLiteral("تحديد الكل"),
                              {},
                              QColor::fromRgba(AppPalette::lilac),
                              withOpacity(AppPalette::violet, 14),
                              withOpacity(AppPalette::lilac, 30)});
        if (m_music) {
            const QColor amber = QColor::fromRgba(AppPalette::amber);
            const QColor grey = QColor::fromRgba(AppPalette::grey);
            m_music->setLook({QStringLiteral("music_note"), QStringLiteral("صوت MP3"),
                              m_musicOn ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                              m_musicOn ? amber : grey,
                              m_musicOn ? withOpacity(amber, 14) : withOpacity(AppPalette::white, 4),
                              m_musicOn ? withOpacity(amber, 45) : withOpacity(AppPalette::white, 10)});
        }
        m_counter->set(m_selection.selected().size(), m_selection.images().size());
        m_grid->selectionChanged();
        // The button belongs to the dialog's actions, not to this body, so it is watched through a
        // QPointer and may be null.
        if (m_download) {
            // Starts from the button's present options, so icon, height and radius survive while
            // the label and the action change. With nothing to download the action is an empty
            // function.
            AppLuxuryButton::Options options = m_download->options();
            const bool enabled = canDownload();
            options.label = enabled ? QStringLiteral("تحميل") : QStringLiteral("اختر صورة");
            options.onTap = enabled ? std::function<void()>([this] { download(); }) : std::function<void()>();
            m_download->setOptions(options);
        }
    }

private:
    GallerySelection m_selection;
    QString m_musicUrl;
    bool m_musicOn;
    ToolbarToggle *m_selectAll = nullptr;
    ToolbarToggle *m_music = nullptr;
    SelectionCounter *m_counter = nullptr;
    GalleryGrid *m_grid = nullptr;
    QPointer<AppLuxuryButton> m_download;
};

QCoro::Task<> runGalleryPicker(QPointer<QWidget> context, QStringList images, QString musicUrl,
                               std::function<void(QStringList, std::optional<QString>)> onDownload,
                               QString platformName)
{
    std::optional<GalleryPickerAnswer> answer;
    try {
        AppNavigator *navigator = AppDialogs::rootNavigator(context.data());
        // Without a navigator nothing is shown and onDownload is not called.
        if (!navigator)
            co_return;
        // Measured once at opening: the column count is not worked out again if the window is
        // resized later.
        const QSize window = context->window()->size();
        const GalleryLayout layout = galleryLayout(window);
        const GalleryPlatform platform = galleryPlatform(platformName);

        auto *body = new GalleryPickerBody(std::move(images), std::move(musicUrl), platform, layout.columns);
        body->setMaximumHeight(qRound(window.height() * layout.bodyHeightFraction));
        AppLuxuryButton::Options download;
        download.icon = QStringLiteral("download");
        download.height = 42;
        download.borderRadius = 14;
        auto *downloadButton = new AppLuxuryButton(download);
        downloadButton->setObjectName(QStringLiteral("downloadButton"));
        body->setDownloadButton(downloadButton);

        AppGlassDialog::Options dialog;
        dialog.title = platform.title;
        dialog.icon = platform.glyph;
        dialog.content = body;
        dialog.actions = {cancelButton(body, 42, 14), downloadButton};
        dialog.maxWidth = layout.maxWidth;
        auto *panel = new AppGlassDialog(dialog);
        panel->setObjectName(QStringLiteral("galleryPicker"));
        panel->setMaximumWidth(layout.maxWidth);
        const ModalRouteOptions route = AppDialogs::routeOptions();
        // GalleryPickerAnswer is the type GalleryPickerBody::download closes with; the cancel
        // button sends none, which leaves answer empty.
        answer = co_await navigator->showModal<GalleryPickerAnswer>(panel, route);
    } catch (...) {
        answer.reset();
    }
    if (answer && onDownload)
        onDownload(answer->selected, answer->musicUrl);
}

} // namespace

void showGalleryImagesBottomSheet(QWidget *context, QStringList images, QString musicUrl,
                                  std::function<void(QStringList selected, std::optional<QString> musicUrl)> onDownload,
                                  QString platformName)
{
    runGalleryPicker(context, std::move(images), std::move(musicUrl), std::move(onDownload), std::move(platformName));
}
