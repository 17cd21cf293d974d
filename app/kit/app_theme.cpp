/*
 * Turns the palette constants into what the app draws with: mixed colours, fonts, styled labels,
 * the theme value and a few ready-made widgets. darkTheme collects the colours into a ThemeData,
 * whose palette() maps them to Qt's roles, and installApplicationStyle sets the result on
 * QApplication. Text looks run from TextStyle through uiFont, which converts pixels to points
 * using the primary screen. Nothing is cached here: fonts, palettes and themes are built anew on
 * each call.
 */
#include "kit/app_theme.h"

#include "platform/app_fonts.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>

// Replaces the colour's alpha rather than scaling it: at 50 the result is 128 whatever it was
// before. Percentages outside 0..100 are clamped to alpha 0 or 255.
QColor withOpacity(QColor colour, qreal percent)
{
    colour.setAlpha(qBound(0, qRound(255.0 * percent / 100.0), 255));
    return colour;
}

// t is not clamped, so callers keep it within 0..1; an alpha pushed out of range would give an
// invalid QColor.
QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

int lerpWeight(int a, int b, qreal t)
{
    // Rounds to the nearest hundred: from 400 to 700, t = 0.4 gives 520 and so 500, while t = 0.5
    // gives 550 and so 600.
    return int(std::lround((a + (b - a) * t) / 100.0)) * 100;
}

QColor alphaBlend(QColor foreground, QColor background)
{
    const int alpha = foreground.alpha();
    if (alpha == 0)
        return background;
    const int inverse = 255 - alpha;
    int backAlpha = background.alpha();
    // Over an opaque background the result stays opaque and a plain weighted mean is enough: white
    // at alpha 77 over black gives 77 in each channel.
    if (backAlpha == 255) {
        return QColor((alpha * foreground.red() + inverse * background.red()) / 255,
                      (alpha * foreground.green() + inverse * background.green()) / 255,
                      (alpha * foreground.blue() + inverse * background.blue()) / 255, 255);
    }
    // The background counts only as far as the foreground lets it through. With both alphas at 128
    // it keeps 128 * 127 / 255 = 63, so the result has alpha 191, and white over black gives
    // channels of 255 * 128 / 191 = 170. Integer division rounds down.
    backAlpha = backAlpha * inverse / 255;
    const int outAlpha = alpha + backAlpha;
    if (outAlpha == 0)
        return QColor(0, 0, 0, 0);
    return QColor((foreground.red() * alpha + background.red() * backAlpha) / outAlpha,
                  (foreground.green() * alpha + background.green() * backAlpha) / outAlpha,
                  (foreground.blue() * alpha + background.blue() * backAlpha) / outAlpha, outAlpha);
}

namespace {
// Point sizes are what QFont takes fractionally; the kit's sizes are pixels.
qreal pointsForPixels(qreal pixels)
{
    // A point is 1/72 inch, so 14 px at 96 dpi is 10.5 pt. Without a screen, or with a dpi that is
    // not positive, 96 is assumed.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}
} // namespace

QFont uiFont(qreal pixelSize, int weight, qreal letterSpacing)
{
    QFont font(AppFonts::uiFamily());
    font.setPointSizeF(pointsForPixels(pixelSize));
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont iconFont(qreal pixelSize)
{
    QFont font(AppFonts::iconFamily());
    font.setPointSizeF(pointsForPixels(pixelSize));
    // Stops Qt from taking a glyph the icon font lacks from some other font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QFont TextStyle::font() const
{
    QFont font = uiFont(size, weight, letterSpacing);
    // Replaces just the family list; size, weight and spacing from uiFont stay.
    if (!family.isEmpty())
        font.setFamilies({family, AppFonts::uiFamily()});
    return font;
}

void applyTextStyle(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font());
    // QLabel draws plain text in WindowText. Changing a copy of the label's palette keeps its
    // other roles.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
}

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that the label never runs its automatic markup detection on it.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    applyTextStyle(label, style);
    return label;
}

QAbstractAnimation *SeamlessPageTransitionsBuilder::buildTransitions(QWidget *page,
                                                                     QAbstractAnimation::Direction direction,
                                                                     int durationMs) const
{
    auto *effect = new QGraphicsOpacityEffect(page);
    // Sets the first frame now, so an entering page does not flash fully opaque before the
    // animation starts.
    effect->setOpacity(direction == QAbstractAnimation::Forward ? 0.0 : 1.0);
    // The page takes ownership of the effect, and any effect it had before is deleted.
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    // The values run from 0 to 1 in both directions: Backward plays the same curve from its end,
    // so a leaving page goes from 1 to 0.
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setDirection(direction);
    return fade;
}

ThemeData AppTheme::darkTheme()
{
    using namespace AppPalette;
    ThemeData theme;
    theme.scaffoldBackgroundColor = QColor::fromRgba(page);
    // Filled by position, in the order ColorScheme declares its members: each colour is followed
    // by the one for content on top of it.
    theme.colorScheme = ColorScheme{QColor::fromRgba(violet), QColor::fromRgba(black),  QColor::fromRgba(teal),
                                    QColor::fromRgba(black),  QColor::fromRgba(0xFFFF5252), QColor::fromRgba(black),
                                    QColor::fromRgba(slate),  QColor::fromRgba(white),  QColor::fromRgba(0xFF121212),
                                    QColor::fromRgba(white)};
    theme.appBarTheme.backgroundColor = QColor::fromRgba(page);
    theme.appBarTheme.titleTextStyle = TextStyle{QColor::fromRgba(white), 20, QFont::Bold};
    theme.appBarTheme.iconColor = QColor::fromRgba(lilac);

    NavigationBarTheme &bar = theme.navigationBarTheme;
    bar.backgroundColor = QColor::fromRgba(page);
    bar.indicatorColor = withOpacity(violet, 30);
    bar.selectedLabel = TextStyle{QColor::fromRgba(lilac), 12, QFont::Bold};
    bar.unselectedLabel = TextStyle{QColor::fromRgba(grey), 12, QFont::Normal};
    bar.selectedIconColor = QColor::fromRgba(lilac);
    bar.unselectedIconColor = QColor::fromRgba(grey);

    // The standard dark ink: a faint white hover veil and a light grey ripple.
    theme.ink = InkTheme{withOpacity(white, 4), QColor::fromRgba(0x40CCCCCC)};
    theme.pageTransitionsBuilder = std::make_shared<SeamlessPageTransitionsBuilder>();
    return theme;
}

QPalette ThemeData::palette() const
{
    QPalette p;
    const QColor text = colorScheme.onSurface;
    p.setColor(QPalette::Window, scaffoldBackgroundColor);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, colorScheme.surface);
    p.setColor(QPalette::AlternateBase, scaffoldBackgroundColor);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, colorScheme.surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, colorScheme.error);
    p.setColor(QPalette::Highlight, colorScheme.primary);
    // White is taken from the palette directly, because the scheme's onPrimary is black.
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(AppPalette::white));
    p.setColor(QPalette::ToolTipBase, colorScheme.surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, withOpacity(AppPalette::white, 30));
    p.setColor(QPalette::Link, QColor::fromRgba(AppPalette::lilac));
    // Has to come after the calls above: those set a role for all colour groups and would
    // overwrite the dimmed disabled text. 38% is alpha 97.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, withOpacity(AppPalette::white, 38));
    return p;
}

void AppTheme::installApplicationStyle()
{
    // create returns null when the style is unavailable; the current style then stays and the
    // palette is still applied.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(darkTheme().palette());
}

QFrame *AppTheme::createDivider(QWidget *parent, int opacityPercent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The frame has no shape of its own, so the line is simply its 1 px height filled with the
    // Window colour; the default 8% gives alpha 20.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, withOpacity(AppPalette::white, opacityPercent));
    line->setPalette(palette);
    return line;
}

QScrollArea *AppTheme::createPageScrollArea(QWidget *body)
{
    // Created without a parent, so the caller has to place it in a layout or otherwise own it.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which is why the horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    // The scroll area takes ownership of body.
    scroll->setWidget(body);
    styleSlimScrollBar(scroll->verticalScrollBar());
    return scroll;
}

void AppTheme::styleSlimScrollBar(QScrollBar *bar)
{
    // The thumb repeats AppPalette::lilac in decimal (0xA78BFA is 167, 139, 250), so a change of
    // that colour has to be made here too. The minimum height keeps the thumb easy to grab on long
    // pages, and the zero-height line buttons remove the arrows.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(167, 139, 250, 80); border-radius: 2px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}
