#pragma once

#include "services/album_info.h"

#include <QCoroTask>

#include <functional>

class QWidget;

using OpenFileHandler = std::function<void(const QString &path)>;

// Shows an album as a grid in a dialog on the root navigator above context:
// images open in a lightbox, videos and the audio track through onOpenFile,
// and the album folder in the file manager. Completes when it is closed.
QCoro::Task<> showAlbumViewerDialog(QWidget *context, NormalizedHistoryEntry entry, OpenFileHandler onOpenFile);

// The lightbox over all paths, starting at index (limited to the list).
QCoro::Task<> showAlbumLightbox(QWidget *context, int index, QStringList paths, OpenFileHandler onOpenFile);

// The grid's columns and tile width for an available width: tiles at most
// maxTileWidth wide, 10 apart.
struct AlbumGridMetrics
{
    int columns = 1;
    qreal tileWidth = 0;
    qreal tileHeight = 0; // width to height 0.8

    static AlbumGridMetrics forWidth(qreal width, qreal maxTileWidth);
};
