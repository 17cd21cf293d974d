/*
 * Turns a duration and a pixel width into time ticks and draws them along the bottom edge of a
 * ruler. layout does the arithmetic and touches no painter; paint runs it for the given size and
 * strokes the result, with labelLeft placing the time texts. The zoom steers no drawing here: it
 * serves shouldRepaint, which compares two painters.
 */
#include "splitter/timeline_ruler_painter.h"

#include "services/media_converter_service.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Major ticks at least this far apart.
constexpr double kMinMajorSpacing = 95;
constexpr std::array<double, 9> kMajorSteps{2, 5, 10, 15, 30, 60, 120, 300, 600};
} // namespace

TimelineRulerPainter::TimelineRulerPainter(double durationSeconds, double zoom)
    : m_durationSeconds(durationSeconds)
    , m_zoom(zoom)
{
}

TimelineRulerPainter::Layout TimelineRulerPainter::layout(double durationSeconds, double width)
{
    Layout out;
    // Written as negations so that NaN is refused too.
    if (!(durationSeconds > 0) || !(width > 0) || !std::isfinite(durationSeconds))
        return out;
    const double d = durationSeconds;
    out.majorStepSeconds = kMajorSteps.back();
    for (double step : kMajorSteps) {
        // The right side is the time that 95 pixels cover, and the first step to reach it wins.
        // For 60 s on 600 px it is 9.5, so the step is 10 s; those majors lie 100 px apart, below
        // 110, which gives 5 subdivisions of 2 s and 31 ticks.
        if (step >= kMinMajorSpacing * d / width) {
            out.majorStepSeconds = step;
            break;
        }
    }
    out.subdivisions = out.majorStepSeconds / d * width >= 110 ? 10 : 5;
    const double minor = out.majorStepSeconds / out.subdivisions;
    const auto last = qint64(std::floor(d / minor));
    for (qint64 i = 0; i <= last; ++i) {
        // Multiplying the index keeps rounding errors from adding up along the ruler.
        const double t = double(i) * minor;
        if (t > d + 0.001)
            break;
        Tick tick;
        tick.seconds = t;
        tick.x = std::clamp(t / d * width, 0.0, width);
        if (i % out.subdivisions == 0) {
            tick.kind = Tick::Major;
            tick.label = MediaConverterService::formatTime(t);
        } else if (out.subdivisions == 10 && i % 5 == 0) {
            tick.kind = Tick::Half;
        }
        out.ticks.append(tick);
    }
    return out;
}

// On a 600 px ruler a 30 px label starts at 0 for the tick at 0 and at 570 for the tick at 600.
double TimelineRulerPainter::labelLeft(double tickX, double labelWidth, double width)
{
    // A ruler narrower than its label starts the label at 0.
    return std::max(0.0, std::min(tickX - labelWidth / 2, width - labelWidth));
}

void TimelineRulerPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const Layout ticks = layout(m_durationSeconds, size.width());
    if (ticks.ticks.isEmpty())
        return;
    const double h = size.height();
    QFont font = painter.font();
    // Pixels, not points, so the system text size never scales the labels.
    font.setPixelSize(9);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    // Under a right-to-left direction AlignLeft would be mirrored to the right.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Tick &tick : ticks.ticks) {
        double top = h - 2.4;
        QColor colour(255, 255, 255, int(0.22 * 255));
        double stroke = 0.9;
        if (tick.kind == Tick::Major) {
            top = h - 5.5;
            colour.setAlphaF(0.55);
            stroke = 1.2;
        } else if (tick.kind == Tick::Half) {
            top = h - 4;
            colour.setAlphaF(0.35);
            stroke = 1.0;
        }
        // Set anew for each tick, since a major's label leaves its own pen behind.
        painter.setPen(QPen(colour, stroke));
        painter.drawLine(QPointF(tick.x, top), QPointF(tick.x, h));
        if (tick.kind == Tick::Major) {
            const double labelWidth = metrics.horizontalAdvance(tick.label);
            const QRectF box(labelLeft(tick.x, labelWidth, size.width()), 0, labelWidth, metrics.height());
            painter.setPen(QColor(255, 255, 255, int(0.62 * 255)));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tick.label);
        }
    }
    painter.restore();
}

bool TimelineRulerPainter::shouldRepaint(const TimelineRulerPainter &previous) const
{
    return previous.m_durationSeconds != m_durationSeconds || previous.m_zoom != m_zoom;
}
