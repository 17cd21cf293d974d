#include "platform/media_files.h"

#include "platform/media_file_kind.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace MediaFiles {

namespace {

qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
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

// The endings of the shared kinds, once the name has a real extension.
bool isImage(const QString &fileName)
{
    return !lowerExtension(fileName).isEmpty() && MediaFileKind::isImage(fileName);
}

bool isAudio(const QString &fileName)
{
    return !lowerExtension(fileName).isEmpty() && MediaFileKind::isAudio(fileName);
}

bool isVideo(const QString &fileName)
{
    return !lowerExtension(fileName).isEmpty() && MediaFileKind::isVideo(fileName);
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

QString thumbnailFileName(const QString &videoPath)
{
    const QFileInfo video(videoPath);
    const QByteArray key = QDir::cleanPath(video.absoluteFilePath()).toUtf8();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12));
    QString name = nameWithoutExtension(video.fileName());
    name.replace(QLatin1Char('%'), QLatin1Char('_'));
    return name + QLatin1Char('_') + hash + QStringLiteral("_thumb.jpg");
}

bool isFreshThumbnail(const QString &thumbnailPath, const QString &videoPath)
{
    const QFileInfo thumbnail(thumbnailPath);
    if (!thumbnail.isFile() || thumbnail.size() <= 0)
        return false;
    const QDateTime videoModified = QFileInfo(videoPath).lastModified();
    return !videoModified.isValid() || thumbnail.lastModified() >= videoModified;
}

} // namespace MediaFiles
