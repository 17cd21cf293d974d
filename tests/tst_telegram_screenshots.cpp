// Screenshots of the Telegram page's states, each with what it must show:
// busy, the three sign-in steps with and without a message, the chats (the
// protected pill, no match), the gallery (loading, tiles with a thumbnail, a
// fallback, a play mark and a busy one, empty, failed) and the toasts.
// Saved under build/screenshots/telegram_*.png.

#include "telegram_page_fixture.h"

#include "kit/app_pills.h"
#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "telegram/telegram_auth_view.h"
#include "telegram/telegram_dialogs_view.h"
#include "telegram/telegram_media_gallery.h"
#include "telegram/telegram_view_parts.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTest>

namespace {

// The order of the four entries counts: chats() expects the protected row at cell 0, and gallery()
// takes entry 0 as its dialog. Just the first entry has is_restricted, so the protected filter
// leaves 1 of 4. The third has no title, which puts an untitled channel through the list too.
// toasts() sends the same array as an engine reply.
QJsonArray dialogs()
{
    // The cast picks QJsonValue's 64-bit constructor. These ids do not fit in 32 bits, and where a
    // bare literal has type long the int, double and qint64 overloads would be ambiguous.
    return {QJsonObject{{"id", qint64(-1001000000001)}, {"title", "قناة الدروس المحمية"}, {"is_channel", true},
                        {"is_restricted", true}, {"username", "lessons"}},
            QJsonObject{{"id", qint64(-1001000000002)}, {"title", "Friends of the Valley"}, {"is_channel", false}},
            QJsonObject{{"id", qint64(-1001000000003)}, {"is_channel", true}},
            QJsonObject{{"id", qint64(-1001000000004)}, {"title", "أخبار التقنية اليومية مع شرح مفصل لكل خبر"},
                        {"is_channel", true}, {"username", "technews"}}};
}

// Gives the views their entries without going through the engine. Order is kept, so index 0 stays
// the protected channel.
QList<TelegramDialogEntry> dialogList()
{
    QList<TelegramDialogEntry> list;
    for (const QJsonValue &value : dialogs())
        list.append(value.toObject());
    return list;
}

} // namespace

// QtTest runs initTestCase() first, then the slots in order of declaration. signInSteps(), chats()
// and gallery() hand the fixture a view of their own and set its state directly; busy() and
// toasts() let the page talk to a FakeEngineScenario. The thumbnail file is the one thing the
// slots share.
class TestTelegramScreenshots : public QObject
{
    Q_OBJECT

    QString m_thumb;
    // A member rather than a local, because QTemporaryDir deletes its folder when destroyed and
    // the thumbnail has to outlast initTestCase().
    QTemporaryDir m_dir;

    // Needs m_thumb, so it is of use after initTestCase(). gallery() relies on positions: 0 is a
    // video with a thumbnail, 1 a photo, 2 a document with no thumbnail, 3 an audio file whose
    // thumbnail path does not exist. Adding or removing an item also changes the count text, which
    // is checked for 5.
    QList<TelegramMediaItem> items() const
    {
        return {QJsonObject{{"id", 1}, {"is_video", true}, {"file_name", "lesson-01 intro.mp4"}, {"size_str", "48.2 MB"},
                            {"date", "2026-03-04 05:06"}, {"thumb", m_thumb}},
                QJsonObject{{"id", 2}, {"is_photo", true}, {"file_name", "board.jpg"}, {"size_str", "1.1 MB"},
                            {"date", "2026-03-03 10:00"}, {"thumb", m_thumb}},
                QJsonObject{{"id", 3}, {"is_doc", true}, {"doc_ext", "PDF"}, {"file_name", "ملخص الدرس.pdf"},
                            {"size_str", "830.0 KB"}, {"date", "2026-03-02 09:00"}, {"thumb", ""}},
                QJsonObject{{"id", 4}, {"is_audio", true}, {"file_name", "تلاوة.mp3"}, {"size_str", "5.4 MB"},
                            {"date", "2026-03-01 08:00"}, {"thumb", "/missing/thumb.jpg"}},
                QJsonObject{{"id", 5}, {"is_video", true}, {"file_name", "no thumbnail.mp4"}, {"size_str", "12.0 MB"},
                            {"date", "2026-02-28"}, {"thumb", ""}}};
    }

private slots:
    // Paints one 320 by 210 picture, the same 32:21 shape that gallery() checks on a tile's
    // preview. If a check fails here, QtTest runs none of the test slots.
    void initTestCase()
    {
        QImage image(320, 210, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient fill(0, 0, 320, 210);
        fill.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
        fill.setColorAt(1, QColor(0xe0, 0x7a, 0x5f));
        // A new QImage has uninitialised pixels, so the fill must cover the whole rectangle before
        // the circle is drawn.
        painter.fillRect(image.rect(), fill);
        painter.setBrush(QColor(0xf2, 0xcc, 0x8f));
        painter.drawEllipse(QPoint(230, 70), 36, 36);
        painter.end();
        m_thumb = m_dir.filePath("thumb.jpg");
        // The .jpg suffix selects the format. save() returns false when the file cannot be
        // written, which stops the run before a gallery check fails for want of a thumbnail.
        QVERIFY(image.save(m_thumb));
    }

    void busy()
    {
        // The single step for tgCheckAuth waits for "nothing" and holds no reply, so the sign-in
        // check stays open and the page has to remain on its busy indicator. The scenario is built
        // before the fixture so that it is in place when the page starts.
        FakeEngineScenario scenario(QJsonObject{
            {"actions", QJsonObject{{"tgCheckAuth", QJsonArray{QJsonObject{{"waitFor", "nothing"}}}}}}});
        TelegramPageFixture f;
        QCOMPARE(f.page->shownView(), f.page->busyIndicator());
        QVERIFY(f.page->busyIndicator()->isRunning());
        QVERIFY(f.saveScreenshot("telegram_busy"));
    }

    // QtTest calls this first and then runs signInSteps() once per row, giving three steps times
    // two message states. Row names end up in the screenshot names, so they must stay unique or
    // one picture overwrites another.
    void signInSteps_data()
    {
        // The column names and types must match the QFETCH lines in signInSteps().
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        const QString engineText = QStringLiteral("تعذر الاتصال بخوادم تيليجرام، تحقق من اتصالك بالإنترنت");
        QTest::newRow("phone") << 0 << QString();
        QTest::newRow("phone_message") << 0 << engineText;
        QTest::newRow("code") << 1 << QString();
        QTest::newRow("code_message") << 1 << QStringLiteral("رمز التحقق غير صحيح");
        QTest::newRow("password") << 2 << QString();
        QTest::newRow("password_message") << 2 << QStringLiteral("الحساب محمي بكلمة سر للتحقق بخطوتين");
    }

    void signInSteps()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        auto *view = new TelegramAuthView({[] {}, [] {}, [] {}});
        TelegramPageFixture f({760, 860}, view);
        // All fields are filled whatever the step, so a value from another step would show up in
        // the picture if its field were wrongly visible.
        view->countryCodeField()->setText("963");
        view->phoneField()->setText("912345678");
        view->codeField()->setText("24680");
        view->passwordField()->setText("secret");
        view->setStep(step);
        view->setMessage(message);
        TelegramPageFixture::settle();
        // This also covers the rows without a message, where the shown text must be empty.
        QCOMPARE(view->shownMessage(), message);
        // Step 0 maps to the phone field, 1 to the code field and any other value to the password
        // field.
        QWidget *field = step == 0 ? view->phoneField() : step == 1 ? view->codeField() : view->passwordField();
        QVERIFY(field->isVisible());
        // A visible field can still be squeezed by the layout, so a minimum width is checked
        // inside the 760 wide page.
        QVERIFY(field->width() > 200);
        QCOMPARE(view->sendCodeButton()->isVisible(), step == 0);
        // The row name completes the file name: row "code_message" gives
        // telegram_signin_code_message.
        QVERIFY(f.saveScreenshot(QStringLiteral("telegram_signin_") + QTest::currentDataTag(), field));
    }

    // Takes one view through three states with setData(): all chats, protected chats alone, and a
    // search without a match. The last two arguments are the search text and the protected filter.
    void chats()
    {
        auto *view = new TelegramDialogsView({[](const QString &) {}, [](bool) {}, [] {}, [] {},
                                              [](const TelegramDialogEntry &) {}});
        TelegramPageFixture f({760, 860}, view);
        view->setData(QJsonObject{{"first_name", "Lina"}}, dialogList(), QString(), false);
        TelegramPageFixture::settle();
        QCOMPARE(view->greetingText(), QStringLiteral("أهلاً Lina"));
        QVERIFY(view->protectedPill() && view->protectedPill()->isVisible());
        QCOMPARE(view->shown().size(), 4);
        QWidget *protectedRow = view->list()->cellAt(0);
        // The pointer is tested first, so a missing cell fails the check instead of crashing.
        // findChild() searches the whole subtree by object name, so the pill must keep the name
        // "protected-pill".
        QVERIFY(protectedRow && protectedRow->findChild<QWidget *>("protected-pill"));
        QVERIFY(f.saveScreenshot("telegram_chats", protectedRow));

        view->setData(QJsonObject{{"first_name", "Lina"}}, dialogList(), QString(), true);
        TelegramPageFixture::settle();
        QCOMPARE(view->shown().size(), 1);
        QVERIFY(view->protectedTab()->isActive());
        QVERIFY(f.saveScreenshot("telegram_chats_protected_only"));

        // With no user the greeting falls back to the general title. The protected filter is off
        // again, so the empty list comes from the search text alone.
        view->setData(std::nullopt, dialogList(), "no such chat", false);
        TelegramPageFixture::settle();
        QVERIFY(view->emptyState()->isVisible());
        QCOMPARE(view->emptyState()->text(), QStringLiteral("لا توجد قنوات مطابقة للبحث أو الفلتر"));
        QCOMPARE(view->greetingText(), QStringLiteral("قنوات ومجموعات تيليجرام"));
        QVERIFY(f.saveScreenshot("telegram_chats_no_match"));
    }

    // Reuses one Data value for loading, tiles, empty and failed. Fields not reassigned carry over
    // to the next state, so each step has to reset what the one before it set.
    void gallery()
    {
        auto *view = new TelegramMediaGallery({[] {}, [] {}, [](const QString &) {}, [](const TelegramMediaItem &) {}});
        TelegramPageFixture f({760, 980}, view);
        TelegramMediaGallery::Data data;
        data.dialog = dialogList().at(0);
        data.isLoading = true;
        view->setData(data);
        TelegramPageFixture::settle();
        QVERIFY(view->loadingIndicator()->isVisible() && view->loadingIndicator()->isRunning());
        QVERIFY(view->showsDirectDownloadMark());
        QVERIFY(f.saveScreenshot("telegram_gallery_loading"));

        data.isLoading = false;
        data.items = items();
        // These are message ids, not tile positions: id 2 is the photo, which sits at tile 1.
        data.downloadingIds = {2};
        view->setData(data);
        TelegramPageFixture::settle();
        QVERIFY(view->grid()->isVisible());
        QCOMPARE(view->countText(), QStringLiteral("5 عنصر مستكشف"));
        TelegramMediaTile *video = view->tileAt(0);
        TelegramMediaTile *photo = view->tileAt(1);
        TelegramMediaTile *document = view->tileAt(2);
        TelegramMediaTile *audio = view->tileAt(3);
        QVERIFY(video && photo && document && audio);
        QVERIFY(video->preview()->showsThumbnail() && video->preview()->showsPlayMark());
        QVERIFY(photo->preview()->isBusy() && !photo->preview()->showsPlayMark());
        // The document has an empty thumb, so its doc_ext "PDF" must appear as the fallback
        // caption as well as the badge.
        QCOMPARE(document->preview()->fallbackCaption(), QStringLiteral("PDF"));
        QCOMPARE(document->preview()->badgeText(), QStringLiteral("PDF"));
        QVERIFY(!audio->preview()->showsThumbnail()); // its file is missing
        // The item's date is "2026-03-04 05:06"; the tile must show the day without the time.
        QCOMPARE(video->dateText(), QStringLiteral("2026-03-04"));
        // The height must be 21/32 of the width, within one pixel for rounding. A width of 330
        // gives 216.56, so 216 and 217 both pass.
        QVERIFY(qAbs(video->preview()->width() * 21.0 / 32 - video->preview()->height()) <= 1);
        QVERIFY(f.saveScreenshot("telegram_gallery_tiles", video->preview()));

        data.filter = "photo";
        // The list is not empty: it holds the PDF document, which the "photo" filter must hide.
        // This shows that the empty state depends on the filtered items.
        data.items = {items().at(2)};
        view->setData(data);
        TelegramPageFixture::settle();
        QVERIFY(view->emptyState()->isVisible());
        QCOMPARE(view->emptyState()->text(), QStringLiteral("لا توجد وسائط متوفرة في هذه القناة للفلتر المحدد"));
        QVERIFY(view->tab("photo")->isActive());
        QVERIFY(f.saveScreenshot("telegram_gallery_empty"));

        data.filter = "all";
        data.items.clear();
        // With a failure set, its text must replace the usual empty text, although the list is
        // empty as well.
        data.failure = QStringLiteral("هذه القناة خاصة أو لم تعد عضواً فيها");
        view->setData(data);
        TelegramPageFixture::settle();
        QCOMPARE(view->emptyState()->text(), data.failure);
        QVERIFY(f.saveScreenshot("telegram_gallery_failed"));
    }

    // Plays a whole session on the page: open a chat, start a download, go back, refresh so that
    // the download completes, then open the chat again and let another download fail. The toast
    // count goes 1, 2, 4.
    void toasts()
    {
        const QJsonObject signedIn{{"status", "SUCCESS"}, {"is_authorized", true}, {"first_name", "Lina"}};
        const QJsonArray media{QJsonObject{{"id", 1}, {"is_video", true}, {"file_name", "lesson-01.mp4"},
                                           {"size_str", "48.2 MB"}, {"thumb", m_thumb}},
                               QJsonObject{{"id", 2}, {"is_doc", true}, {"doc_ext", "ZIP"}, {"file_name", "pack.zip"}}};
        auto result = [](const QJsonObject &value) {
            return QJsonArray{QJsonObject{{"reply", QJsonObject{{"ok", true}, {"result", value}}}}};
        };
        // The "requests" entries match requests by position, counted from 0: sign-in check, chats,
        // media, first download, refreshed chats, media again, second download. The first
        // download's reply is held until tgGetDialogs arrives, which keeps the tile busy for the
        // first picture. An extra request in the page's flow would shift these positions.
        FakeEngineScenario scenario(QJsonObject{
            {"actions", QJsonObject{{"tgCheckAuth", result(signedIn)},
                                    {"tgGetDialogs", result({{"status", "SUCCESS"}, {"dialogs", dialogs()}})},
                                    {"tgGetMediaMessages", result({{"status", "SUCCESS"}, {"items", media}})}}},
            // By order: null leaves a request to "actions".
            {"requests", QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(),
                                    QJsonArray{QJsonObject{{"waitFor", "tgGetDialogs"}},
                                               QJsonObject{{"reply", QJsonObject{{"ok", true},
                                                                                 {"result", QJsonObject{{"status", "SUCCESS"}, {"fileSize", "48.2 MB"}}}}}}},
                                    QJsonValue(), QJsonValue(),
                                    result({{"status", "ERROR"}, {"message", "تعذر تنزيل هذا الملف من تيليجرام"}})}}});
        TelegramPageFixture f;
        QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->cellAt(0) != nullptr; }));
        QVERIFY(f.waitForView(f.page->dialogsView()));
        TelegramPageFixture::tap(f.page->dialogsView()->list()->cellAt(0));
        QVERIFY(f.waitFor([&] { return f.page->gallery()->tileAt(0) != nullptr; }));
        TelegramPageFixture::tap(f.page->gallery()->tileAt(0)->downloadButton());
        QVERIFY(f.waitFor([&] { return f.toasts().size() == 1; }));
        QVERIFY(f.page->gallery()->tileAt(0)->preview()->isBusy());
        QCOMPARE(f.toastLooks().last().color, QColor::fromRgba(TelegramColors::accent));
        QVERIFY(f.saveScreenshot("telegram_toast_started"));

        // Going back comes first because the refresh action belongs to the chats view. Its
        // tgGetDialogs request then releases the held download reply.
        TelegramPageFixture::tap(f.page->gallery()->backAction());
        TelegramPageFixture::tap(f.page->dialogsView()->refreshAction());
        QVERIFY(f.waitFor([&] { return f.toasts().size() == 2; }));
        QCOMPARE(f.toastLooks().last().color, QColor::fromRgba(TelegramColors::green));
        QVERIFY(f.waitForView(f.page->dialogsView()));
        QVERIFY(f.saveScreenshot("telegram_toast_done"));

        // The refresh reloads the chats, so the row is waited for again before the tap.
        QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->cellAt(0) != nullptr; }));
        TelegramPageFixture::tap(f.page->dialogsView()->list()->cellAt(0));
        QVERIFY(f.waitFor([&] { return f.page->gallery()->tileAt(1) != nullptr; }));
        TelegramPageFixture::tap(f.page->gallery()->tileAt(1)->downloadButton());
        // Four, not three: the second download adds its own started toast before the failure
        // toast.
        QVERIFY(f.waitFor([&] { return f.toasts().size() == 4; }));
        QCOMPARE(f.toasts().last(), QStringLiteral("تعذر تنزيل هذا الملف من تيليجرام"));
        QCOMPARE(f.toastLooks().last().color, QColor::fromRgba(TelegramColors::failureToast));
        QVERIFY(f.saveScreenshot("telegram_toast_failed"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
VELMO_TEST_MAIN(TestTelegramScreenshots)
#include "tst_telegram_screenshots.moc"
