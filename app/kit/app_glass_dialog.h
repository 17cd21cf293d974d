#pragma once

#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class AppActionBar;
class QLabel;

// A dialog body that scrolls: frameless and transparent, as tall as its body
// until the dialog runs out of room, then scrolling vertically.
class AppScrollBody : public QScrollArea
{
    Q_OBJECT
public:
    explicit AppScrollBody(QWidget *body, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};

// The one panel of every question, message and choice: a frosted, right-to-
// left panel with an icon badge, a title, an optional subtitle, an optional
// close button, a divider, the caller's content (which may shrink to the room
// left; callers wrap long bodies in an AppScrollBody) and a bar of up to three
// actions. Its width is at most maxWidth; on a modal route the route's insets
// make it the window's width less 36 when that is narrower. Built once from
// its options; a dialog whose work moves through phases may change its
// title, icon and close button (its content does the rest).
class AppGlassDialog : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString subtitle; // no line when empty
        QString icon;     // glyph name for the badge
        QWidget *content = nullptr;
        QList<QWidget *> actions; // no bar when empty
        bool isDanger = false;
        bool showCloseButton = true;
        // Run by the close button; without it the button closes the dialog's
        // route without a value.
        std::function<void()> onClose;
        int maxWidth = 440;
    };

    // The normal (violet) and the danger (red) looks.
    struct Palette
    {
        QColor accent;
        QColor outerBorder;
        QColor colouredShadow;
        QColor upperGlow;
        QColor lowerGlow;
        QColor badgeStart;
        QColor badgeEnd;
        QColor badgeBorder;
        QColor iconColor;
        QColor titleColor;
    };
    static Palette paletteFor(bool isDanger);
    static QList<GlassPainting::BoxShadow> shadowsFor(const Palette &palette);

    // Where the glows lie in a panel of that size (they are clipped by it).
    static QRectF upperGlowRect(QSizeF panel);
    static QRectF lowerGlowRect(QSizeF panel);

    // The content and the actions are owned by the dialog.
    explicit AppGlassDialog(Options options, QWidget *parent = nullptr);

    const Palette &palette() const { return m_palette; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }       // null without a subtitle
    QWidget *closeButton() const { return m_closeButton; }     // null without one
    AppActionBar *actionBar() const { return m_actionBar; }    // null without actions
    QWidget *content() const { return m_content; }
    QString icon() const;

    void setHeader(const QString &title, const QString &icon);
    // Hides or shows the close button of a dialog built with one.
    void setCloseButtonShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void closeTapped();

    Options m_options;
    Palette m_palette;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_closeButton = nullptr;
    QWidget *m_badge = nullptr;
    AppActionBar *m_actionBar = nullptr;
    QWidget *m_content = nullptr;
};
