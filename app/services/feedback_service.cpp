/*
 * Sends user feedback to the user_feedback table over REST and reads it back for one device.
 * Submitting writes a row with the status pending; the cooldown check fetches the newest row's
 * creation time and measures 24 hours from it. Both sides trim the device id, which is what makes
 * the stored rows findable again. submitFeedback() does not check the cooldown itself, so the
 * caller has to ask checkCooldown() first.
 */
#include "services/feedback_service.h"

#include "platform/json_text.h"
#include "services/json_body.h"
#include "services/supabase_service.h"

#include <QJsonArray>

namespace {

// Hands out a reference to the stored function, so setClockForTesting() can replace the clock that
// checkCooldown() reads.
std::function<QDateTime()> &feedbackClock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

QString deviceFilter(const QString &deviceId)
{
    // Encoding keeps characters such as & or # in an id from ending the filter value early. The
    // callers append their further parameters with &, so this part has to come first.
    return QStringLiteral("?device_id=eq.") + SupabaseService::encodeComponent(deviceId.trimmed());
}

std::optional<QDateTime> parseTimeStamp(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The variant with milliseconds is tried first and plain ISO second. The result is converted
    // to local time, because formattedDate() prints the stored date and hour as they are.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

FeedbackItem FeedbackItem::fromJson(const QJsonObject &row)
{
    // A missing or null field keeps the default that the item was constructed with, so null is
    // never turned into text for these four fields.
    FeedbackItem item;
    if (!isMissing(row.value(QStringLiteral("type"))))
        item.type = jsonValueAsText(row.value(QStringLiteral("type")));
    if (!isMissing(row.value(QStringLiteral("message"))))
        item.message = jsonValueAsText(row.value(QStringLiteral("message")));
    if (!isMissing(row.value(QStringLiteral("status"))))
        item.status = jsonValueAsText(row.value(QStringLiteral("status")));
    if (!isMissing(row.value(QStringLiteral("admin_notes"))))
        item.adminNotes = jsonValueAsText(row.value(QStringLiteral("admin_notes")));
    item.createdAt = parseTimeStamp(jsonValueAsText(row.value(QStringLiteral("created_at"))));
    return item;
}

QString FeedbackItem::formattedDate() const
{
    if (!createdAt)
        return {};
    const QDate date = createdAt->date();
    const QTime time = createdAt->time();
    // Maps the 24-hour clock to 12 hours: 0 and 12 both show as 12, and 13 shows as 1. The suffix
    // at the end tells morning from afternoon.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1-%2-%3 %4:%5 %6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}

FeedbackCooldown FeedbackCooldown::after(const QDateTime &newest, const QDateTime &now)
{
    using namespace std::chrono;
    // The difference is counted in milliseconds and widened to microseconds, which loses nothing.
    // A newest entry 20 hours old leaves 4 hours to wait; at exactly 24 hours the cooldown is
    // open.
    const microseconds elapsed = duration_cast<microseconds>(milliseconds(newest.msecsTo(now)));
    constexpr microseconds day = hours(24);
    if (elapsed < day)
        return {false, day - elapsed};
    return open();
}

QString FeedbackCooldown::remainingFormatted() const
{
    using namespace std::chrono;
    const qint64 wholeHours = duration_cast<hours>(remaining).count();
    // Both parts are truncated, not rounded: 90 minutes give 1 hour and 30 minutes, and a
    // remainder below one minute shows as 0 minutes.
    const qint64 minutes = duration_cast<std::chrono::minutes>(remaining).count() % 60;
    if (wholeHours >= 1)
        return QStringLiteral("%1 ساعة و %2 دقيقة").arg(wholeHours).arg(minutes);
    return QStringLiteral("%1 دقيقة").arg(minutes);
}

FeedbackService &FeedbackService::instance()
{
    static FeedbackService service;
    return service;
}

const QStringList &FeedbackService::deviceInfoKeys()
{
    static const QStringList keys{QStringLiteral("brand"),   QStringLiteral("deviceName"),
                                  QStringLiteral("modelCode"), QStringLiteral("version"),
                                  QStringLiteral("appVersion"), QStringLiteral("socName")};
    return keys;
}

void FeedbackService::setClockForTesting(std::function<QDateTime()> now)
{
    // An empty function brings back the system clock, so the stored function can always be called.
    feedbackClock() = now ? std::move(now) : [] { return QDateTime::currentDateTime(); };
}

QString FeedbackService::_feedbackEndpoint()
{
    return SupabaseService::restBaseUrl() + QStringLiteral("/user_feedback");
}

QCoro::Task<bool> FeedbackService::submitFeedback(QString deviceId, QJsonObject deviceInfo, QString message,
                                                  QString type, QString userName)
{
    JsonBody info;
    // Only the listed keys are copied, so anything else in deviceInfo stays on the device. A
    // listed key that is absent is skipped, not sent as null.
    for (const QString &key : deviceInfoKeys()) {
        if (deviceInfo.contains(key))
            info.add(key, deviceInfo.value(key));
    }
    JsonBody record;
    record.add(QStringLiteral("device_id"), deviceId.trimmed())
        .add(QStringLiteral("user_name"), userName.trimmed())
        .add(QStringLiteral("type"), type)
        .add(QStringLiteral("message"), message.trimmed())
        .add(QStringLiteral("device_info"), info)
        .add(QStringLiteral("status"), QStringLiteral("pending"));
    co_return co_await SupabaseService::post(_feedbackEndpoint(), record);
}

QCoro::Task<FeedbackCooldown> FeedbackService::checkCooldown(QString deviceId)
{
    const std::optional<QJsonValue> body = co_await SupabaseService::get(
        _feedbackEndpoint() + deviceFilter(deviceId) + QStringLiteral("&select=created_at&order=created_at.desc&limit=1"));
    // Every doubtful outcome opens the cooldown: a failed request, a reply that is no list, no
    // rows, or an unreadable time. A server problem therefore does not lock the user out of
    // sending feedback.
    if (!body || !body->isArray() || body->toArray().isEmpty())
        co_return FeedbackCooldown::open();
    const QJsonObject row = body->toArray().first().toObject();
    const std::optional<QDateTime> newest = parseTimeStamp(jsonValueAsText(row.value(QStringLiteral("created_at"))));
    if (!newest)
        co_return FeedbackCooldown::open();
    co_return FeedbackCooldown::after(*newest, feedbackClock()());
}

QCoro::Task<QList<FeedbackItem>> FeedbackService::getMyFeedback(QString deviceId)
{
    const std::optional<QJsonValue> body = co_await SupabaseService::get(
        _feedbackEndpoint() + deviceFilter(deviceId) + QStringLiteral("&order=created_at.desc&limit=25"));
    QList<FeedbackItem> items;
    if (!body || !body->isArray())
        co_return items;
    for (const QJsonValue &row : body->toArray()) {
        // One malformed row discards the whole answer, including the rows already collected, so
        // the caller sees either consistent entries or none.
        if (!row.isObject())
            co_return {};
        items.append(FeedbackItem::fromJson(row.toObject()));
        // Repeats the limit of the query, so the list stays at 25 even if the reply is longer.
        if (items.size() == 25)
            break;
    }
    co_return items;
}
