#include "services/app_update_service.h"

#include "kit/app_navigator.h"
#include "services/update_dialog_presenter.h"

namespace {

AppUpdateService *&replacement()
{
    static AppUpdateService *service = nullptr;
    return service;
}

UpdateDialogPresenter *&presenter()
{
    static UpdateDialogPresenter *installed = nullptr;
    return installed;
}

} // namespace

AppUpdateService &AppUpdateService::instance()
{
    if (AppUpdateService *service = replacement())
        return *service;
    static AppUpdateService service;
    return service;
}

void AppUpdateService::setInstanceForTesting(AppUpdateService *service)
{
    replacement() = service;
}

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdate()
{
    co_await initInstalledVersion();
    co_return AppUpdateCheckResult{};
}

void AppUpdateService::showUpdateDialog(QWidget *context, const AppVersionInfo &info, bool forced)
{
    if (UpdateDialogPresenter *shown = presenter())
        shown->showUpdateDialog(context, info, forced);
}

void AppUpdateService::setUpdateDialogPresenter(UpdateDialogPresenter *installed)
{
    presenter() = installed;
}

Observable<QString> &AppUpdateService::versionNotifier()
{
    static Observable<QString> notifier(InstalledVersion::kDefaultVersion);
    return notifier;
}

QCoro::Task<> AppUpdateService::checkAndShowUpdate(QWidget *context)
{
    Q_UNUSED(context);
    co_return;
}

QPointer<AppNavigator> &AppUpdateService::navigatorKey()
{
    static QPointer<AppNavigator> navigator;
    return navigator;
}

QCoro::Task<> AppUpdateService::initInstalledVersion()
{
    if (InstalledVersion::readOnce())
        versionNotifier().set(_installedPackageVersion);
    co_return;
}

void AppUpdateService::resetForTesting()
{
    InstalledVersion::resetForTesting();
    versionNotifier().set(InstalledVersion::kDefaultVersion);
}

void AppUpdateService::setRealtimeDeviceId(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (!trimmed.isEmpty())
        m_realtimeDeviceId = trimmed;
}
