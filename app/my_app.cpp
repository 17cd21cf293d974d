#include "my_app.h"

#include "app_update_service.h"

#include <QPainter>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(windowTitleText());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("rootNavigator"));
    layout->addWidget(navigator);
    AppUpdateService::navigatorKey() = navigator;
}

QString MyApp::windowTitleText()
{
    return QStringLiteral("ڤيلمو المَيديا");
}

void MyApp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF070A10));
}
