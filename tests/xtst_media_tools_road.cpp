// The media tools road as a user takes it, on a real display with the whole
// app: the sidebar's media tools entry, a video picked (the picker answered
// with a clip made by FFmpeg), a quick split into 30-second parts, the parts
// sheet, and the parts deleted again. Screenshots go to build/screenshots/.

#include "home/home_screen.h"
#include "home/home_screen_chrome.h"
#include "kit/app_destination.h"
#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/navigation_entry.h"
#include "shell/app_main.h"
#include "shell/my_app.h"
#include "studio/media_tools_screen.h"
#include "studio/video_parts_sheet.h"

#include "media_studio_fixture.h"
#include "scripted_file_picker.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace MediaStudioTest;

namespace {

// An upper limit, not a delay: the QTRY macros poll and go on as soon as their condition holds.
constexpr int kLongWaitMs = 90'000;

// Clicks the centre of the widget. A null widget is recorded as a failure, but the macro returns
// from this helper only, so the calling test runs on to its next line.
void press(QWidget *widget)
{
    QVERIFY2(widget, "nothing to press");
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestMediaToolsRoad : public QObject
{
    Q_OBJECT

private slots:
    // Each step waits for the state the one before it leaves, because the widgets it presses exist
    // only after that.
    void aVideoIsSplitAndItsPartsDeleted()
    {
        QTemporaryDir media;
        const QString clip = QDir(media.path()).filePath(QStringLiteral("road trip.mp4"));
        // 100 seconds in 30-second parts come to three full parts and a rest of 10, hence the 4
        // expected in the text, the tiles and the result below.
        QVERIFY(makeClip(clip, 100));
        // Set up before the app starts. Locals are destroyed in reverse order, so the picker and
        // the media folder outlast the started app.
        ScriptedFilePicker picker;
        picker.fileAnswer = clip;

        StartupResult started = QCoro::waitFor(velmoMain());
        QVERIFY2(started.window, qPrintable(started.error));
        auto *app = qobject_cast<MyApp *>(started.window.get());
        QVERIFY(app);
        QVERIFY(QTest::qWaitForWindowExposed(app));
        HomeScreen *home = app->home();
        AppNavigator *navigator = app->navigator();
        // The next step presses a sidebar entry, which needs the wide layout.
        QVERIFY(home->isWideLayout());

        press(home->sidebar()->entryFor(AppDestination::mediaTools));
        QTRY_COMPARE(home->currentTab(), int(AppDestination::mediaTools));
        auto *page = qobject_cast<MediaToolsScreen *>(home->pageAt(AppDestination::mediaTools));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());

        press(shown(page, QStringLiteral("اختيار مقطع فيديو")));
        QTRY_VERIFY_WITH_TIMEOUT(page->state().selectedVideoPath == clip, kLongWaitMs);
        QCOMPARE(picker.fileCalls, 1);
        // The duration choice is waited for first, since press() fails at once on a widget that is
        // not there yet.
        QTRY_VERIFY(shown(page, QStringLiteral("30 ثانية")));
        press(shown(page, QStringLiteral("30 ثانية")));
        QTRY_COMPARE(page->expectedPartsText(), QStringLiteral("الناتج المتوقع: 4 أجزاء في مجلد مخصص باسم المقطع."));
        QVERIFY(TestSupport::waitForAnimations(app));
        QVERIFY(TestSupport::saveScreenshot(app, DialogTestWindow::screenshotPath(QStringLiteral("media_tools_road_page")), page->splitterCard()));

        press(shown(page, QStringLiteral("بدء التقطيع السريع")));
        VideoPartsSheet *sheet = nullptr;
        // With no route open topRoute() is null, so it is tested before use. The cast gives null
        // for other content, which keeps the poll going, and the assignment leaves the sheet set
        // for the lines below.
        QTRY_VERIFY_WITH_TIMEOUT(navigator->topRoute() && (sheet = qobject_cast<VideoPartsSheet *>(navigator->topRoute()->content())),
                                 kLongWaitMs);
        QCOMPARE(sheet->tiles().size(), 4);
        // A copy, because the paths are needed again after the parts are deleted.
        const QList<VideoSegmentPart> parts = page->state().lastSplitResult->parts;
        QCOMPARE(parts.size(), 4);
        for (const VideoSegmentPart &part : parts)
            QVERIFY(QFileInfo(part.path).size() > 0);
        // The parts' folder lies beside the clip and takes its name without the extension: "road
        // trip.mp4" gives "road trip".
        QCOMPARE(QFileInfo(parts.first().path).path(), QDir(media.path()).filePath(QStringLiteral("road trip")));
        // all_of is also true for an empty list; the tile count checked above is what gives this
        // meaning.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sheet->tiles().cbegin(), sheet->tiles().cend(),
                                             [](const PartThumbnailTile *tile) { return tile->showsPicture(); }),
                                 kLongWaitMs);
        QVERIFY(TestSupport::waitForAnimations(app));
        QVERIFY(TestSupport::saveScreenshot(app, DialogTestWindow::screenshotPath(QStringLiteral("media_tools_road_sheet")), sheet));

        // The sheet's button and the dialog's carry the same label, so each is looked up in its
        // own parent.
        press(sheet->footerButton(QStringLiteral("حذف الأجزاء")));
        AppGlassDialog *confirm = nullptr;
        QTRY_VERIFY(navigator->topRoute() && (confirm = qobject_cast<AppGlassDialog *>(navigator->topRoute()->content())));
        QVERIFY(TestSupport::waitForAnimations(app));
        press(shown(confirm, QStringLiteral("حذف الأجزاء")));
        // No route left means that both the dialog and the sheet are closed. The files are then
        // checked without a further wait, so the deletion has to be finished by the time the sheet
        // goes.
        QTRY_VERIFY_WITH_TIMEOUT(!navigator->topRoute(), kLongWaitMs);
        for (const VideoSegmentPart &part : parts)
            QVERIFY(!QFileInfo::exists(part.path));
        QVERIFY(!QFileInfo::exists(QFileInfo(parts.first().path).path()));
        // Deleting the parts and their folder must leave the source clip alone.
        QVERIFY(QFileInfo::exists(clip));
        app->close();
    }
};

VELMO_TEST_MAIN(TestMediaToolsRoad)
#include "xtst_media_tools_road.moc"
