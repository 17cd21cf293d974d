// Pictures of the download dialogs over the main window, saved under
// build/screenshots/ for a person to look at.
#include "kit/app_glass_dialog.h"
#include "dialog_test_window.h"
#include "home/download_confirmation_sheet.h"
#include "home/download_conflict_dialog.h"
#include "home/download_dialogs.h"
#include "home/home_link_inspector.h"
#include "local_image_server.h"
#include "shell/my_app.h"
#include "kit/network_image_view.h"
#include "scripted_pipeline.h"
#include "test_support.h"

#include <QJsonObject>

// Each case opens one dialog over a whole MyApp, waits until its pictures have settled and calls
// save(). The checks mostly guard against taking an empty or half-loaded picture; the look itself
// is left to the viewer.
class TestDownloadDialogScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<MyApp> m_app;
    LocalImageServer m_server;

    // Valid only between init() and cleanup(), as it reads the app that init() builds for each
    // case.
    AppNavigator *nav() const { return m_app->navigator(); }
    QWidget *page() const { return nav()->topPage(); }

    // A failed check in here returns from save() only: the case is marked as failed, but its
    // remaining lines still run.
    void save(const QString &name)
    {
        DialogTestWindow::settle();
        // Keeps a half-finished animation out of the picture.
        QVERIFY(TestSupport::waitForAnimations(nav()));
        ModalRoute *route = nav()->topRoute();
        QVERIFY2(route, qPrintable(name + " shows no dialog"));
        QVERIFY(TestSupport::saveScreenshot(m_app.get(), DialogTestWindow::screenshotPath(name), route->content()));
    }

    void waitForPreview()
    {
        ModalRoute *route = nav()->topRoute();
        QVERIFY(route);
        auto *preview = route->findChild<NetworkImageView *>("preview");
        QVERIFY(preview);
        // Any state but Loading will do, so a preview that failed also ends the wait and appears
        // in the picture as such.
        QTRY_VERIFY(preview->state() != NetworkImageLoader::State::Loading);
    }

private slots:
    void initTestCase()
    {
        AppFonts::load();
        AppTheme::installApplicationStyle();
        m_server.serveImage("/video.png", LocalImageServer::sample({1280, 720}, QColor(0x4f46e5), QColor(0x0ea5e9)));
        m_server.serveImage("/photo.png", LocalImageServer::sample({900, 1200}, QColor(0xf97316), QColor(0xdb2777)));
        // Steps the hue by 55 so that the six tiles are easy to tell apart. The second hue needs
        // the remainder, since fromHsv accepts 0 to 359: for tile 6, 330 + 30 = 360 becomes 0.
        for (int i = 1; i <= 6; ++i)
            m_server.serveImage(QStringLiteral("/tile%1.png").arg(i).toUtf8(),
                                LocalImageServer::sample({720, 960}, QColor::fromHsv(i * 55, 150, 210),
                                                         QColor::fromHsv((i * 55 + 30) % 360, 200, 60)));
    }

    void init()
    {
        m_app = std::make_unique<MyApp>();
        // Zero durations keep the cases from sitting through route transitions.
        nav()->setDurations({0, 0, 0});
        m_app->resize(960, 740);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    }

    void cleanup() { m_app.reset(); }

    void confirmationSheetForAVideo()
    {
        DownloadConfirmationOptions options;
        // 12 * 60 + 34, so the first chip reads "12:34".
        options.durationSeconds = 754;
        options.fileSize = "176.9 KB";
        options.platformName = "TikTok";
        showDownloadConfirmationSheet(page(), {}, {}, m_server.url("/video.png"),
                                      "Sunset timelapse over the old harbour, shot in one evening", options);
        waitForPreview();
        save("confirmation-sheet-video");
        // The size chip reads "176.9 KB" in the right-to-left row, never "KB 176.9".
        QWidget *chips = nav()->topRoute()->findChild<QWidget *>("chips");
        QVERIFY(chips);
        // The accessible name joins the chips with this separator, with the duration first and the
        // size second. value(1) gives an empty string if there is no second chip, so the next
        // check fails with a message and does not crash.
        const QString sizeLabel = chips->accessibleName().split(" · ").value(1);
        // Looks for the text within the label, because the label also carries direction marks
        // around the size.
        QVERIFY2(sizeLabel.contains("176.9 KB"), qPrintable(sizeLabel));
        QVERIFY(TestSupport::showsLeftOf(sizeLabel, "176", "KB", Qt::RightToLeft));
    }

    void confirmationSheetForAnImage()
    {
        DownloadConfirmationOptions options;
        // No duration is set here, since a known one would suppress the image chip.
        options.isImage = true;
        options.fileSize = "1.2 MB";
        options.platformName = "Instagram";
        showDownloadConfirmationSheet(page(), {}, {}, m_server.url("/photo.png"), "صورة من رحلة الصيف إلى البحر",
                                      options);
        waitForPreview();
        save("confirmation-sheet-image");
    }

    void confirmationSheetWithoutPreview()
    {
        DownloadConfirmationOptions options;
        options.platformName = "Facebook";
        showDownloadConfirmationSheet(page(), {}, {}, std::nullopt, "رابط وسائط جاهز للتحميل", options);
        // There is no call to waitForPreview() before this, as it would fail: without a thumbnail
        // the sheet has no preview to find.
        save("confirmation-sheet-placeholder");
    }

    void formatList()
    {
        const auto entry = [](const char *id, const char *label, const char *size, const char *type) {
            return QJsonObject{{"format_id", id}, {"label", label}, {"size", size}, {"type", type}};
        };
        // A mixed list on purpose: video and audio entries, one label in double brackets and one
        // entry without a size, so that one picture shows how each of them is laid out.
        const QJsonArray formats{entry("137", "((1080p)) MP4 فيديو", "148.6 MB", "video"),
                                 entry("136", "720p MP4 فيديو", "82.1 MB", "video"),
                                 entry("135", "480p MP4 فيديو", "41.0 MB", "video"),
                                 entry("134", "360p MP4 فيديو", "", "video"),
                                 entry("140", "صوت فقط M4A", "6.3 MB", "audio"),
                                 entry("251", "صوت فقط WEBM", "5.9 MB", "audio")};
        showQualityBottomSheet(page(), formats, {}, m_server.url("/video.png"), "How the harbour was built");
        waitForPreview();
        save("format-list");
    }

    void photoPostPicker()
    {
        QStringList images;
        for (int i = 1; i <= 6; ++i)
            images.append(m_server.url(QStringLiteral("/tile%1.png").arg(i)));
        showGalleryImagesBottomSheet(page(), images, "https://cdn.example/sound.mp3", {}, "TikTok");
        DialogTestWindow::settle();
        QWidget *grid = nav()->topRoute()->findChild<QWidget *>("galleryGrid");
        QVERIFY(grid);
        // The grid reports how many pictures are still loading; at 0 all six tiles can be drawn.
        QTRY_COMPARE(grid->property("loadingImages").toInt(), 0);
        // Tile 3 off, to show both looks.
        const QRect third = grid->property("tileRects").value<QList<QRect>>().value(2);
        // The rectangles are in the grid's own coordinates, so the centre can be used as the click
        // position directly. The list counts from zero, which makes index 2 the third tile.
        QTest::mouseClick(grid, Qt::LeftButton, {}, third.center());
        QVERIFY(TestSupport::waitForAnimations(grid)); // the 150 ms change of its look
        save("photo-post-picker");
    }

    void conflictDialog()
    {
        showDownloadConflictDialog(page(), "Sunset timelapse over the old harbour, shot in one evening", {}, {});
        save("conflict-dialog");
    }

    void errorDialog()
    {
        ScriptedPipeline pipeline;
        pipeline.install();
        // The one reply the inspector will get. Its ERROR status is what leads to the dialog, so
        // no network is involved.
        pipeline.replies = {R"({"status":"ERROR","message":"تعذر الوصول إلى هذا المنشور. قد يكون محذوفاً أو خاصاً.","platform":"TikTok"})"};
        // Blocks until the inspection has finished while events keep running; the dialog must
        // still be open afterwards for save() to find it.
        QCoro::waitFor(HomeLinkInspector::inspectAndRoute(page(), {}, 1, "https://site.example/p/1"));
        save("error-dialog");
        // Reached even if save() fails, and it runs before the pipeline object goes out of scope.
        ScriptedPipeline::uninstall();
    }
};

VELMO_TEST_MAIN(TestDownloadDialogScreenshots)
#include "tst_download_dialog_screenshots.moc"
