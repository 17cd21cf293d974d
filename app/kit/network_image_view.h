#pragma once

#include "platform/network_image.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class KitSpinner;

// A preview box for one web image: the image filling the box (cut to its
// proportions) once loaded, a spinner on a plain fill while it loads, and
// whatever the owner paints when it fails. The box is rounded by corner and
// either keeps an aspect ratio or has a fixed height.
class NetworkImageView : public QWidget
{
    Q_OBJECT
public:
    struct Corners
    {
        qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
        static Corners all(qreal radius) { return {radius, radius, radius, radius}; }
        static Corners top(qreal radius) { return {radius, radius, 0, 0}; }
    };

    struct Options
    {
        NetworkImageLoader::Request request;
        std::optional<qreal> aspectRatio; // width over height
        int fixedHeight = 0;              // without an aspect ratio
        Corners corners;
        QColor fill;                      // behind the spinner and a failure
        QColor border = Qt::transparent;
        qreal borderWidth = 0;
        qreal spinnerSize = 24;
        QColor spinnerColor;
        std::function<void(QPainter &, const QRectF &)> paintFailure;
    };

    explicit NetworkImageView(Options options, QWidget *parent = nullptr);

    NetworkImageLoader::State state() const { return m_loader->state(); }
    const QImage &image() const { return m_loader->image(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_options.aspectRatio.has_value(); }
    int heightForWidth(int width) const override;

    static QPainterPath roundedPath(const QRectF &box, const Corners &corners);

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    NetworkImageLoader *m_loader;
    KitSpinner *m_spinner;
};

// Paints image over box, scaled to cover it and centred (the overflow is cut off).
void paintImageCovering(QPainter &painter, const QRectF &box, const QImage &image);
