#pragma once

#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class OverflowLayer;
class TapSurface;
class QLabel;

// The frosted card every screen places its content on: a diagonal gradient,
// a thin border and soft shadows (a coloured one too with an accent), with
// the content inside padding and the margin outside everything. With onTap
// the whole card takes taps and shows the ink, clipped to its corners.
class AppGlassCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QMargins padding;
        QMargins margin;
        qreal borderRadius = 20;
        std::optional<QColor> borderColor; // default: accent at 35%, else lilac at 22%
        std::optional<QColor> accentColor;
        std::function<void()> onTap;
    };

    struct Style
    {
        QList<QColor> gradient; // three stops, top-left to bottom-right
        QColor borderColor;
        qreal borderWidth = 1.2;
        QList<GlassPainting::BoxShadow> shadows; // in painting order
    };
    static Style styleFor(const Options &options);

    AppGlassCard(QWidget *child, Options options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    const Style &style() const { return m_style; }
    bool isTappable() const;
    // Another accent and border for the same card, for owners whose state
    // changes its look.
    void setLook(std::optional<QColor> accentColor, std::optional<QColor> borderColor);
    // The card itself: the widget less its margin.
    QRect cardRect() const { return rect().marginsRemoved(m_options.margin); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins shadowReach() const;

    QWidget *m_child;
    Options m_options;
    Style m_style;
    TapSurface *m_tap;
    OverflowLayer *m_shadowLayer;
};

// The plain inner card: a faint tinted gradient and a thin border, no blur,
// no shadow.
class AppSubCard : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QMargins padding;
        QMargins margin;
        qreal borderRadius = 12;
        std::optional<QColor> borderColor; // default lilac at 16%
        std::optional<QColor> tintColor;   // default violet
    };

    struct Style
    {
        QList<QColor> gradient;
        QColor borderColor;
        qreal borderWidth = 1;
    };
    static Style styleFor(const Options &options);

    AppSubCard(QWidget *child, Options options, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    const Style &style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    Options m_options;
    Style m_style;
};

// A settings-style row on a sub card: an icon tile, the title, the subtitle,
// an optional warning line, and a chevron pointing forward (left in
// right-to-left); the whole tile takes taps.
class AppOptionTile : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString icon;
        QString title;
        QString subtitle;
        QString warning; // none when empty
        QColor color = QColor::fromRgba(AppPalette::lilac);
        QColor warningColor = QColor::fromRgba(AppPalette::amber);
        std::function<void()> onTap;
    };

    explicit AppOptionTile(Options options, QWidget *parent = nullptr);

    // The text lines shown: title, subtitle and, when given, the warning.
    QList<QLabel *> textLines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppSubCard *m_card;
    TapSurface *m_tap;
    QList<QLabel *> m_lines;
};
