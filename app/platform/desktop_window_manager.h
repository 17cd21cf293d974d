#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The window-management component: the operations the app's own frame asks of
// the system for its window, and the window's maximise and unmaximise events.
// Every operation is a request; one that cannot be made is dropped silently.
class DesktopWindowManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;   // in both directions
    virtual void unmaximize() = 0; // back to the size before
    virtual void minimize() = 0;
    virtual void close() = 0;
    virtual void startDragging() = 0;                  // moves the window with the pointer
    virtual void startResizing(Qt::Edges edges) = 0;   // resizes it from those edges with the pointer

signals:
    void maximized();
    void unmaximized();
};

// The component for one top-level widget, through its QWindow.
class QtDesktopWindowManager : public DesktopWindowManager
{
    Q_OBJECT
public:
    explicit QtDesktopWindowManager(QWidget *window, QObject *parent = nullptr);

    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void close() override;
    void startDragging() override;
    void startResizing(Qt::Edges edges) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    bool m_wasMaximized = false;
};
