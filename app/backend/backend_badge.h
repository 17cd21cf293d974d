#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A glyph of the icon font, or an SVG asset, on a filled circle: the badges of
// the backend's pages and dialogs.
class BackendBadge : public QWidget
{
    Q_OBJECT
public:
    BackendBadge(QString glyph, qreal glyphSize, QColor glyphColor, QColor disc, qreal diameter,
                 QWidget *parent = nullptr);
    // An SVG asset instead of a glyph, tinted when a tint is given.
    static BackendBadge *withAsset(QString asset, std::optional<QColor> tint, qreal assetSize, QColor disc,
                                   qreal diameter, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    QString m_asset;
    std::optional<QColor> m_tint;
    qreal m_glyphSize;
    QColor m_glyphColor;
    QColor m_disc;
    qreal m_diameter;
};
