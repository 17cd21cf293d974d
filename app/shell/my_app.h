#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AppNavigator;
class DesktopWindowFrame;
class HomeScreen;

// The root of the user interface: the frameless main window, right to left,
// holding the background, the frame with its title bar and, under the bar,
// the root navigator on which every page, drawer, dialog, sheet, message bar
// and toast lives. Its home page is the home screen. Closing the window
// first shuts the download engine down (within the engine client's bounded
// waits), so the engine never outlives the app.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    static QString windowTitleText();

    AppNavigator *navigator() const { return m_navigator; }
    DesktopWindowFrame *frame() const { return m_frame; }
    HomeScreen *home() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QCoro::Task<> shutDownThenClose();

    AppNavigator *m_navigator;
    DesktopWindowFrame *m_frame;
    QPointer<HomeScreen> m_home;
    bool m_closing = false;
    bool m_shutDown = false;
};
