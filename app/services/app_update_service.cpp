#include "services/app_update_service.h"

#include "kit/app_navigator.h"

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
