// Saves what the user sees, for a person to look at: the main window and a
// sheet of the kit's surfaces in their variants (build/screenshots/).
#include "kit/app_background.h"
#include "kit/app_cards.h"
#include "kit/app_navigator.h"
#include "kit/app_pills.h"
#include "shell/my_app.h"
#include "platform/app_fonts.h"
#include "test_support.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Resolves the folder against the test binary, not the working directory, so the pictures land in
// the same place however the test is started. mkpath(".") creates the folder with its parents and
// does nothing if it exists.
QString screenshotPath(const QString &name)
{
    QDir dir(QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots")));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

QLabel *caption(const QString &text)
{
    return plainLabel(text, TextStyle{withOpacity(AppPalette::white, 55), 11});
}

// Returns a widget without a parent, for a card to hold. Its margins are zero because the cards
// set their own padding; the body text wraps so that it fits a third of the sheet's width.
QWidget *cardBody(const QString &title, const QString &body)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(title, TextStyle{Qt::white, 14, QFont::Bold}));
    auto *text = plainLabel(body, TextStyle{QColor::fromRgba(AppPalette::dialogText), 12});
    text->setWordWrap(true);
    layout->addWidget(text);
    return w;
}

// Accent and border are independent: with both empty the card is plain, and a border without an
// accent gives the "explicit border" sample.
AppGlassCard *glassCard(const QString &title, std::optional<QColor> accent, std::optional<QColor> border = {})
{
    AppGlassCard::Options options;
    options.padding = QMargins(16, 14, 16, 14);
    options.borderRadius = 20;
    options.accentColor = accent;
    options.borderColor = border;
    // An empty handler still counts as a set one, so the card is drawn as one that can be tapped.
    options.onTap = [] {};
    return new AppGlassCard(cardBody(title, QStringLiteral("بطاقة زجاجية فوق الخلفية المتوهجة")), options);
}

AppBadgePill *badge(const QString &label, QRgb color, const QString &icon = {})
{
    AppBadgePill::Options options;
    options.label = label;
    options.icon = icon;
    options.color = QColor::fromRgba(color);
    options.fontSize = 10.5;
    return new AppBadgePill(options);
}

// The corner radius is set for circles too; isCircle tells the two shapes apart. An empty
// badgeIcon stands for no badge.
AppIconAvatar *avatar(const QString &icon, QRgb color, bool circle = false, const QString &badgeIcon = {})
{
    AppIconAvatar::Options options;
    options.icon = icon;
    options.color = QColor::fromRgba(color);
    options.size = 42;
    options.iconSize = 21;
    options.isCircle = circle;
    options.borderRadius = 12;
    options.badgeIcon = badgeIcon;
    return new AppIconAvatar(options);
}

QWidget *row(const QList<QWidget *> &widgets, int spacing = 10)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets)
        layout->addWidget(child);
    // The trailing stretch takes the spare width, so the widgets stay packed at the leading edge,
    // which is the right side in a right-to-left layout.
    layout->addStretch(1);
    return w;
}

// The sheet: every surface of the kit in its variants, right to left.
QWidget *kitSheet()
{
    // Has no parent here; mainWindowWithRoute() pushes it as a route and kitControls() puts it
    // inside an AppBackground.
    auto *sheet = new QWidget;
    // Three columns. Rows 0, 3, 5, 7 and 9 hold captions across all three, with the samples in the
    // rows between. Row numbers are written out, so inserting a group means renumbering the ones
    // below it.
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);

    grid->addWidget(caption(QStringLiteral("AppGlassCard: plain, violet, amber, Telegram blue, green, explicit border")),
                    0, 0, 1, 3);
    grid->addWidget(glassCard(QStringLiteral("بدون لون مميز"), std::nullopt), 1, 0);
    grid->addWidget(glassCard(QStringLiteral("بنفسجي"), QColor::fromRgba(AppPalette::violet)), 1, 1);
    grid->addWidget(glassCard(QStringLiteral("كهرماني"), QColor::fromRgba(0xFFFFC107)), 1, 2);
    grid->addWidget(glassCard(QStringLiteral("تيليجرام"), QColor::fromRgba(0xFF229ED9)), 2, 0);
    grid->addWidget(glassCard(QStringLiteral("أخضر"), QColor::fromRgba(AppPalette::green)), 2, 1);
    grid->addWidget(glassCard(QStringLiteral("حد صريح"), std::nullopt, QColor::fromRgba(AppPalette::red)), 2, 2);

    grid->addWidget(caption(QStringLiteral("AppSubCard: violet tint, green tint, custom border")), 3, 0, 1, 3);
    // One Options value is changed step by step for three cards, so each card must be created
    // before the next change. The first keeps the default tint.
    AppSubCard::Options sub;
    sub.padding = QMargins(12, 10, 12, 10);
    grid->addWidget(new AppSubCard(cardBody(QStringLiteral("بطاقة داخلية"), QStringLiteral("تدرج خفيف")), sub), 4,
                    0);
    sub.tintColor = QColor::fromRgba(AppPalette::green);
    grid->addWidget(new AppSubCard(cardBody(QStringLiteral("لون أخضر"), QStringLiteral("تدرج أخضر")), sub), 4, 1);
    // Clears the green from the card before, so the third sample shows the custom border on the
    // default tint.
    sub.tintColor.reset();
    sub.borderColor = withOpacity(AppPalette::amber, 50);
    grid->addWidget(new AppSubCard(cardBody(QStringLiteral("حد كهرماني"), QStringLiteral("حد مخصص")), sub), 4, 2);

    grid->addWidget(caption(QStringLiteral("AppIconAvatar and AppBadgePill")), 5, 0, 1, 3);
    grid->addWidget(row({avatar("download", AppPalette::violet), avatar("telegram", 0xFF229ED9, false, "check"),
                         avatar("music_note", AppPalette::green, true), avatar("warning_amber", AppPalette::amber)}),
                    6, 0);
    grid->addWidget(row({badge(QStringLiteral("مميز"), AppPalette::amber, "star"),
                         badge(QStringLiteral("مكتمل"), AppPalette::green, "check_circle"),
                         badge(QStringLiteral("جديد"), AppPalette::violet)},
                        6),
                    6, 1);
    auto *longBadge = badge(QStringLiteral("تسمية طويلة جداً لا تتسع في مكانها"), AppPalette::violet, "info");
    // The label is far too long for 130 pixels, which shows how a badge copes with too little
    // room.
    longBadge->setMaximumWidth(130);
    grid->addWidget(row({longBadge}), 6, 2);

    grid->addWidget(caption(QStringLiteral("AppMetadataPill: one item, three items, scaled down")), 7, 0, 1, 3);
    const QList<AppMetadataPill::Item> three{{QColor::fromRgba(AppPalette::lilac), "high_quality", "1080p"},
                                             {std::nullopt, "schedule", "12:04"},
                                             {std::nullopt, "folder", "MP4 · 48.2 MB"}};
    grid->addWidget(new AppMetadataPill({{std::nullopt, "schedule", "03:25"}}), 8, 0);
    grid->addWidget(new AppMetadataPill(three), 8, 1);
    // Same items as the pill beside it, held to 120 pixels, so the two can be compared at full and
    // reduced size.
    auto *narrow = new AppMetadataPill(three);
    narrow->setMaximumWidth(120);
    grid->addWidget(narrow, 8, 2);

    grid->addWidget(caption(QStringLiteral("AppOptionTile: default lilac, with a warning, green")), 9, 0, 1, 3);
    // Also reused for three tiles. The colour is set just before the last one, so the first two
    // show the default.
    AppOptionTile::Options tile;
    tile.icon = QStringLiteral("folder");
    tile.title = QStringLiteral("مجلد التحميلات");
    tile.subtitle = QStringLiteral("اختر مكان حفظ الملفات المحملة");
    tile.onTap = [] {};
    grid->addWidget(new AppOptionTile(tile), 10, 0);
    tile.warning = QStringLiteral("يتطلب إعادة تشغيل التطبيق");
    tile.icon = QStringLiteral("settings");
    grid->addWidget(new AppOptionTile(tile), 10, 1);
    // Without this the green tile would repeat the warning of the tile before it.
    tile.warning.clear();
    tile.icon = QStringLiteral("movie");
    tile.color = QColor::fromRgba(AppPalette::green);
    tile.title = QStringLiteral("تحويل إلى MP3");
    grid->addWidget(new AppOptionTile(tile), 10, 2);
    // Row 11 is empty and takes the spare height, so the sample rows are not pulled apart in a
    // tall window.
    grid->setRowStretch(11, 1);
    // Equal stretch shares out the spare width evenly, which keeps the variants comparable side by
    // side.
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    return sheet;
}

} // namespace

// Two slots photograph the real MyApp window, bare and with a modal over the kit sheet; the third
// shows the sheet in a plain window. Apart from the window size, few things are checked, since the
// pictures are meant to be judged by eye.
class TestUiKitScreenshots : public QObject
{
    Q_OBJECT

private slots:
    // Fonts and direction are set before any widget exists, so text is measured and laid out with
    // them from the start.
    void initTestCase()
    {
        AppFonts::load();
        TestSupport::useRightToLeftApplication();
    }

    void mainWindow()
    {
        MyApp app;
        app.resize(960, 740);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QImage shot = app.grab().toImage();
        // grab() returns device pixels, so this holds at a scale factor of 1; at 2 the image would
        // be 1920 by 1480.
        QCOMPARE(shot.size(), QSize(960, 740));
        QVERIFY(TestSupport::saveScreenshot(shot, screenshotPath(QStringLiteral("main_window.png"))));
    }

    // Pushes the sheet as a page, opens a modal over it, takes the picture and then closes the
    // modal to see what its task returns.
    void mainWindowWithRoute()
    {
        MyApp app;
        app.resize(960, 740);
        // Zero durations put routes in place at once, so the picture does not catch a transition
        // halfway.
        app.navigator()->setDurations({0, 0, 0});
        app.navigator()->push(kitSheet());
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        ModalRouteOptions options;
        options.barrierColor = withOpacity(AppPalette::black, 75);
        options.backdropBlurSigma = 14;
        AppGlassCard::Options card;
        card.padding = QMargins(22, 22, 22, 22);
        card.borderRadius = 24;
        card.accentColor = QColor::fromRgba(AppPalette::violet);
        auto *panel = new AppGlassCard(cardBody(QStringLiteral("مسار فوق الصفحة"),
                                                QStringLiteral("يبقى شريط العنوان مكشوفاً وأزراره تعمل")),
                                       card);
        panel->setMaximumWidth(440);
        // The task stays open while the modal is up, so the picture has to be taken before back(),
        // and panel is not used after it.
        auto task = app.navigator()->showModal<int>(panel, options);
        QVERIFY(TestSupport::saveScreenshot(&app, screenshotPath(QStringLiteral("main_window_route.png")), panel));
        app.navigator()->back();
        // The modal is closed without a value, so the optional int must come back empty. The task
        // can be moved but not copied, hence std::move; waitFor() runs an event loop until it
        // finishes.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // Shows the sheet on the app's background without the main window. The window is a local, so
    // it deletes its child widgets when the slot ends.
    void kitControls()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppBackground(kitSheet()));
        window.resize(960, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(TestSupport::saveScreenshot(&window, screenshotPath(QStringLiteral("kit_controls.png"))));
    }
};

// As the Q_OBJECT class is declared in a .cpp file, its .moc output has to be included below.
VELMO_TEST_MAIN(TestUiKitScreenshots)
#include "tst_ui_kit_screenshots.moc"
