#pragma once

#include <QJsonObject>

class QWidget;

// What the remote configuration shows: the shell installs the screens' side
// at start-up (RemoteConfigManager::setPresenter), so the service includes no
// screen.
class RemoteConfigPresenter
{
public:
    virtual ~RemoteConfigPresenter() = default;

    // True while context (the home screen) is still a page of its navigator.
    virtual bool isShown(QWidget *context) = 0;
    // Replaces the whole navigation stack of context's navigator by the
    // blocking screen of this configuration.
    virtual void showBlockingScreen(QWidget *context, const QJsonObject &config) = 0;
    // The server-defined dialog over the current page; returns at once.
    virtual void showDynamicDialog(QWidget *context, const QJsonObject &dialog) = 0;
};
