#pragma once

#include "kit/app_theme.h"
#include "kit/page_scroll_area.h"

#include <QWidget>

#include <functional>

class AppFieldIconButton;
class QLabel;

// The own app bar of the current-downloads and saved-links pages, which keep
// their drawer at every width: the menu button at the start (opening the
// page's navigation drawer with its destination highlighted), the centred
// title and one action at the end.
class LibraryPageBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        int destination = -1;                 // highlighted in the drawer
        std::function<void(int)> onTabSelected; // the drawer's choice
        QString actionIcon;
        QString actionTooltip;
        std::function<void()> onAction;
    };

    explicit LibraryPageBar(Options options, QWidget *parent = nullptr);

    QString title() const;
    AppFieldIconButton *menuButton() const { return m_menu; }
    AppFieldIconButton *actionButton() const { return m_action; }
    void openDrawer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    AppFieldIconButton *m_menu;
    AppFieldIconButton *m_action;
    QLabel *m_title;
};

// A centred, wrapping line of plain text, for the pages' empty states.
QLabel *centredText(const QString &text, const TextStyle &style, QWidget *parent);
