#pragma once

#include "kit/app_button_base.h"

#include <optional>

// The kit's action buttons. Each is built from an Options value and redrawn
// from it: an owner changes a button by handing it new options (setOptions).
// Without onTap a button takes no taps and shows no ink; labels are drawn as
// plain text.

// Secondary action (cancel and close in dialogs): an outlined box the full
// available width, the label (and an optional icon before it) on one line,
// cut with an ellipsis.
class AppOutlinedButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap;
        QString icon; // none when empty
        QColor borderColor = withOpacity(AppPalette::white, 24);
        QColor labelColor = withOpacity(AppPalette::white, 70);
        qreal borderRadius = 12;
        int height = 40;
    };

    explicit AppOutlinedButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    Options m_options;
};

// A plain text button: the label in its colour, size and weight.
class AppTextButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap;
        QColor color = QColor::fromRgba(AppPalette::grey);
        qreal fontSize = 13;
        int fontWeight = QFont::Normal;
    };

    explicit AppTextButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    Options m_options;
};

// The large primary button of pages: tinted glass with a coloured shadow, the
// label and then the icon centred. While loading it shows a spinner (and the
// loading label when there is one) and ignores taps.
class AppGlassButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap;
        QString icon;
        QColor color = QColor::fromRgba(AppPalette::violet);
        QColor foregroundColor = QColor::fromRgba(AppPalette::white);
        qreal borderRadius = 14;
        int height = 48;
        std::optional<int> width; // none: the full available width
        bool isLoading = false;
        QString loadingLabel;
    };

    struct Style
    {
        QList<GlassPainting::BoxShadow> shadows;
        QList<QColor> fill; // diagonal
        QColor borderColor;
        qreal borderWidth = 1.2;
    };
    static Style styleFor(const Options &options);

    explicit AppGlassButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);
    void setLoading(bool loading);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    void apply();
    Options m_options;
    Style m_style;
    KitSpinner *m_spinner;
};

// A compact glossy pill: the label (cut with an ellipsis when the width is
// bounded) and then the icon, centred.
class AppPillButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap;
        QString icon;
        QColor color = QColor::fromRgba(AppPalette::violet);
        std::optional<QColor> fillColor;  // the fill's end colour
        std::optional<QColor> labelColor;
        std::optional<QColor> iconColor;
        int height = 38;
        std::optional<int> width; // none: as wide as the parent allows, else its content
        qreal fontSize = 12;
    };

    struct Style
    {
        QColor labelColor;
        QColor iconColor;
        QList<QColor> fill; // diagonal
        QColor borderColor;
        qreal borderWidth = 1.1;
        QList<GlassPainting::BoxShadow> shadows;
    };
    static Style styleFor(const Options &options);

    explicit AppPillButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    void apply();
    Options m_options;
    Style m_style;
};

// The main action of dialogs and sheets: a glossy gradient button the width
// of its parent. Without a handler, or while loading, it is disabled: dimmed,
// flat and without shadows. The icon always stands at the left of the label.
class AppLuxuryButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap; // none disables the button
        QString icon;
        QColor color = QColor::fromRgba(AppPalette::violet);
        std::optional<QColor> secondColor;
        std::optional<QColor> labelColor;
        std::optional<QColor> iconColor;
        bool isLoading = false;
        int height = 40;
        qreal borderRadius = 12;
        bool isDanger = false; // red, whatever the colours say
        bool isSubtle = false; // a dark fill with the label in the main colour
    };

    struct Style
    {
        bool enabled = false;
        QColor mainColor;
        QColor secondColor;
        QColor labelColor;
        QColor iconColor;
        QList<GlassPainting::BoxShadow> shadows;
        QList<QColor> fill; // diagonal
        QColor borderColor;
        qreal borderWidth = 1.2;
        QList<QColor> gloss; // vertical, at 0, 0.45 and 1
    };
    static Style styleFor(const Options &options);

    explicit AppLuxuryButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    const Style &style() const { return m_style; }
    void setOptions(Options options);
    void setLoading(bool loading);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    void apply();
    Options m_options;
    Style m_style;
    KitSpinner *m_spinner;
};

// The dark purple action of the media studio: a gradient box with a glowing
// border, the icon and then the label centred.
class AppGlowActionButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onTap;
        QString icon;
        QColor startColor = QColor::fromRgba(0xFF351B52);
        QColor endColor = QColor::fromRgba(0xFF221035);
        QColor borderColor = QColor::fromRgba(0xFFA855F7);
        QColor iconColor = QColor::fromRgba(AppPalette::white);
        int height = 42;
        qreal borderRadius = 12;
    };

    explicit AppGlowActionButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override;

private:
    void apply();
    Options m_options;
};
