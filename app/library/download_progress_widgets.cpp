#include "library/download_progress_widgets.h"

#include "kit/app_theme.h"
#include "kit/glass_painting.h"

#include <QPainter>
#include <QPainterPath>

ProgressStrip::ProgressStrip(QWidget *parent) : QWidget(parent), m_sweep(new WhileVisibleAnimation(this, 1400, this))
{
    setFixedHeight(6);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressStrip::set(double progress, const QColor &color)
{
    m_progress = qBound(0.0, progress, 1.0);
    m_color = color;
    m_sweep->setRunning(m_progress <= 0);
    update();
}

void ProgressStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal r = track.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(track, r, r);
    painter.setClipPath(clip);
    painter.fillRect(track, withOpacity(AppPalette::white, 8));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF done;
    if (m_progress > 0) {
        const qreal w = track.width() * m_progress;
        done = QRectF(rtl ? track.right() - w : track.left(), track.top(), w, track.height());
    } else {
        const qreal w = track.width() * 0.3;
        const qreal x = -w + (track.width() + w) * m_sweep->currentValue().toReal();
        done = QRectF(rtl ? track.right() - x - w : x, track.top(), w, track.height());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(done, r, r);
}

DownloadMark::DownloadMark(QWidget *parent) : QWidget(parent), m_spinner(new KitSpinner(this))
{
    setFixedSize(34, 34);
}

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
    updateGeometry();
    update();
}

QSize PercentBadge::sizeHint() const
{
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
