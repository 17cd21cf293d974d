// The settings page and the About dialog as the user sees them, saved under
// build/screenshots/ for a person to look at.
#include "recording_shell.h"
#include "settings_screen_fixture.h"

#include "kit/app_buttons.h"
#include "kit/app_cards.h"
#include "kit/app_message_bar.h"
#include "shell/about_app_dialog.h"
#include "shell/app_navigation_drawer.h"

#include <QImage>
#include <QSet>

namespace {

// Distinct colours in a region of the picture: a blank or failed picture has
// one or two.
int coloursIn(const QImage &image, const QRect &region)
{
    // Clipping comes first because pixel() is only valid inside the image. A region wholly outside
    // it leaves nothing to scan and gives 0.
    QSet<QRgb> seen;
    const QRect inside = region.intersected(image.rect());
    // Every third pixel in both directions is enough to tell a drawn widget from a flat one: a 30
    // by 30 region takes 100 samples instead of 900.
    for (int y = inside.top(); y <= inside.bottom(); y += 3)
        for (int x = inside.left(); x <= inside.right(); x += 3)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Renders the whole window, so a widget's rectangle has to be mapped to window coordinates before
// its colours are counted.
QImage grab(const SettingsScreenFixture &f)
{
    return f.window->grab().toImage();
}

} // namespace

// Each test saves its pictures and also checks sizes, positions and colour counts, so a blank
// picture or a broken layout fails without anyone looking.
class TestSettingsScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsScreenFixture> f;

    // Needs the fixture to be built already. Gives null when no route is open or the top one holds
    // something else, so callers check the result before using it.
    AboutAppDialog *openAbout()
    {
        showAboutAppDialog(f->page);
        SettingsScreenFixture::settle();
        ModalRoute *route = f->nav->topRoute();
        return route ? qobject_cast<AboutAppDialog *>(route->content()) : nullptr;
    }

private slots:
    // Set before any dialog is opened; the wide About test looks for this host in the message bar.
    void initTestCase() { qputenv("VELMO_DEVELOPER_SITE", "https://orrin.example.dev"); }
    void cleanup() { f.reset(); }

    void settingsWideWithACustomRootAndWhileClearing()
    {
        const QString custom = TestSupport::home().filePath("Media Library/Velmo");
        f = std::make_unique<SettingsScreenFixture>(QSize(960, 740), QJsonObject{{"custom_downloads_dir", custom}});
        QVERIFY(f->page->resetFolderButton()->isVisible());
        QCOMPARE(f->page->shownPaths().first(), custom);
        QVERIFY(f->saveScreenshot("settings_960_custom_root"));
        const QImage picture = grab(*f);
        const QWidget *button = f->page->changeFolderButton();
        // The limit lies well above the one or two colours of a flat area, yet low enough for a
        // single button with a label.
        QVERIFY(coloursIn(picture, QRect(button->mapTo(f->window.get(), QPoint()), button->size())) > 8);
        // The page fills the width below its own app bar.
        QCOMPARE(f->page->width(), 960);
        QVERIFY(!f->page->menuButton()->isVisible());

        SettingsScreenFixture::click(f->page->clearCacheButton());
        QCOMPARE(f->page->clearCacheButton()->options().label, QStringLiteral("جاري التنظيف..."));
        QVERIFY(f->saveScreenshot("settings_960_clearing", false));
        // Lets the clearing finish before cleanup() destroys the page. The picture above had to be
        // taken first, while the button was still busy.
        QTRY_VERIFY(!f->page->state().isClearingCache);
    }

    void settingsNarrowWithTheDrawerOpen()
    {
        f = std::make_unique<SettingsScreenFixture>(QSize(380, 740));
        QVERIFY(f->page->menuButton()->isVisible());
        SettingsScreenFixture::click(f->page->menuButton());
        AppNavigationDrawer *drawer = f->page->openedDrawer();
        QVERIFY(drawer);
        SettingsScreenFixture::settle();
        QVERIFY(f->saveScreenshot("settings_380_drawer"));
        // In a window 380 wide this leaves a strip of 76 beside the drawer.
        QCOMPARE(drawer->width(), 304);
        QVERIFY(drawer->isHighlighted(9));
        const QImage picture = grab(*f);
        QVERIFY(coloursIn(picture, QRect(drawer->mapTo(f->window.get(), QPoint()), drawer->size())) > 20);
        // The second picture reuses the same window, so it also shows that the page is drawn
        // properly after the drawer has gone.
        f->nav->closeDrawer();
        SettingsScreenFixture::settle();
        QVERIFY(f->saveScreenshot("settings_380"));
    }

    void aboutWideWithAMessageBar()
    {
        RecordingShell shell;
        f = std::make_unique<SettingsScreenFixture>(QSize(960, 740));
        AboutAppDialog *about = openAbout();
        QVERIFY(about);
        SettingsScreenFixture::click(about->developerCard());
        SettingsScreenFixture::settle();
        const AppMessageBar *bar = AppMessageBar::current(f->nav);
        QVERIFY(bar);
        QVERIFY(bar->message().contains(QStringLiteral("orrin.example.dev")));
        QVERIFY(f->saveScreenshot("about_960x740_message_bar"));
        QCOMPARE(about->width(), 440);
        // The dialog keeps a margin of at least 20 above and below, so in a window 740 high it has
        // to fit between 20 and 720.
        QVERIFY(about->geometry().top() >= 20);
        QVERIFY(about->geometry().bottom() <= 740 - 20);
        // QRect::bottom() is the last row inside the rectangle, so a bar flush with the lower edge
        // of a navigator 740 high ends at 739.
        QCOMPARE(bar->geometry().bottom(), f->nav->height() - 1);
        const QImage picture = grab(*f);
        QVERIFY(coloursIn(picture, QRect(about->mapTo(f->window.get(), QPoint()), about->size())) > 40);
    }

    void aboutNarrowWithAMessageBar()
    {
        f = std::make_unique<SettingsScreenFixture>(QSize(380, 740));
        AboutAppDialog *about = openAbout();
        QVERIFY(about);
        SettingsScreenFixture::click(about->checkUpdatesButton());
        SettingsScreenFixture::settle();
        const AppMessageBar *bar = AppMessageBar::current(f->nav);
        QVERIFY(bar);
        // This is the message shown while the check is under way; the test doesn't wait for its
        // result.
        QCOMPARE(bar->message(), QStringLiteral("جاري فحص التحديثات السحابية..."));
        QVERIFY(f->saveScreenshot("about_380_message_bar"));
        // Here the window limits the dialog: 348, against the 440 it takes in the wide one.
        QCOMPARE(about->width(), 380 - 32);
        const QImage picture = grab(*f);
        QVERIFY(coloursIn(picture, QRect(about->mapTo(f->window.get(), QPoint()), about->size())) > 40);
    }
};

VELMO_TEST_MAIN(TestSettingsScreenshots)
#include "tst_settings_screenshots.moc"
