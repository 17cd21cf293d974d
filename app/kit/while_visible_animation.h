#pragma once

#include <QPointer>
#include <QVariantAnimation>

// An endless animation (a spinner, a moving strip) that runs only while its
// widget is visible: a hidden one must not wake the UI thread for nothing.
// setRunning says whether it should run; showing and hiding the widget (or
// one of its ancestors) starts and stops it.
class WhileVisibleAnimation : public QVariantAnimation
{
    Q_OBJECT
public:
    WhileVisibleAnimation(QWidget *widget, int durationMs, QObject *parent);

    void setRunning(bool running);
    bool isWanted() const { return m_wanted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_widget;
    bool m_wanted = false;
};
