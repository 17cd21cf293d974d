#pragma once

#include "services/media_converter_service.h"
#include "studio/media_callbacks.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppLuxuryButton;
class PartThumbnailTile;

// The modal list of a video's parts: one card per part (thumbnail tile,
// number, size and time range, the compact file actions), then the actions
// on the whole folder: open it, split again (when the opener offers it),
// delete the parts, close. Its list is fixed when it opens; only the
// thumbnails arrive later.
class VideoPartsSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr double kMaxHeightShare = 0.82;

    // Opens the sheet over the root navigator above context and completes
    // once it has closed. The share action and the share targets are taken
    // from the callers; the sheet offers no sharing.
    static QCoro::Task<> show(QWidget *context, MediaPlayCallback onPlay, MediaShareCallback onShare,
                              VideoSplitResult result, std::function<void()> onReSplit,
                              QStringList selectedAppPackages);

    VideoPartsSheet(VideoSplitResult result, MediaPlayCallback onPlay, std::function<void()> onReSplit,
                    QWidget *parent = nullptr);

    // What the user sees, for tests.
    QString badgeText() const;
    QList<PartThumbnailTile *> tiles() const { return m_tiles; }
    QWidget *emptyState() const { return m_empty; }
    // The footer's buttons by label, in reading order.
    QList<AppLuxuryButton *> footerButtons() const { return m_footer; }
    AppLuxuryButton *footerButton(const QString &label) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The thumbnails' answer came; shown is false when the sheet had closed.
    void thumbnailLoadEnded(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCard(const VideoSegmentPart &part);
    QWidget *buildFooter();
    bool isOpen() const;
    void closeSheet();
    QCoro::Task<> loadThumbnails();
    QCoro::Task<> openPartsFolder();
    QCoro::Task<> confirmAndDelete();

    VideoSplitResult m_result;
    QList<VideoSegmentPart> m_parts;
    MediaPlayCallback m_onPlay;
    std::function<void()> m_onReSplit;
    QMap<QString, QString> m_thumbnails;
    QString m_badgeLabel;
    QList<PartThumbnailTile *> m_tiles;
    QWidget *m_empty = nullptr;
    QList<AppLuxuryButton *> m_footer;
};

// The 62 by 62 tile of a part: its thumbnail cropped to fill, or a video-file
// icon, under a round play badge. A tap plays the part while its file exists.
class PartThumbnailTile : public QWidget
{
    Q_OBJECT
public:
    PartThumbnailTile(QString path, std::function<void()> onPlay, QWidget *parent = nullptr);

    // Shows the image at thumbnailPath when it loads, else keeps the icon.
    void setThumbnail(const QString &thumbnailPath);
    bool showsPicture() const { return !m_picture.isNull(); }
    bool isPlayable() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QPixmap m_picture;
    class TapSurface *m_tap;
};
