#pragma once

#include <QColor>
#include <QWidget>

// One glyph of the icon font in a square of its size, in a colour the owner
// may change (selection, hover).
class GlyphLabel : public QWidget
{
    Q_OBJECT
public:
    GlyphLabel(QString glyph, qreal size, QColor color, QWidget *parent = nullptr);

    QString glyph() const { return m_glyph; }
    QColor color() const { return m_color; }
    qreal glyphSize() const { return m_size; }

    void setGlyph(const QString &glyph);
    void setColor(const QColor &color);
    // Draws the glyph mirrored left to right (a forward arrow in right-to-left).
    void setMirrored(bool mirrored);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    qreal m_size;
    QColor m_color;
    bool m_mirrored = false;
};
