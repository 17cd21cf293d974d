#pragma once

#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/while_visible_animation.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class OverflowLayer;
class QPainter;
class QPainterPath;
class TapSurface;

// The indeterminate circular progress indicator of the kit's buttons: an arc
// that turns while its sweep grows and shrinks. It repaints its owner while
// running.
class KitSpinner : public QObject
{
    Q_OBJECT
public:
    explicit KitSpinner(QWidget *owner);

    void setRunning(bool running);
    bool isRunning() const;

    void paint(QPainter &painter, const QRectF &box, const QColor &color, qreal strokeWidth) const;

private:
    QPointer<QWidget> m_owner;
    WhileVisibleAnimation *m_turn;
};

// One row of button content: labels, icons and a spinner with gaps between
// them, centred in a box. The first item stands at the start of the row's
// direction (the right in right-to-left). A row wider than its box either
// cuts its first label with an ellipsis or is scaled down as a whole (never
// up).
struct ContentRow
{
    struct Item
    {
        enum class Kind { Label, Icon, Spinner };
        Kind kind = Kind::Label;
        QString text; // the label, or the icon's glyph name
        QFont font;   // labels
        qreal size = 0; // icons and the spinner: width and height
        QColor color;
        qreal gapBefore = 0;
        qreal strokeWidth = 2; // the spinner

        static Item label(QString text, QFont font, QColor color, qreal gapBefore = 0);
        static Item icon(QString name, qreal size, QColor color, qreal gapBefore = 0);
        static Item spinner(qreal size, QColor color, qreal gapBefore = 0);
    };
    enum class Fit { Elide, ScaleDown };

    QList<Item> items;
    Fit fit = Fit::Elide;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // The items as placed in a box.
    struct Placed
    {
        Item item;
        QRectF rect;      // in the box's coordinates, after scaling
        QString shown;    // a label as drawn (possibly elided)
    };
    struct Layout
    {
        QList<Placed> items;
        qreal scale = 1;
    };

    QSizeF naturalSize() const;
    Layout layout(const QRectF &box) const;
    void paint(QPainter &painter, const QRectF &box, const KitSpinner *spinner = nullptr) const;
};

// The base of the kit's painted buttons: the tap surface (taps, hover veil and
// ripple), the shadows painted around the button by a layer beneath it, and
// the accessible name. Subclasses paint their box and content.
class KitButton : public QWidget
{
    Q_OBJECT
public:
    // True when a tap runs a handler now.
    bool isTappable() const;
    TapSurface *tapSurface() const { return m_tap; }
    // The content row as it is drawn at the present size.
    ContentRow::Layout contentLayout() const;
    const QList<GlassPainting::BoxShadow> &shadows() const { return m_shadows; }

    // The content and its padding, at the button's fixed height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit KitButton(QWidget *parent);

    void setTapHandler(std::function<void()> handler);
    // Shadows of the whole widget's rounded box, in painting order; painted at
    // opacity (for animated looks).
    void setShadows(QList<GlassPainting::BoxShadow> shadows, qreal radius, qreal opacity = 1);
    QPainterPath boxPath(qreal radius) const;
    void paintInk(QPainter &painter, qreal radius) const;

    // The row and the box it is centred in (the button less its padding), as
    // the subclass draws them.
    virtual ContentRow contentRow() const = 0;
    virtual qreal horizontalPadding() const { return 0; }
    virtual QRectF contentBox() const;

private:
    TapSurface *m_tap;
    OverflowLayer *m_shadowLayer = nullptr;
    QList<GlassPainting::BoxShadow> m_shadows;
    qreal m_shadowRadius = 0;
    qreal m_shadowOpacity = 1;
};
