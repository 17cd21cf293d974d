#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

// The app bar of a destination page: the title and, at the end, the page's
// action buttons. While the window is narrower than 880 px it also carries
// the menu button ("القائمة الرئيسية") that opens the page's own navigation
// drawer; from 880 px on the home screen's side bar serves and an open drawer
// of the page closes.
class AppPageBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 880;
    static constexpr int kHeight = 56;

    struct Options
    {
        QString title;
        // Builds the drawer the menu button opens (the navigator owns it).
        std::function<QWidget *()> makeDrawer;
    };

    explicit AppPageBar(Options options, QWidget *parent = nullptr);

    QWidget *menuButton() const { return m_menuButton; }
    QLabel *titleLabel() const { return m_title; }
    // Adds an action at the end of the bar (the left in right-to-left).
    void addAction(QWidget *action);

    // The window's width decides, not the page's (the side bar takes a share).
    bool isNarrow() const;
    // The page's drawer while it is open, else null.
    QWidget *openedDrawer() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    void openDrawer();

    Options m_options;
    QHBoxLayout *m_row;
    QWidget *m_menuButton;
    QLabel *m_title;
    QPointer<QWidget> m_watchedNavigator;
    QPointer<QWidget> m_drawer;
};
