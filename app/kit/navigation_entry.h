#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class GlyphLabel;
class NavigationBadgeLabel;
class QLabel;
class TapSurface;

// A badge after a navigation entry's label: white bold text on a small box.
struct NavigationBadge
{
    QString text;
    QColor color;
    bool bordered = false; // a faint white border (the paused badge)

    bool operator==(const NavigationBadge &) const = default;
};

// One destination row of the drawer and the sidebar: a glyph, the label, an
// optional badge and, in the drawer's bottom panel, a forward arrow. The
// current destination has a violet gradient, a violet border, a lighter
// glyph, a bold white label and a small violet dot.
class NavigationEntry : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        QString icon;
        int height = 48;
        qreal radius = 14;
        qreal labelSize = 14;
        int padding = 14; // on both sides
        bool forwardArrow = false;
    };

    NavigationEntry(Options options, std::function<void()> onTap, QWidget *parent = nullptr);

    QString label() const { return m_options.label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const std::optional<NavigationBadge> &badge() const;
    void setBadge(std::optional<NavigationBadge> badge);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followBadge();

    Options m_options;
    bool m_selected = false;
    GlyphLabel *m_glyph;
    QLabel *m_label;
    QWidget *m_dot;
    NavigationBadgeLabel *m_badge;
    TapSurface *m_tap;
};

// A glowing violet dot (section captions, the selected entry).
class GlowDot : public QWidget
{
    Q_OBJECT
public:
    GlowDot(qreal diameter, bool glow, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_diameter;
    bool m_glow;
};
