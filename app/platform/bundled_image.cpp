/*
 * Decodes a PNG resource into a pixmap, null on failure.
 */
#include "platform/bundled_image.h"

#include <QImage>
#include <QImageReader>

QPixmap bundledPng(const QString &resource, int widthLimit)
{
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize full = reader.size();
    // The height follows the width: 400x200 with limit 100 gives 100x50. qMax keeps very flat
    // images from reaching height 0.
    if (widthLimit > 0 && full.isValid() && full.width() > widthLimit)
        reader.setScaledSize(QSize(widthLimit, qMax(1, full.height() * widthLimit / full.width())));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
