/*
 * Paints two small download indicators, a round state mark and a percentage pill. Callers push
 * state in through the set methods, which store it and schedule a repaint; the paint handlers only
 * read it.
 */
#include "library/download_progress_widgets.h"

#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QPainter>
#include <QPainterPath>

DownloadMark::DownloadMark(QWidget *parent) : QWidget(parent), m_spinner(new KitSpinner(this))
{
    setFixedSize(34, 34);
}

// Pausing wins over running: with both true the spinner stops and the pause icon is painted.
void DownloadMark::set(bool paused, const QColor &color, bool running)
{
    m_paused = paused;
    m_color = color;
    m_spinner->setRunning(running && !paused);
    update();
}

bool DownloadMark::isSpinning() const
{
    return m_spinner->isRunning();
}

void DownloadMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half-pixel inset centres the 1-wide border on whole pixels. It leaves 33x33, so half the
    // height as radius gives a circle, and the spinner gets 17x17.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    GlassPainting::paintRoundedBox(painter, box, box.height() / 2, withOpacity(m_color, 16), withOpacity(m_color, 40), 1);
    if (m_paused)
        GlassPainting::paintIcon(painter, box.center(), QStringLiteral("pause"), 18, m_color);
    else
        m_spinner->paint(painter, box.adjusted(8, 8, -8, -8), m_color, 2);
}

PercentBadge::PercentBadge(QWidget *parent, qreal fontSize) : QWidget(parent), m_fontSize(fontSize) {}

void PercentBadge::set(const QString &text, const QColor &color)
{
    m_text = text;
    m_color = color;
    // The hint depends on the text, so layouts must ask again when "9%" becomes "10%".
    updateGeometry();
    update();
}

QSize PercentBadge::sizeHint() const
{
    // Must use the same font as paintEvent, or the text may not fit. Text measuring 30x14 gives
    // 50x22.
    const QFontMetrics metrics(uiFont(m_fontSize, QFont::Bold));
    return QSize(metrics.horizontalAdvance(m_text) + 20, metrics.height() + 8);
}

void PercentBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    GlassPainting::paintRoundedBox(painter, box, 10, withOpacity(m_color, 18), withOpacity(m_color, 45), 1);
    painter.setFont(uiFont(m_fontSize, QFont::Bold));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, m_text);
}
