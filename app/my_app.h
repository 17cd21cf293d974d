#pragma once

#include <QWidget>

class AppNavigator;
class DesktopWindowFrame;

// The root of the user interface: the frameless main window, right to left,
// holding the background, the frame with its title bar and, under the bar,
// the root navigator on which every page, drawer, dialog, sheet, message bar
// and toast lives.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    static QString windowTitleText();

    AppNavigator *navigator() const { return m_navigator; }
    DesktopWindowFrame *frame() const { return m_frame; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppNavigator *m_navigator;
    DesktopWindowFrame *m_frame;
};
