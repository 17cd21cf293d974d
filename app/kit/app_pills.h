#pragma once

#include "kit/app_theme.h"

#include <QMarginsF>
#include <QWidget>

#include <optional>

// A square (or round) tinted tile with an icon in the middle and, optionally,
// a small badge icon over its lower-left corner, reaching 2 px beyond it.
class AppIconAvatar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString icon; // a glyph name of the icon font
        QColor color;
        int size = 40;
        qreal iconSize = 20;
        bool isCircle = false;
        qreal borderRadius = 12;
        QString badgeIcon; // none when empty
        QColor badgeColor = QColor::fromRgba(AppPalette::green);
    };

    explicit AppIconAvatar(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    // The badge circle in this widget's coordinates (it lies partly outside).
    QRectF badgeRect() const;

    QSize sizeHint() const override { return QSize(m_options.size, m_options.size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
};

// A small label pill: a tinted fill, a thin border, an optional icon and a
// bold one-line label cut with an ellipsis when it does not fit.
class AppBadgePill : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        QString icon; // none when empty
        QColor color;
        std::optional<QColor> textColor; // default: color, but lilac on violet
        qreal fontSize = 10;
        QMarginsF padding = QMarginsF(9, 3.5, 9, 3.5);
        qreal borderRadius = 10;
    };

    static QColor textColorFor(const Options &options);

    explicit AppBadgePill(Options options, QWidget *parent = nullptr);

    // The label as drawn at the present width.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal leadWidth() const; // the icon and its gap
    Options m_options;
};

// A strip of metadata items (icon and text each) in one pill, separated by
// "|". It is scaled down as a whole, never up, to fit the width it gets, and
// sits at the start edge (the right in right-to-left).
class AppMetadataPill : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        std::optional<QColor> color;
        QString icon; // an empty name keeps the empty icon space
        QString text;
    };

    // The pill at its natural size, laid out left to right.
    struct Geometry
    {
        QSizeF size;
        QList<QRectF> iconSlots;
        QList<QRectF> texts;
        QList<QRectF> separators;
    };
    static Geometry measure(const QList<Item> &items, qreal fontSize);
    // The scale that fits a pill of naturalWidth into available (at most 1).
    static qreal scaleFor(qreal naturalWidth, qreal available);

    explicit AppMetadataPill(QList<Item> items, qreal fontSize = 10.5, QWidget *parent = nullptr);

    const Geometry &geometry() const { return m_geometry; }
    qreal currentScale() const { return scaleFor(m_geometry.size.width(), width()); }
    // Where the (scaled) pill is drawn in this widget.
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Item> m_items;
    qreal m_fontSize;
    Geometry m_geometry;
};
