#pragma once

#include "services/observable.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class AnalyticsPresenter;
class QWidget;

// A dedication for this device: "type", "name" and "customTitle".
using VipDedication = QMap<QString, QString>;

// Where the IP services place this computer.
struct IpLocation
{
    QString country;
    QString countryCode;
    QString city;
};

// This installation's row in the backend table `devices`: the heartbeat that
// reads it (ban, unban notice, operator messages, dedication) and upserts the
// device record, the download statistics, and the row's realtime changes.
// Process-wide state; nothing throws to the callers.
class AnalyticsService
{
public:
    AnalyticsService() = delete;

    // Counts one download of sizeMb megabytes from link. speedLabel is the
    // speed text ("4.2 MB/s", or "صور TikTok" for a photo post).
    static QCoro::Task<> recordDownloadEvent(QString speedLabel, QString link, double sizeMb);

    // The device heartbeat, started by the screen in context without waiting.
    static QCoro::Task<> trackDeviceHeartbeat(QWidget *context);

    // A changed row of `devices` from the realtime channel.
    static QCoro::Task<> handleRealtimeDeviceRecord(QJsonObject record, QWidget *context);

    // The backend's dedication for this device; "type" "none" until it names one.
    static Observable<VipDedication> &vipDedicationNotifier();

    // The screens' side, installed by the shell.
    static void setPresenter(AnalyticsPresenter *presenter);

    static QString _detectPlatformFromUrl(const QString &link);
    // Now in UTC+3, "yyyy-MM-dd HH:mm:ss".
    static QString _getTurkeyTimestamp();
    static QCoro::Task<IpLocation> _fetchIpLocation();
    // One IP service's answer, or none when it places the computer nowhere.
    static std::optional<IpLocation> _locationFromService(const QJsonObject &answer);
    // The operators' messages of a row value (a list, an object or the JSON
    // text of either); none when an element is not an object.
    static std::optional<QList<QJsonObject>> _adminMessagesFrom(const QJsonValue &raw);

    // The running totals as they stand (for the statistics tests).
    struct Totals
    {
        qint64 downloads;
        double megabytes;
        QString favoritePlatform;
        QString avgDownloadSpeed;
    };
    static Totals totals();

    static void resetForTesting();
};
