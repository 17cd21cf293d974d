#pragma once

#include <QString>

class QFontMetricsF;
class QPainter;
class QRectF;

// Time and value texts of the editor that change while the video plays. The
// font cannot be asked for tabular figures, so each text is measured and
// placed as if every digit were a 0: a changing number keeps its width and
// moves nothing around it.
namespace SplitterTimeText {

qreal steadyWidth(const QFontMetricsF &metrics, QString text);

// Draws text left to right in a box of its steady width at the left (or the
// right) end of room, vertically centred; answers the box.
QRectF drawAtEnd(QPainter &painter, const QRectF &room, const QString &text, bool atRightEnd);

} // namespace SplitterTimeText
