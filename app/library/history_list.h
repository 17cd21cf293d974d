#pragma once

#include "services/album_info.h"
#include "services/json_array_elements.h"
#include "services/media_converter_service.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class AppGlassCard;
class AppPillButton;
class AppTextBlock;
class KitSpinner;
class HistoryEntryCard;

enum class HistoryMediaAction { Split, ShowParts, ConvertToMp3 };

// What the history page knows of one entry beyond its eleven texts, looked
// up on disk when its row first comes into view and kept until the next
// reload.
struct HistoryRowInfo
{
    enum class Kind { Album, Audio, Image, Video, Other };

    AlbumInfo album;
    Kind kind = Kind::Other;
    QString thumbnailPath; // empty: the kind's icon
    QImage thumbnail;      // decoded for the tile, null when it cannot be
    std::optional<VideoSplitResult> parts; // videos only

    static HistoryRowInfo resolve(const NormalizedHistoryEntry &entry, int thumbnailEdge);
};

// The history's entries as the bridge answered them, each normalised when it
// is first read, so a long history costs little before its rows are seen.
class HistoryRows
{
public:
    HistoryRows() = default;
    explicit HistoryRows(JsonArrayElements stored);
    explicit HistoryRows(const QList<NormalizedHistoryEntry> &entries);

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const NormalizedHistoryEntry &at(int row) const;

private:
    JsonArrayElements m_stored;
    mutable QList<std::optional<NormalizedHistoryEntry>> m_entries;
};

// The history's rows in a scrolling list that makes widgets only for the
// cards in view, from a pool it reuses. A pull past the top (a drag, or the
// wheel at the top) asks for a reload; the spinner shows until it ends.
class HistoryList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void(int row)> onOpen;
        std::function<void(int row)> onDelete;
        std::function<void()> onPullRefresh;
        // A video's media row: split it, show its parts, or make its MP3.
        std::function<void(int row, HistoryMediaAction action)> onMediaAction;
    };

    explicit HistoryList(Handlers handlers, QWidget *parent = nullptr);

    // Replaces the rows; what was looked up for the old ones is dropped.
    void setRows(HistoryRows rows);
    int rowCount() const { return m_rows.size(); }
    const NormalizedHistoryEntry &entry(int row) const { return m_rows.at(row); }
    // The row's looked-up details (looked up now if it was not yet seen).
    const HistoryRowInfo &info(int row);
    bool isResolved(int row) const { return m_infos.contains(row); }

    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

    // The cards on screen now, top to bottom, and the row each shows.
    QList<HistoryEntryCard *> visibleCards() const;
    HistoryEntryCard *cardForRow(int row) const;
    int cardWidgetCount() const { return int(m_pool.size() + m_bound.size()); }
    // Scrolls so that row is at the top.
    void scrollToRow(int row);
    int rowTop(int row) const;

    static constexpr int kSpacing = 12;
    static constexpr int kPullThreshold = 72;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int heightOf(HistoryRowInfo::Kind kind);
    HistoryRowInfo::Kind kindOf(int row) const;
    void relayoutRows();
    void placeCards();
    void pull(qreal distance);
    void endPull();

    Handlers m_handlers;
    HistoryRows m_rows;
    QHash<int, HistoryRowInfo> m_infos;
    QList<int> m_tops; // the top of each row, and the end after the last
    QHash<int, int> m_kindHeights;
    int m_heightsWidth = -1;
    QList<HistoryEntryCard *> m_pool;
    QHash<int, HistoryEntryCard *> m_bound;
    KitSpinner *m_spinner;
    bool m_refreshing = false;
    qreal m_pullDistance = 0;
    std::optional<QPoint> m_dragFrom;
};

// One entry's card: the leading picture, the title, the badges and the
// size and date, the media row of a video, and the file actions with the
// delete button.
class HistoryEntryCard : public QWidget
{
    Q_OBJECT
public:
    HistoryEntryCard(std::function<void(int)> onOpen, std::function<void(int)> onDelete,
                     std::function<void(int, HistoryMediaAction)> onMediaAction, QWidget *parent = nullptr);

    // Shows the row; a card is rebound as the list scrolls.
    void bind(int row, const NormalizedHistoryEntry &entry, const HistoryRowInfo &info);
    int row() const { return m_row; }
    QString title() const;
    QWidget *mainRow() const { return m_main; }
    QWidget *deleteButton() const { return m_delete; }
    QWidget *actionsBar() const { return m_actions; }
    // The media row's buttons, null for an entry that is not a video.
    AppPillButton *partsButton() const { return m_partsButton; }
    AppPillButton *mp3Button() const { return m_mp3Button; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void clearBody();

    std::function<void(int)> m_onOpen;
    std::function<void(int)> m_onDelete;
    std::function<void(int, HistoryMediaAction)> m_onMediaAction;
    int m_row = -1;
    QWidget *m_body = nullptr;
    QWidget *m_main = nullptr;
    QWidget *m_delete = nullptr;
    QWidget *m_actions = nullptr;
    AppPillButton *m_partsButton = nullptr;
    AppPillButton *m_mp3Button = nullptr;
    AppTextBlock *m_title = nullptr;
    AppGlassCard *m_card = nullptr;
};
