/*
 * Draws the download history as a column of cards in which just the rows in or near view own
 * widgets. Setting rows computes every row's top from its kind's height; placing then finds the
 * visible range, looks up those rows' details, and binds pooled cards to them. Scrolling goes
 * straight to placing, while new rows, a resize or a change of the refreshing state recompute the
 * tops first, since placing trusts them. A card keeps just its row number and reports taps by it
 * through the list to the page's handlers. Mouse and wheel events at the top also feed one pull
 * distance that triggers a reload.
 */
#include "library/history_list.h"

#include "kit/app_button_base.h"
#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_pills.h"
#include "kit/app_text_block.h"
#include "kit/app_theme.h"
#include "platform/bidi_text.h"
#include "kit/desktop_file_actions_bar.h"
#include "kit/glass_painting.h"
#include "kit/glyph_label.h"
#include "kit/svg_logo.h"
#include "kit/tap_area.h"
#include "kit/tap_surface.h"
#include "library/album_widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kTileEdge = 62;
constexpr int kSideMargin = 16;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 24;
// Added above the first row while a reload runs. The total height, rowTop() and placeCards() each
// add it, and must agree or cards land away from where the scroll range expects them.
constexpr int kSpinnerBand = 44;
constexpr QRgb kPurple = 0xFFA855F7;
constexpr QRgb kPink = 0xFFEC4899;
constexpr QRgb kImageGreen = 0xFF22C55E;

bool fileExists(const QString &path)
{
    // A folder at this path counts as missing, so it is never taken as a thumbnail.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isAudioFile(const QString &path)
{
    // The name alone decides, whatever its case: "Song.MP3" passes even when no such file exists
    // any more.
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".mp3")) || lower.endsWith(QLatin1String(".m4a"));
}

// The leading tile of an entry that is not an album.
class EntryTile : public QWidget
{
public:
    EntryTile(HistoryRowInfo::Kind kind, QImage thumbnail, QWidget *parent)
        : QWidget(parent), m_kind(kind), m_thumbnail(std::move(thumbnail))
    {
        setFixedSize(kTileEdge, kTileEdge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The thumbnail is decoded in device pixels and scaled into the logical tile, so smoothing
        // matters as soon as the sizes differ.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, 14, 14);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(box, QColor::fromRgba(0xFF161F33));
        QString icon;
        QColor color;
        switch (m_kind) {
        case HistoryRowInfo::Kind::Image:
            icon = QStringLiteral("image");
            color = QColor::fromRgba(kImageGreen);
            break;
        case HistoryRowInfo::Kind::Audio:
            icon = QStringLiteral("audiotrack");
            color = QColor::fromRgba(AppPalette::amber);
            break;
        // Video and Other share this icon; bind() draws albums with another widget.
        default:
            icon = QStringLiteral("video_file");
            color = QColor::fromRgba(AppPalette::lilac);
        }
        if (m_thumbnail.isNull())
            GlassPainting::paintIcon(painter, box.center(), icon, 28, color);
        else
            painter.drawImage(box, m_thumbnail);
        // Drops the rounded clip before the border is drawn: its line straddles the edge, and the
        // clip would cut off the outer half.
        painter.restore();
        painter.setPen(QPen(withOpacity(AppPalette::white, 10), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clip);
        if (m_kind != HistoryRowInfo::Kind::Image) {
            // A small round mark at the lower corner: a speaker, else a play sign.
            const QRectF mark(box.left() + 4, box.bottom() - 24, 20, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(AppPalette::black, 60));
            painter.drawEllipse(mark);
            GlassPainting::paintIcon(painter, mark.center(),
                                     m_kind == HistoryRowInfo::Kind::Audio ? QStringLiteral("volume_up")
                                                                           : QStringLiteral("play_arrow"),
                                     13, QColor::fromRgba(AppPalette::white));
        }
    }

private:
    HistoryRowInfo::Kind m_kind;
    QImage m_thumbnail;
};

// The red trash button drawn from the asset.
class TrashButton : public QWidget
{
public:
    TrashButton(const QString &tooltip, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_tap(new TapSurface(this, std::move(onTap)))
    {
        setFixedSize(38, 34);
        setToolTip(tooltip);
        // The button has no text of its own, so the tooltip also names it for screen readers.
        setAccessibleName(tooltip);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the centre of the 1 pixel border on a pixel row, so it is
        // drawn sharp and stays inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        GlassPainting::paintRoundedBox(painter, box, 10, withOpacity(AppPalette::red, 14), withOpacity(AppPalette::red, 40), 1);
        const QRectF mark(box.center() - QPointF(8, 8), QSizeF(16, 16));
        paintSvgLogo(painter, mark, QStringLiteral(":/assets/icons/trash-can-solid-full.svg"),
                     QColor::fromRgba(0xFFEF4444));
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        // Painted last, so the tap effect lies over both the box and the icon, clipped to the same
        // corners.
        m_tap->paint(painter, clip);
    }

private:
    TapSurface *m_tap;
};

} // namespace

// --- Row details --------------------------------------------------------------

HistoryRowInfo HistoryRowInfo::resolve(const NormalizedHistoryEntry &entry, int thumbnailEdge)
{
    // The tests run in order and the first match wins: album, audio name, image name. A path that
    // matches none of them is taken for a video whatever its extension, and Other is left for an
    // entry with no path. The kind does not depend on the file still being on disk.
    HistoryRowInfo info;
    info.album = AlbumInfo::fromHistoryItem(entry);
    const QString path = entry.value(QStringLiteral("path"));
    if (info.album.isAlbum)
        info.kind = Kind::Album;
    else if (isAudioFile(path))
        info.kind = Kind::Audio;
    else if (AlbumInfo::isImagePath(path))
        info.kind = Kind::Image;
    else
        info.kind = path.isEmpty() ? Kind::Other : Kind::Video;

    if (info.kind == Kind::Album) {
        info.thumbnail = coverImage(info.album.coverPath, thumbnailEdge);
    } else {
        const QString thumb = entry.value(QStringLiteral("thumb"));
        // A stored thumbnail that is gone from disk is passed over. An image can then stand in as
        // its own thumbnail; audio and video keep an empty path and get their icon.
        if (fileExists(thumb))
            info.thumbnailPath = thumb;
        else if (info.kind == Kind::Image && fileExists(path))
            info.thumbnailPath = path;
        if (!info.thumbnailPath.isEmpty())
            info.thumbnail = coverImage(info.thumbnailPath, thumbnailEdge);
    }
    // The search for parts touches the disk, so it is made for videos alone. Other kinds keep an
    // empty optional, which openMediaAction() takes as nothing to show.
    if (info.kind == Kind::Video)
        info.parts = MediaConverterService::getExistingParts(path);
    return info;
}

// --- Rows ------------------------------------------------------------------------

HistoryRows::HistoryRows(JsonArrayElements stored) : m_stored(std::move(stored))
{
    // One empty slot per stored element: size() is right at once, though no entry has been read
    // yet.
    m_entries.resize(m_stored.size());
}

HistoryRows::HistoryRows(const QList<NormalizedHistoryEntry> &entries)
{
    // These entries come already normalised, so every slot is filled here and at() never turns to
    // m_stored, which stays empty.
    m_entries.reserve(entries.size());
    for (const NormalizedHistoryEntry &entry : entries)
        m_entries.append(entry);
}

const NormalizedHistoryEntry &HistoryRows::at(int row) const
{
    // The row must be within size(); nothing here checks it. The slot is filled on the first read
    // and reused after that, which is why a const method writes to the mutable list. The reference
    // points into that list, so a caller that waits for something should take a copy.
    std::optional<NormalizedHistoryEntry> &entry = m_entries[row];
    if (!entry)
        entry = AlbumInfo::normalizeHistoryItem(m_stored.at(row));
    return *entry;
}

// --- A card ---------------------------------------------------------------------

HistoryEntryCard::HistoryEntryCard(std::function<void(int)> onOpen, std::function<void(int)> onDelete,
                                   std::function<void(int, HistoryMediaAction)> onMediaAction, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)), m_onDelete(std::move(onDelete)),
      m_onMediaAction(std::move(onMediaAction))
{
    auto *outer = new QVBoxLayout(this);
    // Without margins the card is exactly as tall as its body, and heightForWidth() can be used
    // directly as the row's height.
    outer->setContentsMargins(0, 0, 0, 0);
}

void HistoryEntryCard::clearBody()
{
    if (!m_body)
        return;
    // The old body leaves the layout and is hidden at once, so it neither shows nor adds to the
    // height beside the new one. It is deleted later because a rebind can start from an event that
    // one of its own children is still handling.
    layout()->removeWidget(m_body);
    m_body->hide();
    m_body->deleteLater();
    m_body = nullptr;
    // bind() makes these two for videos alone. Without the reset, a card reused for an album would
    // still hand out the buttons of its former row.
    m_partsButton = nullptr;
    m_mp3Button = nullptr;
}

QString HistoryEntryCard::title() const
{
    return m_title ? m_title->text() : QString();
}

int HistoryEntryCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

// Rebuilds the whole body for the row, since the kind decides which widgets exist. What it builds
// must have a height that depends on the kind and width alone: heightOf() measures one sample per
// kind and gives that height to every row of it.
void HistoryEntryCard::bind(int row, const NormalizedHistoryEntry &entry, const HistoryRowInfo &info)
{
    clearBody();
    m_row = row;
    const bool album = info.kind == HistoryRowInfo::Kind::Album;
    const QString path = entry.value(QStringLiteral("path"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Reads m_row at the time of the tap, not at binding. The main row and the open button of the
    // actions bar share it.
    auto open = [this] {
        if (m_onOpen)
            m_onOpen(m_row);
    };
    auto *main = new TapArea(open, 14, content);
    main->setObjectName(QStringLiteral("mainRow"));
    auto *mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(12);
    if (album)
        mainLayout->addWidget(new AlbumStackThumbnail(info.album, info.thumbnail, kTileEdge, 16, main), 0, Qt::AlignVCenter);
    else
        mainLayout->addWidget(new EntryTile(info.kind, info.thumbnail, main), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title = new AppTextBlock(entry.value(QStringLiteral("title")), {QColor::fromRgba(AppPalette::white), 14, QFont::Bold}, 0, main);
    // One line whatever the title's length: a title that wrapped would need more room than the
    // height measured on the short sample.
    m_title->setMaxLines(1);
    texts->addWidget(m_title);
    if (album)
        texts->addWidget(new AlbumBadgesRow(info.album, main));
    const QList<AppMetadataPill::Item> meta{
        {std::nullopt, QStringLiteral("insert_drive_file"), isolatedLeftToRight(entry.value(QStringLiteral("size")))},
        {std::nullopt, QStringLiteral("schedule"), isolatedLeftToRight(entry.value(QStringLiteral("date")))},
    };
    texts->addWidget(new AppMetadataPill(meta, 10.5, main));
    mainLayout->addLayout(texts, 1);
    if (album) {
        auto *chevron = new GlyphLabel(QStringLiteral("chevron_right"), 22, withOpacity(AppPalette::white, 50), main);
        chevron->setMirrored(true);
        mainLayout->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    column->addWidget(main);
    m_main = main;

    if (info.kind == HistoryRowInfo::Kind::Video) {
        auto *media = new QHBoxLayout;
        media->setSpacing(10);
        // A search that found no parts counts as not split, so the button offers to split. With
        // three parts found it offers to show them, with 3 in its label.
        const bool hasParts = info.parts && !info.parts->parts.isEmpty();
        // Makes the tap handler for one action: the action is fixed here, the row is read when the
        // tap comes.
        auto act = [this](HistoryMediaAction action) {
            return [this, action] {
                if (m_onMediaAction)
                    m_onMediaAction(m_row, action);
            };
        };
        AppPillButton::Options parts;
        parts.onTap = act(hasParts ? HistoryMediaAction::ShowParts : HistoryMediaAction::Split);
        if (hasParts) {
            parts.label = QStringLiteral("عرض الأجزاء (") + QString::number(info.parts->parts.size()) + QStringLiteral(")");
            parts.icon = QStringLiteral("layers");
            parts.color = QColor::fromRgba(kPurple);
        } else {
            parts.label = QStringLiteral("تقطيع لأجزاء");
            parts.icon = QStringLiteral("content_cut");
            parts.color = QColor::fromRgba(kPink);
        }
        // Both faces of this button share one height, so a video row is equally tall before and
        // after it is split.
        parts.height = 34;
        m_partsButton = new AppPillButton(parts);
        m_partsButton->setObjectName(QStringLiteral("partsButton"));
        AppPillButton::Options mp3;
        mp3.label = QStringLiteral("تحويل MP3");
        mp3.icon = QStringLiteral("audiotrack");
        mp3.color = QColor::fromRgba(AppPalette::amber);
        mp3.height = 34;
        mp3.onTap = act(HistoryMediaAction::ConvertToMp3);
        m_mp3Button = new AppPillButton(mp3);
        m_mp3Button->setObjectName(QStringLiteral("mp3Button"));
        media->addWidget(m_partsButton, 1);
        media->addWidget(m_mp3Button, 1);
        auto *mediaRow = new QWidget(content);
        // The buttons were made without a parent; setting the layout makes mediaRow their parent,
        // so they are deleted with the body.
        mediaRow->setLayout(media);
        media->setContentsMargins(0, 0, 0, 0);
        column->addWidget(mediaRow);
    }

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    DesktopFileActionsBar::Options actions;
    actions.path = path;
    if (album) {
        actions.folderPath = info.album.albumDir;
        actions.openLabel = QStringLiteral("عرض الألبوم");
        actions.openIcon = QStringLiteral("collections");
    }
    // An entry with neither an album nor a path has nothing to open, so the bar gets no open
    // handler.
    if (album || !path.isEmpty())
        actions.onOpen = open;
    actions.compact = true;
    auto *bar = new DesktopFileActionsBar(actions, content);
    m_actions = bar;
    bottom->addWidget(bar, 1);
    auto *trash = new TrashButton(album ? QStringLiteral("حذف الألبوم") : QStringLiteral("حذف من السجل"),
                                  [this] {
                                      if (m_onDelete)
                                          m_onDelete(m_row);
                                  },
                                  content);
    trash->setObjectName(QStringLiteral("deleteButton"));
    m_delete = trash;
    bottom->addWidget(trash, 0, Qt::AlignTop);
    column->addLayout(bottom);

    AppGlassCard::Options card;
    card.padding = QMargins(14, 12, 14, 12);
    card.borderRadius = 18;
    if (album)
        card.borderColor = withOpacity(AppPalette::lilac, 28);
    m_card = new AppGlassCard(content, card, this);
    // The body is the whole glass card, so the next clearBody() takes down everything built above
    // in one step.
    m_body = m_card;
    layout()->addWidget(m_card);
}

// --- The list -------------------------------------------------------------------

HistoryList::HistoryList(Handlers handlers, QWidget *parent)
    : QAbstractScrollArea(parent), m_handlers(std::move(handlers)), m_spinner(new KitSpinner(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AppTheme::styleSlimScrollBar(verticalScrollBar());
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

// The scroll value is not reset, so a reload keeps the reader's place as far as the new length
// allows. Rows, details and bound cards must all be replaced before relayoutRows(): a shorter
// range can move the scroll bar, which calls placeCards() from within it.
void HistoryList::setRows(HistoryRows rows)
{
    m_rows = std::move(rows);
    m_infos.clear();
    for (HistoryEntryCard *card : std::as_const(m_bound)) {
        card->hide();
        // Cards go back to the pool instead of being deleted. placeCards() binds them afresh,
        // since a card that stayed in m_bound would just be moved and keep its old texts.
        m_pool.append(card);
    }
    m_bound.clear();
    relayoutRows();
    placeCards();
}

const HistoryRowInfo &HistoryList::info(int row)
{
    auto found = m_infos.find(row);
    // The thumbnail edge is in device pixels, rounded up: at a pixel ratio of 1.25 the 62 pixel
    // tile asks for 78, not 77.5. The result points into the hash, so it holds only until another
    // row is looked up or the rows are replaced.
    if (found == m_infos.end())
        found = m_infos.insert(row, HistoryRowInfo::resolve(m_rows.at(row), qCeil(kTileEdge * devicePixelRatioF())));
    return *found;
}

HistoryRowInfo::Kind HistoryList::kindOf(int row) const
{
    const auto found = m_infos.constFind(row);
    // A row not yet seen counts as the commonest kind, a video, until it is:
    // guessing from the texts would read every entry before the first paint.
    return found != m_infos.constEnd() ? found->kind : HistoryRowInfo::Kind::Video;
}

int HistoryList::heightOf(HistoryRowInfo::Kind kind)
{
    // A viewport of 360 leaves 328 for a card. The floor of 200 keeps the measuring sensible while
    // the widget is still tiny, as before its first layout.
    const int width = qMax(200, viewport()->width() - 2 * kSideMargin);
    // Heights hold for one width, so a new width drops them all.
    if (width != m_heightsWidth) {
        m_kindHeights.clear();
        m_heightsWidth = width;
    }
    const auto found = m_kindHeights.constFind(int(kind));
    if (found != m_kindHeights.constEnd())
        return *found;
    // Measured once per kind and width on a card that is never shown.
    NormalizedHistoryEntry sample;
    sample.insert(QStringLiteral("title"), QStringLiteral("عنوان"));
    sample.insert(QStringLiteral("size"), QStringLiteral("1 MB"));
    sample.insert(QStringLiteral("date"), QStringLiteral("2026-01-01 00:00"));
    // A path is given so that the actions bar is built with its open handler, as for an ordinary
    // entry.
    sample.insert(QStringLiteral("path"), QStringLiteral("/sample"));
    HistoryRowInfo info;
    info.kind = kind;
    if (kind == HistoryRowInfo::Kind::Album) {
        info.album.isAlbum = true;
        info.album.itemCount = 2;
        info.album.audioPath = QStringLiteral("/sample.mp3");
    }
    HistoryEntryCard probe({}, {}, {});
    // The probe has no parent to inherit the direction from, so it is handed over to lay out as
    // the real cards do.
    probe.setLayoutDirection(layoutDirection());
    probe.bind(0, sample, info);
    const int height = probe.heightForWidth(width);
    m_kindHeights.insert(int(kind), height);
    return height;
}

// Adds up the heights without making a card per row. Rows not yet seen count with the guessed
// kind, so the total may shift a little as the list is scrolled and kinds become known.
void HistoryList::relayoutRows()
{
    const int count = m_rows.size();
    m_tops.resize(count + 1);
    int y = 0;
    for (int row = 0; row < count; ++row) {
        m_tops[row] = y;
        y += heightOf(kindOf(row)) + kSpacing;
    }
    // The extra last element is the end of all rows. With tops 0, 100, 220 and an end of 330, the
    // total is 10 + 330 + 24 = 364, so a viewport of 300 scrolls from 0 to 64.
    m_tops[count] = y;
    const int band = m_refreshing ? kSpinnerBand : 0;
    const int total = kTopMargin + band + y + kBottomMargin;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Comes last because a smaller range can change the value and so call placeCards(), which
    // needs m_tops complete.
    verticalScrollBar()->setRange(0, qMax(0, total - viewport()->height()));
}

int HistoryList::rowTop(int row) const
{
    // In scroll coordinates: a row whose top is 100 lies at 110, or at 154 while the spinner band
    // is open. A row out of range counts as top 0.
    return kTopMargin + (m_refreshing ? kSpinnerBand : 0) + m_tops.value(row);
}

void HistoryList::scrollToRow(int row)
{
    // Row 0 goes to 0 rather than to its own top, which keeps the margin above it in view. The
    // scroll bar limits the value, so a row near the end may stop short of the top edge.
    verticalScrollBar()->setValue(row <= 0 ? 0 : rowTop(row));
    // Needed when the value did not change, as the scroll bar then sends no signal.
    placeCards();
}

void HistoryList::placeCards()
{
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int origin = kTopMargin + (m_refreshing ? kSpinnerBand : 0);
    auto visibleRange = [&] {
        // The first row ending below the top edge, to the last starting above the bottom.
        const int top = scroll - origin;
        // With tops 0, 100, 220, 330 and a top of 150, the first greater one is at index 2, so row
        // 1 is first. At scroll 0 the top is -10 and the result -1, which the bound lifts to 0; an
        // empty list gives an empty range.
        int first = int(std::upper_bound(m_tops.begin(), m_tops.end(), top) - m_tops.begin()) - 1;
        first = qBound(0, first, m_rows.size());
        int last = first;
        while (last < m_rows.size() && m_tops[last] < top + height)
            ++last;
        return std::pair{first, last};
    };
    auto [first, last] = visibleRange();
    // Rows seen for the first time are looked up; a kind other than the
    // guess changes the heights, so the range is found again.
    bool changed = false;
    for (int row = first; row < last; ++row) {
        // The guess must be read before info(), which stores the real kind and would make the two
        // equal.
        const HistoryRowInfo::Kind guess = kindOf(row);
        if (info(row).kind != guess)
            changed = true;
    }
    if (changed) {
        relayoutRows();
        std::tie(first, last) = visibleRange();
        for (int row = first; row < last; ++row)
            info(row);
    }

    // Cards out of range are released before any are bound, so that the loop below can reuse them
    // instead of making new ones.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it.key() < first || it.key() >= last) {
            it.value()->hide();
            m_pool.append(it.value());
            it = m_bound.erase(it);
        } else {
            ++it;
        }
    }
    // A row that already has its card is only moved, which keeps scrolling cheap.
    const int width = viewport()->width() - 2 * kSideMargin;
    for (int row = first; row < last; ++row) {
        HistoryEntryCard *card = m_bound.value(row);
        if (!card) {
            if (!m_pool.isEmpty()) {
                card = m_pool.takeLast();
            } else {
                card = new HistoryEntryCard(
                    [this](int r) {
                        if (m_handlers.onOpen)
                            m_handlers.onOpen(r);
                    },
                    [this](int r) {
                        if (m_handlers.onDelete)
                            m_handlers.onDelete(r);
                    },
                    [this](int r, HistoryMediaAction action) {
                        if (m_handlers.onMediaAction)
                            m_handlers.onMediaAction(r, action);
                    },
                    viewport());
            }
            // bind() makes new child widgets each time, so the filter has to be installed on them
            // after every bind. On the card itself, which lives on, installing it again does not
            // double it.
            card->bind(row, m_rows.at(row), info(row));
            // A pull may start on any part of a card.
            card->installEventFilter(this);
            for (QWidget *child : card->findChildren<QWidget *>())
                child->installEventFilter(this);
            m_bound.insert(row, card);
        }
        // For example a top of 220 at scroll 150 puts the card at 10 + 220 - 150 = 80.
        card->setGeometry(kSideMargin, origin + m_tops[row] - scroll, width, heightOf(kindOf(row)));
        card->show();
    }
    // The spinner is painted on the viewport itself at a place that follows the scroll value, so
    // it needs a repaint when the cards move.
    viewport()->update();
}

QList<HistoryEntryCard *> HistoryList::visibleCards() const
{
    // Hash keys come in no set order, so they are sorted to give the cards from top to bottom.
    QList<int> rows = m_bound.keys();
    std::sort(rows.begin(), rows.end());
    QList<HistoryEntryCard *> cards;
    for (int row : rows)
        cards.append(m_bound.value(row));
    return cards;
}

HistoryEntryCard *HistoryList::cardForRow(int row) const
{
    return m_bound.value(row);
}

void HistoryList::setRefreshing(bool refreshing)
{
    // pullToRefresh() may run twice at once; the repeated call ends here without laying out again.
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    m_spinner->setRunning(refreshing);
    relayoutRows();
    placeCards();
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width may have changed and with it the heights, so the tops are computed anew before the
    // cards are placed.
    relayoutRows();
    placeCards();
}

void HistoryList::scrollContentsBy(int, int)
{
    // The distances are not used: each card's place is worked out from the scroll value itself, so
    // no error can add up.
    placeCards();
}

// Takes the whole distance so far, not a step. It does nothing while a reload runs or when there
// are no rows.
void HistoryList::pull(qreal distance)
{
    if (m_refreshing || m_rows.isEmpty())
        return;
    m_pullDistance = distance;
    if (m_pullDistance >= kPullThreshold) {
        // Ended before the handler is called: the rest of the same drag finds no start point and
        // cannot ask for a second reload.
        endPull();
        if (m_handlers.onPullRefresh)
            m_handlers.onPullRefresh();
    }
}

void HistoryList::endPull()
{
    m_pullDistance = 0;
    m_dragFrom.reset();
}

void HistoryList::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta > 0 && verticalScrollBar()->value() == 0) {
        // The wheel adds up where a drag sets the distance. A usual notch of 120 counts as 60, so
        // the first stays below the threshold of 72 and the second reaches it.
        pull(m_pullDistance + delta / 2.0);
        event->accept();
        return;
    }
    // A scroll down, or one away from the top, starts the count afresh.
    m_pullDistance = 0;
    QAbstractScrollArea::wheelEvent(event);
}

bool HistoryList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && m_refreshing) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // In a viewport 360 wide this is 166 to 194 across and, at scroll 0, 16 to 44 down, inside
        // the band that begins at 10.
        const QRectF box(viewport()->width() / 2.0 - 14, kTopMargin + 6 - verticalScrollBar()->value(), 28, 28);
        m_spinner->paint(painter, box, QColor::fromRgba(AppPalette::violet), 3);
        return true;
    }
    // Presses on the bare space between cards reach the viewport, not a card, so they are passed
    // through the same drag handling.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease)
        eventFilter(viewport(), event);
    return QAbstractScrollArea::viewportEvent(event);
}

// Watches the cards and all their children but does not consume the events itself, so buttons
// still get their clicks. One event may come by several times as it passes from child to parent;
// that does no harm, because a drag sets the distance instead of adding to it.
bool HistoryList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A drag counts as a pull only if it began with the left button at the very top. The point
        // is global because each watched widget has its own coordinates.
        if (mouse->button() == Qt::LeftButton && verticalScrollBar()->value() == 0)
            m_dragFrom = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove:
        if (m_dragFrom) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            pull(mouse->globalPosition().y() - m_dragFrom->y());
        }
        break;
    case QEvent::MouseButtonRelease:
        endPull();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
