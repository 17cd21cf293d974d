/*
 * Checks the style, layout and click handling of the kit's cards, pills, option tile and icon
 * avatar. Style rules are tested through static functions that turn an options struct into
 * colours, shadows or sizes, with no widget built. Where layout, clicks or text fitting matter,
 * real widgets are made, and those that get clicks are first shown and exposed. The table-driven
 * tests come in pairs: a function ending in _data fills named rows, and its partner runs once per
 * row and fetches the columns by name, so names and types must agree in both.
 */
#include "kit/app_cards.h"
#include "kit/app_pills.h"
#include "platform/app_fonts.h"
#include "test_support.h"

#include <QLabel>
#include <QVBoxLayout>

using GlassPainting::BoxShadow;

class TestAppCards : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the other slots. Later tests measure text, so the fonts must
    // be in place by then.
    void initTestCase() { AppFonts::load(); }

    // The border falls back in order: explicit colour, then the accent at 35, then lilac at 22.
    // The shadow count follows the accent alone, which is why a row with an explicit red border
    // still expects 2 shadows when an accent is given and 1 when it is not.
    void glassCardStyle_data()
    {
        QTest::addColumn<std::optional<QColor>>("border");
        QTest::addColumn<std::optional<QColor>>("accent");
        QTest::addColumn<QColor>("expectedBorder");
        QTest::addColumn<int>("shadows");
        const QColor amber = QColor::fromRgba(0xFFFFC107);
        const QColor red = QColor::fromRgba(AppPalette::red);
        QTest::newRow("plain") << std::optional<QColor>() << std::optional<QColor>()
                               << withOpacity(AppPalette::lilac, 22) << 1;
        QTest::newRow("accent") << std::optional<QColor>() << std::optional<QColor>(amber) << withOpacity(amber, 35)
                                << 2;
        QTest::newRow("explicit border wins") << std::optional<QColor>(red) << std::optional<QColor>(amber) << red
                                              << 2;
        QTest::newRow("explicit border alone") << std::optional<QColor>(red) << std::optional<QColor>() << red << 1;
    }

    void glassCardStyle()
    {
        QFETCH(std::optional<QColor>, border);
        QFETCH(std::optional<QColor>, accent);
        QFETCH(QColor, expectedBorder);
        QFETCH(int, shadows);
        AppGlassCard::Options options;
        options.borderColor = border;
        options.accentColor = accent;
        const AppGlassCard::Style style = AppGlassCard::styleFor(options);
        QCOMPARE(style.borderColor, expectedBorder);
        QCOMPARE(style.borderWidth, 1.2);
        // size() returns qsizetype and QCOMPARE needs both sides to have the same type, hence the
        // cast.
        QCOMPARE(style.shadows.size(), qsizetype(shadows));
        // The black shadow comes last, after the accent's own.
        QCOMPARE(style.shadows.last(), (BoxShadow{withOpacity(AppPalette::black, 22), 18, 0, QPointF(0, 6)}));
        if (accent) {
            QCOMPARE(style.shadows.first(), (BoxShadow{withOpacity(*accent, 14), 18, -2, QPointF(0, 4)}));
            // With an accent, the first stop is cardStop1 with the accent at 14 blended over it,
            // and the result is then set to 85. The other two stops keep their colours but use 80
            // and 90, not the 78 and 88 of a card without an accent.
            QCOMPARE(style.gradient,
                     (QList<QColor>{withOpacity(alphaBlend(withOpacity(*accent, 14),
                                                           QColor::fromRgba(AppPalette::cardStop1)),
                                                85),
                                    withOpacity(AppPalette::cardStop2, 80), withOpacity(AppPalette::cardStop3, 90)}));
        } else {
            QCOMPARE(style.gradient,
                     (QList<QColor>{withOpacity(AppPalette::cardStop1, 82), withOpacity(AppPalette::cardStop2, 78),
                                    withOpacity(AppPalette::cardStop3, 88)}));
        }
    }

    // The margin lies outside the drawn card and the padding inside it. With a bottom margin of 12
    // and a padding of 16, the card ends 12 above the widget's bottom and the label ends 16 + 12 =
    // 28 above it.
    void glassCardTaps()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        int taps = 0;
        AppGlassCard::Options tappable;
        tappable.padding = QMargins(16, 16, 16, 16);
        tappable.margin = QMargins(0, 0, 0, 12);
        tappable.onTap = [&] { ++taps; };
        // The markup in the text would turn bold under automatic format detection, so the check
        // for PlainText below has something to catch.
        auto *label = plainLabel(QStringLiteral("<b>not bold</b>"), TextStyle{Qt::white, 13});
        auto *card = new AppGlassCard(label, tappable);
        // Without an onTap the card is not tappable: it keeps the arrow cursor, and a click on it
        // must leave the counter at 1.
        auto *still = new AppGlassCard(new QLabel(QStringLiteral("x")), AppGlassCard::Options{});
        layout->addWidget(card);
        layout->addWidget(still);
        host.resize(300, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(card->cardRect(), card->rect().marginsRemoved(QMargins(0, 0, 0, 12)));
        QCOMPARE(label->geometry(), card->rect().marginsRemoved(QMargins(16, 16, 16, 28)));
        // A click on the content is a click on the card.
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(card->isTappable());
        QVERIFY(!still->isTappable());
        QCOMPARE(still->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(still, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void subCardStyle()
    {
        const AppSubCard::Style plain = AppSubCard::styleFor({});
        QCOMPARE(plain.gradient, (QList<QColor>{withOpacity(AppPalette::violet, 8), withOpacity(AppPalette::white, 3)}));
        QCOMPARE(plain.borderColor, withOpacity(AppPalette::lilac, 16));
        QCOMPARE(plain.borderWidth, 1.0);
        AppSubCard::Options tinted;
        tinted.tintColor = QColor::fromRgba(AppPalette::green);
        tinted.borderColor = Qt::red;
        const AppSubCard::Style style = AppSubCard::styleFor(tinted);
        QCOMPARE(style.gradient.first(), withOpacity(AppPalette::green, 8));
        QCOMPARE(style.borderColor, QColor(Qt::red));
    }

    // With no explicit text colour the pill's own colour is used, except that violet becomes
    // lilac. An explicit colour comes before that exception, as the last row shows.
    void badgePillText_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<std::optional<QColor>>("textColor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("violet gives lilac") << QColor::fromRgba(AppPalette::violet) << std::optional<QColor>()
                                            << QColor::fromRgba(AppPalette::lilac);
        QTest::newRow("amber keeps its colour") << QColor::fromRgba(AppPalette::amber) << std::optional<QColor>()
                                                << QColor::fromRgba(AppPalette::amber);
        QTest::newRow("green keeps its colour") << QColor::fromRgba(AppPalette::green) << std::optional<QColor>()
                                                << QColor::fromRgba(AppPalette::green);
        QTest::newRow("explicit wins over violet") << QColor::fromRgba(AppPalette::violet)
                                                   << std::optional<QColor>(Qt::white) << QColor(Qt::white);
    }

    void badgePillText()
    {
        QFETCH(QColor, color);
        QFETCH(std::optional<QColor>, textColor);
        QFETCH(QColor, expected);
        AppBadgePill::Options options;
        options.color = color;
        options.textColor = textColor;
        QCOMPARE(AppBadgePill::textColorFor(options), expected);
    }

    // At its sizeHint() the pill shows the full label. At half that width the label must be
    // shortened at its end, and the result must be shorter than the original as well as end in
    // dots.
    void badgePillEllipsis()
    {
        AppBadgePill::Options options;
        options.label = QStringLiteral("جودة عالية جداً جداً جداً جداً");
        options.icon = QStringLiteral("star");
        options.color = QColor::fromRgba(AppPalette::amber);
        AppBadgePill pill(options);
        pill.resize(pill.sizeHint());
        QCOMPARE(pill.shownLabel(), options.label);
        pill.resize(pill.sizeHint().width() / 2, pill.sizeHint().height());
        // The font's ellipsis, or three dots where it has none.
        QVERIFY(pill.shownLabel().endsWith(QChar(0x2026)) || pill.shownLabel().endsWith(QStringLiteral("...")));
        QVERIFY(pill.shownLabel().size() < options.label.size());
        // The minimum lies below even the halved width, so a layout may squeeze the pill this far.
        // The Maximum policy below keeps a layout from stretching it past its sizeHint().
        QVERIFY(pill.minimumSizeHint().width() < pill.width());
        QCOMPARE(pill.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    }

    void metadataPill_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("separators");
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("three") << 3 << 2;
    }

    // measure() gives positions from left to right: 9 px, then icon slot and text for each item,
    // with a separator between neighbours, then 9 px again. So n items have n slots and n - 1
    // separators.
    void metadataPill()
    {
        QFETCH(int, items);
        QFETCH(int, separators);
        QList<AppMetadataPill::Item> list;
        // The item at index 1 gets an empty icon name, so the rows "two" and "three" cover an item
        // without an icon and the row "one" does not.
        for (int i = 0; i < items; ++i)
            list.append({std::nullopt, i == 1 ? QString() : QStringLiteral("schedule"), QStringLiteral("03:25")});
        const AppMetadataPill::Geometry g = AppMetadataPill::measure(list, 10.5);
        QCOMPARE(g.separators.size(), qsizetype(separators));
        QCOMPARE(g.iconSlots.size(), qsizetype(items));
        // An item without an icon keeps the icon's space.
        for (const QRectF &slot : g.iconSlots)
            QCOMPARE(slot.width(), 11.0);
        // Separator i stands between text i and slot i + 1, with 5 px on either side. The index i
        // + 1 stays in range because there is one separator fewer than there are slots.
        for (int i = 0; i < separators; ++i) {
            QCOMPARE(g.separators[i].left() - g.texts[i].right(), 5.0);
            QCOMPARE(g.iconSlots[i + 1].left() - g.separators[i].right(), 5.0);
        }
        QCOMPARE(g.iconSlots.first().left(), 9.0);
        QCOMPARE(g.size.width() - g.texts.last().right(), 9.0);
    }

    // The pill shrinks as a whole when its width is too small and is never enlarged. The scale is
    // the available width over the natural width, capped at 1: 50 / 100 gives 0.5, while 500 / 100
    // is held at 1.
    void metadataPillScalesDownOnly()
    {
        const QList<AppMetadataPill::Item> items{{QColor::fromRgba(AppPalette::lilac), "high_quality", "1080p"},
                                                 {std::nullopt, "schedule", "12:04"},
                                                 {std::nullopt, "folder", "MP4 · 48.2 MB"}};
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        auto *pill = new AppMetadataPill(items, 10.5, &host);
        const QSizeF natural = pill->geometry().size;
        pill->setGeometry(0, 0, 400, qRound(natural.height()));
        QCOMPARE(pill->currentScale(), 1.0); // never up
        QCOMPARE(pill->pillRect().right(), 400.0); // at the start edge: the right
        pill->setGeometry(0, 0, int(natural.width() / 2), qRound(natural.height()));
        // int() drops the fraction of the halved width, so the scale can fall slightly under 0.5
        // and an exact comparison would fail.
        QVERIFY(qAbs(pill->currentScale() - 0.5) < 0.01);
        QVERIFY(pill->heightForWidth(int(natural.width() / 2)) <= qCeil(natural.height() / 2) + 1);
        QCOMPARE(pill->heightForWidth(1000), qCeil(natural.height()));
        QCOMPARE(AppMetadataPill::scaleFor(100, 50), 0.5);
        QCOMPARE(AppMetadataPill::scaleFor(100, 500), 1.0);
    }

    // The tile has one text line each for title and subtitle, and a third for the warning when one
    // is set. The warning comes last and is amber.
    void optionTileLines()
    {
        int taps = 0;
        AppOptionTile::Options options;
        options.icon = QStringLiteral("folder");
        options.title = QStringLiteral("مجلد التحميلات");
        options.subtitle = QStringLiteral("اختر مكان حفظ الملفات");
        options.onTap = [&] { ++taps; };
        AppOptionTile plain(options);
        QCOMPARE(plain.textLines().size(), qsizetype(2));
        options.warning = QStringLiteral("يتطلب إعادة التشغيل");
        AppOptionTile warned(options);
        QCOMPARE(warned.textLines().size(), qsizetype(3));
        QCOMPARE(warned.textLines().last()->palette().color(QPalette::WindowText),
                 QColor::fromRgba(AppPalette::amber));
        warned.resize(360, warned.sizeHint().height());
        warned.show();
        QVERIFY(QTest::qWaitForWindowExposed(&warned));
        // The click lands on the title label, not on the tile itself, and must still reach the
        // tile's onTap.
        QTest::mouseClick(warned.textLines().first(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // The badge overhangs the avatar by 2 px, yet the avatar's own size stays at 40 x 40 so that
    // layouts are not affected. Qt clips a widget's painting to its own area, so the overhang
    // needs the separate OverflowLayer found below.
    void avatarBadge()
    {
        QWidget host;
        AppIconAvatar::Options options;
        options.icon = QStringLiteral("download");
        options.color = QColor::fromRgba(AppPalette::violet);
        options.size = 40;
        options.badgeIcon = QStringLiteral("check");
        auto *avatar = new AppIconAvatar(options, &host);
        avatar->move(20, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The badge reaches 2 px beyond the left and bottom edges.
        QCOMPARE(avatar->badgeRect().left(), -2.0);
        QCOMPARE(avatar->badgeRect().bottom(), 42.0);
        QCOMPARE(avatar->size(), QSize(40, 40));
        const auto layers = host.findChildren<OverflowLayer *>();
        QCOMPARE(layers.size(), qsizetype(1));
        // The avatar stands at (20, 20), so a badge edge at -2 lies at x = 18 in the host and a
        // bottom at 42 lies at y = 62. The rectangle from (18, 20) with sides of 42 covers the
        // avatar and that overhang.
        QVERIFY(layers.first()->geometry().contains(QRect(18, 20, 42, 42)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included at
// the end of the same file.
VELMO_TEST_MAIN(TestAppCards)
#include "tst_app_cards.moc"
