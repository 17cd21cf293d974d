#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;

// The time ruler above the moving timeline's thumbnails. The tick layout is a
// pure function of the duration and the ruler's width, so it is testable
// without painting; the timeline caches the painted ruler and asks
// shouldRepaint before drawing it again.
class TimelineRulerPainter
{
public:
    struct Tick
    {
        enum Kind { Major, Half, Minor };
        double seconds = 0;
        double x = 0;
        Kind kind = Minor;
        QString label; // the time text of a major tick, empty otherwise
    };
    struct Layout
    {
        double majorStepSeconds = 0;
        int subdivisions = 0;
        QList<Tick> ticks; // empty when nothing is painted
    };

    TimelineRulerPainter(double durationSeconds, double zoom);

    double durationSeconds() const { return m_durationSeconds; }
    double zoom() const { return m_zoom; }

    static Layout layout(double durationSeconds, double width);
    // A label's left edge: centred on its tick, kept inside the ruler.
    static double labelLeft(double tickX, double labelWidth, double width);

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const TimelineRulerPainter &previous) const;

private:
    double m_durationSeconds;
    double m_zoom;
};
