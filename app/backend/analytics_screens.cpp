/*
 * Puts the ban page, the unban notice and the operators' message on the root navigator found from
 * the widget the caller passes. Without a navigator nothing is shown, and the message dialog
 * reports false.
 */
#include "backend/analytics_screens.h"

#include "backend/ban_screen.h"
#include "backend/device_message_dialogs.h"
#include "kit/app_dialogs.h"
#include "kit/app_navigator.h"

namespace {

AppNavigator *navigatorOf(QWidget *context)
{
    // The realtime channel hands over the root navigator itself.
    if (auto *navigator = qobject_cast<AppNavigator *>(context))
        return navigator;
    return context ? AppDialogs::rootNavigator(context) : nullptr;
}

} // namespace

void AnalyticsScreens::showBanScreen(QWidget *context, const QString &reason)
{
    // The page is created only once a navigator is found, so none is left without a place.
    if (AppNavigator *navigator = navigatorOf(context))
        navigator->replaceAll(new BanScreen(reason));
}

void AnalyticsScreens::showUnbanDialog(QWidget *context, const QString &message)
{
    if (AppNavigator *navigator = navigatorOf(context))
        navigator->openRoute(new UnbanDialog(message), UnbanDialog::routeOptions());
}

QCoro::Task<bool> AnalyticsScreens::showAdminDirectMessageDialog(QWidget *context, QJsonObject message)
{
    AppNavigator *navigator = navigatorOf(context);
    if (!navigator)
        co_return false;
    const std::shared_ptr<RouteResult> result =
        navigator->openRoute(new AdminMessageDialog(message), AdminMessageDialog::routeOptions())->result();
    // Suspends until the route ends; holding the shared result keeps it alive for that time. A
    // route that ends without a value counts as false.
    const std::optional<bool> confirmed = co_await AppNavigator::awaitRoute<bool>(result);
    co_return confirmed.value_or(false);
}
