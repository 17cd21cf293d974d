/*
 * Paints the app's own title bar and window buttons, and turns presses along the window's edges
 * into resize requests. Button clicks, drags and double clicks in the bar become requests to the
 * window manager; the maximise glyph follows the manager's signals, after one reading at
 * construction. The frame stacks the bar above the content and filters the application's events,
 * so it sees a press before the widget under the pointer does. Bar and frame hold the manager
 * through a QPointer, and without one, or in the test environment, they request nothing from it.
 */
#include "platform/desktop_window_title_bar.h"

#include "kit/app_theme.h"
#include "platform/app_fonts.h"
#include "platform/bundled_image.h"
#include "platform/desktop_window_manager.h"
#include "platform/test_environment.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kColourFadeMs = 110;
constexpr qreal kPanSlop = 2; // a mouse press becomes a drag after this much movement
constexpr int kIconLeft = 12;
constexpr int kIconSize = 19;
constexpr int kIconGap = 9;
constexpr int kTitleEndGap = 8;
} // namespace

QString toString(WindowGlyphType type)
{
    // Indexed by the enumerator's value, so the order must match WindowGlyphType: restore has
    // value 2 and gives "_WindowGlyphType.restore".
    static const char *const names[] = {"minimize", "maximize", "restore", "close"};
    return QStringLiteral("_WindowGlyphType.") + QLatin1String(names[int(type)]);
}

// Draws from (0, 0) in the painter's current coordinates, so the caller translates first. The save
// and restore keep the pen, brush and render hint from reaching what the caller paints next.
void WindowGlyphPainter::paint(QPainter &painter, QSizeF size, WindowGlyphType type)
{
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(AppPalette::optionText), type == WindowGlyphType::close ? 1.25 : 1.15);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (type) {
    case WindowGlyphType::minimize:
        painter.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
        break;
    case WindowGlyphType::maximize:
        // The half-pixel inset centres the stroke in the outermost pixels: on a 10 x 10 canvas the
        // outline runs from 0.5 to 9.5.
        painter.drawRect(QRectF(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5)));
        break;
    case WindowGlyphType::restore: {
        // The front window: on a 10 x 10 canvas a 7 x 7 square from (0.5, 2.5) to (7.5, 9.5),
        // leaving two pixels above and to the right for the one behind.
        painter.drawRect(QRectF(QPointF(0.5, 2.5), QPointF(w - 2.5, h - 0.5)));
        // An open path, so that only the visible part of the back window is stroked: up from the
        // front square's top, along to x = 9.5, down to y = 7.5 and back to the front square's
        // right side.
        QPainterPath behind;
        behind.moveTo(2.5, 2.5);
        behind.lineTo(2.5, 0.5);
        behind.lineTo(w - 0.5, 0.5);
        behind.lineTo(w - 0.5, h - 2.5);
        behind.lineTo(w - 2.5, h - 2.5);
        painter.drawPath(behind);
        break;
    }
    case WindowGlyphType::close:
        painter.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5));
        painter.drawLine(QPointF(w - 0.5, 0.5), QPointF(0.5, h - 0.5));
        break;
    }
    painter.restore();
}

// ---------------------------------------------------------------- buttons

TitleBarActionButton::TitleBarActionButton(const QString &semanticLabel, WindowGlyphType glyph, bool isClose,
                                           QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_isClose(isClose), m_background(backgroundFor(isClose, false, false))
{
    setAccessibleName(semanticLabel);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(46, 36);
    m_fade.setDuration(kColourFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // paintEvent only reads m_background, so each step of the fade has to store the colour and
        // ask for a repaint.
        m_background = value.value<QColor>();
        update();
    });
}

// Pressed wins over hovered when both are set, which is the usual case during a press.
QColor TitleBarActionButton::backgroundFor(bool isClose, bool hovered, bool pressed)
{
    if (isClose) {
        if (pressed)
            return QColor::fromRgba(0xFFB91C1C);
        if (hovered)
            return QColor::fromRgba(0xFFC42B1C);
        // Fully transparent but with the red, green and blue of the hover colour, so a fade
        // between the two changes the opacity alone and passes through no other hue.
        return QColor::fromRgba(0x00C42B1C);
    }
    if (pressed)
        return withOpacity(AppPalette::white, 14);
    if (hovered)
        return withOpacity(AppPalette::white, 8);
    return withOpacity(AppPalette::white, 0);
}

void TitleBarActionButton::setGlyph(WindowGlyphType glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
}

// Every hover or press change goes through here. The fade starts from m_background, the colour on
// screen at that moment, so a change in the middle of a fade does not jump.
void TitleBarActionButton::setState(bool hovered, bool pressed)
{
    // Moves inside the button repeat the same state; without this return each one would restart
    // the fade.
    if (hovered == m_isHovered && pressed == m_isPressed)
        return;
    m_isHovered = hovered;
    m_isPressed = pressed;
    m_fade.stop();
    m_fade.setStartValue(m_background);
    m_fade.setEndValue(backgroundFor(m_isClose, hovered, pressed));
    m_fade.start();
}

void TitleBarActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const QSizeF glyph(10, 10);
    // Centres the glyph: in a 46 x 36 button its canvas starts at (18, 13).
    painter.translate((width() - glyph.width()) / 2.0, (height() - glyph.height()) / 2.0);
    WindowGlyphPainter::paint(painter, glyph, m_glyph);
}

void TitleBarActionButton::enterEvent(QEnterEvent *)
{
    setState(true, m_isPressed);
}

// Clears the press as well as the hover, so a release that follows is not taken for a tap.
void TitleBarActionButton::leaveEvent(QEvent *)
{
    setState(false, false);
}

// Replaces the base class's press handling, so clicked comes from the click() call in
// mouseReleaseEvent. Other mouse buttons are ignored and travel on to the bar.
void TitleBarActionButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setState(true, true);
}

// Coming back with the button still held restores the hover colour only: m_isPressed was cleared
// on the way out, and this method does not set it again.
void TitleBarActionButton::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer stays grabbed while pressed: leaving shows up as a move outside.
    if (!rect().contains(event->position().toPoint()))
        setState(false, false);
    else if (!m_isHovered)
        setState(true, m_isPressed);
}

void TitleBarActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read before setState below clears m_isPressed.
    const bool tapped = m_isPressed && rect().contains(event->position().toPoint());
    // The state is settled before click(), which runs the connected slot at once and may close or
    // minimise the window.
    setState(rect().contains(event->position().toPoint()), false);
    if (tapped)
        click();
}

// ---------------------------------------------------------------- the bar

DesktopWindowTitleBar::DesktopWindowTitleBar(const QString &title, DesktopWindowManager *windowManager,
                                             QWidget *parent, const QString &iconResource)
    : QWidget(parent), m_title(title), m_windowManager(windowManager), m_icon(bundledPng(iconResource, 64)),
      m_minimize(new TitleBarActionButton(QStringLiteral("تصغير"), WindowGlyphType::minimize, false, this)),
      m_maximize(new TitleBarActionButton(QStringLiteral("تكبير"), WindowGlyphType::maximize, false, this)),
      m_close(new TitleBarActionButton(QStringLiteral("إغلاق"), WindowGlyphType::close, true, this))
{
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Promises Qt that paintEvent covers the whole bar; the opaque gradient filled over rect()
    // keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_minimize, &QAbstractButton::clicked, this, &DesktopWindowTitleBar::_minimize);
    connect(m_maximize, &QAbstractButton::clicked, this, &DesktopWindowTitleBar::_toggleMaximize);
    connect(m_close, &QAbstractButton::clicked, this, &DesktopWindowTitleBar::_close);

    // The buttons stay connected, but their slots return early in this case, and the bar keeps the
    // maximise glyph.
    if (isTestEnvironment() || !m_windowManager)
        return;
    connect(m_windowManager, &DesktopWindowManager::maximized, this, [this] { setMaximizedShown(true); });
    connect(m_windowManager, &DesktopWindowManager::unmaximized, this, [this] { setMaximizedShown(false); });
    // The signals report changes only, so a window that is already maximised has to be read once
    // here.
    _syncMaximizedState();
}

QSize DesktopWindowTitleBar::sizeHint() const
{
    // The title counts for nothing because it can be elided away: 3 * 46 + 12 + 19 + 9 + 8 gives
    // 186 pixels.
    return QSize(3 * buttonWidth + kIconLeft + kIconSize + kIconGap + kTitleEndGap, barHeight);
}

QRect DesktopWindowTitleBar::dragArea() const
{
    // Clamped so that a bar narrower than the three buttons has an empty drag area instead of a
    // negative width.
    return QRect(0, 0, qMax(0, width() - 3 * buttonWidth), height());
}

void DesktopWindowTitleBar::resizeEvent(QResizeEvent *)
{
    // Not clamped, unlike dragArea: at a width of 100 this is -38, so the minimise button slides
    // out on the left while close still ends at the right edge.
    const int left = width() - 3 * buttonWidth;
    m_minimize->move(left, 0);
    m_maximize->move(left + buttonWidth, 0);
    m_close->move(left + 2 * buttonWidth, 0);
}

void DesktopWindowTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, QColor::fromRgba(0xFF070B14));
    fill.setColorAt(0.5, QColor::fromRgba(0xFF0B1120));
    fill.setColorAt(1, QColor::fromRgba(0xFF070B14));
    painter.fillRect(rect(), fill);
    painter.fillRect(QRectF(0, height() - 0.8, width(), 0.8), withOpacity(AppPalette::lilac, 16));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In the 36-pixel bar the box starts at (12, 8.5) and ends at x = 31.
    const QRectF iconBox(kIconLeft, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    if (!m_icon.isNull()) {
        // Fills its square (cropped to it) with rounded corners.
        QPainterPath clip;
        clip.addRoundedRect(iconBox, 5, 5);
        // The clip has to be undone after the icon, or it would cut off the title as well.
        painter.save();
        painter.setClipPath(clip);
        // Scaled to cover the box with its proportions kept: a 40 x 20 picture becomes 38 x 19,
        // and the clip hides 9.5 pixels on each side.
        const QSizeF scaled = QSizeF(m_icon.size()).scaled(iconBox.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(QPointF(iconBox.center().x() - scaled.width() / 2,
                                          iconBox.center().y() - scaled.height() / 2),
                                  scaled),
                           m_icon, QRectF(m_icon.rect()));
        painter.restore();
    } else {
        painter.setFont(iconFont(18));
        painter.setPen(QColor::fromRgba(AppPalette::lilac));
        // An 18-pixel square around the icon's centre, so the fallback glyph sits where the
        // picture would.
        const QRectF boltBox(iconBox.center().x() - 9, iconBox.center().y() - 9, 18, 18);
        painter.drawText(boltBox, Qt::AlignCenter, QString(AppFonts::iconGlyph(QStringLiteral("bolt"))));
    }

    const qreal titleLeft = iconBox.right() + kIconGap;
    // At a bar width of 400 the drag area is 262 wide and the title starts at 40, which leaves 262
    // - 8 - 40 = 214 pixels. At 186 or less nothing is left and no title is drawn.
    const qreal available = dragArea().width() - kTitleEndGap - titleLeft;
    if (available <= 0)
        return;
    const QFont font = uiFont(12.5, 600, 0.1);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(m_title, Qt::ElideRight, available);
    // AlignAbsolute keeps the title next to the icon; with the right-to-left text direction set
    // below, a plain AlignLeft would be mirrored to the right.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppPalette::optionText));
    painter.drawText(QRectF(titleLeft, 0, available, height()), shown, option);
}

// A press only arms a drag by remembering where it began; the move handler decides whether it
// becomes one. Presses outside the drag area or with another button are passed on.
void DesktopWindowTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && dragArea().contains(event->position().toPoint()))
        m_pressAt = event->position();
    else
        event->ignore();
}

void DesktopWindowTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // Straight-line distance from the press: a move by (1, 1) is about 1.4 and does nothing yet, a
    // move by (2, 0) starts the drag.
    if (QLineF(*m_pressAt, event->position()).length() >= kPanSlop) {
        // Disarmed before the request, so one press starts at most one drag however many moves
        // follow.
        m_pressAt.reset();
        _startDragging();
    }
}

void DesktopWindowTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    m_pressAt.reset();
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so that press
// arms no drag.
void DesktopWindowTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && dragArea().contains(event->position().toPoint())) {
        m_pressAt.reset();
        _toggleMaximize();
    }
}

void DesktopWindowTitleBar::_startDragging()
{
    if (isTestEnvironment() || !m_windowManager)
        return;
    m_windowManager->startDragging();
}

void DesktopWindowTitleBar::_toggleMaximize()
{
    if (isTestEnvironment() || !m_windowManager)
        return;
    // The glyph follows the window's own events, not this request.
    if (m_windowManager->isMaximized())
        m_windowManager->unmaximize();
    else
        m_windowManager->maximize();
}

void DesktopWindowTitleBar::_minimize()
{
    if (isTestEnvironment() || !m_windowManager)
        return;
    m_windowManager->minimize();
}

void DesktopWindowTitleBar::_close()
{
    if (isTestEnvironment() || !m_windowManager)
        return;
    m_windowManager->close();
}

void DesktopWindowTitleBar::_syncMaximizedState()
{
    if (m_windowManager)
        setMaximizedShown(m_windowManager->isMaximized());
}

// Changes glyph and accessible name together, so the announced action matches what a click will
// do.
void DesktopWindowTitleBar::setMaximizedShown(bool maximized)
{
    if (maximized == _isMaximized)
        return;
    _isMaximized = maximized;
    m_maximize->setGlyph(maximized ? WindowGlyphType::restore : WindowGlyphType::maximize);
    m_maximize->setAccessibleName(maximized ? QStringLiteral("استعادة") : QStringLiteral("تكبير"));
}

// ---------------------------------------------------------------- the frame

DesktopWindowFrame::DesktopWindowFrame(const QString &title, QWidget *child, DesktopWindowManager *windowManager,
                                       QWidget *parent)
    : QWidget(parent), m_titleBar(new DesktopWindowTitleBar(title, windowManager)), m_child(child),
      m_windowManager(windowManager)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Adding the bar and the child to the layout makes the frame their parent, and so their owner.
    layout->addWidget(m_titleBar);
    layout->addWidget(child, 1);
    // Presses reach the content first; the filter takes those along the
    // edges that no control there wants.
    qApp->installEventFilter(this);
}

DesktopWindowFrame::~DesktopWindowFrame()
{
    // An override cursor belongs to the whole application and would stay on after the frame is
    // gone.
    setEdgeCursor({});
}

// The mark is a dynamic property that wantsEdgePress looks for on each ancestor, so marking a
// container covers its children. The widget must not be null.
void DesktopWindowFrame::keepWindowEdge(QWidget *widget)
{
    widget->setProperty(keepsEdgeProperty, true);
}

// Takes a position in the frame's own coordinates. Outside the frame, or while the window is
// maximised or full screen, there are no edges to resize.
Qt::Edges DesktopWindowFrame::edgesAt(QPoint pos) const
{
    if (!rect().contains(pos) || (m_windowManager && !isTestEnvironment() && m_windowManager->isMaximized()) ||
        window()->isMaximized() || window()->isFullScreen())
        return {};
    const int w = width();
    const int h = height();
    const int b = resizeBorder;
    const int c = resizeCorner;
    Qt::Edges edges;
    // With a width of 800 and a border of 5, x from 0 to 4 is the left edge and 795 to 799 the
    // right.
    const bool nearLeft = pos.x() < b, nearRight = pos.x() >= w - b;
    const bool nearTop = pos.y() < b, nearBottom = pos.y() >= h - b;
    if (nearLeft || nearRight) {
        edges |= nearLeft ? Qt::LeftEdge : Qt::RightEdge;
        // Corners reach further along the edge than the border is thick: (2, 8) is left and top
        // because 8 < 12, while (2, 100) in a 600-high frame is left alone.
        if (pos.y() < c)
            edges |= Qt::TopEdge;
        else if (pos.y() >= h - c)
            edges |= Qt::BottomEdge;
    }
    // The same for the top and bottom strips, so a corner is reached from both sides: (8, 2) also
    // gives top and left.
    if (nearTop || nearBottom) {
        edges |= nearTop ? Qt::TopEdge : Qt::BottomEdge;
        if (pos.x() < c)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= w - c)
            edges |= Qt::RightEdge;
    }
    return edges;
}

bool DesktopWindowFrame::wantsEdgePress(const QWidget *target) const
{
    // Scroll bars and sliders are dragged; marked controls (a bottom bar)
    // take their whole height.
    for (const QWidget *w = target; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSlider *>(w) || w->property(keepsEdgeProperty).toBool())
            return true;
    }
    return false;
}

Qt::Edges DesktopWindowFrame::resizeEdgesFor(const QWidget *target, QPoint globalPos) const
{
    // A null target is a spot with no widget. Widgets in other windows, such as dialogs and
    // popups, are not descendants in Qt's sense and give no edges either.
    if (!target || (target != this && !isAncestorOf(target)))
        return {};
    const Qt::Edges edges = edgesAt(mapFromGlobal(globalPos));
    return edges && !wantsEdgePress(target) ? edges : Qt::Edges();
}

// Keeps at most one override cursor of its own on Qt's stack: m_cursorEdges is non-empty just
// while one is pushed, and it is popped before another goes on.
void DesktopWindowFrame::setEdgeCursor(Qt::Edges edges)
{
    if (edges == m_cursorEdges)
        return;
    if (m_cursorEdges)
        QGuiApplication::restoreOverrideCursor();
    m_cursorEdges = edges;
    if (!edges)
        return;
    const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
    const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
    // Top-left and bottom-right share one diagonal cursor; the two remaining corners fall through
    // to the other.
    const bool forward = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
    QGuiApplication::setOverrideCursor(horizontal ? Qt::SizeHorCursor
                                       : vertical ? Qt::SizeVerCursor
                                       : forward  ? Qt::SizeFDiagCursor
                                                  : Qt::SizeBDiagCursor);
}

bool DesktopWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *target = qobject_cast<QWidget *>(watched);
        // The filter sees events for all objects of the application, including the QWindow, for
        // which the cast gives null, and widgets of other windows.
        if (mouse->button() != Qt::LeftButton || !target || target->window() != window())
            break;
        // Only the widget the press first went to decides: an ignored press
        // travels on to the parents, which must not resize in its place.
        const auto press = std::make_pair(mouse->timestamp(), mouse->globalPosition());
        // Timestamp and global position together identify a press while it is passed from a widget
        // to its parents.
        if (press == m_lastPress)
            break;
        // Stored before the edges are tested, so a refusal is remembered too. Otherwise a press
        // that a slider ignored would come round again for its parent, which wantsEdgePress does
        // not exempt, and start a resize.
        m_lastPress = press;
        const Qt::Edges edges = resizeEdgesFor(target, mouse->globalPosition().toPoint());
        if (!edges)
            break;
        if (!isTestEnvironment() && m_windowManager)
            m_windowManager->startResizing(edges);
        // Swallows the press so that the widget under the pointer does not act on it as well, even
        // when no resize was requested.
        return true;
    }
    case QEvent::MouseMove: {
        // The window's own hover moves, before any widget sees them.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Widgets without mouse tracking get no moves while no button is held, so the native
        // window's are used. With a button down the cursor stays as it is.
        if (watched != static_cast<QObject *>(window()->windowHandle()) || mouse->buttons() != Qt::NoButton)
            break;
        // childAt gives null where no child lies under the pointer, and resizeEdgesFor then
        // answers with no edges, which removes the cursor.
        QWidget *target = window()->childAt(window()->mapFromGlobal(mouse->globalPosition().toPoint()));
        setEdgeCursor(resizeEdgesFor(target, mouse->globalPosition().toPoint()));
        break;
    }
    // No further move arrives once the pointer is outside, so the resize cursor has to be taken
    // off here.
    case QEvent::Leave:
        if (watched == static_cast<QObject *>(window()->windowHandle()))
            setEdgeCursor({});
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
