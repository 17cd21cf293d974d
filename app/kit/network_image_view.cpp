/*
 * Shows an image fetched by a loader inside a box with separately rounded corners. The loader is
 * built from the options' request, and its finished signal stops the spinner, repaints and is
 * passed on to the owner. Painting reads the loader's state afresh, so the widget keeps no copy of
 * it. The same path builder shapes both the clip and the border.
 */
#include "kit/network_image_view.h"

#include "kit/app_button_base.h"

#include <QPainter>
#include <QPainterPath>

// The loader reads m_options, not the moved-from parameter, so m_options has to stay declared
// before m_loader in the class.
NetworkImageView::NetworkImageView(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_loader(new NetworkImageLoader(m_options.request, this)),
      m_spinner(new KitSpinner(this))
{
    // With a ratio the layout asks heightForWidth; without one the height is pinned to
    // fixedHeight.
    QSizePolicy policy(QSizePolicy::Preferred, m_options.aspectRatio ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_options.aspectRatio.has_value());
    setSizePolicy(policy);
    if (!m_options.aspectRatio)
        setFixedHeight(m_options.fixedHeight);
    m_spinner->setRunning(true);
    connect(m_loader, &NetworkImageLoader::finished, this, [this] {
        m_spinner->setRunning(false);
        update();
        emit finished();
    });
}

QSize NetworkImageView::sizeHint() const
{
    const int width = 320;
    return {width, m_options.aspectRatio ? heightForWidth(width) : m_options.fixedHeight};
}

int NetworkImageView::heightForWidth(int width) const
{
    if (!m_options.aspectRatio)
        return m_options.fixedHeight;
    // Ratio 1.6 at width 320 gives 200.
    return qRound(width / *m_options.aspectRatio);
}

QPainterPath NetworkImageView::roundedPath(const QRectF &box, const Corners &c)
{
    QPainterPath path;
    // Goes clockwise from the top edge. Qt counts arc angles counterclockwise from three o'clock,
    // hence the -90 sweeps. A zero radius gives a null arc rectangle, which Qt skips, and the
    // corner stays square.
    path.moveTo(box.left() + c.topLeft, box.top());
    path.lineTo(box.right() - c.topRight, box.top());
    path.arcTo(QRectF(box.right() - 2 * c.topRight, box.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(box.right(), box.bottom() - c.bottomRight);
    path.arcTo(QRectF(box.right() - 2 * c.bottomRight, box.bottom() - 2 * c.bottomRight, 2 * c.bottomRight,
                      2 * c.bottomRight),
               0, -90);
    path.lineTo(box.left() + c.bottomLeft, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(box.left(), box.top() + c.topLeft);
    path.arcTo(QRectF(box.left(), box.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

void paintImageCovering(QPainter &painter, const QRectF &box, const QImage &image)
{
    if (image.isNull() || box.isEmpty())
        return;
    // The larger ratio covers both sides. A 1000 x 1000 image in a 320 x 180 box gives scale 0.32,
    // so 1000 x 562.5 image pixels are shown, starting 218.75 down.
    const qreal scale = qMax(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
    painter.drawImage(box, image, source);
}

void NetworkImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const QPainterPath clip = roundedPath(box, m_options.corners);
    painter.save();
    painter.setClipPath(clip);
    switch (m_loader->state()) {
    case NetworkImageLoader::State::Loaded:
        paintImageCovering(painter, box, m_loader->image());
        break;
    case NetworkImageLoader::State::Loading: {
        painter.fillRect(box, m_options.fill);
        const qreal s = m_options.spinnerSize;
        m_spinner->paint(painter, QRectF(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), m_options.spinnerColor,
                         2);
        break;
    }
    case NetworkImageLoader::State::Failed:
        // Without a painter for failures the box stays empty apart from its border.
        if (m_options.paintFailure) {
            painter.fillRect(box, m_options.fill);
            m_options.paintFailure(painter, box);
        }
        break;
    }
    painter.restore();
    if (m_options.borderWidth > 0 && m_options.border.alpha() > 0) {
        // A stroke is centred on its path, so half the width inward keeps it inside the box: 2
        // wide means 1 in.
        const qreal inset = m_options.borderWidth / 2;
        painter.setPen(QPen(m_options.border, m_options.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(box.adjusted(inset, inset, -inset, -inset), m_options.corners));
    }
}
