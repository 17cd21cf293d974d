#include "services/remote_config_manager.h"

#include "platform/build_settings.h"
#include "platform/detached_task.h"
#include "platform/json_text.h"
#include "platform/platform_bridge.h"
#include "services/app_update_service.h"
#include "services/backend_http.h"
#include "services/json_number.h"
#include "services/remote_config_presenter.h"
#include "services/supabase_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

RemoteConfigPresenter *s_presenter = nullptr;

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isUndefined() || value.isNull() ? fallback : jsonValueAsText(value);
}

QCoro::Task<> openUrlIgnoringErrors(QString address)
{
    try {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("url"), address);
        co_await PlatformBridge::instance().invoke(QStringLiteral("openUrl"), arguments);
    } catch (const std::exception &) {
        // The address simply does not open.
    }
}

// A fallback document is taken as it stands: parts of the wrong kind show nothing.
bool isShowable(const QJsonObject &dialog)
{
    const QJsonValue cancellable = dialog.value(QStringLiteral("is_cancellable"));
    const QJsonValue features = dialog.value(QStringLiteral("features"));
    const QJsonValue buttons = dialog.value(QStringLiteral("buttons"));
    return (cancellable.isUndefined() || cancellable.isBool()) && (features.isUndefined() || features.isArray()) &&
           (buttons.isUndefined() || buttons.isArray());
}

} // namespace

void RemoteConfigManager::setPresenter(RemoteConfigPresenter *presenter)
{
    s_presenter = presenter;
}

void RemoteConfigManager::initializeAndCheck(QWidget *context)
{
    const QPointer<QWidget> target(context);
    QTimer::singleShot(0, context, [target] {
        if (target)
            startDetached(evaluate(target), "the remote configuration check");
    });
}

QCoro::Task<> RemoteConfigManager::evaluate(QWidget *context)
{
    const QPointer<QWidget> home(context);
    const std::optional<QJsonObject> config = co_await fetchConfig();
    if (!config || !home || !s_presenter || !s_presenter->isShown(home))
        co_return;

    const QString status = textOr(config->value(QStringLiteral("app_status")), QStringLiteral("active"));
    if (status == QLatin1String("maintenance") || status == QLatin1String("disabled")) {
        s_presenter->showBlockingScreen(home, *config);
        co_return;
    }

    const QJsonValue minimum = config->value(QStringLiteral("min_supported_version"));
    if (!minimum.isUndefined() && !minimum.isDouble())
        co_return; // a fallback document of the wrong shape shows nothing
    const qint64 minimumBuild = minimum.isUndefined() ? 1 : jsonTruncatedInteger(minimum);
    if (AppUpdateService::_installedBuildNumber < minimumBuild) {
        const QString updateUrl =
            textOr(config->value(QStringLiteral("update_url")), BuildSettings::defaultUpdateUrl());
        s_presenter->showBlockingScreen(home, updateRequiredConfig(updateUrl));
        co_return;
    }

    const QJsonValue dialogValue = config->value(QStringLiteral("dialog"));
    if (!dialogValue.isObject())
        co_return;
    const QJsonObject dialog = dialogValue.toObject();
    if (dialog.value(QStringLiteral("show_dialog")) != QJsonValue(true) || !isShowable(dialog))
        co_return;

    const bool showOnce = dialog.value(QStringLiteral("show_once")) == QJsonValue(true);
    const QString id = textOr(dialog.value(QStringLiteral("dialog_id")), QString());
    if (showOnce && !id.isEmpty()) {
        try {
            const std::optional<QString> seen =
                co_await PlatformBridge::instance().invokeAs<QString>(QStringLiteral("getSeenDialogId"));
            if (seen && *seen == id)
                co_return;
            QVariantMap arguments;
            arguments.insert(QStringLiteral("dialogId"), id);
            co_await PlatformBridge::instance().invoke(QStringLiteral("setSeenDialogId"), arguments);
        } catch (const std::exception &) {
            // Shown without being remembered.
        }
    }
    if (home && s_presenter->isShown(home))
        s_presenter->showDynamicDialog(home, dialog);
}

QCoro::Task<std::optional<QJsonObject>> RemoteConfigManager::fetchConfig()
{
    const QString url = SupabaseService::remoteConfigEndpoint() +
                        QStringLiteral("?id=eq.global_config&select=app_status,min_supported_version,update_url,"
                                       "dialog_config");
    const std::optional<QJsonValue> body = co_await SupabaseService::get(url);
    if (body) {
        if (std::optional<QJsonObject> row = normaliseRow(*body))
            co_return row;
    }
    co_return co_await fetchFallback();
}

std::optional<QJsonObject> RemoteConfigManager::normaliseRow(const QJsonValue &body)
{
    const QJsonArray rows = body.toArray();
    if (!body.isArray() || rows.isEmpty() || !rows.first().isObject())
        return std::nullopt;
    const QJsonObject row = rows.first().toObject();

    QJsonObject dialog;
    const QJsonValue dialogConfig = row.value(QStringLiteral("dialog_config"));
    if (dialogConfig.isObject()) {
        dialog = dialogConfig.toObject();
    } else if (dialogConfig.isString() && !dialogConfig.toString().isEmpty()) {
        const QJsonDocument decoded = QJsonDocument::fromJson(dialogConfig.toString().toUtf8());
        if (decoded.isObject())
            dialog = decoded.object();
    }

    const QJsonValue minimum = row.value(QStringLiteral("min_supported_version"));
    if (!minimum.isUndefined() && !minimum.isNull() && !minimum.isDouble())
        return std::nullopt;

    QJsonObject config;
    config.insert(QStringLiteral("app_status"), textOr(row.value(QStringLiteral("app_status")), QStringLiteral("active")));
    config.insert(QStringLiteral("min_supported_version"), minimum.isDouble() ? jsonTruncatedInteger(minimum) : 1);
    config.insert(QStringLiteral("update_url"),
                  textOr(row.value(QStringLiteral("update_url")), BuildSettings::defaultUpdateUrl()));
    config.insert(QStringLiteral("dialog"), dialog);
    return config;
}

QCoro::Task<std::optional<QJsonObject>> RemoteConfigManager::fetchFallback()
{
    const QString base = BuildSettings::fallbackConfigUrl();
    if (base.isEmpty())
        co_return std::nullopt;
    BackendHttpRequest request;
    request.url = QUrl(base + QStringLiteral("?t=") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    request.connectLimit = std::chrono::milliseconds(4000);
    // Only the connection is bounded; the rest may take its time.
    request.headLimit = std::chrono::hours(24);
    request.stallLimit = std::chrono::hours(24);
    const BackendHttpReply reply = co_await BackendHttp::send(request);
    if (reply.status != 200)
        co_return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(reply.body);
    if (decoder.hasError())
        co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        co_return std::nullopt;
    co_return document.object();
}

QJsonObject RemoteConfigManager::updateRequiredConfig(const QString &updateUrl)
{
    QJsonObject button{{QStringLiteral("text"), QStringLiteral("تحديث الآن")},
                       {QStringLiteral("action"), QStringLiteral("open_url")},
                       {QStringLiteral("url"), updateUrl},
                       {QStringLiteral("background_color"), QStringLiteral("#7C3AED")},
                       {QStringLiteral("text_color"), QStringLiteral("#FFFFFF")}};
    QJsonObject dialog{{QStringLiteral("title"), QStringLiteral("تحديث إجباري متوفر")},
                       {QStringLiteral("message"), QStringLiteral("يرجى تحديث التطبيق إلى الإصدار الأحدث لمتابعة "
                                                                  "الاستخدام.")},
                       {QStringLiteral("background_color"), QStringLiteral("#0F172A")},
                       {QStringLiteral("title_color"), QStringLiteral("#FFFFFF")},
                       {QStringLiteral("message_color"), QStringLiteral("#CBD5E1")},
                       {QStringLiteral("buttons"), QJsonArray{button}}};
    return QJsonObject{{QStringLiteral("app_status"), QStringLiteral("update_required")},
                       {QStringLiteral("update_url"), updateUrl},
                       {QStringLiteral("dialog"), dialog}};
}

QColor RemoteConfigManager::_parseColor(const QJsonValue &value, const QColor &fallback)
{
    if (!value.isString() || value.toString().isEmpty())
        return fallback;
    QString text = value.toString().remove(QLatin1Char('#')).trimmed();
    if (text.size() == 6)
        text.prepend(QStringLiteral("FF"));
    bool ok = false;
    const quint64 number = text.toULongLong(&ok, 16);
    if (!ok)
        return fallback;
    return QColor::fromRgba(static_cast<QRgb>(number & 0xFFFFFFFFu));
}

std::optional<QString> RemoteConfigManager::_parseIcon(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    static const QHash<QString, QString> glyphs{
        {QStringLiteral("bolt_rounded"), QStringLiteral("bolt")},
        {QStringLiteral("auto_fix_high_rounded"), QStringLiteral("auto_fix_high")},
        {QStringLiteral("verified_rounded"), QStringLiteral("verified")},
        {QStringLiteral("rocket_launch_rounded"), QStringLiteral("rocket_launch")},
        {QStringLiteral("auto_awesome_rounded"), QStringLiteral("auto_awesome")},
        {QStringLiteral("notifications_active_rounded"), QStringLiteral("notifications_active")},
        {QStringLiteral("warning_amber_rounded"), QStringLiteral("warning_amber")},
        {QStringLiteral("info_outline_rounded"), QStringLiteral("info_outline")},
        {QStringLiteral("update_rounded"), QStringLiteral("system_update")},
        {QStringLiteral("star_rounded"), QStringLiteral("star")},
    };
    return glyphs.value(value.toString(), QStringLiteral("auto_awesome"));
}

void RemoteConfigManager::_openUrl(const QString &address)
{
    startDetached(openUrlIgnoringErrors(address), "opening a configured address");
}
