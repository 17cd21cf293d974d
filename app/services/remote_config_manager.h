#pragma once

#include <QCoroTask>
#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class QWidget;
class RemoteConfigPresenter;

// Remote configuration from the backend, fetched once per start: a blocking
// screen (maintenance, disabled, a build below the minimum) or one
// server-defined dialog. The row "global_config" of app_remote_config comes
// first, the hosted fallback document second.
class RemoteConfigManager
{
public:
    RemoteConfigManager() = delete;

    static void setPresenter(RemoteConfigPresenter *presenter);

    // Schedules the evaluation for after the next frame and returns at once.
    static void initializeAndCheck(QWidget *context);
    // The evaluation itself: fetch, then at most one display on context.
    static QCoro::Task<> evaluate(QWidget *context);

    // {app_status, min_supported_version, update_url, dialog} from the row,
    // else the fallback document as it stands, else none. Never fails.
    static QCoro::Task<std::optional<QJsonObject>> fetchConfig();
    // The row's normalised configuration; none when the row has the wrong shape.
    static std::optional<QJsonObject> normaliseRow(const QJsonValue &body);
    // The configuration the app builds when the installed build is too old.
    static QJsonObject updateRequiredConfig(const QString &updateUrl);

    // "#RRGGBB", "RRGGBB" or "AARRGGBB" to a colour, else fallback.
    static QColor _parseColor(const QJsonValue &value, const QColor &fallback);
    // The icon font's glyph name for an icon name: sparkles for an unknown
    // text, none for a value that is not text.
    static std::optional<QString> _parseIcon(const QJsonValue &value);
    // Asks the bridge to open address; not awaited, errors ignored.
    static void _openUrl(const QString &address);

    static inline const QString kMaintenanceTitle = QStringLiteral("التطبيق تحت الصيانة");
    static inline const QString kMaintenanceMessage =
        QStringLiteral("نعمل حالياً على تحسين وتحديث الخدمات، يرجى العودة لاحقاً.");

private:
    static QCoro::Task<std::optional<QJsonObject>> fetchFallback();
};
