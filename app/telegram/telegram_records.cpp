#include "telegram/telegram_records.h"

#include "platform/json_text.h"

#include <QJsonValue>

namespace TelegramRecords {

bool flag(const QJsonObject &record, const QString &key)
{
    return record.value(key) == QJsonValue(true);
}

std::optional<QString> presentText(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonValueAsText(value);
}

QString text(const QJsonObject &record, const QString &key)
{
    return presentText(record, key).value_or(QString());
}

std::optional<qint64> messageId(const TelegramMediaItem &item)
{
    // toInteger answers its default for anything but a whole number.
    const QJsonValue value = item.value(QStringLiteral("id"));
    const qint64 whole = value.toInteger(0);
    if (whole != value.toInteger(1))
        return std::nullopt;
    return whole;
}

QString chatKey(const TelegramDialogEntry &dialog)
{
    return text(dialog, QStringLiteral("id"));
}

MediaKind kindOf(const TelegramMediaItem &item)
{
    if (flag(item, QStringLiteral("is_video")))
        return MediaKind::Video;
    if (flag(item, QStringLiteral("is_photo")))
        return MediaKind::Photo;
    if (flag(item, QStringLiteral("is_audio")))
        return MediaKind::Audio;
    return MediaKind::Other;
}

bool matchesFilter(const TelegramMediaItem &item, const QString &filter)
{
    if (filter == QLatin1String("video"))
        return flag(item, QStringLiteral("is_video"));
    if (filter == QLatin1String("photo"))
        return flag(item, QStringLiteral("is_photo"));
    if (filter == QLatin1String("audio"))
        return flag(item, QStringLiteral("is_audio"));
    if (filter == QLatin1String("doc"))
        return flag(item, QStringLiteral("is_doc"));
    return true;
}

QString shortDate(const QString &date)
{
    const qsizetype blank = date.indexOf(QLatin1Char(' '));
    return blank < 0 ? date : date.left(blank);
}

QString docExtension(const TelegramMediaItem &item)
{
    return presentText(item, QStringLiteral("doc_ext")).value_or(QStringLiteral("FILE"));
}

} // namespace TelegramRecords
