#pragma once

#include <QString>

// File kinds and derived file names shared by the history scan, the FFmpeg
// service and the media studio. Kinds go by the file name's last extension in
// lower case; a leading dot (".mp4") starts a name, not an extension.
namespace MediaFiles {

// ".mp4" for "Clip.MP4", the empty text for "clip" or ".mp4".
QString lowerExtension(const QString &fileName);
// "clip" for "clip.mp4", ".mp4" for ".mp4".
QString nameWithoutExtension(const QString &fileName);
// The path with its last extension replaced by `extension` (".part").
QString replaceExtension(const QString &path, const QString &extension);

bool isImage(const QString &fileName);
bool isAudio(const QString &fileName);
bool isVideo(const QString &fileName);
bool isMedia(const QString &fileName);

// The name of part `partNumber` (from 1) of a split video: clip_part_01.mp4.
QString splitPartFileName(const QString &sourceBaseName, int partNumber);
// True for names made by splitPartFileName (any video extension, any case).
bool isSplitPartFileName(const QString &fileName);

// The cached thumbnail of a video: its name without extension, a short hash
// of its absolute path (same-named videos in two folders get two thumbnails)
// and "_thumb.jpg"; a "%" becomes "_", so the name is never an FFmpeg image
// pattern.
QString thumbnailFileName(const QString &videoPath);
// A thumbnail that is not empty and not older than its video.
bool isFreshThumbnail(const QString &thumbnailPath, const QString &videoPath);

} // namespace MediaFiles
