/*
 * Places a message on the navigator found above a widget, paints it as a rounded box with icon and
 * text, and has it delete itself. show() is the way in, as the constructor is private: it builds
 * the toast, hands it to the navigator and starts its timer. The text width follows the toast's
 * width, the text height follows that, and the box follows the text height, so boxRect() and the
 * painting agree at whatever size the toast has.
 */
#include "kit/app_toast.h"

#include "kit/app_navigator.h"
#include "kit/app_text_block.h"
#include "kit/glass_painting.h"

#include <QPainter>
#include <QTimer>

using GlassPainting::BoxShadow;

namespace {
constexpr qreal kSide = 20;
constexpr qreal kTop = 16;
constexpr qreal kPadX = 14;
constexpr qreal kPadY = 10;
constexpr qreal kIcon = 18;
constexpr qreal kGap = 8;
constexpr qreal kRadius = 14;

std::chrono::milliseconds g_lifetime{2000};

TextStyle messageStyle()
{
    return TextStyle{QColor::fromRgba(AppPalette::white), 12, QFont::Bold};
}
} // namespace

std::chrono::milliseconds AppToast::lifetime()
{
    return g_lifetime;
}

void AppToast::setLifetime(std::chrono::milliseconds lifetime)
{
    // Affects later toasts only, as show() reads the value when it starts each timer.
    g_lifetime = lifetime;
}

void AppToast::show(QWidget *context, const QString &message, AppToastOptions options)
{
    AppNavigator *navigator = AppNavigator::of(context);
    if (!navigator)
        return;
    auto *toast = new AppToast(message, std::move(options));
    navigator->addToast(toast);
    // The toast is the timer's context: the removal needs nothing but the toast.
    QTimer::singleShot(g_lifetime, toast, &QObject::deleteLater);
}

AppToast::AppToast(QString message, AppToastOptions options)
    : m_message(std::move(message)), m_options(std::move(options))
{
    setAccessibleName(m_message);
}

qreal AppToast::textWidth() const
{
    // What margins, padding, icon and gap leave over: at a width of 400 that is 400 - 40 - 28 - 18
    // - 8 = 306. Held at zero for a toast narrower than those fixed parts.
    return qMax(0.0, width() - 2 * kSide - 2 * kPadX - kIcon - kGap);
}

QRectF AppToast::boxRect() const
{
    const qreal text = AppTextBlock::layoutText(m_message, messageStyle(), 0, textWidth(), layoutDirection());
    // A text lower than the icon still gets 18 + 20 = 38; a text 34 high gives 54.
    return QRectF(kSide, kTop, qMax(0.0, width() - 2 * kSide), qMax(kIcon, text) + 2 * kPadY);
}

void AppToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = boxRect();
    GlassPainting::paintBoxShadows(painter, box, kRadius,
                                   {BoxShadow{withOpacity(AppPalette::black, 40), 14, 0, QPointF(0, 4)}});
    GlassPainting::paintRoundedBox(painter, box, kRadius, QColor::fromRgba(AppPalette::slate),
                                   withOpacity(m_options.color, 50), 1.2);
    const QRectF inner = box.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // Right to left: the icon at the right, the message filling the rest to its left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal iconX = rtl ? inner.right() - kIcon : inner.left();
    GlassPainting::paintIcon(painter, QPointF(iconX + kIcon / 2, inner.center().y()), m_options.icon, kIcon,
                             m_options.color);
    const qreal textX = rtl ? inner.left() : inner.left() + kIcon + kGap;
    // Measured first, because the drawing call below needs the height to centre the text in the
    // box.
    const qreal textHeight = AppTextBlock::layoutText(m_message, messageStyle(), 0, textWidth(), layoutDirection());
    AppTextBlock::layoutText(m_message, messageStyle(), 0, textWidth(), layoutDirection(), &painter,
                             QPointF(textX, inner.center().y() - textHeight / 2));
}
