#pragma once

#include "services/album_info.h"

#include <QImage>
#include <QWidget>

// An album's thumbnail: a tinted back card, the front card with the cover,
// a count badge and, when the album has audio, a music-note mark.
class AlbumStackThumbnail : public QWidget
{
    Q_OBJECT
public:
    AlbumStackThumbnail(const AlbumInfo &album, qreal size, qreal radius, QWidget *parent = nullptr);
    // With the cover decoded already (a list that keeps it between draws).
    AlbumStackThumbnail(const AlbumInfo &album, QImage cover, qreal size, qreal radius, QWidget *parent = nullptr);

    // The cover could be drawn (else the collection icon stands in).
    bool showsCover() const { return !m_cover.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_itemCount;
    bool m_hasAudio;
    qreal m_size;
    qreal m_radius;
    QImage m_cover;
};

// The album's label chips: its count, and "صوت MP3" when it has audio.
class AlbumBadgesRow : public QWidget
{
    Q_OBJECT
public:
    explicit AlbumBadgesRow(const AlbumInfo &album, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QStringList m_labels;
};

// An image file decoded to cover a square of edge pixels (cropped to fill);
// null when it cannot be read.
QImage coverImage(const QString &path, int edge);
