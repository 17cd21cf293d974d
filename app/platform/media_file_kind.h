#pragma once

#include <QString>

// File kinds by the lower-cased path's ending.
namespace MediaFileKind {

bool isImage(const QString &path); // .jpg .jpeg .png .webp .gif
bool isAudio(const QString &path); // .mp3 .m4a
bool isVideo(const QString &path); // .mp4 .mkv .webm .mov .avi
inline bool isMediaOrImage(const QString &path)
{
    return isImage(path) || isAudio(path) || isVideo(path);
}

} // namespace MediaFileKind
