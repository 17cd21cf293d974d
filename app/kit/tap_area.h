#pragma once

#include <QWidget>

#include <functional>

class TapSurface;

// A plain area that takes taps with the kit's ink, clipped to its rounded
// corners: a row of a card that opens or copies something. Its children
// are laid out by its owner; their presses reach the area.
class TapArea : public QWidget
{
    Q_OBJECT
public:
    TapArea(std::function<void()> onTap, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TapSurface *m_tap;
    qreal m_radius;
};
