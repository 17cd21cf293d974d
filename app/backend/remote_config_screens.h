#pragma once

#include "kit/app_navigator.h"
#include "services/remote_config_presenter.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;

// The page that replaces the whole navigation stack while the server keeps
// the app in maintenance, switched off, or below its minimum build. Back is
// refused; its button closes the app by the window's own close path.
class RemoteBlockingScreen : public QWidget, public BackRequestHandler
{
    Q_OBJECT
public:
    explicit RemoteBlockingScreen(const QJsonObject &config, QWidget *parent = nullptr);

    void handleBackRequest() override {}

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QString glyph() const { return m_glyph; }
    QWidget *closeButton() const { return m_close; }
    QWidget *updateButton() const { return m_update; } // null unless an update is required

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QString m_glyph;
    QLabel *m_title;
    QLabel *m_message;
    QWidget *m_close;
    QWidget *m_update = nullptr;
};

// The server-defined announcement dialog: icon, title, features or message,
// buttons, all from the configuration. When not cancellable, back, Esc and
// the barrier leave it open.
class RemoteDynamicDialog : public QWidget, public BackRequestHandler
{
    Q_OBJECT
public:
    explicit RemoteDynamicDialog(const QJsonObject &dialog, QWidget *parent = nullptr);

    static ModalRouteOptions routeOptions(const QJsonObject &dialog);
    static bool isCancellable(const QJsonObject &dialog);

    void handleBackRequest() override;

    QList<QWidget *> buttons() const { return m_buttons; }
    QWidget *iconDisc() const { return m_icon; }
    int featureCount() const { return m_features; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void act(const QJsonObject &button);

    bool m_cancellable;
    QColor m_border;
    QList<QWidget *> m_buttons;
    QWidget *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    int m_features = 0;
};

// Installed by the shell as the remote configuration's presenter.
class RemoteConfigScreens : public RemoteConfigPresenter
{
public:
    bool isShown(QWidget *context) override;
    void showBlockingScreen(QWidget *context, const QJsonObject &config) override;
    void showDynamicDialog(QWidget *context, const QJsonObject &dialog) override;
};
