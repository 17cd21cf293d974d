#pragma once

#include <QScrollArea>

// A scroll area as tall as its content, so a dialog shrinks to what it shows,
// that scrolls once its maximum height (or the room left) runs out. It and
// its viewport are transparent.
class FittedScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit FittedScrollArea(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
