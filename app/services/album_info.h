#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// A history entry as the screens read it: exactly the eleven text values
// title, path, size, date, thumb, url, isAlbum ("true" or empty), albumDir,
// allPaths (the JSON text of a list of paths), audioPath and itemCount;
// missing values are empty.
using NormalizedHistoryEntry = QMap<QString, QString>;

// How the app reads history entries, and the album view of one entry: its
// images and videos found on disk, its audio track, its cover and its count.
class AlbumInfo
{
public:
    // Any decoded history element; a value that is not an object gives all
    // eleven values empty.
    static NormalizedHistoryEntry normalizeHistoryItem(const QJsonValue &value);

    // Reads the album folder and the stored paths (synchronously); a missing
    // or unreadable folder only shrinks what is found.
    static AlbumInfo fromHistoryItem(const NormalizedHistoryEntry &entry);

    static bool isImagePath(const QString &path);
    static bool isAudioPath(const QString &path);
    static bool isVideoPath(const QString &path);

    bool isAlbum = false; // shown as an album: opens the viewer, not the file
    QString title;
    QString albumDir;
    QString audioPath;
    QString coverPath;
    QStringList mediaPaths; // images and videos in display order, never audio
    int itemCount = 0;

    int imageCount() const;
    int videoCount() const { return int(mediaPaths.size()) - imageCount(); }
    bool hasAudio() const { return !audioPath.isEmpty(); }
    // The album's size in words, by the rule of Arabic counted nouns.
    QString countLabel() const;
};
