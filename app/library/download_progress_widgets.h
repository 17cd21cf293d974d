#pragma once

#include "kit/app_button_base.h"

#include <QColor>
#include <QWidget>

// The parts shared by the download cards: the circular mark before the
// title and the percent badge (their progress strip is the kit's).

// A pause glyph, else a turning arc, in a tinted circle.
class DownloadMark : public QWidget
{
public:
    explicit DownloadMark(QWidget *parent);
    void set(bool paused, const QColor &color, bool running);
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitSpinner *m_spinner;
    bool m_paused = false;
    QColor m_color;
};

// A bold text on a tinted rounded box.
class PercentBadge : public QWidget
{
public:
    explicit PercentBadge(QWidget *parent, qreal fontSize = 13);
    void set(const QString &text, const QColor &color);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QColor m_color;
    qreal m_fontSize;
};
