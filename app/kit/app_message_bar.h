#pragma once

#include "kit/app_theme.h"

#include <QWidget>

#include <chrono>
#include <optional>

struct AppMessageBarOptions
{
    std::optional<QColor> backgroundColor; // none: the bar's default dark grey
    std::chrono::milliseconds duration{4000};
};

// The bottom message bar: one line of right-to-left text along the bottom
// edge of the window, optionally on a colour, shown for a fixed time. Bars
// queue: each waits until the one before it has had its time.
class AppMessageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF323232;
    static constexpr int kHeight = 48;

    // Queues a bar on the root navigator above context; nothing without one.
    static void show(QWidget *context, const QString &message, AppMessageBarOptions options = {});
    // The bar shown now on the root navigator above context, or null.
    static AppMessageBar *current(const QWidget *context);
    // How many bars wait behind the current one.
    static int pendingCount(const QWidget *context);

    QString message() const { return m_message; }
    QColor backgroundColor() const { return m_color; }
    // The message as drawn, cut with an ellipsis when it does not fit.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class MessageBarQueue;
    AppMessageBar(QString message, QColor color);

    QString m_message;
    QColor m_color;
};
