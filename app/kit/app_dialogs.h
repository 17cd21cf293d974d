#pragma once

#include "kit/app_navigator.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The optional parts of a dialog opened through AppDialogs::show.
struct AppDialogOptions
{
    QList<QWidget *> actions; // laid out by AppActionBar; none: no bar
    bool isDanger = false;
    int maxWidth = 440;
    bool showCloseButton = true;
    QString subtitle;
};

// Opens AppGlassDialog modally on the root navigator: over a barrier of black
// at 75% that closes the dialog when clicked, with what lies behind blurred.
class AppDialogs
{
public:
    AppDialogs() = delete;

    // The value the dialog was closed with (AppDialogs::close), none when it
    // was closed by its close button, the barrier or back. The dialog owns
    // content and the actions. Without a navigator above context nothing is
    // shown and the answer is none.
    template<typename T>
    static QCoro::Task<std::optional<T>> show(QWidget *context, QWidget *content, const QString &icon,
                                              const QString &title, AppDialogOptions options = {})
    {
        return AppNavigator::awaitRoute<T>(open(context, content, icon, title, std::move(options)));
    }

    // The danger dialog with the message and two actions, "إلغاء" and
    // confirmLabel: true only when the confirm button closed it.
    static QCoro::Task<bool> showConfirm(QWidget *context, QString confirmLabel, QString icon, QString message,
                                         QString title);

    // Closes the dialog that holds widget (an action, the content) with value;
    // false when widget lies on no open dialog.
    template<typename T>
    static bool close(QWidget *widget, T value)
    {
        ModalRoute *route = widget ? ModalRoute::of(widget) : nullptr;
        if (!route || route->isClosing())
            return false;
        route->close(QVariant::fromValue(std::move(value)));
        return true;
    }

    // The route of a dialog: the barrier, the blur and the insets from the
    // window edges (18 at the sides, 24 at the top and bottom).
    static ModalRouteOptions routeOptions();
    // The outermost navigator above context, or null.
    static AppNavigator *rootNavigator(const QWidget *context);

private:
    static std::shared_ptr<RouteResult> open(QWidget *context, QWidget *content, const QString &icon,
                                             const QString &title, AppDialogOptions options);
};
