#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The full-window backdrop behind every page: three soft glows (violet at the
// top right, sky blue on the left at 35% of the height, deep violet at the
// bottom right) on the backdrop colour, frosted and darkened. The glows keep
// their absolute places in right-to-left layout. The frosted picture is
// computed once per size and cached; while the window is being resized the
// cached one is stretched, and the new one computed once resizing pauses.
class AppBackground : public QWidget
{
    Q_OBJECT
public:
    explicit AppBackground(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    // Where the glows lie in a window of that size, in the order painted.
    struct Glows
    {
        QRectF violet;     // circle, diameter 290
        QRectF blue;       // circle, diameter 240
        QRectF deepViolet; // rounded rectangle 300 x 250, radius 125
    };
    static Glows glowsFor(QSize size);

    // The frosted picture (backdrop, glows, blur of sigma 75, veil) at that size.
    static QImage render(QSize size, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QWidget *m_child;
    QPixmap m_cache;
    QTimer m_settle;
};
