#include "platform/media_files.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace MediaFiles {

namespace {

qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

bool hasExtension(const QString &fileName, std::initializer_list<const char *> extensions)
{
    const QString extension = lowerExtension(fileName);
    for (const char *candidate : extensions) {
        if (extension == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

QString lowerExtension(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot).toLower();
}

QString nameWithoutExtension(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString replaceExtension(const QString &path, const QString &extension)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = extensionDot(name);
    if (dot < 0)
        return path + extension;
    return path.left(path.size() - (name.size() - dot)) + extension;
}

bool isImage(const QString &fileName)
{
    return hasExtension(fileName, {".jpg", ".jpeg", ".png", ".webp", ".gif"});
}

bool isAudio(const QString &fileName)
{
    return hasExtension(fileName, {".mp3", ".m4a"});
}

bool isVideo(const QString &fileName)
{
    return hasExtension(fileName, {".mp4", ".mkv", ".webm", ".mov", ".avi"});
}

bool isMedia(const QString &fileName)
{
    return isVideo(fileName) || isImage(fileName) || isAudio(fileName);
}

QString splitPartFileName(const QString &sourceBaseName, int partNumber)
{
    return sourceBaseName + QStringLiteral("_part_")
        + QString::number(partNumber).rightJustified(2, QLatin1Char('0')) + QStringLiteral(".mp4");
}

bool isSplitPartFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("_part_[0-9]+\\.(mp4|mkv|webm|mov|avi)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

QString thumbnailFileName(const QString &videoFileName)
{
    return nameWithoutExtension(videoFileName) + QStringLiteral("_thumb.jpg");
}

} // namespace MediaFiles
