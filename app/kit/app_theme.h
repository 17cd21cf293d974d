#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>

#include <memory>

class QLabel;
class QScrollArea;
class QScrollBar;
class QWidget;

// The app's palette. Colours are ARGB; "at N%" is withOpacity(colour, N).
namespace AppPalette {
inline constexpr QRgb page = 0xFF0F172A;      // page, app bar and navigation bar
inline constexpr QRgb violet = 0xFF8B5CF6;    // primary
inline constexpr QRgb lilac = 0xFFA78BFA;     // primary light: icons, borders
inline constexpr QRgb teal = 0xFF03DAC6;      // secondary
inline constexpr QRgb slate = 0xFF1E293B;     // surface, toast
inline constexpr QRgb green = 0xFF10B981;     // success
inline constexpr QRgb amber = 0xFFF59E0B;     // warning
inline constexpr QRgb red = 0xFFDC2626;       // danger
inline constexpr QRgb backdrop = 0xFF070A10;
inline constexpr QRgb cardStop1 = 0xFF1E1B38;
inline constexpr QRgb cardStop2 = 0xFF131528;
inline constexpr QRgb cardStop3 = 0xFF0C0E1B;
inline constexpr QRgb optionText = 0xFFE2E8F0; // option subtitles, title bar text
inline constexpr QRgb dialogText = 0xFFCBD5E1; // dialog messages
inline constexpr QRgb grey = 0xFF9E9E9E;       // inactive labels
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
} // namespace AppPalette

// colour with its opacity set to percent (0..100), rounded as 255 * percent / 100.
QColor withOpacity(QColor colour, qreal percent);
inline QColor withOpacity(QRgb colour, qreal percent) { return withOpacity(QColor::fromRgba(colour), percent); }

// foreground composited over background (source-over, integer channels).
QColor alphaBlend(QColor foreground, QColor background);

// The colour a share t (0..1) of the way from a to b, opacity included: the
// frames of an animated look.
QColor lerpColor(const QColor &a, const QColor &b, qreal t);
// A font weight that share of the way, in the steps of 100 a font offers.
int lerpWeight(int a, int b, qreal t);

// A text look in logical pixels: sizes may be fractional (10.5, 12.5).
struct TextStyle
{
    QColor color;
    qreal size = 14;
    int weight = QFont::Normal; // 100..900
    qreal letterSpacing = 0;
    QString family; // empty: the theme's font, which also stands in for a family missing here

    QFont font() const;
};

// A label showing text as plain text (never rich text: outside text may hold
// markup) in that style.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
void applyTextStyle(QLabel *label, const TextStyle &style);

// The UI font at a pixel size (Qt renders a fractional one at the nearest whole pixel).
QFont uiFont(qreal pixelSize, int weight = QFont::Normal, qreal letterSpacing = 0);
// The icon font with glyphs size pixels tall.
QFont iconFont(qreal pixelSize);

// How a page enters (forward) and leaves (backward) the navigator's stack.
class PageTransitionsBuilder
{
public:
    virtual ~PageTransitionsBuilder() = default;
    // An animation, parented to page, that plays the page's transition over
    // durationMs in the given direction; the caller starts it. The navigator
    // removes whatever the animation installed once it has finished.
    virtual QAbstractAnimation *buildTransitions(QWidget *page, QAbstractAnimation::Direction direction,
                                                 int durationMs) const = 0;
};

// The incoming page fades in through an ease-out-cubic curve (a leaving page
// plays it backwards); the page underneath stays still and fully opaque.
class SeamlessPageTransitionsBuilder : public PageTransitionsBuilder
{
public:
    QAbstractAnimation *buildTransitions(QWidget *page, QAbstractAnimation::Direction direction,
                                         int durationMs) const override;
};

struct ColorScheme
{
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
};

struct AppBarTheme
{
    QColor backgroundColor;
    qreal elevation = 0;
    bool centerTitle = true;
    TextStyle titleTextStyle;
    qreal iconSize = 24;
    QColor iconColor;
};

struct NavigationBarTheme
{
    QColor backgroundColor;
    QColor indicatorColor;
    TextStyle selectedLabel, unselectedLabel;
    qreal selectedIconSize = 24, unselectedIconSize = 22;
    QColor selectedIconColor, unselectedIconColor;

    TextStyle labelStyle(bool selected) const { return selected ? selectedLabel : unselectedLabel; }
    qreal iconSize(bool selected) const { return selected ? selectedIconSize : unselectedIconSize; }
    QColor iconColor(bool selected) const { return selected ? selectedIconColor : unselectedIconColor; }
};

// The toolkit's standard ink: the hover veil and the ripple of tap surfaces.
struct InkTheme
{
    QColor hoverColor;
    QColor splashColor;
};

struct ThemeData
{
    QColor scaffoldBackgroundColor; // the page background
    ColorScheme colorScheme;
    AppBarTheme appBarTheme;
    NavigationBarTheme navigationBarTheme;
    InkTheme ink;
    std::shared_ptr<const PageTransitionsBuilder> pageTransitionsBuilder;

    // The Qt palette for standard widgets under this theme.
    QPalette palette() const;
};

class AppTheme
{
public:
    AppTheme() = delete;

    // A new value on each call: the standard dark theme with the page
    // background, colour scheme, app bar, navigation bar and page transitions
    // replaced.
    static ThemeData darkTheme();

    // The Fusion style and the dark palette for every standard widget and popup.
    static void installApplicationStyle();

    // A slim lilac thumb in place of the style's full vertical scroll bar.
    static void styleSlimScrollBar(QScrollBar *bar);

    // A 1-px horizontal divider line in white at opacityPercent.
    static QFrame *createDivider(QWidget *parent, int opacityPercent = 8);
    // The vertical scroller of a page's column: frameless and transparent,
    // the body as wide as the page, with the slim scroll bar.
    static QScrollArea *createPageScrollArea(QWidget *body);
};
