#pragma once

#include "kit/app_navigator.h"

#include <QColor>
#include <QJsonObject>
#include <QWidget>

class QLabel;

// The dark card of the backend's dialogs: 0xFF1E293B with a coloured border.
class DeviceDialogCard : public QWidget
{
    Q_OBJECT
public:
    DeviceDialogCard(QColor border, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// The unban notice: "تم إلغاء الحظر بنجاح", the operators' message and one
// button that closes it. A tap outside closes it too.
class UnbanDialog : public DeviceDialogCard
{
    Q_OBJECT
public:
    explicit UnbanDialog(QString message, QWidget *parent = nullptr);

    QLabel *messageLabel() const { return m_message; }
    QWidget *continueButton() const { return m_continue; }

    static ModalRouteOptions routeOptions();

private:
    QLabel *m_message;
    QWidget *m_continue;
};

// One direct message of the operators. Neither a tap outside nor back closes
// it: only "تم", which closes its route with true.
class AdminMessageDialog : public DeviceDialogCard, public BackRequestHandler
{
    Q_OBJECT
public:
    explicit AdminMessageDialog(const QJsonObject &message, QWidget *parent = nullptr);

    void handleBackRequest() override {}

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *sentAtLabel() const { return m_sentAt; } // null without a sent time
    QWidget *doneButton() const { return m_done; }

    static ModalRouteOptions routeOptions();

private:
    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_sentAt = nullptr;
    QWidget *m_done;
};
