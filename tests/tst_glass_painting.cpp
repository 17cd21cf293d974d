/*
 * Checks the painting helpers, the dark theme and two widget helpers with Qt Test. Colour and
 * theme tests compare exact numbers, while the blur, shadow and icon tests paint into an
 * off-screen image and read its alpha back pixel by pixel. The shadow test runs once per data row
 * and holds paintBoxShadows() against a plain shape passed through blurred(). The layer and tap
 * tests wait for an exposed window, since they depend on paint, move, show and input events.
 */
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "platform/app_fonts.h"
#include "kit/tap_surface.h"
#include "test_support.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace GlassPainting;

// There are no data members, so a test hands nothing to the next one and can be run alone.
class TestGlassPainting : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the fonts are loaded by the time
    // iconGlyphs() paints.
    void initTestCase() { AppFonts::load(); }

    // The foreground is the first argument of alphaBlend. Where both colours have alpha 128, the
    // sum is 128 + 128 * 127 / 255 = 191.75, and the expected 191 drops the fraction.
    void opacityAndBlend()
    {
        QCOMPARE(withOpacity(AppPalette::lilac, 22).rgba(), 0x38A78BFAu); // 56.1 rounds to 56
        QCOMPARE(withOpacity(AppPalette::violet, 35).alpha(), 89);
        QCOMPARE(withOpacity(AppPalette::white, 100).alpha(), 255);
        // At alpha 0 the red of the foreground must leave no trace, so the background comes back
        // unchanged.
        QCOMPARE(alphaBlend(QColor(255, 0, 0, 0), QColor(1, 2, 3)), QColor(1, 2, 3));
        QCOMPARE(alphaBlend(QColor(255, 255, 255, 255), QColor(1, 2, 3)), QColor(255, 255, 255));
        // The violet accent at 14% over the first card stop.
        QCOMPARE(alphaBlend(withOpacity(AppPalette::violet, 14), QColor::fromRgba(AppPalette::cardStop1)).rgba(),
                 0xFF2D2452u);
        // Over a translucent background the result keeps both alphas.
        QCOMPARE(alphaBlend(QColor(255, 255, 255, 128), QColor(0, 0, 0, 128)).alpha(), 191);
    }

    void darkTheme()
    {
        const ThemeData theme = AppTheme::darkTheme();
        // rgba() includes the alpha byte, so a colour with the right hue but a wrong opacity fails
        // too.
        QCOMPARE(theme.scaffoldBackgroundColor.rgba(), AppPalette::page);
        QCOMPARE(theme.colorScheme.primary.rgba(), AppPalette::violet);
        QCOMPARE(theme.colorScheme.error.rgba(), 0xFFFF5252u);
        QCOMPARE(theme.colorScheme.background.rgba(), 0xFF121212u);
        QCOMPARE(theme.appBarTheme.titleTextStyle.size, 20.0);
        QCOMPARE(theme.appBarTheme.titleTextStyle.weight, int(QFont::Bold));
        QCOMPARE(theme.appBarTheme.iconColor.rgba(), AppPalette::lilac);
        const NavigationBarTheme &bar = theme.navigationBarTheme;
        QCOMPARE(bar.indicatorColor, withOpacity(AppPalette::violet, 30));
        // Both values of the flag are checked for colour, weight and icon size, so swapped
        // branches cannot pass.
        QCOMPARE(bar.labelStyle(true).color.rgba(), AppPalette::lilac);
        QCOMPARE(bar.labelStyle(true).weight, int(QFont::Bold));
        QCOMPARE(bar.labelStyle(false).color.rgba(), AppPalette::grey);
        QCOMPARE(bar.labelStyle(false).weight, int(QFont::Normal));
        QCOMPARE(bar.iconSize(true), 24.0);
        QCOMPARE(bar.iconSize(false), 22.0);
        // The cast looks at the dynamic type behind the base pointer; a default builder would give
        // null here.
        QVERIFY(dynamic_cast<const SeamlessPageTransitionsBuilder *>(theme.pageTransitionsBuilder.get()));
        // Each call builds a new value.
        QVERIFY(AppTheme::darkTheme().pageTransitionsBuilder != theme.pageTransitionsBuilder);
    }

    void blurKeepsMassAndSymmetry()
    {
        QImage image(81, 81, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setPixelColor(40, 40, Qt::white);
        image.setPixelColor(40, 41, Qt::white);
        image.setPixelColor(41, 40, Qt::white);
        image.setPixelColor(41, 41, Qt::white);
        const QImage out = blurred(image, 3);
        qint64 before = 0, after = 0;
        for (int y = 0; y < 81; ++y)
            for (int x = 0; x < 81; ++x) {
                before += qAlpha(image.pixel(x, y));
                after += qAlpha(out.pixel(x, y));
            }
        // Four opaque pixels hold 4 * 255 = 1020, so rounding to 8 bits may gain or lose up to 50
        // levels in total. The block is about 40 pixels from each edge, far enough at sigma 3 that
        // next to nothing falls off the image.
        QVERIFY(qAbs(after - before) < before / 20);
        // The centre of the lit block lies between pixels 40 and 41, so column 30 mirrors to 81 -
        // 30 = 51 and row 40 to row 41.
        QCOMPARE(qAlpha(out.pixel(30, 40)), qAlpha(out.pixel(51, 41)));
        QVERIFY(qAlpha(out.pixel(40, 40)) < 255);
        QVERIFY(qAlpha(out.pixel(40, 40)) > qAlpha(out.pixel(36, 40)));
    }

    // The nine-slice shadow equals the blur of the whole shape.
    void shadowMatchesDirectBlur_data()
    {
        // The columns must be declared in the order in which the rows stream their values, and
        // with the same types.
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<qreal>("spread");
        QTest::newRow("card") << QSizeF(220, 160) << 20.0 << 18.0 << -2.0;
        // Radius plus blur at two corners is 2 * (8 + 18) = 52, more than the 30 pixel side, so no
        // plain middle is left to stretch between the corners.
        QTest::newRow("small box, direct") << QSizeF(30, 30) << 8.0 << 18.0 << 0.0;
        QTest::newRow("no blur") << QSizeF(120, 80) << 10.0 << 0.0 << 0.0;
    }

    void shadowMatchesDirectBlur()
    {
        QFETCH(QSizeF, box);
        QFETCH(qreal, radius);
        QFETCH(qreal, blur);
        QFETCH(qreal, spread);
        // With opaque black the alpha channel alone describes the shadow, so comparing qAlpha is
        // enough.
        const BoxShadow shadow{QColor(0, 0, 0, 255), blur, spread, QPointF(0, 6)};
        // The box starts at 80 and the canvas is 160 larger, which leaves 80 pixels on each side
        // for the blurred rim.
        const QRectF boxRect(QPointF(80, 80), box);
        const QSize canvas = (box + QSizeF(160, 160)).toSize();

        QImage painted(canvas, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&painted);
            paintBoxShadows(p, boxRect, radius, {shadow});
        }
        QImage reference(canvas, QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        {
            QPainter p(&reference);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // Offset first, then spread, which also changes the radius. For the card row the box
            // becomes 216 by 156 at (82, 88) with radius 18.
            const QRectF shape = boxRect.translated(0, 6).adjusted(-spread, -spread, spread, spread);
            p.drawRoundedRect(shape, radius + spread, radius + spread);
        }
        reference = blurred(reference, shadow.sigma());
        int worst = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                worst = qMax(worst, qAbs(qAlpha(painted.pixel(x, y)) - qAlpha(reference.pixel(x, y))));
        // Three of 255 levels allow for rounding; the message shows the largest difference found.
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));

        const QMarginsF extent = shadow.extent();
        QVERIFY(extent.bottom() > extent.top()); // the offset pushes it down
    }

    void overflowLayerFollowsOwner()
    {
        QWidget parent;
        parent.resize(300, 300);
        auto *before = new QWidget(&parent);
        auto *owner = new QWidget(&parent);
        auto *after = new QWidget(&parent);
        owner->setGeometry(50, 60, 100, 40);
        int painted = 0;
        // The margins are left, top, right, bottom. They grow the owner's 100 by 40 at (50, 60) to
        // 120 by 70 at (40, 50).
        QPointer<OverflowLayer> below = OverflowLayer::attach(owner, OverflowLayer::Stacking::Below,
                                                              QMargins(10, 10, 10, 20),
                                                              [&](QPainter &, const QRectF &r) {
                                                                  // The callback gets the owner's rectangle in the
                                                                  // layer's own coordinates, hence the margins as its
                                                                  // origin. A failed QCOMPARE returns from the lambda
                                                                  // before the count, so the wait for painted fails as
                                                                  // well.
                                                                  QCOMPARE(r, QRectF(10, 10, 100, 40));
                                                                  ++painted;
                                                              });
        QPointer<OverflowLayer> above =
            OverflowLayer::attach(owner, OverflowLayer::Stacking::Above, QMargins(2, 0, 0, 2), {});
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(below->geometry(), QRect(40, 50, 120, 70));
        QVERIFY(below->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Qt keeps sibling widgets in the children list from bottom to top, so the index shows the
        // stacking.
        const QObjectList order = parent.children();
        QVERIFY(order.indexOf(before) < order.indexOf(below));
        QCOMPARE(order.indexOf(below) + 1, order.indexOf(owner));
        QVERIFY(order.indexOf(owner) < order.indexOf(above));
        QVERIFY(order.indexOf(above) < order.indexOf(after));
        QTRY_VERIFY(painted > 0);

        owner->move(0, 0);
        // No waiting here or after hide() and show(): the layer has to follow within the call
        // itself.
        QCOMPARE(below->pos(), QPoint(-10, -10));
        owner->hide();
        QVERIFY(!below->isVisible());
        owner->show();
        QVERIFY(below->isVisible());
        delete owner;
        // QPointer turns null when its object dies. The retry allows the layers to be deleted a
        // little later than their owner.
        QTRY_VERIFY(!below && !above);
    }

    void tapSurface()
    {
        QWidget owner;
        owner.resize(100, 60);
        int taps = 0;
        TapSurface surface(&owner, [&] { ++taps; });
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QCOMPARE(owner.cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(&owner, Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(taps, 1);
        QVERIFY(surface.hasRipple());

        // Pressed, moved out and released: no tap.
        QTest::mousePress(&owner, Qt::LeftButton, {}, QPoint(50, 30));
        // Built by hand to carry a held left button and a point 50 pixels beyond the right edge.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 30), owner.mapToGlobal(QPointF(150, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&owner, &move);
        QVERIFY(!surface.isPressed());
        // The release is back inside the widget, yet leaving it has already cancelled the press
        // for good.
        QTest::mouseRelease(&owner, Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(taps, 1);

        owner.setFocus();
        QTest::keyClick(&owner, Qt::Key_Space);
        QCOMPARE(taps, 2);

        // Without a handler: no tap, no ink, the arrow cursor.
        surface.setOnTap({});
        QTest::mouseClick(&owner, Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(taps, 2);
        QVERIFY(!surface.hasRipple());
        QCOMPARE(owner.cursor().shape(), Qt::ArrowCursor);
    }

    void iconGlyphs()
    {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QVERIFY(paintIcon(p, QPointF(20, 20), QStringLiteral("download_rounded"), 24, Qt::white));
        QVERIFY(!paintIcon(p, QPointF(20, 20), QStringLiteral("no_such_icon"), 24, Qt::white));
        // The painter must end before the pixels are read.
        p.end();
        int lit = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                lit += qAlpha(image.pixel(x, y)) > 128;
        // Counts pixels that are more than half opaque; a glyph that is missing or blank would
        // leave too few of the 1600.
        QVERIFY(lit > 40);
    }
};

VELMO_TEST_MAIN(TestGlassPainting)
#include "tst_glass_painting.moc"
