#pragma once

#include "kit/app_toast.h"

#include <QStringList>
#include <QWidget>

// The messages of the toasts shown now on a navigator, oldest first.
inline QStringList shownToasts(const QWidget *navigator)
{
    QStringList messages;
    for (const AppToast *toast : navigator->findChildren<AppToast *>())
        messages.append(toast->message());
    return messages;
}
