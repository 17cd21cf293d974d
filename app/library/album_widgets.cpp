/*
 * Turns a cover file into a small square image and paints it as a stacked card, with label chips
 * as a separate row. The thumbnail takes its cover either by path, decoded while it is
 * constructed, or as a ready image; both ways end in the same constructor, and painting then works
 * from the stored members without touching the disk. The chips are child widgets in a flow layout,
 * so the row's height depends on its width.
 */
#include "library/album_widgets.h"

#include "kit/app_pills.h"
#include "kit/app_theme.h"
#include "kit/flow_layout.h"
#include "kit/glass_painting.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

QImage coverImage(const QString &path, int edge)
{
    if (path.isEmpty() || edge <= 0)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is read from the header, before any rotation is applied. That does no harm below,
    // as only the shorter side is compared and both scaled sides reach edge, whichever way the
    // picture is turned. A format that reports no size is decoded in full.
    const QSize source = reader.size();
    // Decode at about the size shown, never the full picture.
    if (source.isValid() && qMin(source.width(), source.height()) > edge)
        reader.setScaledSize(source.scaled(edge, edge, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Brings smaller pictures up to edge too, so the centred crop stays inside the image. With
    // edge 100, a 4000x3000 file is decoded at 133x100 and cropped from x = 16; a 60x40 one grows
    // to 150x100 and is cropped from x = 25.
    const QImage filled = image.scaled(edge, edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - edge) / 2, (filled.height() - edge) / 2, edge, edge);
}

AlbumStackThumbnail::AlbumStackThumbnail(const AlbumInfo &album, qreal size, qreal radius, QWidget *parent)
    : AlbumStackThumbnail(album, QImage(), size, radius, parent)
{
    // Decoded in device pixels to stay sharp on scaled screens: size 56 at ratio 1.5 gives an edge
    // of 84.
    m_cover = coverImage(album.coverPath, qCeil(size * devicePixelRatioF()));
}

AlbumStackThumbnail::AlbumStackThumbnail(const AlbumInfo &album, QImage cover, qreal size, qreal radius,
                                         QWidget *parent)
    : QWidget(parent), m_itemCount(album.itemCount), m_hasAudio(album.hasAudio()), m_size(size), m_radius(radius),
      m_cover(std::move(cover))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // sizeHint() reads m_size, which the initializer list has set by now.
    setFixedSize(sizeHint());
}

QSize AlbumStackThumbnail::sizeHint() const
{
    // The extra 6 is the offset between the two cards. For size 64 the widget is 70 wide, the back
    // card spans 0 to 60 and the front one 6 to 70.
    const int edge = qCeil(m_size + 6);
    return QSize(edge, edge);
}

void AlbumStackThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal edge = m_size + 6;
    // Left and right here are the physical ones, whatever the direction.
    const QRectF back(0, 0, m_size - 4, m_size - 4);
    GlassPainting::paintRoundedBox(painter, back, m_radius - 2, withOpacity(AppPalette::violet, 16),
                                   withOpacity(AppPalette::lilac, 34), 1);

    const QRectF front(edge - m_size, edge - m_size, m_size, m_size);
    QPainterPath frontPath;
    frontPath.addRoundedRect(front, m_radius, m_radius);
    painter.fillPath(frontPath, QColor::fromRgba(0xFF162030));
    if (!m_cover.isNull()) {
        // The clip has to be gone before the border is stroked, or the outer half of the line
        // would be cut away along the path.
        painter.save();
        painter.setClipPath(frontPath);
        painter.drawImage(front, m_cover);
        painter.restore();
    } else {
        GlassPainting::paintIcon(painter, front.center(), QStringLiteral("collections"), 26,
                                 QColor::fromRgba(AppPalette::lilac));
    }
    painter.setPen(QPen(withOpacity(AppPalette::lilac, 42), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frontPath);

    // The count badge at the lower left.
    const QString count = QString::number(m_itemCount);
    const QFont font = uiFont(10, QFont::Bold);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(count);
    // Width is left padding 6, icon 12, gap 3, the text, and right padding 6; the text therefore
    // starts at 21 below.
    const QRectF badge(8, edge - 4 - 18, 6 + 12 + 3 + textWidth + 6, 18);
    QLinearGradient fill = GlassPainting::horizontalGradient(
        badge, {QColor::fromRgba(AppPalette::violet), QColor::fromRgba(0xFF7C3AED)});
    GlassPainting::paintRoundedBox(painter, badge, 9, fill, withOpacity(AppPalette::white, 20), 1);
    GlassPainting::paintIcon(painter, QPointF(badge.left() + 6 + 6, badge.center().y()), QStringLiteral("collections"),
                             12, QColor::fromRgba(AppPalette::white));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppPalette::white));
    painter.drawText(QRectF(badge.left() + 21, badge.top(), textWidth + 2, badge.height()), Qt::AlignCenter, count);

    if (m_hasAudio) {
        const QRectF mark(8, 5, 18, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppPalette::amber));
        painter.drawEllipse(mark);
        GlassPainting::paintIcon(painter, mark.center(), QStringLiteral("music_note"), 12,
                                 QColor::fromRgba(AppPalette::white));
    }
}

AlbumBadgesRow::AlbumBadgesRow(const AlbumInfo &album, QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent layout that the height follows from the width, since chips may wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *flow = new FlowLayout(this, 6, 6);
    AppBadgePill::Options count;
    count.label = album.countLabel();
    count.icon = QStringLiteral("collections");
    count.color = QColor::fromRgba(AppPalette::lilac);
    flow->addWidget(new AppBadgePill(count, this));
    m_labels.append(count.label);
    if (album.hasAudio()) {
        AppBadgePill::Options audio;
        audio.label = QStringLiteral("صوت MP3");
        audio.icon = QStringLiteral("music_note");
        audio.color = QColor::fromRgba(AppPalette::amber);
        flow->addWidget(new AppBadgePill(audio, this));
        m_labels.append(audio.label);
    }
}

int AlbumBadgesRow::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}
