#pragma once

#include "kit/app_navigator.h"

#include <QWidget>

class QLabel;

// The page that replaces the whole navigation stack of a banned device: the
// reason and one button that closes the app. Back is refused.
class BanScreen : public QWidget, public BackRequestHandler
{
    Q_OBJECT
public:
    explicit BanScreen(QString reason, QWidget *parent = nullptr);

    void handleBackRequest() override {}

    QLabel *reasonLabel() const { return m_reason; }
    QWidget *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_reason;
    QWidget *m_close;
};
