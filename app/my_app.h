#pragma once

#include <QWidget>

// The root of the user interface: the frameless main window, right to left,
// holding the background, the frame with its title bar and the navigator.
class MyApp : public QWidget
{
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);

    static QString windowTitleText();

protected:
    void paintEvent(QPaintEvent *event) override;
};
