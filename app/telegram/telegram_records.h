#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One chat of the account (id, title, is_channel, is_restricted, username) and
// one media message (id, kind flags, doc_ext, thumb, file_name, size_str,
// date): copies of the engine's objects, read through the helpers below.
using TelegramDialogEntry = QJsonObject;
using TelegramMediaItem = QJsonObject;

namespace TelegramRecords {

// Set only when the value is the JSON boolean true.
bool flag(const QJsonObject &record, const QString &key);
// A text value, or a number in decimal; empty when absent or null.
QString text(const QJsonObject &record, const QString &key);
// As text, or none when absent or null.
std::optional<QString> presentText(const QJsonObject &record, const QString &key);

// The message id when it is a whole number.
std::optional<qint64> messageId(const TelegramMediaItem &item);
// A chat's id as the JSON text it came in, to tell chats apart without
// rounding (ids repeat across channels, and may be larger than a double holds).
QString chatKey(const TelegramDialogEntry &dialog);

// The kind of a media item, first match: video, photo, audio, otherwise other.
enum class MediaKind { Video, Photo, Audio, Other };
MediaKind kindOf(const TelegramMediaItem &item);
// Whether an item belongs under a kind tab ("video", "photo", "audio", "doc";
// any other key keeps every item).
bool matchesFilter(const TelegramMediaItem &item, const QString &filter);

// The date text up to its first blank, else the whole text.
QString shortDate(const QString &date);
// doc_ext, or "FILE" when absent.
QString docExtension(const TelegramMediaItem &item);

} // namespace TelegramRecords
