#pragma once

#include "telegram/telegram_records.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class AppBadgePill;
class AppLuxuryButton;
class KitSpinner;
class QLabel;
class TelegramEmptyState;
class TelegramHeaderAction;
class TelegramLazyGrid;
class TelegramProgressIndicator;
class TelegramTabPill;

// The preview of one media tile: the thumbnail (when its file exists and
// decodes) or the kind's fallback graphic, the kind badge, a play mark on a
// video with a thumbnail, and the busy veil while its download runs.
class TelegramMediaPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TelegramMediaPreview(const TelegramMediaItem &item, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool showsThumbnail() const { return !m_thumbnail.isNull(); }
    bool showsPlayMark() const;
    QString badgeText() const;
    // The text under the fallback icon (doc_ext of a document), else empty.
    QString fallbackCaption() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFallback(QPainter &painter, const QRectF &box) const;
    void paintBadge(QPainter &painter, const QRectF &box) const;

    TelegramMediaItem m_item;
    TelegramRecords::MediaKind m_kind;
    bool m_thumbExists = false;
    QImage m_thumbnail;
    bool m_busy = false;
    KitSpinner *m_spinner;
};

// One media message: the preview, the file name, the size and the day, and
// the download button (busy while the item's download runs).
class TelegramMediaTile : public QWidget
{
    Q_OBJECT
public:
    TelegramMediaTile(const TelegramMediaItem &item, bool busy, std::function<void()> onDownload,
                      QWidget *parent = nullptr);

    void setBusy(bool busy);
    TelegramMediaPreview *preview() const { return m_preview; }
    AppLuxuryButton *downloadButton() const { return m_button; }
    QString nameText() const;
    QString sizeText() const;
    QString dateText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<void()> m_onDownload;
    TelegramMediaPreview *m_preview;
    class AppTextBlock *m_name;
    QLabel *m_size;
    QLabel *m_date;
    AppLuxuryButton *m_button;
    bool m_busy = false;
};

// The media of one chat: a header (back, the chat's name, the count, the
// direct-download mark of a protected chat, refresh), five kind tabs, and a
// two-column grid of tiles, a progress indicator while loading, or an empty
// state (the failure's text when the load failed).
class TelegramMediaGallery : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        std::function<void()> onBack;
        std::function<void()> onRefresh;
        std::function<void(const QString &)> onFilterChanged;
        std::function<void(const TelegramMediaItem &)> onDownload;
    };
    struct Data
    {
        TelegramDialogEntry dialog;
        QList<TelegramMediaItem> items;
        bool isLoading = false;
        QString filter = QStringLiteral("all");
        QSet<qint64> downloadingIds; // message ids of the open chat whose download runs
        QString failure;             // the failed load's text; empty after a successful one
    };

    static const QStringList &filterKeys();

    explicit TelegramMediaGallery(Handlers handlers, QWidget *parent = nullptr);

    void setData(const Data &data);

    QString heading() const;
    QString countText() const;
    bool showsDirectDownloadMark() const;
    TelegramHeaderAction *backAction() const { return m_back; }
    TelegramHeaderAction *refreshAction() const { return m_refresh; }
    TelegramTabPill *tab(const QString &key) const;
    TelegramLazyGrid *grid() const { return m_grid; }
    TelegramProgressIndicator *loadingIndicator() const { return m_loading; }
    TelegramEmptyState *emptyState() const { return m_empty; }
    const QList<TelegramMediaItem> &shown() const { return m_shown; }
    // The tile of a shown item while it is built, else null.
    TelegramMediaTile *tileAt(int index) const;

private:
    Handlers m_handlers;
    Data m_data;
    QList<TelegramMediaItem> m_shown;
    QLabel *m_heading;
    QLabel *m_count;
    AppBadgePill *m_directMark;
    TelegramHeaderAction *m_back;
    TelegramHeaderAction *m_refresh;
    QList<TelegramTabPill *> m_tabs;
    TelegramLazyGrid *m_grid;
    TelegramProgressIndicator *m_loading;
    TelegramEmptyState *m_empty;
};
