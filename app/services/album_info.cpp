#include "services/album_info.h"

#include "platform/json_text.h"
#include "platform/media_file_kind.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

NormalizedHistoryEntry AlbumInfo::normalizeHistoryItem(const QJsonValue &value)
{
    static const char *const keys[] = {"title", "path",     "size",     "date",      "thumb",    "url",
                                       "isAlbum", "albumDir", "allPaths", "audioPath", "itemCount"};
    NormalizedHistoryEntry entry;
    for (const char *key : keys)
        entry.insert(QLatin1String(key), QString());
    if (!value.isObject())
        return entry;

    const QJsonObject object = value.toObject();
    for (const char *key : keys)
        entry.insert(QLatin1String(key), jsonValueAsText(object.value(QLatin1String(key))));

    const QJsonValue allPaths = object.value(QStringLiteral("allPaths"));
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
    const bool album = isAlbum == QJsonValue(true) || jsonValueAsText(isAlbum) == QLatin1String("true");
    entry.insert(QStringLiteral("isAlbum"), album ? QStringLiteral("true") : QString());
    return entry;
}

bool AlbumInfo::isImagePath(const QString &path)
{
    return MediaFileKind::isImage(path);
}

bool AlbumInfo::isAudioPath(const QString &path)
{
    return MediaFileKind::isAudio(path);
}

bool AlbumInfo::isVideoPath(const QString &path)
{
    return MediaFileKind::isVideo(path);
}

namespace {

// The non-empty paths of a JSON list text, in order; what was read before a
// fault is kept.
QStringList storedPaths(const QString &allPaths)
{
    QStringList paths;
    if (allPaths.isEmpty())
        return paths;
    const QJsonDocument document = QJsonDocument::fromJson(allPaths.toUtf8());
    if (!document.isArray())
        return paths;
    for (const QJsonValue &value : document.array()) {
        const QString path = jsonValueAsText(value);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

struct FolderMedia
{
    QStringList media;
    QString audio;
};

// The folder's own files (no links, no subfolders) by lower-cased name.
FolderMedia folderMedia(const QString &folder)
{
    FolderMedia found;
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return found;
    QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().toLower() < b.fileName().toLower();
    });
    for (const QFileInfo &file : std::as_const(files)) {
        const QString path = file.filePath();
        if (AlbumInfo::isAudioPath(path)) {
            if (found.audio.isEmpty())
                found.audio = path;
        } else if (AlbumInfo::isImagePath(path) || AlbumInfo::isVideoPath(path)) {
            found.media.append(path);
        }
    }
    return found;
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

AlbumInfo AlbumInfo::fromHistoryItem(const NormalizedHistoryEntry &entry)
{
    AlbumInfo album;
    album.title = entry.value(QStringLiteral("title"));
    const QString path = entry.value(QStringLiteral("path"));
    const QString storedAudio = entry.value(QStringLiteral("audioPath"));
    const QString thumb = entry.value(QStringLiteral("thumb"));
    album.albumDir = entry.value(QStringLiteral("albumDir"));
    const QStringList stored = storedPaths(entry.value(QStringLiteral("allPaths")));

    const FolderMedia folder = folderMedia(album.albumDir);
    if (!folder.media.isEmpty()) {
        album.mediaPaths = folder.media;
        album.audioPath = folder.audio.isEmpty() ? storedAudio : folder.audio;
    } else {
        QString firstStoredAudio;
        for (const QString &storedPath : stored) {
            if (isAudioPath(storedPath)) {
                if (firstStoredAudio.isEmpty())
                    firstStoredAudio = storedPath;
            } else {
                album.mediaPaths.append(storedPath);
            }
        }
        if (album.mediaPaths.isEmpty() && !path.isEmpty() && !isAudioPath(path))
            album.mediaPaths.append(path);
        album.audioPath = storedAudio.isEmpty() ? firstStoredAudio : storedAudio;
    }

    if (album.albumDir.isEmpty() && album.mediaPaths.size() >= 2)
        album.albumDir = QFileInfo(album.mediaPaths.first()).absolutePath();

    if (!album.mediaPaths.isEmpty()) {
        album.itemCount = int(album.mediaPaths.size());
    } else {
        bool ok = false;
        const int storedCount = entry.value(QStringLiteral("itemCount")).toInt(&ok, 10);
        album.itemCount = ok ? storedCount : 0;
    }

    album.isAlbum = entry.value(QStringLiteral("isAlbum")) == QLatin1String("true") || album.itemCount >= 2 ||
                    (album.itemCount == 1 && album.hasAudio());

    if (fileExists(thumb)) {
        album.coverPath = thumb;
    } else {
        for (const QString &media : std::as_const(album.mediaPaths)) {
            if (isImagePath(media) && fileExists(media)) {
                album.coverPath = media;
                break;
            }
        }
        if (album.coverPath.isEmpty() && isImagePath(path) && fileExists(path))
            album.coverPath = path;
    }
    return album;
}

int AlbumInfo::imageCount() const
{
    return int(std::count_if(mediaPaths.cbegin(), mediaPaths.cend(), isImagePath));
}

QString AlbumInfo::countLabel() const
{
    const int n = itemCount;
    if (n <= 0)
        return QStringLiteral("ألبوم فارغ");
    struct Words
    {
        const char16_t *one, *two, *few, *many;
    };
    static const Words mixed{u"عنصر واحد", u"عنصران", u" عناصر", u" عنصر"};
    static const Words videos{u"فيديو واحد", u"مقطعان", u" مقاطع", u" مقطع"};
    static const Words images{u"صورة واحدة", u"صورتان", u" صور", u" صورة"};
    const Words &words = videoCount() > 0 ? (imageCount() > 0 ? mixed : videos) : images;
    if (n == 1)
        return QString::fromUtf16(words.one);
    if (n == 2)
        return QString::fromUtf16(words.two);
    return QString::number(n) + QString::fromUtf16(n <= 10 ? words.few : words.many);
}
