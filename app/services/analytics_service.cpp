#include "services/analytics_service.h"

#include "platform/build_settings.h"
#include "platform/detached_task.h"
#include "platform/platform_bridge.h"
#include "services/analytics_presenter.h"
#include "services/app_update_service.h"
#include "services/backend_http.h"
#include "services/backend_values.h"
#include "services/fcm_notification_service.h"
#include "services/platform_stats.h"
#include "services/supabase_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <QWidget>

using namespace BackendValues;

namespace {

const QString kDefaultBanReason = QStringLiteral("تم حظر هذا الجهاز من استخدام التطبيق");
const QString kUnknown = QStringLiteral("غير محدد");

struct State
{
    bool isTrackingHeartbeat = false;
    QString currentDeviceId;
    // The totals go out only once this process has read the row; until then
    // they hold only the downloads counted here, added on top of the row when
    // it is read (else one failed read would reset 40 downloads to 1).
    bool rowMerged = false;
    qint64 totalDownloads = 0;
    double totalDownloadedMb = 0;
    QString favoritePlatform = kUnknown;
    QString avgDownloadSpeed = QStringLiteral("-- MB/s");
    PlatformStats platformCounts;
    QSet<QString> handledAdminMessageKeys;
    bool banScreenShown = false;
    AnalyticsPresenter *presenter = nullptr;
};

State &state()
{
    static State s;
    return s;
}

// Clears the heartbeat's flag on every way out.
struct HeartbeatFlag
{
    HeartbeatFlag() { state().isTrackingHeartbeat = true; }
    ~HeartbeatFlag() { state().isTrackingHeartbeat = false; }
    HeartbeatFlag(const HeartbeatFlag &) = delete;
    HeartbeatFlag &operator=(const HeartbeatFlag &) = delete;
};

QString deviceRowAddress(const QString &id, const QString &select = {})
{
    QString address = SupabaseService::restBaseUrl() + QStringLiteral("/devices?id=eq.")
        + SupabaseService::encodeComponent(id.trimmed());
    if (!select.isEmpty())
        address += QStringLiteral("&select=") + select;
    return address;
}

// The device information and its id; none without a map or an id.
struct Device
{
    QJsonObject info;
    QString id;
};

QCoro::Task<std::optional<Device>> device()
{
    const QVariant reply = co_await PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo"));
    if (reply.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    Device found{QJsonObject::fromVariantMap(reply.toMap()), QString()};
    found.id = textOr(found.info.value(QStringLiteral("id")));
    if (found.id.isEmpty())
        co_return std::nullopt;
    co_return found;
}

// The first element of a GET's list as the row; none for no list or an empty one.
std::optional<QJsonObject> firstRow(const std::optional<QJsonValue> &reply)
{
    if (!reply || !reply->isArray() || reply->toArray().isEmpty() || !reply->toArray().first().isObject())
        return std::nullopt;
    return reply->toArray().first().toObject();
}

// A read of the row: a list, empty (no row yet) or starting with the row.
bool isRowList(const std::optional<QJsonValue> &reply)
{
    return reply && reply->isArray() && (reply->toArray().isEmpty() || reply->toArray().first().isObject());
}

void setDedicationFrom(const QJsonObject &row)
{
    AnalyticsService::vipDedicationNotifier().set(VipDedication{
        {QStringLiteral("type"), textOr(row.value(QStringLiteral("vip_dedication_type")), QStringLiteral("none"))},
        {QStringLiteral("name"), textOr(row.value(QStringLiteral("vip_dedication_name")))},
        {QStringLiteral("customTitle"), textOr(row.value(QStringLiteral("vip_custom_title")))},
    });
}

// Brings the row's totals into the running totals: the first read adds what
// this process counted before it; later reads raise by maximum.
void mergeTotals(const QJsonObject &row, bool takeTexts)
{
    State &s = state();
    const qint64 rowDownloads = truncatedInteger(row.value(QStringLiteral("total_downloads"))).value_or(0);
    const double rowMb = real(row.value(QStringLiteral("total_downloaded_mb"))).value_or(0);
    const QJsonValue stats = row.value(QStringLiteral("platform_stats"));
    const bool countedBefore = !s.rowMerged && s.totalDownloads > 0;
    if (!s.rowMerged) {
        s.totalDownloads += rowDownloads;
        s.totalDownloadedMb += rowMb;
        if (!isMissing(stats))
            s.platformCounts.mergeSum(stats);
        s.rowMerged = true;
    } else {
        s.totalDownloads = std::max(s.totalDownloads, rowDownloads);
        s.totalDownloadedMb = std::max(s.totalDownloadedMb, rowMb);
        if (!isMissing(stats))
            s.platformCounts.mergeMaximum(stats);
    }
    if (!takeTexts)
        return;
    if (countedBefore) {
        // The row's texts are older than the downloads counted here.
        s.favoritePlatform = s.platformCounts.favouriteText(QStringLiteral("Other"));
        return;
    }
    if (const auto favourite = text(row.value(QStringLiteral("favorite_platform"))))
        s.favoritePlatform = *favourite;
    if (const auto speed = text(row.value(QStringLiteral("avg_download_speed"))))
        s.avgDownloadSpeed = *speed;
}

void addTotals(JsonBody &body)
{
    const State &s = state();
    body.add(QStringLiteral("total_downloads"), QJsonValue(s.totalDownloads))
        .add(QStringLiteral("total_downloaded_mb"), QJsonValue(s.totalDownloadedMb))
        .add(QStringLiteral("favorite_platform"), s.favoritePlatform)
        .add(QStringLiteral("avg_download_speed"), s.avgDownloadSpeed)
        .add(QStringLiteral("platform_stats"), s.platformCounts.toJson());
}

JsonBody deviceRecord(const QJsonObject &info, const QString &id, const QString &stamp,
                      const std::optional<QString> &firstInstalledAt, qint64 launchCount, const IpLocation &location)
{
    const auto infoText = [&info](const char *key, const QString &fallback = {}) {
        return textOr(info.value(QLatin1String(key)), fallback);
    };
    const auto infoInteger = [&info](const char *key, qint64 fallback) {
        return truncatedInteger(info.value(QLatin1String(key))).value_or(fallback);
    };
    JsonBody record;
    record.add(QStringLiteral("id"), id)
        .add(QStringLiteral("brand"), infoText("brand"))
        .add(QStringLiteral("device_name"), infoText("deviceName"))
        .add(QStringLiteral("model_code"), infoText("modelCode"))
        .add(QStringLiteral("android_version"), infoText("version"))
        .add(QStringLiteral("last_seen_at"), stamp);
    if (firstInstalledAt)
        record.add(QStringLiteral("first_installed_at"), *firstInstalledAt);
    record.add(QStringLiteral("soc_name"), infoText("socName", QStringLiteral("معالج قياسي")))
        .add(QStringLiteral("total_ram"), infoText("totalRam", QStringLiteral("غير معروف")))
        .add(QStringLiteral("total_storage"), infoText("totalStorage", QStringLiteral("غير معروف")))
        .add(QStringLiteral("free_storage_gb"), infoText("freeStorage", kUnknown))
        .add(QStringLiteral("battery_level"), QJsonValue(infoInteger("batteryLevel", 100)))
        .add(QStringLiteral("is_battery_saving"), info.value(QStringLiteral("isBatterySaving")) == QJsonValue(true))
        .add(QStringLiteral("network_type"), infoText("networkType", QStringLiteral("غير معروف")))
        .add(QStringLiteral("carrier_name"), infoText("carrierName", kUnknown))
        .add(QStringLiteral("system_locale"), infoText("systemLocale", kUnknown))
        .add(QStringLiteral("timezone"), infoText("timezone", kUnknown))
        .add(QStringLiteral("is_quick_service_active"),
             info.value(QStringLiteral("isQuickService")) != QJsonValue(false))
        .add(QStringLiteral("is_tile_added"), info.value(QStringLiteral("isTileAdded")) == QJsonValue(true))
        .add(QStringLiteral("last_quick_download_title"), infoText("lastQuickDownloadTitle"))
        .add(QStringLiteral("fcm_token"), QJsonValue(QJsonValue::Null))
        .add(QStringLiteral("app_version"), QStringLiteral("v") + AppUpdateService::_installedPackageVersion)
        .add(QStringLiteral("cpu_architecture"), infoText("cpuArchitecture", QStringLiteral("arm64-v8a")))
        .add(QStringLiteral("launch_count"), QJsonValue(launchCount))
        .add(QStringLiteral("quick_downloads_count"), QJsonValue(infoInteger("quickDownloadsCount", 0)))
        .add(QStringLiteral("in_app_downloads_count"), QJsonValue(infoInteger("inAppDownloadsCount", 0)))
        .add(QStringLiteral("last_quick_download_at"), infoText("lastQuickDownloadAt", QStringLiteral("لم يُستخدم بعد")));
    if (state().rowMerged)
        addTotals(record);
    if (!location.country.isEmpty() && location.country != kUnknown) {
        record.add(QStringLiteral("country_name"), location.country)
            .add(QStringLiteral("country_code"), location.countryCode)
            .add(QStringLiteral("city"), location.city);
    }
    return record;
}

JsonBody statsUpdate(const QJsonObject &info, const QString &stamp)
{
    const State &s = state();
    JsonBody update;
    if (s.rowMerged) {
        addTotals(update);
    } else {
        update.add(QStringLiteral("avg_download_speed"), s.avgDownloadSpeed);
    }
    update.add(QStringLiteral("battery_level"),
               QJsonValue(truncatedInteger(info.value(QStringLiteral("batteryLevel"))).value_or(100)))
        .add(QStringLiteral("is_battery_saving"), info.value(QStringLiteral("isBatterySaving")) == QJsonValue(true))
        .add(QStringLiteral("free_storage_gb"), textOr(info.value(QStringLiteral("freeStorage")), kUnknown))
        .add(QStringLiteral("network_type"), textOr(info.value(QStringLiteral("networkType")), QStringLiteral("غير معروف")))
        .add(QStringLiteral("carrier_name"), textOr(info.value(QStringLiteral("carrierName")), kUnknown))
        .add(QStringLiteral("last_seen_at"), stamp);
    return update;
}

bool isContextShown(const QPointer<QWidget> &context)
{
    return !context.isNull();
}

void showBanScreen(const QPointer<QWidget> &context, const QString &reason)
{
    // Local state, the row and the realtime channel may each ask for it.
    State &s = state();
    if (!isContextShown(context) || s.banScreenShown || !s.presenter)
        return;
    s.banScreenShown = true;
    s.presenter->showBanScreen(context, reason);
}

QCoro::Task<> setLocalBanStatus(bool isBanned, QString reason)
{
    QVariantMap arguments{{QStringLiteral("isBanned"), isBanned}, {QStringLiteral("banReason"), reason}};
    co_await PlatformBridge::instance().invoke(QStringLiteral("setLocalBanStatus"), std::move(arguments));
}

QString banReasonOf(const QJsonObject &row)
{
    return textOr(row.value(QStringLiteral("ban_reason")), kDefaultBanReason);
}

QString messageKey(const QJsonObject &message)
{
    const QString id = textOr(message.value(QStringLiteral("id")));
    if (!id.isEmpty())
        return id;
    return textOr(message.value(QStringLiteral("sent_at")), QStringLiteral("null")) + QLatin1Char('_')
        + textOr(message.value(QStringLiteral("message")), QStringLiteral("null"));
}

bool isSameMessage(const QJsonObject &candidate, const QJsonObject &shown)
{
    const QString shownId = textOr(shown.value(QStringLiteral("id")));
    if (!shownId.isEmpty() && textOr(candidate.value(QStringLiteral("id"))) == shownId)
        return true;
    return candidate.value(QStringLiteral("sent_at")) == shown.value(QStringLiteral("sent_at"))
        && candidate.value(QStringLiteral("message")) == shown.value(QStringLiteral("message"));
}

QCoro::Task<> clearUnbanMessageOnServer(QString deviceId)
{
    JsonBody body;
    body.add(QStringLiteral("unban_message"), QJsonValue(QJsonValue::Null));
    co_await SupabaseService::patch(deviceRowAddress(deviceId), std::move(body));
}

// Marks the shown message read in the row as it is now, so a message the
// operators sent while the dialog was open is kept.
QCoro::Task<> markAdminMessageAsRead(QString deviceId, QJsonObject shown)
{
    const std::optional<QJsonObject> row =
        firstRow(co_await SupabaseService::get(deviceRowAddress(deviceId, QStringLiteral("admin_message"))));
    if (!row)
        co_return;
    const auto messages = AnalyticsService::_adminMessagesFrom(row->value(QStringLiteral("admin_message")));
    if (!messages)
        co_return;
    const QString stamp = AnalyticsService::_getTurkeyTimestamp();
    QJsonArray marked;
    bool found = false;
    for (QJsonObject copy : *messages) {
        if (isSameMessage(copy, shown)) {
            copy.insert(QStringLiteral("is_read"), true);
            copy.insert(QStringLiteral("read_at"), stamp);
            found = true;
        }
        marked.append(copy);
    }
    if (!found)
        co_return;
    JsonBody body;
    body.add(QStringLiteral("admin_message"), marked);
    co_await SupabaseService::patch(SupabaseService::devicesEndpoint() + QStringLiteral("?id=eq.")
                                        + SupabaseService::encodeComponent(deviceId.trimmed()),
                                    std::move(body));
}

QCoro::Task<> showAdminMessage(QPointer<QWidget> context, QString deviceId, QJsonObject message)
{
    AnalyticsPresenter *presenter = state().presenter;
    if (!presenter || !isContextShown(context))
        co_return;
    const bool confirmed = co_await presenter->showAdminDirectMessageDialog(context, message);
    if (confirmed)
        startDetached(markAdminMessageAsRead(deviceId, message), "marking an operator message read");
}

QCoro::Task<> processDeviceAdminMessages(QPointer<QWidget> context, QString deviceId, QJsonValue raw,
                                         bool notifySystem)
{
    const auto messages = AnalyticsService::_adminMessagesFrom(raw);
    if (!messages)
        co_return;
    const QJsonObject *first = nullptr;
    for (const QJsonObject &message : *messages) {
        if (message.value(QStringLiteral("is_read")) != QJsonValue(true)
            && !textOr(message.value(QStringLiteral("message"))).trimmed().isEmpty()) {
            first = &message;
            break;
        }
    }
    if (!first)
        co_return;
    const QJsonObject message = *first;
    const QString key = messageKey(message);
    if (state().handledAdminMessageKeys.contains(key))
        co_return;
    state().handledAdminMessageKeys.insert(key);
    if (notifySystem) {
        QString title = textOr(message.value(QStringLiteral("title"))).trimmed();
        if (title.isEmpty())
            title = QStringLiteral("رسالة جديدة من الإدارة");
        co_await FcmNotificationService::instance().showSystemNotification(
            textOr(message.value(QStringLiteral("message"))).trimmed(), title);
    }
    if (isContextShown(context))
        startDetached(showAdminMessage(context, deviceId, message), "the operator message dialog");
}

// The city of a located answer: an Istanbul district gives way to its region.
QString cityOf(const QString &city, const QString &region)
{
    static const QSet<QString> istanbulDistricts{
        QStringLiteral("şişli"),  QStringLiteral("sisli"),   QStringLiteral("gayrettepe"), QStringLiteral("levent"),
        QStringLiteral("mecidiyeköy"), QStringLiteral("umraniye"), QStringLiteral("ümraniye"),
    };
    if (istanbulDistricts.contains(city.trimmed().toLower()) && !region.isEmpty()
        && region.toLower() != QLatin1String("istanbul"))
        return region;
    if (!city.isEmpty())
        return city;
    if (!region.isEmpty())
        return region;
    return kUnknown;
}

} // namespace

Observable<VipDedication> &AnalyticsService::vipDedicationNotifier()
{
    static Observable<VipDedication> notifier(VipDedication{
        {QStringLiteral("type"), QStringLiteral("none")},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("customTitle"), QString()},
    });
    return notifier;
}

void AnalyticsService::setPresenter(AnalyticsPresenter *presenter)
{
    state().presenter = presenter;
}

QString AnalyticsService::_getTurkeyTimestamp()
{
    return QDateTime::currentDateTimeUtc().addSecs(10800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QList<QJsonObject>> AnalyticsService::_adminMessagesFrom(const QJsonValue &raw)
{
    QJsonValue value = raw;
    if (value.isString()) {
        if (value.toString().trimmed().isEmpty())
            return QList<QJsonObject>{};
        // A text that is not JSON: an array of the one parsed value fails below.
        const std::optional<QJsonValue> parsed = SupabaseService::_tryDecodeJson(value.toString().toUtf8());
        if (!parsed)
            return std::nullopt;
        value = *parsed;
    }
    QList<QJsonObject> messages;
    if (value.isObject()) {
        messages.append(value.toObject());
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isObject())
                return std::nullopt;
            messages.append(element.toObject());
        }
    }
    return messages;
}

std::optional<IpLocation> AnalyticsService::_locationFromService(const QJsonObject &answer)
{
    const auto first = [&answer](std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            if (const auto value = text(answer.value(QLatin1String(key))))
                return value->left(100); // the plain-http service may be rewritten on the way
        }
        return QString();
    };
    QString country = first({"country", "country_name", "countryName"});
    QString code = first({"country_code", "countryCode"});
    const QString city = first({"city", "cityName"});
    const QString region = first({"region", "regionName", "region_name"});
    if (country == QLatin1String("TR") || code == QLatin1String("TR") || country.toLower() == QLatin1String("turkey")) {
        country = QStringLiteral("Turkey");
        code = QStringLiteral("TR");
    }
    if (country.isEmpty() || country == kUnknown)
        return std::nullopt;
    return IpLocation{country, code, cityOf(city, region)};
}

QCoro::Task<IpLocation> AnalyticsService::_fetchIpLocation()
{
    static const char *const paths[] = {"/json", "/", "/json/?fields=status,country,countryCode,regionName,city",
                                        "/json/"};
    for (int service = 1; service <= 4; ++service) {
        QString base = BuildSettings::ipService(service);
        if (base.isEmpty())
            continue;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        BackendHttpRequest request;
        request.url = QUrl(base + QLatin1String(paths[service - 1]), QUrl::StrictMode);
        request.connectLimit = std::chrono::seconds(4);
        request.headLimit = std::chrono::seconds(4);
        request.plainHttpAllowed = service == 3; // this service offers no https
        const BackendHttpReply reply = co_await BackendHttp::send(std::move(request));
        if (reply.status != 200)
            continue;
        const std::optional<QJsonValue> answer = SupabaseService::_tryDecodeJson(reply.body);
        if (!answer || !answer->isObject())
            continue;
        if (const auto location = _locationFromService(answer->toObject()))
            co_return *location;
    }
    co_return IpLocation{kUnknown, QString(), kUnknown};
}

QString AnalyticsService::_detectPlatformFromUrl(const QString &link)
{
    const QString lower = link.toLower();
    const QString host = QUrl::fromUserInput(link.trimmed()).host().toLower();
    const auto onDomain = [&host](const char *domain) {
        const QLatin1String d(domain);
        return host == d || host.endsWith(QLatin1Char('.') + d);
    };
    const auto contains = [&lower](const char *text) { return lower.contains(QLatin1String(text)); };
    if (onDomain("tiktok.com") || contains("douyin"))
        return QStringLiteral("TikTok");
    if (onDomain("instagram.com") || onDomain("instagr.am"))
        return QStringLiteral("Instagram");
    if (onDomain("youtube.com") || onDomain("youtu.be"))
        return QStringLiteral("YouTube");
    if (onDomain("facebook.com") || onDomain("fb.watch") || onDomain("fb.com"))
        return QStringLiteral("Facebook");
    if (onDomain("x.com") || onDomain("twitter.com"))
        return QStringLiteral("X / Twitter");
    if (contains("telegram") || onDomain("t.me"))
        return QStringLiteral("Telegram");
    if (onDomain("snapchat.com"))
        return QStringLiteral("Snapchat");
    if (contains("pinterest.") || onDomain("pin.it") || onDomain("pinimg.com"))
        return QStringLiteral("Pinterest");
    if (onDomain("t.co"))
        return QStringLiteral("X / Twitter");
    return QStringLiteral("Other");
}

QCoro::Task<> AnalyticsService::recordDownloadEvent(QString speedLabel, QString link, double sizeMb)
{
    const std::optional<Device> found = co_await device();
    if (!found)
        co_return;
    const QJsonObject &info = found->info;
    const QString &id = found->id;
    const std::optional<QJsonValue> reply = co_await SupabaseService::get(
        deviceRowAddress(id, QStringLiteral("total_downloads,total_downloaded_mb,platform_stats")));
    if (isRowList(reply))
        mergeTotals(firstRow(reply).value_or(QJsonObject()), false);

    State &s = state();
    s.totalDownloads += 1;
    s.totalDownloadedMb += sizeMb;
    s.avgDownloadSpeed = speedLabel;
    const QString platform = _detectPlatformFromUrl(link);
    s.platformCounts.add(platform, 1);
    s.favoritePlatform = s.platformCounts.favouriteText(platform);

    co_await SupabaseService::patch(deviceRowAddress(id), statsUpdate(info, _getTurkeyTimestamp()));
}

QCoro::Task<> AnalyticsService::trackDeviceHeartbeat(QWidget *contextWidget)
{
    const QPointer<QWidget> context(contextWidget);
    try {
        const QVariant local = co_await PlatformBridge::instance().invoke(QStringLiteral("getLocalBanStatus"));
        const QVariantMap status = local.toMap();
        if (status.value(QStringLiteral("isBanned")) == QVariant(true)) {
            const QString reason = platformValueAsText(status.value(QStringLiteral("banReason")));
            showBanScreen(context, reason.isEmpty() ? kDefaultBanReason : reason);
        }
    } catch (const std::exception &) {
        // The stored status could not be read: the server's row decides.
    }

    State &s = state();
    if (s.isTrackingHeartbeat)
        co_return;
    const HeartbeatFlag flag;

    const std::optional<Device> found = co_await device();
    if (!found)
        co_return;
    const QJsonObject &info = found->info;
    const QString &id = found->id;
    AppUpdateService::instance().setRealtimeDeviceId(id);
    s.currentDeviceId = id.trimmed();

    const std::optional<QJsonValue> reply = co_await SupabaseService::get(deviceRowAddress(
        id, QStringLiteral("is_banned,ban_reason,unban_message,total_downloads,total_downloaded_mb,"
                           "saved_statuses_count,first_installed_at,favorite_platform,avg_download_speed,"
                           "platform_stats,admin_message,vip_dedication_type,vip_dedication_name,"
                           "vip_custom_title")));
    std::optional<QString> firstInstalledAt;
    const bool rowRead = isRowList(reply);
    if (const std::optional<QJsonObject> row = firstRow(reply)) {
        firstInstalledAt = text(row->value(QStringLiteral("first_installed_at")));
        setDedicationFrom(*row);
        mergeTotals(*row, true);
        if (isTrueOrTrueText(row->value(QStringLiteral("is_banned")))) {
            const QString reason = banReasonOf(*row);
            co_await setLocalBanStatus(true, reason);
            showBanScreen(context, reason);
            co_return;
        }
        co_await setLocalBanStatus(false, QString());
        const QString unban = textOr(row->value(QStringLiteral("unban_message"))).trimmed();
        if (!unban.isEmpty() && isContextShown(context) && s.presenter) {
            s.presenter->showUnbanDialog(context, unban);
            startDetached(clearUnbanMessageOnServer(id), "clearing the unban message");
        }
        const QJsonValue messages = row->value(QStringLiteral("admin_message"));
        if (!isMissing(messages) && isContextShown(context))
            startDetached(processDeviceAdminMessages(context, id, messages, false), "the operator messages");
    } else if (rowRead) {
        mergeTotals(QJsonObject(), false); // no row yet: the totals start here
    } else if (reply && reply->isArray()) {
        co_return; // a list whose first element is no row
    }

    const qint64 launchCount = truncatedInteger(info.value(QStringLiteral("launchCount"))).value_or(1);
    const IpLocation location = co_await _fetchIpLocation();
    const QString stamp = _getTurkeyTimestamp();
    if (rowRead && !firstInstalledAt)
        firstInstalledAt = stamp;
    co_await SupabaseService::post(SupabaseService::restBaseUrl() + QStringLiteral("/devices?on_conflict=id"),
                                   deviceRecord(info, id, stamp, firstInstalledAt, launchCount, location));
}

QCoro::Task<> AnalyticsService::handleRealtimeDeviceRecord(QJsonObject record, QWidget *contextWidget)
{
    const QPointer<QWidget> context(contextWidget);
    const QString id = textOr(record.value(QStringLiteral("id"))).trimmed();
    if (state().currentDeviceId.isEmpty() || state().currentDeviceId != id)
        co_return;
    setDedicationFrom(record);
    if (isTrueOrTrueText(record.value(QStringLiteral("is_banned")))) {
        const QString reason = banReasonOf(record);
        co_await setLocalBanStatus(true, reason);
        showBanScreen(context, reason);
        co_return;
    }
    const QJsonValue messages = record.value(QStringLiteral("admin_message"));
    if (!isMissing(messages))
        co_await processDeviceAdminMessages(context, id, messages, true);
}

AnalyticsService::Totals AnalyticsService::totals()
{
    const State &s = state();
    return {s.totalDownloads, s.totalDownloadedMb, s.favoritePlatform, s.avgDownloadSpeed};
}

void AnalyticsService::resetForTesting()
{
    AnalyticsPresenter *presenter = state().presenter;
    state() = State();
    state().presenter = presenter;
    vipDedicationNotifier().set(VipDedication{
        {QStringLiteral("type"), QStringLiteral("none")},
        {QStringLiteral("name"), QString()},
        {QStringLiteral("customTitle"), QString()},
    });
}
