#pragma once

#include "kit/app_theme.h"

#include <QString>
#include <QWidget>

#include <chrono>

struct AppToastOptions
{
    QColor color = QColor::fromRgba(AppPalette::green); // failures 0xFFFF5252, information lilac, warnings 0xFFFFC107
    QString icon = QStringLiteral("check_circle");       // failures "error_outline"

    // The red look of a failure.
    static AppToastOptions failure() { return {QColor::fromRgba(0xFFFF5252), QStringLiteral("error_outline")}; }
};

// A short confirmation at the top of the window, 16 below the title bar and
// 20 from either side: the icon and the message (wrapping onto more lines)
// on a slate box. Each toast stays exactly its lifetime (2 s) from when it
// was shown and is then removed, whatever became of the screen that showed
// it; toasts shown meanwhile lie on top of it at the same place. It takes no
// clicks and cannot be dismissed early.
class AppToast : public QWidget
{
    Q_OBJECT
public:
    // Shows a toast on the nearest navigator above context; nothing without one.
    static void show(QWidget *context, const QString &message, AppToastOptions options = {});

    // How long every toast stays; tests shorten it.
    static std::chrono::milliseconds lifetime();
    static void setLifetime(std::chrono::milliseconds lifetime);

    QString message() const { return m_message; }
    const AppToastOptions &options() const { return m_options; }
    // The box, in the toast's (the navigator's) coordinates.
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppToast(QString message, AppToastOptions options);
    qreal textWidth() const;

    QString m_message;
    AppToastOptions m_options;
};
