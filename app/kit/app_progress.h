#pragma once

#include <QColor>
#include <QWidget>

class KitSpinner;
class WhileVisibleAnimation;

// A linear progress strip: the share done, or, while that is not above 0, a
// moving segment (indeterminate). In right-to-left it fills from the right.
class AppProgressStrip : public QWidget
{
    Q_OBJECT
public:
    explicit AppProgressStrip(QWidget *parent = nullptr, int height = 6);

    void set(double progress, const QColor &color);
    double progress() const { return m_progress; }
    bool isMoving() const { return m_progress <= 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    QColor m_color;
    WhileVisibleAnimation *m_sweep;
};

// The kit's turning arc on its own, for work in progress.
class AppSpinnerView : public QWidget
{
    Q_OBJECT
public:
    explicit AppSpinnerView(QColor color, int size = 28, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    KitSpinner *m_spinner;
};
