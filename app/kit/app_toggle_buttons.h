#pragma once

#include "kit/app_button_base.h"

#include <QMarginsF>
#include <QVariantAnimation>

// Buttons with a look that follows a state their owner holds; a change of
// that state is animated. They never change their state themselves.

// One choice among several. A tap only tells the owner (onTap), which sets
// the new isSelected.
class AppChoiceChip : public KitButton
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 160;

    struct Options
    {
        QString label;
        bool isSelected = false;
        std::function<void()> onTap;
        qreal borderRadius = 12;
        QMarginsF padding = QMarginsF(6, 9, 6, 9);
    };

    struct Style
    {
        QColor fill;
        QColor borderColor;
        qreal borderWidth = 1;
        qreal shadowOpacity = 0; // of the violet glow
        QColor labelColor;
        int labelWeight = QFont::Medium;
    };
    static Style styleFor(bool selected);
    static Style lerp(const Style &from, const Style &to, qreal t);

    explicit AppChoiceChip(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);
    bool isSelected() const { return m_options.isSelected; }
    void setSelected(bool selected);
    // The look drawn now (between two looks while animating).
    const Style &currentStyle() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    QRectF contentBox() const override;

private:
    void showStyle(const Style &style);

    Options m_options;
    Style m_from;
    Style m_current;
    QVariantAnimation m_transition;
};

// A tool button of the timeline editor: icon and optional label on a small
// box, highlighted while active, dimmed without a handler.
class AppEditorToolButton : public KitButton
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 140;

    struct Options
    {
        QString label; // may be empty: the icon alone, larger
        QString icon;
        std::function<void()> onTap; // none: disabled
        bool isActive = false;
        int height = 34;
        qreal borderRadius = 10;
        qreal horizontalPadding = 10;
    };

    struct Style
    {
        QColor content;
        QColor fillStart; // left to right; one colour unless active
        QColor fillEnd;
        QColor borderColor;
        qreal borderWidth = 1;
        int labelWeight = QFont::DemiBold;
    };
    static Style styleFor(bool enabled, bool active);
    static Style lerp(const Style &from, const Style &to, qreal t);

    explicit AppEditorToolButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    void setOptions(Options options);
    void setActive(bool active);
    const Style &currentStyle() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;
    qreal horizontalPadding() const override { return m_options.horizontalPadding; }

private:
    Style target() const;

    Options m_options;
    Style m_from;
    Style m_current;
    QVariantAnimation m_transition;
};
