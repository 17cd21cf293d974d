#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// One message this device sent, as the support page lists it.
struct FeedbackItem
{
    QString type = QStringLiteral("bug");
    QString message;
    QString status = QStringLiteral("pending");
    std::optional<QString> adminNotes;
    std::optional<QDateTime> createdAt; // local time

    static FeedbackItem fromJson(const QJsonObject &row);
    // "2026-03-05 02:07 م"; empty without a time.
    QString formattedDate() const;
};

// Whether this device may send a message now (one every 24 hours).
struct FeedbackCooldown
{
    bool canSubmit = true;
    std::chrono::microseconds remaining{0};

    static FeedbackCooldown open() { return {}; }
    // The answer for the newest message sent at newest, seen at now.
    static FeedbackCooldown after(const QDateTime &newest, const QDateTime &now);
    // "5 ساعة و 3 دقيقة" or "30 دقيقة".
    QString remainingFormatted() const;

    bool operator==(const FeedbackCooldown &) const = default;
};

// The backend side of the support page: sends a message to user_feedback,
// answers the cooldown and reads back the device's messages. Holds no state;
// nothing it does throws.
class FeedbackService
{
public:
    static FeedbackService &instance();

    QCoro::Task<bool> submitFeedback(QString deviceId, QJsonObject deviceInfo, QString message, QString type,
                                     QString userName);
    QCoro::Task<FeedbackCooldown> checkCooldown(QString deviceId);
    // Newest first, at most 25; empty on any failure.
    QCoro::Task<QList<FeedbackItem>> getMyFeedback(QString deviceId);

    // The keys of the device description sent with a message, in order.
    static const QStringList &deviceInfoKeys();

    // The clock the cooldown is measured with; tests fix it.
    static void setClockForTesting(std::function<QDateTime()> clock);

private:
    FeedbackService() = default;
    static QString _feedbackEndpoint();
};
