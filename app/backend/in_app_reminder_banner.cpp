/*
 * Shows one reminder banner at a time on top of the root navigator. show() clears the previous
 * banner, builds a widget, puts it and a single-shot timer into the shared slots, and the timer
 * later calls dismiss(). A tap, the close glyph or an upward drag goes through handleDismiss()
 * instead, which plays the entrance backwards and then reaches dismiss() through the content's
 * onDismiss. In the widget, one linear progress from 0 to 1 drives both the opacity and the
 * vertical position, so reversing that animation reverses the whole effect.
 */
#include "backend/in_app_reminder_banner.h"

#include "kit/app_navigator.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "platform/app_fonts.h"
#include "services/app_update_service.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr QRgb bannerAccent = 0xFF8B5CF6;
constexpr qreal cardRadius = 18;
constexpr int sideGap = 14;
constexpr int topGap = 10;
constexpr int glow = 12; // room around the card for its glow
// Compared with the vertical step between two successive move events, not with the whole drag. Up
// is negative: a step from y 40 to 35 is -5 and closes, a step to 36 is -4 and does not.
constexpr qreal dragDismissDelta = -4;

// Moves each channel the given share of its way to 255: red 139 with share 0.35 becomes 139 + 116
// * 0.35, rounded to 180. The result is opaque, whatever alpha the input had.
QColor towardsWhite(const QColor &colour, qreal share)
{
    auto mix = [share](int c) { return qRound(c + (255 - c) * share); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// Both pointers turn null by themselves when the banner is destroyed elsewhere, for instance with
// its parent, so the slots never dangle.
struct BannerSlots
{
    QPointer<InAppTopBannerWidget> entry;
    QPointer<QTimer> timer;
    InAppReminderBanner::Timing timing;
};

BannerSlots &bannerSlots()
{
    static BannerSlots s;
    return s;
}
} // namespace

InAppTopBannerWidget::InAppTopBannerWidget(Content content, int animationMs, QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_controller(new QVariantAnimation(this)),
      m_fade(new QGraphicsOpacityEffect(this))
{
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    // The effect covers the widget with its children, so the labels fade together with the painted
    // card.
    setGraphicsEffect(m_fade);

    auto *badge = new QLabel(m_content.iconText, this);
    badge->setObjectName(QStringLiteral("bannerBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 28);
    badge->setFont(uiFont(14));

    auto *title = new AppTextBlock(m_content.title,
                                   {towardsWhite(m_content.accentColor, 0.35), 13, QFont::Bold, 0, AppFonts::reminderTitleFamily()},
                                   0, this);
    title->setObjectName(QStringLiteral("bannerTitle"));
    title->setMaxLines(1);
    auto *product = plainLabel(QStringLiteral("ڤيلمو الميديا"), {withOpacity(AppPalette::white, 40), 10.5}, this);
    auto *close = new AppFieldIconButton(
        {QStringLiteral("close"), [this] { handleDismiss(); }, QStringLiteral("إغلاق"), withOpacity(AppPalette::white, 70), 16},
        this);
    close->setObjectName(QStringLiteral("bannerClose"));
    close->setFixedSize(28, 28);

    auto *message = new AppTextBlock(
        m_content.message, {QColor::fromRgba(AppPalette::white), 12.5, QFont::Normal, 0, AppFonts::reminderTextFamily()},
        1.45, this);
    message->setObjectName(QStringLiteral("bannerMessage"));
    message->setMaxLines(3);

    auto *column = new QVBoxLayout(this);
    // The widget is larger than the card by the glow on each side, so every margin starts with it:
    // the content sits 26 px from the widget's left edge but 14 px from the card's.
    column->setContentsMargins(glow + 14, glow + 10, glow + 10, glow + 12);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(badge);
    row->addWidget(title, 1);
    row->addWidget(product);
    row->addWidget(close);
    column->addLayout(row);
    column->addWidget(message);

    m_controller->setDuration(animationMs);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    connect(m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toReal()); });
    // A zero-length run reports no value: it ends where its direction leads.
    connect(m_controller, &QAbstractAnimation::finished, this, [this] { applyProgress(m_closing ? 0 : 1); });
    // Puts the banner at its hidden start before the first frame. It must follow the layout code,
    // because the position depends on heightForWidth().
    applyProgress(0);
    // The parent's resizes are watched because the banner is positioned by hand and no layout
    // would adapt its width.
    if (parent)
        parent->installEventFilter(this);
    m_controller->start();
}

// Gives the widget's rectangle, glow included. In a parent 400 px wide the card gets 372 px and
// the widget 396, at x 2 and y -2, which puts the card itself at 14 and 10.
QRect InAppTopBannerWidget::restingGeometry() const
{
    const int parentWidth = parentWidget() ? parentWidget()->width() : width();
    const int w = std::max(0, parentWidth - 2 * sideGap) + 2 * glow;
    return QRect(sideGap - glow, topGap - glow, w, heightForWidth(w));
}

int InAppTopBannerWidget::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize InAppTopBannerWidget::sizeHint() const
{
    return QSize(420, heightForWidth(420));
}

void InAppTopBannerWidget::handleDismiss()
{
    if (m_closing)
        return;
    // Set before anything else, so further taps or drag steps neither connect the dismiss action
    // twice nor restart the animation.
    m_closing = true;
    // Connected only now, so the end of the entrance cannot trigger the action. The constructor's
    // handler was connected earlier and therefore runs first, leaving progress at 0 before the
    // action.
    connect(m_controller, &QAbstractAnimation::finished, this, [this] {
        if (m_content.onDismiss)
            m_content.onDismiss();
    });
    m_controller->setDirection(QAbstractAnimation::Backward);
    // A running entrance turns round where it is; a finished one has to be started again and then
    // runs from its end.
    if (m_controller->state() != QAbstractAnimation::Running)
        m_controller->start();
}

void InAppTopBannerWidget::applyProgress(qreal progress)
{
    m_progress = progress;
    m_fade->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress));
    place();
}

void InAppTopBannerWidget::place()
{
    QRect geometry = restingGeometry();
    const qreal cardHeight = geometry.height() - 2 * glow;
    // The slide is 1.2 card heights at progress 0, so an 80 px card starts 96 px higher, just
    // above the parent's top edge. At progress 0.5 the curve gives 0.875, which leaves 12 px to
    // go.
    const qreal slide = 1.2 * cardHeight * (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress));
    geometry.translate(0, -qRound(slide));
    setGeometry(geometry);
}

bool InAppTopBannerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void InAppTopBannerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(glow, glow, -glow, -glow);
    const QColor accent = m_content.accentColor;
    GlassPainting::paintBoxShadows(painter, card, cardRadius,
                                   {{withOpacity(accent.rgba(), 35), 18, 0, QPointF(0, 4)}});
    const QLinearGradient fill =
        GlassPainting::diagonalGradient(card, {QColor(0x06, 0x3B, 0x2E, 245), QColor(0x0F, 0x17, 0x2A, 250)});
    GlassPainting::paintRoundedBox(painter, card, cardRadius, fill, withOpacity(accent.rgba(), 45), 1);
    // The circle is painted here, beneath the label, which draws only its glyph. The half-pixel
    // inset keeps the 1 px outline inside the badge.
    if (const QLabel *badge = findChild<QLabel *>(QStringLiteral("bannerBadge"))) {
        painter.setPen(QPen(withOpacity(accent.rgba(), 55), 1));
        painter.setBrush(withOpacity(accent.rgba(), 22));
        painter.drawEllipse(QRectF(badge->geometry()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void InAppTopBannerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressPos = m_lastPos = event->globalPosition();
    event->accept();
}

void InAppTopBannerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF pos = event->globalPosition();
    const qreal delta = pos.y() - m_lastPos.y();
    m_lastPos = pos;
    // Stays set until the next press, so a drag that returns to its starting point still does not
    // count as a tap on release.
    if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragged = true;
    if (delta < dragDismissDelta)
        handleDismiss();
}

void InAppTopBannerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (!m_dragged && rect().contains(event->position().toPoint()))
        handleDismiss();
}

void InAppReminderBanner::show(const QString &message, const QString &title)
{
    AppNavigator *navigator = AppUpdateService::navigatorKey();
    if (!navigator)
        return;
    // The old banner has to leave the slots first, since the code below overwrites them.
    dismiss();
    BannerSlots &s = bannerSlots();
    // A closing animation removes only its own banner, never one that replaced it.
    auto own = std::make_shared<QPointer<InAppTopBannerWidget>>();
    // The callback is needed before the widget exists, so it holds a shared pointer that is filled
    // in right after construction.
    auto onDismiss = [own] {
        if (*own && bannerSlots().entry == *own)
            dismiss();
    };
    auto *banner = new InAppTopBannerWidget(
        {message, title, QColor::fromRgba(bannerAccent), QStringLiteral("📢"), onDismiss}, s.timing.animationMs,
        navigator);
    *own = banner;
    navigator->addTopBanner(banner);
    s.entry = banner;
    // As a child of the banner the timer is destroyed with it. The lifetime counts from here, so
    // the entrance is part of it.
    s.timer = new QTimer(banner);
    s.timer->setSingleShot(true);
    s.timer->setTimerType(Qt::PreciseTimer); // a coarse timer may end the 5 s a quarter second early
    QObject::connect(s.timer, &QTimer::timeout, banner, [] { dismiss(); });
    s.timer->start(s.timing.lifetimeMs);
}

// Harmless when nothing is shown. The widget is hidden at once but deleted later, because this may
// run inside a signal of the banner's own timer or animation.
void InAppReminderBanner::dismiss()
{
    BannerSlots &s = bannerSlots();
    if (s.timer)
        s.timer->stop();
    s.timer = nullptr;
    if (InAppTopBannerWidget *entry = s.entry) {
        entry->hide();
        entry->deleteLater();
    }
    s.entry = nullptr;
}

InAppTopBannerWidget *InAppReminderBanner::current()
{
    return bannerSlots().entry;
}

// Takes effect with the next show(); a banner already on screen keeps the lengths it was started
// with.
void InAppReminderBanner::setTiming(Timing timing)
{
    bannerSlots().timing = timing;
}

InAppReminderBanner::Timing InAppReminderBanner::timing()
{
    return bannerSlots().timing;
}

void InAppBannerPresenter::showBanner(const QString &message, const QString &title)
{
    InAppReminderBanner::show(message, title);
}
