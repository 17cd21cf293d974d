// The history half of DesktopStorageService: desktop_history.json and the scan
// of the download folders that rebuilds it.
#include "platform/app_paths.h"
#include "platform/deletion_guard.h"
#include "platform/desktop_storage_service.h"
#include "platform/media_files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// These keys are the stored format: the scan, the save and the delete all read entries through
// them, so changing a text here hides that value in files already written.
const QString kTitle = QStringLiteral("title");
const QString kPath = QStringLiteral("path");
const QString kSize = QStringLiteral("size");
const QString kDate = QStringLiteral("date");
const QString kThumb = QStringLiteral("thumb");
const QString kIsAlbum = QStringLiteral("isAlbum");
const QString kAlbumDir = QStringLiteral("albumDir");
const QString kAllPaths = QStringLiteral("allPaths");
const QString kAudioPath = QStringLiteral("audioPath");
const QString kItemCount = QStringLiteral("itemCount");
const QString kUrl = QStringLiteral("url");

// Separators unified, "." and ".." resolved; the empty path stays empty.
QString normalizedPath(const QString &path)
{
    // Gives paths one spelling for map keys and comparisons. Entries keep their paths as they were
    // given.
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Whether path is root or lies below it.
bool liesInside(const QString &root, const QString &path)
{
    const QString base = normalizedPath(root);
    const QString cleaned = normalizedPath(path);
    // The added slash keeps siblings apart: /d/Media holds /d/Media/a.mp4 but not /d/Media2/a.mp4.
    // A root such as "/" already ends in one and gets no second. An empty root holds nothing.
    return !base.isEmpty() && (cleaned == base || cleaned.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')));
}

QString textOf(const QJsonObject &entry, const QString &key)
{
    // A missing key and a value that is not a string both read as empty, so callers need only test
    // isEmpty().
    return entry.value(key).toString();
}

// Listing flags for the scan: direct children, hidden ones too, links left out.
constexpr QDir::Filters kListing = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System
    | QDir::NoSymLinks;

// Lists one level in no promised order; callers sort where order matters. A folder that cannot be
// read gives an empty list. Links are left out so that the scan does not follow them out of the
// download folders.
QList<QFileInfo> listChildren(const QString &folder)
{
    QList<QFileInfo> children;
    QDirIterator it(folder, kListing);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            children << info;
    }
    return children;
}

// Deletes the file, then its ".part" companions; the first failure ends it.
void deleteFileAndParts(const DeletionGuard &guard, const QString &path)
{
    if (path.isEmpty())
        return;
    // For clip.mp4 this removes clip.mp4, then clip.part, then clip.mp4.part.
    if (guard.removeFile(path) && guard.removeFile(MediaFiles::replaceExtension(path, QStringLiteral(".part"))))
        guard.removeFile(path + QStringLiteral(".part"));
}

void deleteFolder(const DeletionGuard &guard, const QString &path)
{
    if (!path.isEmpty())
        guard.removeFolder(path);
}

// The stamp travels beside the entry because the date text inside may come from the stored list
// and is exact only to the minute; sorting uses the file system's time.
struct ScannedEntry
{
    QJsonObject entry;
    QDateTime stamp;
};

// One pass over the three download folders, reusing what the stored list
// already knew about each path.
class HistoryScan
{
public:
    // Indexes the stored entries twice, by path and by album folder, so that an album is still
    // recognised when its first file has changed.
    HistoryScan(const QJsonArray &stored, QString thumbnailsDir) : m_thumbnailsDir(std::move(thumbnailsDir))
    {
        for (const QJsonValue &value : stored) {
            const QJsonObject entry = value.toObject();
            const QString path = normalizedPath(textOf(entry, kPath));
            if (!path.isEmpty())
                m_byPath.insert(path, entry); // a later entry of the same path wins
            const QString albumDir = normalizedPath(textOf(entry, kAlbumDir));
            if (!albumDir.isEmpty())
                m_byAlbumDir.insert(albumDir, entry);
        }
    }

    // Call it once per download folder, then result(). The seen sets live across calls, so a path
    // reached twice is listed once. A folder that does not exist adds nothing.
    void scanFolder(const QString &folder)
    {
        const QFileInfo folderInfo(folder);
        if (!folderInfo.isDir())
            return;
        // Only the subfolders of this one folder can become albums; elsewhere subfolders are
        // ignored and just the direct files count.
        const bool isVideoRoot = folderInfo.fileName().toLower() == QLatin1String("videodownloader");
        for (const QFileInfo &child : listChildren(folder)) {
            const QString normalized = normalizedPath(child.filePath());
            if (child.isFile()) {
                if (MediaFiles::isMedia(child.fileName()) && !m_seenFiles.contains(normalized)) {
                    m_seenFiles.insert(normalized);
                    addFile(child);
                }
            } else if (child.isDir() && isVideoRoot && isAlbumFolderName(child.fileName())
                       && !m_seenAlbums.contains(normalized)) {
                m_seenAlbums.insert(normalized);
                addAlbum(child);
            }
        }
    }

    QJsonArray result()
    {
        // Newest first. The stable sort leaves entries with equal stamps in the order the scan met
        // them.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const ScannedEntry &a, const ScannedEntry &b) { return a.stamp > b.stamp; });
        QJsonArray list;
        for (const ScannedEntry &scanned : m_entries)
            list.append(scanned.entry);
        return list;
    }

private:
    static bool isAlbumFolderName(const QString &name)
    {
        // The listing includes hidden folders, so names with a leading dot are dropped here. The
        // reserved names are compared without regard to case: "Audio" is no album either.
        const QString lower = name.toLower();
        return !name.startsWith(QLatin1Char('.')) && lower != QLatin1String("audio")
            && lower != QLatin1String("telegram") && lower != QLatin1String("telegramdownloader");
    }

    static QString oldText(const std::optional<QJsonObject> &old, const QString &key)
    {
        return old ? textOf(*old, key) : QString();
    }

    static QString oldOr(const std::optional<QJsonObject> &old, const QString &key, const QString &fallback)
    {
        // A stored value wins over a freshly computed one; the fallback fills only what is absent
        // or empty.
        const QString value = oldText(old, key);
        return value.isEmpty() ? fallback : value;
    }

    std::optional<QJsonObject> oldByPath(const QString &path) const
    {
        const auto it = m_byPath.constFind(normalizedPath(path));
        return it == m_byPath.cend() ? std::nullopt : std::optional(*it);
    }

    // Looks in two places, first the thumbnail named by the stored entry, then the cache file
    // named after the video, and takes the first that is fresh. It makes no thumbnail itself:
    // without a fresh one the text stays empty.
    QString videoThumbnail(const QFileInfo &video, const std::optional<QJsonObject> &old) const
    {
        // A thumbnail older than its video shows what the file held before.
        const QString stored = oldText(old, kThumb);
        if (!stored.isEmpty() && MediaFiles::isFreshThumbnail(stored, video.filePath()))
            return stored;
        // scanAndSyncHistory passes an empty folder when the cache folder could not be had. QDir
        // would read that as the working folder.
        if (m_thumbnailsDir.isEmpty())
            return QString();
        const QString cached = QDir(m_thumbnailsDir).filePath(MediaFiles::thumbnailFileName(video.filePath()));
        return MediaFiles::isFreshThumbnail(cached, video.filePath()) ? cached : QString();
    }

    void addFile(const QFileInfo &file)
    {
        const QDateTime modified = file.lastModified();
        if (!file.exists() || !modified.isValid())
            return; // gone or unreadable since the listing: skip it, keep the rest
        const std::optional<QJsonObject> old = oldByPath(file.filePath());
        const QString name = file.fileName();
        // An image serves as its own thumbnail, a video needs a fresh picture, and other media
        // such as audio keep the empty text.
        QString thumb;
        if (MediaFiles::isImage(name))
            thumb = file.filePath();
        else if (MediaFiles::isVideo(name))
            thumb = videoThumbnail(file, old);

        // Path and thumbnail are worked out anew on each scan, while title, size and date keep
        // their stored text where there is one.
        QJsonObject entry{
            {kTitle, oldOr(old, kTitle, MediaFiles::nameWithoutExtension(name))},
            {kPath, file.filePath()},
            {kSize, oldOr(old, kSize, DesktopStorageService::formatSizeMb(file.size()))},
            {kDate, oldOr(old, kDate, DesktopStorageService::formatHistoryDate(modified))},
            {kThumb, thumb},
        };
        // The file itself does not tell where it came from, so the stored entry is the only source
        // of the link, and it has to be carried over or the next write would lose it.
        const QString url = oldText(old, kUrl);
        if (!url.isEmpty())
            entry.insert(kUrl, url);
        m_entries.push_back({entry, modified});
    }

    // Turns a folder into one entry, with pictures and videos ahead of audio. Three images and one
    // song give four paths in allPaths, an itemCount of 3, the first image as path and the song as
    // audioPath.
    void addAlbum(const QFileInfo &folder)
    {
        QList<QFileInfo> media;
        for (const QFileInfo &child : listChildren(folder.filePath())) {
            if (child.isFile() && MediaFiles::isMedia(child.fileName()))
                media << child;
        }
        // A single image, audio file or ordinarily named video is enough to make the folder an
        // album.
        const bool onlySplitParts = std::all_of(media.cbegin(), media.cend(), [](const QFileInfo &file) {
            return !MediaFiles::isImage(file.fileName()) && !MediaFiles::isAudio(file.fileName())
                && MediaFiles::isSplitPartFileName(file.fileName());
        });
        if (media.isEmpty() || onlySplitParts)
            return; // the parts of a split video are not an album

        QList<QFileInfo> audio;
        QList<QFileInfo> visual;
        qint64 totalBytes = 0;
        // Starts from the folder's own time and rises to the newest file, since rewriting a file
        // in place need not touch the folder. A folder of 10:00 with files of 9:58 and 10:05 is
        // stamped 10:05.
        QDateTime stamp = folder.lastModified();
        for (const QFileInfo &file : std::as_const(media)) {
            (MediaFiles::isAudio(file.fileName()) ? audio : visual) << file;
            if (!file.exists())
                continue; // unreadable: adds nothing, still listed
            totalBytes += file.size();
            const QDateTime modified = file.lastModified();
            if (modified.isValid() && (!stamp.isValid() || modified > stamp))
                stamp = modified;
        }
        // Name order makes the choice of first file, and with it path and thumbnail, the same on
        // every scan, whatever order the listing had.
        const auto byLowerName = [](const QFileInfo &a, const QFileInfo &b) {
            return a.fileName().toLower() < b.fileName().toLower();
        };
        std::stable_sort(audio.begin(), audio.end(), byLowerName);
        std::stable_sort(visual.begin(), visual.end(), byLowerName);

        QJsonArray allPaths;
        for (const QFileInfo &file : std::as_const(visual))
            allPaths.append(file.filePath());
        for (const QFileInfo &file : std::as_const(audio))
            allPaths.append(file.filePath());
        // media is not empty here, so when visual is empty audio holds at least one file and
        // first() is valid.
        const QString path = visual.isEmpty() ? audio.first().filePath() : visual.first().filePath();
        const QString audioPath = audio.isEmpty() ? QString() : audio.first().filePath();

        std::optional<QJsonObject> old;
        const auto byFolder = m_byAlbumDir.constFind(normalizedPath(folder.filePath()));
        // The folder is the firmer match. The path lookup catches entries that were stored without
        // an album folder.
        old = byFolder != m_byAlbumDir.cend() ? std::optional(*byFolder) : oldByPath(path);

        QString thumb;
        // An image anywhere in the album is preferred to a video, since it can be shown directly.
        // Failing that, the first video's thumbnail is used, and an album of audio alone gets
        // none.
        const auto firstImage = std::find_if(visual.cbegin(), visual.cend(), [](const QFileInfo &file) {
            return MediaFiles::isImage(file.fileName());
        });
        if (firstImage != visual.cend())
            thumb = firstImage->filePath();
        else if (!visual.isEmpty())
            thumb = videoThumbnail(visual.first(), old);

        QJsonObject entry{
            {kTitle, oldOr(old, kTitle, folder.fileName())},
            {kPath, path},
            {kSize, oldOr(old, kSize, DesktopStorageService::formatSizeMb(totalBytes))},
            {kDate, oldOr(old, kDate, DesktopStorageService::formatHistoryDate(stamp))},
            {kThumb, thumb},
            {kIsAlbum, true},
            {kAlbumDir, folder.filePath()},
            {kAllPaths, allPaths},
            {kItemCount, qint64(visual.size())},
        };
        if (!audioPath.isEmpty())
            entry.insert(kAudioPath, audioPath);
        const QString url = oldText(old, kUrl);
        if (!url.isEmpty())
            entry.insert(kUrl, url);
        m_entries.push_back({entry, stamp});
    }

    QString m_thumbnailsDir;
    QHash<QString, QJsonObject> m_byPath;
    QHash<QString, QJsonObject> m_byAlbumDir;
    QSet<QString> m_seenFiles;
    QSet<QString> m_seenAlbums;
    std::vector<ScannedEntry> m_entries;
};

} // namespace

QString DesktopStorageService::formatSizeMb(qint64 bytes)
{
    // One MB is 1024 * 1024 bytes here: 5767168 bytes give "5.5 MB", and 10000 bytes round to "0.0
    // MB".
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString DesktopStorageService::formatHistoryDate(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // Month, day, hour and minute are padded to two digits, so five past nine reads 09:05 and the
    // texts have one layout in every locale.
    const auto twoDigits = [](int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(local.date().year())
        .arg(twoDigits(local.date().month()), twoDigits(local.date().day()), twoDigits(local.time().hour()),
             twoDigits(local.time().minute()));
}

// Without the app data folder there is no history file: saving and deleting then answer false, and
// the scan answers an empty list.
std::optional<QString> DesktopStorageService::historyFilePath()
{
    try {
        return QDir(AppPaths::appDataDirSync()).filePath(historyFileName());
    } catch (const FolderError &) {
        return std::nullopt;
    }
}

// The stored entries; anything but a list of objects reads as none (a file of
// the wrong shape is kept aside before it is written over).
QJsonArray DesktopStorageService::readHistory(JsonStateFile &file)
{
    // A file that could not be loaded looks like an empty history to the callers; the status goes
    // no further than this.
    const JsonStateFile::LoadResult loaded = file.load();
    if (loaded.status != JsonStateFile::Status::Loaded)
        return {};
    if (!loaded.document.isArray()) {
        file.markCorrupt();
        return {};
    }
    QJsonArray entries;
    for (const QJsonValue &value : loaded.document.array()) {
        // Elements that are not objects are dropped, and so they disappear from the file at the
        // next save.
        if (value.isObject())
            entries.append(value);
    }
    return entries;
}

// Puts the new entry at the front and drops each stored one with the same path, album folder or
// link, so downloading a link again to another path leaves one entry. The file is read, changed
// and written without a co_await in between; adding one would let another history call on this
// thread save in the gap and have its change overwritten.
QCoro::Task<bool> DesktopStorageService::saveToHistory(HistoryRecord record)
{
    const std::optional<QString> filePath = historyFilePath();
    if (!filePath)
        co_return false;
    JsonStateFile file(*filePath);
    const QJsonArray stored = readHistory(file);

    const QString path = normalizedPath(record.path);
    const QString albumDir = normalizedPath(record.albumDir);
    const QString url = record.url.value_or(QString());
    // Any one of the three signs makes an album. A single path in allPaths does not.
    const bool isAlbum = record.isAlbum || !albumDir.isEmpty() || record.allPaths.size() > 1;

    QJsonObject entry{{kTitle, record.title}, {kPath, record.path}, {kSize, record.size}, {kDate, record.date},
                      {kThumb, record.thumb}};
    if (isAlbum)
        entry.insert(kIsAlbum, true);
    if (!record.albumDir.isEmpty())
        entry.insert(kAlbumDir, record.albumDir);
    if (!record.allPaths.isEmpty())
        entry.insert(kAllPaths, QJsonArray::fromStringList(record.allPaths));
    if (!record.audioPath.isEmpty())
        entry.insert(kAudioPath, record.audioPath);
    if (record.itemCount && *record.itemCount > 0)
        entry.insert(kItemCount, *record.itemCount);
    if (!url.isEmpty())
        entry.insert(kUrl, url);

    QJsonArray list{entry};
    for (const QJsonValue &value : stored) {
        const QJsonObject old = value.toObject();
        // Each test requires a non-empty value. Otherwise two entries without a link would count
        // as the same and the new one would push out the old.
        const bool samePath = !path.isEmpty() && normalizedPath(textOf(old, kPath)) == path;
        const bool sameAlbum = !albumDir.isEmpty() && normalizedPath(textOf(old, kAlbumDir)) == albumDir;
        const bool sameUrl = !url.isEmpty() && textOf(old, kUrl) == url;
        if (!samePath && !sameAlbum && !sameUrl)
            list.append(old);
    }
    co_return file.save(QJsonDocument(list));
}

// Removes the matching entries together with their files, then whatever the arguments name
// directly. The result tells whether the shortened list was written, not whether each file went.
QCoro::Task<bool> DesktopStorageService::deleteHistoryItem(std::optional<QString> albumDir,
                                                           std::optional<QString> path, std::optional<QString> url)
{
    const std::optional<QString> filePath = historyFilePath();
    if (!filePath)
        co_return false;
    JsonStateFile file(*filePath);
    const QJsonArray stored = readHistory(file);
    const QString givenPath = normalizedPath(path.value_or(QString()));
    const QString givenAlbumDir = normalizedPath(albumDir.value_or(QString()));
    const QString givenUrl = url.value_or(QString());
    // Bound to the downloads root; every removal below goes through this guard.
    const DeletionGuard guard(AppPaths::getBaseDownloadsRootSync());

    QJsonArray kept;
    for (const QJsonValue &value : stored) {
        const QJsonObject entry = value.toObject();
        const QString entryPath = normalizedPath(textOf(entry, kPath));
        const QString entryAlbumDir = normalizedPath(textOf(entry, kAlbumDir));
        // The third test lets a caller name an album by its folder in path alone: a path of
        // /d/Trip matches the entry whose albumDir is /d/Trip.
        const bool matches = (!givenPath.isEmpty() && entryPath == givenPath)
            || (!givenAlbumDir.isEmpty() && entryAlbumDir == givenAlbumDir)
            || (!givenPath.isEmpty() && entryAlbumDir == givenPath)
            || (!givenUrl.isEmpty() && textOf(entry, kUrl) == givenUrl);
        if (!matches) {
            kept.append(entry);
            continue;
        }
        // The listed members go one by one first, because they need not lie in the album folder.
        // After that an album loses its folder, and any other entry its main file.
        for (const QJsonValue &member : entry.value(kAllPaths).toArray())
            deleteFileAndParts(guard, member.toString());
        if (!textOf(entry, kAlbumDir).isEmpty())
            deleteFolder(guard, textOf(entry, kAlbumDir));
        else
            deleteFileAndParts(guard, textOf(entry, kPath));
    }
    // Runs even when no entry matched, so a file that is on disk but not in the list is deleted
    // too. The album folder takes precedence over the path, and both helpers ignore an empty one.
    if (!givenAlbumDir.isEmpty())
        deleteFolder(guard, givenAlbumDir);
    else
        deleteFileAndParts(guard, givenPath);
    co_return file.save(QJsonDocument(kept));
}

// Answers the entries of the current downloads root as compact JSON and brings the stored list in
// line with the folders. The answer and the saved file can differ: the file may also hold entries
// of other roots.
QCoro::Task<QString> DesktopStorageService::scanAndSyncHistory()
{
    // The only wait in this method, placed before the file is read: from the read to the save
    // nothing else on this thread can change the history.
    co_await AppPaths::init();
    const std::optional<QString> filePath = historyFilePath();
    if (!filePath)
        co_return QStringLiteral("[]");
    JsonStateFile file(*filePath);
    QString thumbnailsDir;
    try {
        thumbnailsDir = AppPaths::thumbnailsCacheDirSync();
    } catch (const FolderError &) {
        // Without the folder only the stored thumbnails are reused.
    }
    const QJsonArray stored = readHistory(file);
    const QString rootPath = AppPaths::getBaseDownloadsRootSync();
    if (!AppPaths::isFolderReachable(rootPath)) {
        // An unplugged drive or a removed folder lists as empty: the history
        // keeps what it knew of that root (titles, links) until it is back,
        // and the file is left as it is.
        QJsonArray known;
        for (const QJsonValue &value : stored) {
            const QJsonObject entry = value.toObject();
            const QString albumDir = textOf(entry, kAlbumDir);
            // An album is judged by its folder, any other entry by its path. An entry with neither
            // lies in no root and is left out.
            if (liesInside(rootPath, albumDir.isEmpty() ? textOf(entry, kPath) : albumDir))
                known.append(entry);
        }
        co_return QString::fromUtf8(QJsonDocument(known).toJson(QJsonDocument::Compact));
    }
    HistoryScan scan(stored, thumbnailsDir);
    const QDir root(rootPath);
    // The order matters only for entries with equal stamps, which keep it in the sorted list.
    for (const char *folder : {"VideoDownloader", "TelegramDownloader", "AudioDownloader"})
        scan.scanFolder(root.filePath(QLatin1String(folder)));

    const QJsonArray answered = scan.result();
    // What is known about the files of another downloads root is kept, not
    // shown: going back to that root finds their titles and links again.
    QJsonArray kept = answered;
    for (const QJsonValue &value : stored) {
        const QJsonObject entry = value.toObject();
        const QString albumDir = textOf(entry, kAlbumDir);
        const QString path = albumDir.isEmpty() ? textOf(entry, kPath) : albumDir;
        // An entry below the current root that the scan did not find is gone and is dropped. One
        // outside it stays while its file or folder exists: with the root at D:/A, an existing
        // D:/B/x.mp4 remains in the file but not in the answer.
        if (!path.isEmpty() && !liesInside(rootPath, path) && QFileInfo::exists(path))
            kept.append(entry);
    }
    // A failed write still answers what the folders hold.
    file.save(QJsonDocument(kept));
    co_return QString::fromUtf8(QJsonDocument(answered).toJson(QJsonDocument::Compact));
}

// Empties the cache by removing the whole folder and making it anew, so that later thumbnails have
// a place to go. True needs both steps; if something could not be removed, the answer is false and
// mkpath is not reached.
QCoro::Task<bool> DesktopStorageService::clearThumbnailsCache()
{
    QString folder;
    try {
        folder = AppPaths::thumbnailsCacheDirSync();
    } catch (const FolderError &) {
        co_return false;
    }
    const QFileInfo info(folder);
    // A link in its place is removed itself: its target is not ours to empty.
    const bool removed = info.isSymLink() ? QFile::remove(folder) : QDir(folder).removeRecursively();
    co_return removed && QDir().mkpath(folder);
}
