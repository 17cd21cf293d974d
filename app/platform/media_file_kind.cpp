#include "platform/media_file_kind.h"

#include <QStringList>

namespace {

bool endsWithAny(const QString &path, const QStringList &endings)
{
    const QString lower = path.toLower();
    for (const QString &ending : endings) {
        if (lower.endsWith(ending))
            return true;
    }
    return false;
}

} // namespace

namespace MediaFileKind {

bool isImage(const QString &path)
{
    static const QStringList endings{".jpg", ".jpeg", ".png", ".webp", ".gif"};
    return endsWithAny(path, endings);
}

bool isAudio(const QString &path)
{
    static const QStringList endings{".mp3", ".m4a"};
    return endsWithAny(path, endings);
}

bool isVideo(const QString &path)
{
    static const QStringList endings{".mp4", ".mkv", ".webm", ".mov", ".avi"};
    return endsWithAny(path, endings);
}

} // namespace MediaFileKind
