#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

// A history entry as the screens read it: exactly the eleven text values
// title, path, size, date, thumb, url, isAlbum ("true" or empty), albumDir,
// allPaths (the JSON text of a list of paths), audioPath and itemCount;
// missing values are empty.
using NormalizedHistoryEntry = QMap<QString, QString>;

// How the app reads history entries and albums.
class AlbumInfo
{
public:
    // Any decoded history element; a value that is not an object gives all
    // eleven values empty.
    static NormalizedHistoryEntry normalizeHistoryItem(const QJsonValue &value);
};
