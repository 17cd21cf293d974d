#pragma once

#include "kit/app_theme.h"

#include <QColor>
#include <QString>

class QWidget;

// The short messages of the support page.
class AdminDialogs
{
public:
    AdminDialogs() = delete;

    // AppToast::show with the same message, icon and colour.
    static void showToast(QWidget *context, const QString &message,
                          const QString &icon = QStringLiteral("check_circle"),
                          QColor color = QColor::fromRgba(AppPalette::green));
};
