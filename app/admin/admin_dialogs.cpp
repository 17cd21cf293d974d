/*
 * Forwards a toast request to AppToast::show, packing colour and icon into options.
 */
#include "admin/admin_dialogs.h"

#include "kit/app_toast.h"

void AdminDialogs::showToast(QWidget *context, const QString &message, const QString &icon, QColor color)
{
    AppToast::show(context, message, AppToastOptions{color, icon});
}
