#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <utility>

class DesktopWindowManager;
class QPainter;

enum class WindowGlyphType { minimize, maximize, restore, close };

// "_WindowGlyphType." followed by the member name.
QString toString(WindowGlyphType type);

// Strokes one window glyph on a w x h canvas (10 x 10 in the bar).
class WindowGlyphPainter
{
public:
    static void paint(QPainter &painter, QSizeF size, WindowGlyphType type);
};

// One window button of the title bar: 46 x 36, a painted glyph, hover and
// press colours. It is announced as a button with its label; it shows no
// tooltip and takes no keyboard focus. A press that leaves the button is
// dropped: releasing it afterwards runs nothing.
class TitleBarActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    TitleBarActionButton(const QString &semanticLabel, WindowGlyphType glyph, bool isClose,
                         QWidget *parent = nullptr);

    void setGlyph(WindowGlyphType glyph);
    WindowGlyphType glyph() const { return m_glyph; }
    bool isHovered() const { return m_isHovered; }
    bool isPressed() const { return m_isPressed; }

    // The background for a state: the close button turns red.
    static QColor backgroundFor(bool isClose, bool hovered, bool pressed);
    // The colour shown now (it moves towards backgroundFor over 110 ms).
    QColor currentBackground() const { return m_background; }

    QSize sizeHint() const override { return QSize(46, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setState(bool hovered, bool pressed);

    WindowGlyphType m_glyph;
    bool m_isClose;
    bool m_isHovered = false;
    bool m_isPressed = false;
    QColor m_background;
    QVariantAnimation m_fade;
};

// The app's own 36-px title bar, laid out left to right whatever the app's
// direction: the app icon and the title in the drag area, then minimise,
// maximise or restore, and close. Dragging the area moves the window, a
// double click maximises or restores it. Under the test-mode variable no
// window operation is made and no window event is listened to.
class DesktopWindowTitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 36;
    static constexpr int buttonWidth = 46;

    DesktopWindowTitleBar(const QString &title, DesktopWindowManager *windowManager, QWidget *parent = nullptr,
                          const QString &iconResource = QStringLiteral(":/assets/icons/app_icon.png"));

    bool isMaximizedShown() const { return _isMaximized; }
    // False when the icon asset could not be loaded: the bolt shows instead.
    bool hasAppIcon() const { return !m_icon.isNull(); }
    TitleBarActionButton *minimizeButton() const { return m_minimize; }
    TitleBarActionButton *maximizeButton() const { return m_maximize; }
    TitleBarActionButton *closeButton() const { return m_close; }
    // The part of the bar that drags the window (everything left of the buttons).
    QRect dragArea() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void _startDragging();
    void _toggleMaximize();
    void _minimize();
    void _close();
    void _syncMaximizedState();
    void setMaximizedShown(bool maximized);

    QString m_title;
    QPointer<DesktopWindowManager> m_windowManager;
    QPixmap m_icon;
    bool _isMaximized = false;
    std::optional<QPointF> m_pressAt;
    TitleBarActionButton *m_minimize;
    TitleBarActionButton *m_maximize;
    TitleBarActionButton *m_close;
};

// The title bar above the child (the navigator with every page). Along the
// window's edges, while it is not maximised, a press that no control there
// wants (a scroll bar, a marked bar) resizes the window.
class DesktopWindowFrame : public QWidget
{
    Q_OBJECT
public:
    DesktopWindowFrame(const QString &title, QWidget *child, DesktopWindowManager *windowManager,
                       QWidget *parent = nullptr);
    ~DesktopWindowFrame() override;

    DesktopWindowTitleBar *titleBar() const { return m_titleBar; }
    QWidget *child() const { return m_child; }

    // The widget and everything in it take presses on the window's edges.
    static void keepWindowEdge(QWidget *widget);
    // The edges a press at globalPos on target resizes; none when the
    // press is meant for the content.
    Qt::Edges resizeEdgesFor(const QWidget *target, QPoint globalPos) const;
    Qt::Edges edgeCursorShown() const { return m_cursorEdges; }

    static constexpr int resizeBorder = 5;
    static constexpr int resizeCorner = 12;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr const char *keepsEdgeProperty = "velmoKeepsWindowEdge";

    Qt::Edges edgesAt(QPoint pos) const;
    bool wantsEdgePress(const QWidget *target) const;
    void setEdgeCursor(Qt::Edges edges);

    DesktopWindowTitleBar *m_titleBar;
    QWidget *m_child;
    QPointer<DesktopWindowManager> m_windowManager;
    Qt::Edges m_cursorEdges;
    std::pair<quint64, QPointF> m_lastPress; // time and place of the last press seen
};
