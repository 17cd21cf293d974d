/*
 * Turns a stored history element of any JSON shape into a text map with a fixed set of keys. The
 * keys are first set empty, then filled from the object, and allPaths and isAlbum are rewritten
 * last because their stored forms vary.
 */
#include "album_info.h"

#include "platform/desktop_storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

NormalizedHistoryEntry AlbumInfo::normalizeHistoryItem(const QJsonValue &value)
{
    static const char *const keys[] = {"title", "path",     "size",     "date",      "thumb",    "url",
                                       "isAlbum", "albumDir", "allPaths", "audioPath", "itemCount"};
    NormalizedHistoryEntry entry;
    // Runs before the early return, so a non-object still gives every key.
    for (const char *key : keys)
        entry.insert(QLatin1String(key), QString());
    if (!value.isObject())
        return entry;

    const QJsonObject object = value.toObject();
    for (const char *key : keys)
        entry.insert(QLatin1String(key), jsonValueAsText(object.value(QLatin1String(key))));

    const QJsonValue allPaths = object.value(QStringLiteral("allPaths"));
    // Another type keeps what the loop stored. The array ["a", "", "b"] becomes the text
    // ["a","b"].
    if (allPaths.isArray()) {
        QJsonArray paths;
        for (const QJsonValue &path : allPaths.toArray()) {
            const QString text = jsonValueAsText(path);
            if (!text.isEmpty())
                paths.append(text);
        }
        entry.insert(QStringLiteral("allPaths"), QString::fromUtf8(QJsonDocument(paths).toJson(QJsonDocument::Compact)));
    }

    const QJsonValue isAlbum = object.value(QStringLiteral("isAlbum"));
    // The boolean true and the text "true" both count as an album.
    const bool album = isAlbum == QJsonValue(true) || jsonValueAsText(isAlbum) == QLatin1String("true");
    entry.insert(QStringLiteral("isAlbum"), album ? QStringLiteral("true") : QString());
    return entry;
}
