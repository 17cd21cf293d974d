/*
 * Opens the format list, the photo-post picker and the conflict dialog in a test window, works
 * them with mouse clicks and checks what their callbacks deliver. A test opens a dialog on the
 * window's page, finds its widgets by object name and reads their state from accessible names,
 * options and properties. Callbacks end in answered(), which stores the answer as text and notes
 * whether a route was still open, so tests can check that the dialog closes before it answers. The
 * helpers for labels, rows, platforms, layouts and selection are tested without a window. Images
 * come from one local server whose request log runs on from test to test.
 */
#include "kit/app_buttons.h"
#include "dialog_test_window.h"
#include "home/download_conflict_dialog.h"
#include "home/download_dialogs.h"
#include "local_image_server.h"
#include "kit/app_text_block.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QJsonObject>
#include <QListView>

using namespace DownloadDialogs;

namespace {

QJsonObject format(const QString &id, const QString &label, const QString &size = {}, const QString &type = "video")
{
    QJsonObject entry{{"format_id", id}, {"label", label}, {"type", type}};
    // Tests for null, not for empty: format("22", "720p", "") carries an empty size, while
    // format("18", "360p") has no size key at all.
    if (!size.isNull())
        entry.insert("size", size);
    return entry;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so the window
// and the answers belong to one row, while the server lives as long as this object.
class TestDownloadDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestWindow> m_ui;
    LocalImageServer m_server;
    // One entry per callback call, so an unwanted second answer shows up as an extra entry when
    // the whole list is compared.
    QStringList m_answers;
    // Describes the latest answer; a further one overwrites it.
    bool m_routeOpenAtAnswer = false;

    void answered(const QString &answer)
    {
        m_answers.append(answer);
        // The null check covers an answer that arrives while the window is being destroyed:
        // unique_ptr::reset() clears its pointer before it deletes the object.
        m_routeOpenAtAnswer = m_ui && !m_ui->nav->routes().isEmpty();
    }

    // Paths count from 1 and list positions from 0, so images(5)[1] is the address of /2.png.
    // initTestCase() serves 1 to 6, which is the largest useful count.
    QStringList images(int count) const
    {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list.append(m_server.url(QStringLiteral("/%1.png").arg(i)));
        return list;
    }

    // Folds both callback values into one text: the chosen addresses joined by commas, a bar, then
    // the music address. Two images without music give "first,second|none"; music without images
    // gives a text that starts with the bar.
    void openPicker(const QStringList &list, const QString &music, const QString &platform = "TikTok")
    {
        showGalleryImagesBottomSheet(
            m_ui->page, list, music,
            [this](QStringList selected, std::optional<QString> musicUrl) {
                // An absent music address reads "none", which keeps it apart from an empty one,
                // where nothing would follow the bar.
                answered(selected.join(',') + '|' + musicUrl.value_or("none"));
            },
            platform);
        DialogTestWindow::settle();
    }

    // Gives null when there is no top dialog, when no child has the name and when the child is not
    // a T. A check such as !find("preview") therefore means something only if the dialog is known
    // to be open.
    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        AppGlassDialog *dialog = m_ui->topDialog();
        return dialog ? dialog->findChild<T *>(name) : nullptr;
    }

    // QVERIFY2 returns from this helper, not from the test that called it, so the caller runs on
    // after the recorded failure.
    void click(const QString &name)
    {
        QWidget *widget = find(name);
        QVERIFY2(widget, qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton);
        DialogTestWindow::settle();
    }

    // The grid reports its tiles as rectangles in a property, so a tile is hit by clicking the
    // grid at the centre of its rectangle.
    void clickTile(int index)
    {
        QWidget *grid = find("galleryGrid");
        QVERIFY(grid);
        // Tiles lie in reading order from the right; index counts from 0.
        const int columns = grid->property("columns").toInt();
        QVERIFY(columns > 0);
        // value() returns an empty rectangle for an index past the end instead of asserting; the
        // next check turns that into a test failure.
        const QRect box = grid->property("tileRects").value<QList<QRect>>().value(index);
        QVERIFY(!box.isEmpty());
        QTest::mouseClick(grid, Qt::LeftButton, {}, box.center());
        DialogTestWindow::settle();
    }

    // A button of the dialog by its name, or "barrier", "escape" or "close";
    // returns once the dialog has gone.
    void closeBy(const QString &how)
    {
        // "cancel" is translated to the button's object name, while names ending in "Choice"
        // already are object names.
        if (how == "cancel")
            click("cancelButton");
        else if (how.endsWith("Choice"))
            click(how);
        else
            m_ui->dismiss(how);
        // Keeps the event loop running while it waits, so a route that goes some time after the
        // click is still seen to go.
        QTRY_VERIFY(m_ui->nav->routes().isEmpty());
        DialogTestWindow::settle();
    }

    // Looked up anew on each use, so no pointer is kept across a click that may close the dialog.
    // It is null without an open picker, and the callers use it unchecked.
    AppLuxuryButton *downloadButton() const { return find<AppLuxuryButton>("downloadButton"); }

private slots:
    void initTestCase()
    {
        // Hues run from 50 to 300 in steps of 50, so the six images differ in colour. fromHsv()
        // takes hues up to 359, which an eighth image with 400 would exceed.
        for (int i = 1; i <= 6; ++i)
            m_server.serveImage(QStringLiteral("/%1.png").arg(i).toUtf8(),
                                LocalImageServer::sample({900, 1200}, QColor::fromHsv(i * 50, 160, 200), Qt::black));
    }

    void init()
    {
        m_ui = std::make_unique<DialogTestWindow>();
        m_answers.clear();
        // Starts at the value that fails: tests look for false, and that can come only from an
        // answer given after the route had gone.
        m_routeOpenAtAnswer = true;
    }

    // Removes a dialog that a test leaves open, as rowWithoutAnIdCannotBeChosen() does, so that
    // the next row starts without it.
    void cleanup() { m_ui.reset(); }

    void labelCleaning_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("doubled") << "((1080p))" << "(1080p)";
        // Brackets are reduced in a single pass, so three become two; the label is not worked on
        // until one pair is left.
        QTest::newRow("tripled") << "(((720p)))" << "((720p))";
        QTest::newRow("single") << "(480p) mp4" << "(480p) mp4";
        QTest::newRow("none") << "audio only" << "audio only";
    }

    void labelCleaning()
    {
        QFETCH(QString, label);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanFormatLabel(label), cleaned);
    }

    void formatRows_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("id");
        QTest::newRow("audio") << QJsonObject{{"type", "audio"}, {"label", "((m4a))"}, {"size", "3 MB"}, {"format_id", "140"}}
                               << "(m4a)" << "3 MB" << true << "140";
        // Only the exact lower-case "audio" marks a row as audio. The missing label and size are
        // expected as empty text.
        QTest::newRow("Audio is video") << QJsonObject{{"type", "Audio"}, {"format_id", "1"}} << "" << "" << false << "1";
        QTest::newRow("AUDIO is video") << QJsonObject{{"type", "AUDIO"}, {"format_id", "1"}} << "" << "" << false << "1";
        // An id given as a JSON number is accepted and turned into text, 22 into "22".
        QTest::newRow("numeric id") << QJsonObject{{"format_id", 22}, {"label", "720p"}} << "720p" << "" << false << "22";
        QTest::newRow("no id") << QJsonObject{{"label", "?"}} << "?" << "" << false << "none";
        QTest::newRow("id of another kind") << QJsonObject{{"format_id", QJsonArray{1}}} << "" << "" << false << "none";
    }

    void formatRows()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, label);
        QFETCH(QString, size);
        QFETCH(bool, audio);
        QFETCH(QString, id);
        const FormatRow row = formatRow(entry);
        // QString compares null and empty as equal, so an empty expected value does not tell which
        // of the two the row holds.
        QCOMPARE(row.label, label);
        QCOMPARE(row.size, size);
        QCOMPARE(row.isAudio, audio);
        QCOMPARE(row.formatId.value_or("none"), id);
    }

    void galleryPlatforms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("referer");
        QTest::newRow("Instagram") << "Instagram" << "ألبوم صور انستغرام" << "photo_library" << "https://www.instagram.com/";
        // The empty referer column stands for no referer: galleryPlatforms() reads an absent one
        // as an empty string before comparing.
        QTest::newRow("X") << "X" << "ألبوم صور منصة إكس" << "collections" << "";
        QTest::newRow("Pinterest") << "Pinterest" << "ألبوم صور بنترست" << "push_pin" << "https://www.pinterest.com/";
        QTest::newRow("TikTok") << "TikTok" << "ألبوم صور تيك توك" << "slideshow" << "https://www.tiktok.com/";
        // Names are matched by case. Any of the lower-case names here gets the title and glyph of
        // TikTok but not its referer, so the fallback differs from the "TikTok" entry.
        QTest::newRow("tiktok") << "tiktok" << "ألبوم صور تيك توك" << "slideshow" << "";
        QTest::newRow("instagram") << "instagram" << "ألبوم صور تيك توك" << "slideshow" << "";
    }

    void galleryPlatforms()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, glyph);
        QFETCH(QString, referer);
        const GalleryPlatform platform = galleryPlatform(name);
        QCOMPARE(platform.title, title);
        QCOMPARE(platform.glyph, glyph);
        QCOMPARE(platform.referer.value_or(QString()), referer);
    }

    // Two pairs, one on either side of each limit. From 759 to 760 the columns go from 3 to 4 and
    // the maximum width from 460 to 620; from 429 to 430 only the height fraction changes, from
    // 0.54 to 0.56.
    void galleryLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<double>("fraction");
        QTest::newRow("759") << 759 << 3 << 460 << 0.56;
        QTest::newRow("760") << 760 << 4 << 620 << 0.56;
        QTest::newRow("429") << 429 << 3 << 460 << 0.54;
        QTest::newRow("430") << 430 << 3 << 460 << 0.56;
    }

    void galleryLayouts()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, maxWidth);
        QFETCH(double, fraction);
        // The height stays at 700, so differences between the rows come from the width alone.
        const GalleryLayout layout = galleryLayout({width, 700});
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.maxWidth, maxWidth);
        QCOMPARE(layout.bodyHeightFraction, fraction);
    }

    void selectionKeepsTheOrderOfChoosing()
    {
        GallerySelection selection({"1", "2", "3", "4", "5"});
        QVERIFY(selection.allSelected());
        // Everything is chosen at the start. Off and on again moves "2" from second place to the
        // end.
        selection.toggle("2");
        selection.toggle("2");
        QCOMPARE(selection.selected(), QStringList({"1", "3", "4", "5", "2"}));
        // With "2" off, toggleAll() completes the selection by adding what is missing at the end.
        // It does not rebuild the original order, which would give 1, 2, 3, 4, 5.
        selection.toggle("2");
        selection.toggleAll();
        QCOMPARE(selection.selected(), QStringList({"1", "3", "4", "5", "2"}));
        // The selection is complete now, so the same call clears it.
        selection.toggleAll();
        QVERIFY(selection.selected().isEmpty());

        // A repeated image is chosen once, yet completeness is measured against all three entries.
        // Two chosen of three never count as all, so toggleAll() leaves both chosen instead of
        // clearing them.
        GallerySelection repeated({"a", "b", "a"});
        QCOMPARE(repeated.selected(), QStringList({"a", "b"}));
        QVERIFY(!repeated.allSelected());
        repeated.toggleAll();
        QVERIFY(!repeated.allSelected());
        QCOMPARE(repeated.selected().size(), 2);
    }

    // Format list --------------------------------------------------------

    void formatListChoosesAfterClosing()
    {
        const QJsonArray formats{format("18", "((360p))", "8 MB"), format("22", "720p", ""),
                                 format("140", "m4a", "3 MB", "audio")};
        // The blanks around the title are trimmed before it is shown, and no preview address is
        // given, so no preview widget may exist.
        showQualityBottomSheet(m_ui->page, formats, [this](QString id) { answered(id); }, std::nullopt, "  Talk  ");
        DialogTestWindow::settle();
        AppGlassDialog *dialog = m_ui->topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QString("Talk"));
        QCOMPARE(dialog->subtitleLabel()->text(), QString("اختر الدقة المطلوبة للبدء في التحميل فوراً"));
        QVERIFY(dialog->width() <= 460);
        QVERIFY(!find("preview"));
        auto *list = find<QListView>("formatList");
        QCOMPARE(list->model()->rowCount(), 3);
        // Rows in the engine's order; one without a size line is lower.
        QVERIFY(list->visualRect(list->model()->index(1, 0)).height() <
                list->visualRect(list->model()->index(0, 0)).height());
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The answer follows the closing of the dialog and so may not be there right after the
        // click. Once it is, the flag shows that no route was left when the callback ran.
        QTRY_COMPARE(m_answers, QStringList{"22"});
        QVERIFY(!m_routeOpenAtAnswer);
    }

    void formatListClosesWithoutAChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("barrier") << "barrier";
        QTest::newRow("close button") << "close";
        QTest::newRow("escape") << "escape";
    }

    void formatListClosesWithoutAChoice()
    {
        QFETCH(QString, how);
        // A preview address of blanks counts as none, and an empty title gives way to the standard
        // one.
        showQualityBottomSheet(m_ui->page, {}, [this](QString id) { answered(id); }, "   ", "");
        DialogTestWindow::settle();
        QCOMPARE(m_ui->topDialog()->titleLabel()->text(), QString("اختيار جودة الفيديو"));
        QCOMPARE(find<QListView>("formatList")->model()->rowCount(), 0);
        QVERIFY(!find("preview"));
        closeBy(how);
        // Checked after closeBy() has seen the route go: a choice is answered after closing, so an
        // earlier look could miss an unwanted answer.
        QVERIFY(m_answers.isEmpty());
    }

    void rowWithoutAnIdCannotBeChosen()
    {
        showQualityBottomSheet(m_ui->page, {QJsonObject{{"label", "broken"}}}, [this](QString id) { answered(id); },
                               std::nullopt, "T");
        DialogTestWindow::settle();
        auto *list = find<QListView>("formatList");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        DialogTestWindow::settle();
        // The open route shows that the click was ignored; the empty answer list alone would also
        // fit a dialog that closed without answering.
        QCOMPARE(m_ui->nav->routes().size(), 1);
        QVERIFY(m_answers.isEmpty());
    }

    void formatListPreview()
    {
        showQualityBottomSheet(m_ui->page, {format("18", "360p")}, {}, m_server.url("/1.png"), "T");
        DialogTestWindow::settle();
        QWidget *preview = find("preview");
        QVERIFY(preview);
        QCOMPARE(preview->height(), 120);
        // The size is tested first, because last() must not be called on an empty list while the
        // request is still on its way.
        QTRY_VERIFY(m_server.requests().size() > 0 && m_server.requests().last().path == "/1.png");
        // The preview is fetched without a referer, unlike the tiles of the picker for some
        // platforms.
        QVERIFY(!m_server.requests().last().headers.contains("referer"));
        m_ui->nav->back();
        DialogTestWindow::settle();

        // One that cannot be loaded leaves no gap.
        showQualityBottomSheet(m_ui->page, {format("18", "360p")}, {}, m_server.url("/none.png"), "T");
        DialogTestWindow::settle();
        // Here the widget exists and is hidden after the failed load, whereas without an address
        // find("preview") gives null.
        QTRY_VERIFY(!find("preview")->isVisible());
    }

    // Photo-post picker --------------------------------------------------

    void pickerStartsWithEverythingChosen()
    {
        openPicker(images(5), "https://cdn.example/a.mp3");
        AppGlassDialog *dialog = m_ui->topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QString("ألبوم صور تيك توك"));
        QVERIFY(!dialog->subtitleLabel());
        // The accessible name tells the state of the toggle: it offers to clear while all are
        // chosen and to choose all otherwise.
        QCOMPARE(find("selectAllToggle")->accessibleName(), QString("إلغاء التحديد"));
        QCOMPARE(find("selectionCounter")->accessibleName(), QString("5 / 5"));
        QCOMPARE(downloadButton()->options().label, QString("تحميل"));
        QVERIFY(downloadButton()->isTappable());

        // Image 2 off and on again goes to the end.
        clickTile(1);
        QCOMPARE(find("selectionCounter")->accessibleName(), QString("4 / 5"));
        QCOMPARE(find("selectAllToggle")->accessibleName(), QString("تحديد الكل"));
        clickTile(1);
        QTest::mouseClick(downloadButton(), Qt::LeftButton);
        const QStringList all = images(5);
        QTRY_COMPARE(m_answers.size(), 1);
        // Image 2 is all[1] and now comes last, so the order is 1, 3, 4, 5, 2: the picker delivers
        // the order of choosing, not that of the grid.
        QCOMPARE(m_answers[0], QStringList({all[0], all[2], all[3], all[4], all[1]}).join(',') +
                                   "|https://cdn.example/a.mp3");
        QVERIFY(!m_routeOpenAtAnswer);
    }

    void musicKeepsTheButtonEnabled()
    {
        openPicker(images(3), "https://cdn.example/a.mp3");
        // Everything starts chosen, so one click clears all three images. The music is still on
        // and is enough to download by itself.
        click("selectAllToggle");
        QCOMPARE(find("selectionCounter")->accessibleName(), QString("0 / 3"));
        QCOMPARE(downloadButton()->options().label, QString("تحميل"));
        QVERIFY(downloadButton()->isTappable());
        // With neither images nor music there is nothing to deliver, so the label asks for an
        // image and the button stops reacting.
        click("musicToggle");
        QCOMPARE(downloadButton()->options().label, QString("اختر صورة"));
        QVERIFY(!downloadButton()->isTappable());
        click("musicToggle");
        QTest::mouseClick(downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(m_answers, QStringList{"|https://cdn.example/a.mp3"});
    }

    void pickerWithoutMusic()
    {
        // An empty music address counts as no music: the toggle is missing and the answer ends in
        // "none".
        openPicker(images(2), "", "X");
        QVERIFY(!find("musicToggle"));
        QCOMPARE(m_ui->topDialog()->titleLabel()->text(), QString("ألبوم صور منصة إكس"));
        click("selectAllToggle");
        QVERIFY(!downloadButton()->isTappable());
        // Filling an empty selection takes the images in list order, so the answer equals
        // images(2).
        click("selectAllToggle");
        QTest::mouseClick(downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(m_answers, QStringList{images(2).join(',') + "|none"});
    }

    void repeatedImageSharesOneChoice()
    {
        const QStringList list{images(2)[0], images(2)[1], images(2)[0]};
        openPicker(list, "");
        QCOMPARE(find("selectionCounter")->accessibleName(), QString("2 / 3"));
        QCOMPARE(find("selectAllToggle")->accessibleName(), QString("تحديد الكل"));
        // Tiles 0 and 2 show the same image and share its choice. Switching tile 2 off takes the
        // count from 2 to 1 and leaves the second image as the whole answer.
        clickTile(2);
        QCOMPARE(find("selectionCounter")->accessibleName(), QString("1 / 3"));
        QTest::mouseClick(downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(m_answers, QStringList{images(2)[1] + "|none"});
    }

    void pickerClosesWithoutAChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("barrier") << "barrier";
        QTest::newRow("close button") << "close";
    }

    void pickerClosesWithoutAChoice()
    {
        QFETCH(QString, how);
        // All images and the music are chosen, so closing would have something to deliver if it
        // were taken for a download.
        openPicker(images(2), "https://cdn.example/a.mp3");
        closeBy(how);
        QVERIFY(m_answers.isEmpty());
    }

    void tilesAskWithThePlatformsReferer_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("referer");
        QTest::newRow("TikTok") << "TikTok" << QByteArray("https://www.tiktok.com/");
        QTest::newRow("Pinterest") << "Pinterest" << QByteArray("https://www.pinterest.com/");
        QTest::newRow("tiktok") << "tiktok" << QByteArray();
        QTest::newRow("X") << "X" << QByteArray();
    }

    void tilesAskWithThePlatformsReferer()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, referer);
        // The log still holds the requests of earlier tests, so those of this picker are the ones
        // from this position on.
        const qsizetype before = m_server.requests().size();
        openPicker(images(2), "", platform);
        QTRY_COMPARE(m_server.requests().size(), before + 2);
        // A missing header reads as an empty byte array, which is what the rows without a referer
        // expect.
        for (qsizetype i = before; i < m_server.requests().size(); ++i)
            QCOMPARE(m_server.requests()[i].headers.value("referer"), referer);
    }

    void gridFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("dialogWidth");
        QTest::newRow("759") << 759 << 3 << 460;
        QTest::newRow("760") << 760 << 4 << 620;
    }

    void gridFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, dialogWidth);
        // Resized before the picker opens, so this covers the layout picked on opening and not a
        // change while it is open.
        m_ui->resize({width, 740});
        // Six tiles need a second row with 3 columns as well as with 4. The check of
        // boxes[columns] relies on that: index 3 or 4 is the first tile of the second row.
        openPicker(images(6), "");
        QCOMPARE(find("galleryGrid")->property("columns").toInt(), columns);
        QCOMPARE(m_ui->topDialog()->width(), dialogWidth);
        // Tile 1 at the reading start, the right.
        const auto boxes = find("galleryGrid")->property("tileRects").value<QList<QRect>>();
        QVERIFY(boxes[0].x() > boxes[1].x());
        QCOMPARE(boxes[columns].y() > boxes[0].y(), true);
    }

    // Conflict dialog ----------------------------------------------------

    void conflictChoices_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("save") << "saveForLaterChoice" << QStringList{"save"};
        QTest::newRow("replace") << "replaceChoice" << QStringList{"replace"};
        // Keeping the running download is a button of its own but, like the barrier and the close
        // button, calls neither callback.
        QTest::newRow("keep") << "keepChoice" << QStringList{};
        QTest::newRow("barrier") << "barrier" << QStringList{};
        QTest::newRow("close button") << "close" << QStringList{};
    }

    void conflictChoices()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, answers);
        showDownloadConflictDialog(
            m_ui->page, "Running clip", [this] { answered("save"); }, [this] { answered("replace"); });
        DialogTestWindow::settle();
        AppGlassDialog *dialog = m_ui->topDialog();
        QCOMPARE(dialog->titleLabel()->text(), QString("تنبيه: يوجد تحميل نشط حالياً"));
        QVERIFY(!dialog->actionBar());
        QVERIFY(dialog->closeButton());
        closeBy(how);
        // The whole list is compared, so a wrong callback, both of them or a repeated one would
        // fail here.
        QCOMPARE(m_answers, answers);
        // Without an answer the flag still has its starting value true, so it can be checked only
        // when a callback ran.
        if (!answers.isEmpty())
            QVERIFY(!m_routeOpenAtAnswer);
    }

    void conflictTitle()
    {
        showDownloadConflictDialog(m_ui->page, "", {}, {});
        DialogTestWindow::settle();
        QCOMPARE(find<AppTextBlock>("runningTitle")->text(), QString("مقطع فيديو آخر"));
        m_ui->nav->back();
        DialogTestWindow::settle();

        showDownloadConflictDialog(m_ui->page, QString("عنوان طويل جداً لمقطع فيديو ").repeated(12), {}, {});
        DialogTestWindow::settle();
        // Two lines of 13 x 1.4, the rest cut off.
        auto *title = find<AppTextBlock>("runningTitle");
        // 2 x 13 x 1.4 is 36.4, rounded up to 37 pixels.
        QCOMPARE(title->height(), qCeil(2 * 13 * 1.4));
        QVERIFY(title->shownText(title->width()).size() < title->text().size());
        // The choices stay on screen below it.
        QWidget *keep = find("keepChoice");
        QVERIFY(keep->isVisible());
        // isVisible() is also true for a widget that lies beyond the window's edge, so the
        // button's whole rectangle is mapped to window coordinates and compared.
        const QRect inWindow(keep->mapTo(m_ui->window.get(), QPoint(0, 0)), keep->size());
        QVERIFY(m_ui->window->rect().contains(inWindow));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output is included after it, where
// the full declaration is known.
VELMO_TEST_MAIN(TestDownloadDialogs)
#include "tst_download_dialogs.moc"
