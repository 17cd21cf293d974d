/*
 * Plays user actions on the download page against a fake engine that follows a script, and checks
 * the banner, the dialogs, the page's fields, the registry and the requests the engine received. A
 * test lists the steps for each request in the order the requests will arrive, builds the page,
 * then clicks, types or calls the page's state. Steps that wait for a later request fix the order
 * of events, so late replies and overlapping runs happen the same way each time. The scenario must
 * exist before the page and outlive it, which cleanup() respects.
 */
#include "fake_engine_scenario.h"
#include "home_download_page_fixture.h"
#include "platform/desktop_engine_client.h"
#include "platform/detached_task.h"
#include "test_support.h"

#include "library/active_download_card.h"
#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "kit/app_text_block.h"
#include "home/download_status_banner.h"
#include "home/download_url_input_field.h"
#include "home/home_link_actions_row.h"
#include "backend/islamic_reminder_card.h"
#include "home/latest_download_card.h"
#include "home/youtube_trimmer_card.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

namespace {

// A takes the YouTube way, with details, trimmer and format list; B takes the plain way, with a
// sheet to confirm. Progress lines and tasks are matched by these links.
const QString kVideoA = QStringLiteral("https://www.youtube.com/watch?v=clipA");
const QString kLinkB = QStringLiteral("https://media.test/b.mp4");

// The envelope of a request that the engine answered. A download that failed or was paused is
// wrapped in the same way: its status stands inside the result, and "ok" stays true.
QJsonObject ok(const QJsonObject &result)
{
    return QJsonObject{{"ok", true}, {"result", result}};
}

// The last step of a request. The delay leaves the page in its waiting state long enough to be
// looked at before the answer comes.
QJsonObject reply(const QJsonObject &result, int afterMs = 0)
{
    return QJsonObject{{"afterMs", afterMs}, {"reply", ok(result)}};
}

// Format "18" stands first, so it is the one chooseFirstFormat() picks and the tests expect in the
// download request. The duration, in seconds, limits the range that can be trimmed.
QJsonObject youTubeInfo(const QString &title, qint64 duration = 600)
{
    const QJsonArray formats{QJsonObject{{"format_id", "18"}, {"label", "360p"}, {"type", "video"}},
                             QJsonObject{{"format_id", "22"}, {"label", "720p"}, {"type", "video"}}};
    return QJsonObject{{"is_youtube", true}, {"title", title}, {"duration", duration}, {"formats", formats}};
}

// Without "is_youtube" the page opens the sheet with the confirm button and no trimmer card. The
// title "Clip B" turns up again in the saved link and on the download card.
QJsonObject plainInfo(const QString &title = QStringLiteral("Clip B"))
{
    return QJsonObject{{"title", title}, {"platform", "Web"}, {"duration", 12}, {"file_size", "1.0 MB"}};
}

// A bare status, with no title, sizes or percent, for the tests in which those do not matter.
QJsonObject status(const QString &value)
{
    return QJsonObject{{"status", value}};
}

// Reports progress without ending the request. The percent text is built from the fraction with
// one decimal, so 0.4 becomes "40.0%"; the tests wait for exactly that text to know that the line
// has reached the page.
QJsonObject progress(const QString &url, double fraction, const QString &speed, int afterMs = 0)
{
    return QJsonObject{{"afterMs", afterMs},
                       {"progress", QJsonObject{{"url", url},
                                                {"progress", fraction},
                                                {"percent", QString::number(fraction * 100, 'f', 1) + "%"},
                                                {"speed", speed},
                                                {"eta", "00:05"}}}};
}

// A script step that holds its request until the engine receives one with this action. It is not
// the fixture's waitFor(), which polls a condition on the test's side.
QJsonObject waitFor(const QString &action)
{
    return QJsonObject{{"waitFor", action}};
}

// Steps of a request that never gets its reply within a test.
QJsonArray held()
{
    // No test sends this action, so a download with these steps stays running until the test ends.
    return QJsonArray{waitFor("neverSent")};
}

} // namespace

// The main download page against the scripted fake engine: the submit steps,
// the link sources, the conflict handling, pause, resume and cancel.
class TestHomeDownloadView : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeEngineScenario> m_scenario;
    // Declared after the scenario, so it is also destroyed first and the page never outlives the
    // script its engine follows.
    std::unique_ptr<HomeDownloadPageFixture> f;

    // The steps of each request, in the order the requests arrive.
    FakeEngineScenario &useRequests(const QList<QJsonArray> &steps)
    {
        // The n-th list belongs to the n-th request of whatever kind, so pause and cancel requests
        // need an entry too. Leave one out and each later request gets the steps meant for the
        // next. Call this before the page is created.
        QJsonArray requests;
        for (const QJsonArray &request : steps)
            requests.append(request);
        m_scenario = std::make_unique<FakeEngineScenario>(QJsonObject{{"requests", requests}});
        return *m_scenario;
    }

    // Reads the engine's own record of what arrived and keeps the order, so at(1) is the second
    // request of that action. It shows what was really sent, not what the page meant to send.
    QList<QJsonObject> requests(const QString &action) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : m_scenario->records("request")) {
            if (request.value("action").toString() == action)
                found.append(request);
        }
        return found;
    }
    // Waits for at least this many requests, so a surplus one passes here. Tests that forbid extra
    // requests compare the exact count as well.
    bool waitForRequests(const QString &action, int count) const
    {
        return HomeDownloadPageFixture::waitFor([&] { return requests(action).size() >= count; });
    }

    // Sends the whole text in one key event, so it enters the field in a single change. A text
    // with a link in it is then submitted at once, unlike a link typed key by key.
    void typeIntoField(const QString &text)
    {
        QLineEdit *edit = f->view->urlField()->lineEdit();
        edit->setFocus();
        // The line edit inserts the event's text whatever the key code is, so Arabic text needs no
        // keyboard layout.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &key);
    }

    // The YouTube video's details shown, then its format list opened and the
    // first format chosen.
    bool startYouTubeDownload(const QString &url)
    {
        // The first call fetches the details. The second one finds them on the page and opens the
        // format list instead of asking the engine again.
        f->state()->setUrlAndDownload(url);
        if (!HomeDownloadPageFixture::waitFor([&] { return f->fields().hasYouTubeDetails; }))
            return false;
        HomeDownloadPageFixture::settle();
        f->state()->handleDownloadProcess();
        return chooseFirstFormat();
    }

    // Returns true once the page reports a running download, so a caller can go straight on to
    // checks that need one. False means that the list did not open or the download did not start.
    bool chooseFirstFormat()
    {
        auto *list = qobject_cast<QListView *>(f->waitForDialogChild("formatList"));
        if (!list)
            return false;
        // The row's rectangle is given in the viewport's coordinates and the view takes its mouse
        // events there, so the click goes to the viewport and not to the list itself.
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        return HomeDownloadPageFixture::waitFor([&] { return f->fields().isDownloading; });
    }

    // An ordinary link inspected and its sheet confirmed.
    bool confirmPlainLink(const QString &url)
    {
        // True means that the button was pressed, not that a download began: while another one is
        // running, the same press opens the conflict dialog.
        f->state()->setUrlAndDownload(url);
        return f->tapDialogChild("confirmButton");
    }

private slots:
    // The page goes first, because it may still use the engine that the scenario describes.
    void cleanup()
    {
        f.reset();
        m_scenario.reset();
    }

    // The heartbeat is sent on each submit, even one with nothing to download. The error is found
    // on the page itself: the inspection counter stays 0 and no engine process is started.
    void emptySubmitShowsTheErrorAndSendsTheHeartbeat()
    {
        useRequests({});
        f = std::make_unique<HomeDownloadPageFixture>();
        QTest::mouseClick(f->view->downloadButton(), Qt::LeftButton);
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->heartbeats, 1);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("يرجى إدخال رابط الفيديو أولاً"));
        QVERIFY(f->view->statusBanner()->isError());
        QVERIFY(f->view->statusBanner()->isVisible());
        QCOMPARE(f->fields().inspectionCounter, 0);
        QVERIFY(m_scenario->startedPids().isEmpty());
    }

    // Typing submits the whole trimmed text, words included; shared text gives only its link.
    void wordsBeforeALink()
    {
        // Two inspections follow, one for the typed sentence and one for the shared text, so the
        // script holds two replies.
        useRequests({QJsonArray{reply(plainInfo())}, QJsonArray{reply(plainInfo())}});
        f = std::make_unique<HomeDownloadPageFixture>();
        const QString sentence = QStringLiteral("شاهد هذا ") + kLinkB;
        typeIntoField(QStringLiteral("  ") + sentence + QStringLiteral(" "));
        QVERIFY(waitForRequests("getVideoInfo", 1));
        // The words before the link are still there and the blanks around the sentence are gone,
        // since typed text is trimmed and not searched for a link.
        QCOMPARE(requests("getVideoInfo").at(0).value("params").toObject().value("url").toString(), sentence);
        QVERIFY(f->waitForDialogChild("confirmButton"));
        // Submitting takes the focus away from the field.
        QVERIFY(!f->view->urlField()->lineEdit()->hasFocus());
        // Closes the first sheet, so the sheet and banner of the shared text are not mixed up with
        // it.
        f->nav->back();
        HomeDownloadPageFixture::settle();

        f->state()->processIncomingSharedText(sentence);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري تحليل الرابط..."));
        // The field shows the bare link as well, so what the user sees is what is sent.
        QCOMPARE(f->view->urlField()->text(), kLinkB);
        QVERIFY(waitForRequests("getVideoInfo", 2));
        QCOMPARE(requests("getVideoInfo").at(1).value("params").toObject().value("url").toString(), kLinkB);
        QCOMPARE(f->heartbeats, 2);
    }

    // A link typed key by key submits nothing on the way (no invalid-link
    // dialog after "http://"); Enter submits what the field holds; a paste
    // brings the link in whole and submits it once.
    void typingWaitsForEnterAPasteSubmitsOnce()
    {
        useRequests({QJsonArray{reply(plainInfo())}, QJsonArray{reply(plainInfo())}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QLineEdit *edit = f->view->urlField()->lineEdit();
        edit->setFocus();
        // One event per character, so the field passes through each unfinished form of the link.
        // The checks below show that none of them was submitted.
        QTest::keyClicks(edit, kLinkB);
        HomeDownloadPageFixture::settle();
        QCOMPARE(edit->text(), kLinkB);
        QVERIFY(!f->nav->topRoute());
        QCOMPARE(f->fields().inspectionCounter, 0);

        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(f->waitForDialogChild("confirmButton"));
        QCOMPARE(requests("getVideoInfo").size(), 1);
        QCOMPARE(requests("getVideoInfo").at(0).value("params").toObject().value("url").toString(), kLinkB);
        f->nav->back();
        HomeDownloadPageFixture::settle();

        // The field is emptied first, so the paste brings the link in as a whole and does not add
        // it to the old text.
        f->view->urlField()->clear();
        QGuiApplication::clipboard()->setText(kLinkB);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(f->waitForDialogChild("confirmButton"));
        // Two in total, one for Enter and one for the paste. The counter and the heartbeats must
        // agree, which rules out a paste that submits twice.
        QCOMPARE(requests("getVideoInfo").size(), 2);
        QCOMPARE(f->fields().inspectionCounter, 2);
        QCOMPARE(f->heartbeats, 2);
    }

    // The range matters only while trimming is on: an invalid one with trimming off still opens
    // the list. An empty endSeconds leaves the range as the card set it.
    void secondPressOnAShownYouTubeVideo_data()
    {
        QTest::addColumn<bool>("trimOn");
        QTest::addColumn<QString>("endSeconds");
        QTest::addColumn<bool>("opensList");
        QTest::newRow("trimming off") << false << QString() << true;
        QTest::newRow("trimming off, range invalid") << false << QStringLiteral("0") << true;
        QTest::newRow("trimming on, valid") << true << QString() << true;
        QTest::newRow("trimming on, invalid") << true << QStringLiteral("0") << false;
    }
    void secondPressOnAShownYouTubeVideo()
    {
        QFETCH(bool, trimOn);
        QFETCH(QString, endSeconds);
        QFETCH(bool, opensList);
        // A single reply is scripted, because the second press must work from the details already
        // shown and send no new inspection.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A", 65))}});
        f = std::make_unique<HomeDownloadPageFixture>();
        f->state()->setUrlAndDownload(kVideoA);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->view->trimmerCard() != nullptr; }));
        QCOMPARE(f->view->statusBanner()->message(),
                 QStringLiteral("تم جلب تفاصيل الفيديو، يمكنك الآن اقتطاف جزء منه أو الضغط على تحميل"));
        YouTubeTrimmerCard *card = f->view->trimmerCard();
        if (trimOn)
            card->setTrimEnabled(true);
        if (!endSeconds.isEmpty()) {
            // The end at 00:00 lies before the start plus one second.
            card->part(YouTubeTrimmerCard::EndMinutes)->setExternalValue(0);
            // With the minutes at 0, these seconds put the end at 0, before the earliest allowed
            // end of start + 1.
            card->part(YouTubeTrimmerCard::EndSeconds)->field()->setText(endSeconds);
        }
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->downloadButton()->options().label,
                 trimOn ? QStringLiteral("تحميل واقتطاف الجزء المحدد") : QStringLiteral("تحميل الفيديو"));
        const int counter = f->fields().inspectionCounter;

        QTest::mouseClick(f->view->downloadButton(), Qt::LeftButton);
        HomeDownloadPageFixture::settle();
        // The press is counted like a submit, yet the engine has still seen one inspection.
        QCOMPARE(f->fields().inspectionCounter, counter + 1);
        QCOMPARE(requests("getVideoInfo").size(), 1);
        if (opensList) {
            QVERIFY(f->waitForDialogChild("formatList"));
        } else {
            // An invalid range stops before the list: no dialog opens, and the banner names the
            // problem.
            QVERIFY(!f->topRoute());
            QCOMPARE(f->view->statusBanner()->message(),
                     QStringLiteral("يرجى ضبط وقت البداية والنهاية بشكل صحيح ضمن مدة الفيديو"));
            QVERIFY(f->view->statusBanner()->isError());
        }
    }

    // The chosen format starts the trimmed download; its success draws the reminder again.
    void trimmedDownloadCarriesTheRange()
    {
        // The download's reply is delayed by 300 ms, which leaves time to check the page while it
        // is still running.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A", 65))},
                     QJsonArray{reply(QJsonObject{{"status", "SUCCESS"}, {"fileSize", "2.0 MB"}}, 300)}});
        f = std::make_unique<HomeDownloadPageFixture>();
        // The reminder stands only under a history entry. Without this line it would be hidden for
        // another reason, and the check at the end would prove nothing about its return.
        f->view->setLatestEntry(NormalizedHistoryEntry{{"title", "older"}});
        f->state()->dismissReminder();
        f->state()->setUrlAndDownload(kVideoA);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->view->trimmerCard() != nullptr; }));
        YouTubeTrimmerCard *card = f->view->trimmerCard();
        card->setTrimEnabled(true);
        card->part(YouTubeTrimmerCard::StartSeconds)->setExternalValue(10);
        // The clip lasts 65 s, or 01:05, so the end's minutes are set to 0 as well: 0 * 60 + 20 =
        // 20 s. With the start at 10 s, that gives the range from 10 to 20 compared below.
        card->part(YouTubeTrimmerCard::EndMinutes)->setExternalValue(0);
        card->part(YouTubeTrimmerCard::EndSeconds)->field()->setText("20");
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->fields().trimSettings, std::optional<YouTubeTrimSettings>({true, 10, 20, true}));

        f->state()->handleDownloadProcess();
        QVERIFY(chooseFirstFormat());
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري تحميل واقتطاف الجزء المختار..."));
        // Starting the download clears the field and takes the trimmer card away, so the page is
        // free for another link while this one runs.
        QVERIFY(!f->view->trimmerCard());
        QCOMPARE(f->view->urlField()->text(), QString());
        QVERIFY(waitForRequests("downloadVideo", 1));
        const QJsonObject params = requests("downloadVideo").at(0).value("params").toObject();
        QCOMPARE(params.value("formatId").toString(), QStringLiteral("18"));
        // The range went out with the request although the card that held it is already gone.
        QCOMPARE(params.value("startTime").toDouble(), 10.0);
        QCOMPARE(params.value("endTime").toDouble(), 20.0);

        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !f->fields().isDownloading; }));
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم تحميل واقتطاف المقطع بنجاح في VideoDownloader"));
        QCOMPARE(f->finished, 1);
        // The success undoes the dismissal made before the download, and the text shown is the
        // built-in one.
        QVERIFY(!f->fields().reminderDismissed);
        QVERIFY(f->view->reminderCard()->isVisible());
        QCOMPARE(f->view->reminderCard()->text(), HomeDownloadViewState::fallbackReminder());
    }

    // The reminder and the latest download stand only under a history entry; a
    // new file brings a closed reminder back, a file that was there keeps it closed.
    void reminderAfterASuccess_data()
    {
        // The two rows differ only in the reply's "isExisting": a new file brings the dismissed
        // reminder back, while a file that was already there does not.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("message");
        QTest::newRow("new file") << false << QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader");
        QTest::newRow("already there") << true << QStringLiteral("هذا الفيديو محمل مسبقاً وموجود في جهازك");
    }
    void reminderAfterASuccess()
    {
        QFETCH(bool, existing);
        QFETCH(QString, message);
        useRequests({QJsonArray{reply(plainInfo())},
                     QJsonArray{reply(QJsonObject{{"status", "SUCCESS"}, {"isExisting", existing}}, 100)}});
        f = std::make_unique<HomeDownloadPageFixture>();
        // Both cards are hidden while there is no history, so the entry set below is what makes
        // them appear.
        QVERIFY(!f->view->reminderCard()->isVisible());
        QVERIFY(!f->view->latestDownloadCard()->isVisible());
        f->view->setLatestEntry(NormalizedHistoryEntry{{"title", "older"}});
        QVERIFY(f->view->reminderCard()->isVisible());
        QVERIFY(f->view->latestDownloadCard()->isVisible());
        f->state()->dismissReminder();
        QVERIFY(!f->view->reminderCard()->isVisible());

        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->finished == 1; }));
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), message);
        QCOMPARE(f->view->reminderCard()->isVisible(), !existing);
    }

    void submittingTheRunningLinkSaysSo()
    {
        // The second request is held, so the link is certain to be running when it is submitted
        // again.
        useRequests({QJsonArray{reply(plainInfo())}, held()});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().isDownloading; }));
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري التحميل إلى مجلد VideoDownloader..."));
        const int counter = f->fields().inspectionCounter;
        f->state()->setUrlAndDownload(kLinkB);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("هذا المقطع قيد التحميل حالياً بالفعل"));
        QVERIFY(!f->view->statusBanner()->isError());
        // An unchanged counter and a single inspection show that the page gave its answer without
        // asking the engine.
        QCOMPARE(f->fields().inspectionCounter, counter);
        QCOMPARE(requests("getVideoInfo").size(), 1);
    }

    void clipboardSubmitsOnceAgainAfterClearingNeverTheRunningLink()
    {
        // Two inspections and one held download; the checks that should do nothing have no entry
        // here.
        useRequests({QJsonArray{reply(plainInfo())}, QJsonArray{reply(plainInfo())}, held()});
        f = std::make_unique<HomeDownloadPageFixture>();
        // With words on both sides, the link has to be picked out of the clipboard's text before
        // it is put into the field.
        QGuiApplication::clipboard()->setText(QStringLiteral("انظر ") + kLinkB + QStringLiteral(" الآن"));
        f->state()->checkClipboardForUrl();
        QCOMPARE(f->view->urlField()->text(), kLinkB);
        QVERIFY(f->waitForDialogChild("cancelButton"));
        f->tapDialogChild("cancelButton");
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم إلغاء التحميل"));

        // The clipboard still holds the same link, which was already taken once. Declining the
        // sheet does not make it new again, so the counter stays at 1.
        f->state()->checkClipboardForUrl();
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->fields().inspectionCounter, 1);

        // The field has text now, so its end button clears instead of pasting. Clearing also
        // forgets the link that was taken, and the next check submits it again.
        QTest::mouseClick(f->view->urlField()->endButton(), Qt::LeftButton);
        QCOMPARE(f->view->urlField()->text(), QString());
        QVERIFY(!f->view->statusBanner()->isVisible());
        f->state()->checkClipboardForUrl();
        QCOMPARE(f->fields().inspectionCounter, 2);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري تحليل الرابط..."));
        QVERIFY(f->tapDialogChild("confirmButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().isDownloading; }));

        // The running link is never inspected again from the clipboard.
        f->state()->checkClipboardForUrl();
        // Gives a wrongly started inspection time to show itself before the counter is compared.
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->fields().inspectionCounter, 2);
        QCOMPARE(requests("getVideoInfo").size(), 2);
    }

    void conflictOffersSaveReplaceAndKeepWithTheRunningTitle()
    {
        // A's download is held, so it goes on through both conflicts. B is inspected twice, once
        // for each time its sheet is confirmed.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A"))}, held(), QJsonArray{reply(plainInfo())},
                     QJsonArray{reply(plainInfo())}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(startYouTubeDownload(kVideoA));
        // The dialog below names the running download by this title, which came from the
        // inspection.
        QCOMPARE(f->fields().activeDownloadTitle, std::optional<QString>("Clip A"));

        // Keep: nothing changes.
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(f->waitForDialogChild("conflictBody"));
        auto *title = f->topDialog()->findChild<AppTextBlock *>("runningTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Clip A"));
        for (const char *choice : {"saveForLaterChoice", "replaceChoice", "keepChoice"})
            QVERIFY2(f->topDialog()->findChild<QWidget *>(choice), choice);
        QVERIFY(f->tapDialogChild("keepChoice"));
        // The dialog has to be gone before B is confirmed again, or the next lookup could find a
        // button of the old one.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !f->topRoute(); }));
        QCOMPARE(f->fields().activeDownloadUrl, std::optional<QString>(kVideoA));

        // Save for later: B goes to the list, A runs on.
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(f->tapDialogChild("saveForLaterChoice"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !SavedLinksService::instance().links().isEmpty(); }));
        HomeDownloadPageFixture::settle();
        const SavedLinkItem saved = SavedLinksService::instance().links().first();
        // The saved entry takes its link and title from the inspection just made, so the user need
        // not type a label.
        QCOMPARE(saved.url, kLinkB);
        QCOMPARE(saved.title, QStringLiteral("Clip B"));
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تمت إضافة الرابط بنجاح إلى قائمة الروابط"));
        QCOMPARE(f->view->urlField()->text(), QString());
        const QList<AppToast *> toasts = f->nav->findChildren<AppToast *>();
        QVERIFY(!toasts.isEmpty());
        QCOMPARE(toasts.last()->message(), QStringLiteral("تمت إضافة وحفظ الرابط في قائمة الروابط للتحميل لاحقاً"));
        QVERIFY(f->fields().isDownloading);
        QCOMPARE(f->fields().activeDownloadUrl, std::optional<QString>(kVideoA));
        // Still one download request: saving B for later must not start it, and A must not have
        // been sent again.
        QCOMPARE(requests("downloadVideo").size(), 1);
    }

    // Replace cancels A, then starts B; A's CANCELLED, arriving after B has
    // started, leaves the page downloading B.
    void replaceWithALateCancelledReplyKeepsTheNewDownload()
    {
        // The order of arrival is A's details, A's download, B's details, the cancel, B's
        // download. A's entry waits for the next download request, so its CANCELLED comes 100 ms
        // after B's has reached the engine.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A"))},
                     QJsonArray{waitFor("downloadVideo"), reply(status("CANCELLED"), 100)},
                     QJsonArray{reply(plainInfo())}, QJsonArray{reply(QJsonObject{})}, held()});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(startYouTubeDownload(kVideoA));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);

        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(f->tapDialogChild("replaceChoice"));
        // This second request is B's; its arrival also releases A's late reply in the script.
        QVERIFY(waitForRequests("downloadVideo", 2));
        QCOMPARE(requests("cancelDownload").size(), 1);
        QCOMPARE(requests("downloadVideo").at(1).value("params").toObject().value("url").toString(), kLinkB);
        // The first run to end is A's, as B's request is held. The checks below are worth
        // something only after this point, once the late reply has been handled.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() >= 1; }));
        HomeDownloadPageFixture::settle();

        QVERIFY(f->fields().isDownloading);
        // A's end must not clear the fields that now describe B, although both runs report to the
        // same page.
        QCOMPARE(f->fields().activeDownloadUrl, std::optional<QString>(kLinkB));
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري التحميل إلى مجلد VideoDownloader..."));
        // The one-at-a-time guard still holds: a third link asks again.
        QVERIFY(confirmPlainLink(QStringLiteral("https://media.test/c.mp4")));
        // If A's late reply had marked the page as idle, the third link would have started a
        // download here instead of asking.
        QVERIFY(f->waitForDialogChild("conflictBody"));
    }

    // Pause, then resume: the same link and format continue, one registry task throughout.
    void pauseThenResumeContinuesTheSameTask()
    {
        // The figures agree with the progress line sent before: 4000 of 10000 bytes is 40.0%.
        const QJsonObject paused{{"status", "PAUSED"}, {"title", "Clip A"}, {"downloaded", 4000}, {"total", 10000},
                                 {"percent", "40.0%"}};
        // The paused reply comes 200 ms after the pause request, which leaves a gap in which the
        // page is already paused but the first run has not ended.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A"))},
                     QJsonArray{progress(kVideoA, 0.4, "1.0 MB/s"), waitFor("pauseDownload"), reply(paused, 200)},
                     QJsonArray{reply(QJsonObject{})},
                     QJsonArray{progress(kVideoA, 0.7, "1.0 MB/s"),
                                reply(QJsonObject{{"status", "SUCCESS"}, {"fileSize", "1.0 MB"}}, 200)}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(startYouTubeDownload(kVideoA));
        // The download must have shown progress before the click, otherwise there would be nothing
        // to pause yet.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "40.0%"; }));

        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().isPaused; }));
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم الإيقاف المؤقت للتحميل"));
        // Until the paused run's reply, resume is not offered.
        if (runs.isEmpty())
            QVERIFY(!f->view->activeDownloadCard()->primaryButton()->isTappable());
        // The run counts as ended only with the engine's paused reply. Until then a second request
        // for the same link could overlap the first.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }));
        HomeDownloadPageFixture::settle();
        QVERIFY(f->fields().isPaused);
        // A paused page has no active link. What a resume needs, the link and the format, is kept
        // in the registry's task checked below.
        QVERIFY(!f->fields().activeDownloadUrl);
        QList<ActiveDownloadTaskPtr> tasks = ActiveDownloadsService::instance().tasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first()->url, kVideoA);
        QVERIFY(tasks.first()->isPaused);
        QCOMPARE(tasks.first()->formatId, std::optional<QString>("18"));

        // The same button as before, now labelled for resuming and open to a tap because the first
        // run is over.
        AppPillButton *resume = f->view->activeDownloadCard()->primaryButton();
        QCOMPARE(resume->options().label, QStringLiteral("استئناف"));
        QVERIFY(resume->isTappable());
        QTest::mouseClick(resume, Qt::LeftButton);
        QVERIFY(waitForRequests("downloadVideo", 2));
        const QJsonObject again = requests("downloadVideo").at(1).value("params").toObject();
        // Link and format come back exactly as first chosen, and the format list is not opened
        // again.
        QCOMPARE(again.value("url").toString(), kVideoA);
        QCOMPARE(again.value("formatId").toString(), QStringLiteral("18"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 2; }));
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader"));
        QVERIFY(!f->fields().isPaused);
        QVERIFY(ActiveDownloadsService::instance().tasks().isEmpty());
    }

    // Pauses a running download of B through the card and waits for the
    // engine's paused reply.
    bool pauseThroughTheCard(QSignalSpy &runs)
    {
        // The spy must be created before this call and must not have counted a run yet, since one
        // ended run is what it waits for. The final check comes after settling, so it sees the
        // state the paused reply left behind.
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        if (!HomeDownloadPageFixture::waitFor([&] { return runs.count() >= 1; }))
            return false;
        HomeDownloadPageFixture::settle();
        return f->fields().isPaused;
    }

    // Resume goes to the page's own paused download, even when another
    // paused task stands before it in the registry, and keeps its progress.
    void resumeTakesThePagesOwnTask()
    {
        const QJsonObject paused{{"status", "PAUSED"}, {"downloaded", 4000}, {"total", 10000}};
        // The resumed download is held and sends no progress of its own, so a percentage seen
        // after resuming must have been kept from before.
        useRequests({QJsonArray{reply(plainInfo())},
                     QJsonArray{progress(kLinkB, 0.4, "1.0 MB/s"), waitFor("pauseDownload"), reply(paused, 100)},
                     QJsonArray{reply(QJsonObject{})}, held()});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "40.0%"; }));
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        // The other task is paused while B is still running, so it enters the list of paused tasks
        // first. The check further down confirms that order; without it, taking the first paused
        // task would pass this test by chance.
        QCoro::waitFor(registry.markPaused("https://media.test/other.mp4", "Other", 10, 100, std::nullopt));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QVERIFY(pauseThroughTheCard(runs));
        QCOMPARE(registry.pausedTasks().first()->url, QStringLiteral("https://media.test/other.mp4"));

        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(waitForRequests("downloadVideo", 2));
        // The resume went to B although the other link stands first in the list.
        QCOMPARE(requests("downloadVideo").at(1).value("params").toObject().value("url").toString(), kLinkB);
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("جاري استئناف التحميل من مكان التوقف..."));
        // The resume must not reset the bar to zero: page and card both keep the 40.0% reached
        // before the pause.
        QCOMPARE(f->fields().percentText, QStringLiteral("40.0%"));
        QCOMPARE(f->view->activeDownloadCard()->model().percent, QStringLiteral("40.0%"));
        // The title the sheet showed names the download.
        QCOMPARE(f->view->activeDownloadCard()->model().title, QStringLiteral("Clip B"));
    }

    // Cancel on a paused download: its link is sent, its task and partial file go.
    void cancelOfAPausedDownload()
    {
        useRequests({QJsonArray{reply(plainInfo())}, QJsonArray{progress(kLinkB, 0.4, "1.0 MB/s"),
                                                                waitFor("pauseDownload"), reply(status("PAUSED"), 100)},
                     QJsonArray{reply(QJsonObject{})}, QJsonArray{reply(QJsonObject{})}});
        f = std::make_unique<HomeDownloadPageFixture>();
        // The fake engine writes no files, so the partial file is made by hand, and its folder
        // before it.
        const QString partPath = QDir(f->downloadsRoot()).filePath("VideoDownloader/Clip B.mp4.part");
        QVERIFY(QDir().mkpath(QFileInfo(partPath).absolutePath()));
        QFile file(partPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(30000, 'x'));
        file.close();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "40.0%"; }));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QVERIFY(pauseThroughTheCard(runs));
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        // The page enters its own paused task first. Writing the path earlier could let that later
        // entry overwrite it.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return registry.pausedTasks().size() == 1; }));
        // Marks the same link as paused again to add the part file's path; the sizes are left
        // empty. The cancel can find the file only through this path.
        QCoro::waitFor(registry.markPaused(kLinkB, "Clip B", std::nullopt, std::nullopt, std::nullopt, partPath));

        QTest::mouseClick(f->view->activeDownloadCard()->cancelButton(), Qt::LeftButton);
        QVERIFY(waitForRequests("cancelDownload", 1));
        // The page has no active link while paused, yet the engine still has to be told which
        // download to drop.
        QCOMPARE(requests("cancelDownload").first().value("params").toObject().value("url").toString(), kLinkB);
        // The registry is the last to hear of it, so this is waited for before looking at the
        // file.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return registry.tasks().isEmpty(); }));
        QVERIFY(!QFileInfo::exists(partPath));
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم إلغاء التحميل بنجاح"));
        QVERIFY(!f->fields().isPaused);
    }

    // Resume pressed before the paused run's final reply waits for it; a
    // pause meanwhile ends that waiting start, and the engine gets no second
    // download until the user resumes again.
    void pauseEndsARestartWaitingForThePreviousRun()
    {
        const QJsonObject paused{{"status", "PAUSED"}, {"downloaded", 4000}, {"total", 10000}, {"percent", "40.0%"}};
        // The first download waits for two pause requests before it replies, so it outlives the
        // first pause and the resume after it. The three empty replies answer the two pauses on
        // the card and the direct one further down; the last entry is the real resume.
        useRequests({QJsonArray{reply(plainInfo())},
                     QJsonArray{progress(kLinkB, 0.4, "1.0 MB/s"), waitFor("pauseDownload"), waitFor("pauseDownload"),
                                reply(paused, 50)},
                     QJsonArray{reply(QJsonObject{})}, QJsonArray{reply(QJsonObject{})},
                     QJsonArray{reply(QJsonObject{})},
                     QJsonArray{reply(QJsonObject{{"status", "SUCCESS"}, {"fileSize", "1.0 MB"}})}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "40.0%"; }));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(waitForRequests("pauseDownload", 1));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().isPaused; }));
        // The page is paused but the run has not ended: this is the gap the test needs for its
        // early resume.
        QVERIFY(runs.isEmpty());

        // Started without waiting, because it cannot go on before the old run ends, and that run
        // ends only after the second pause below. Blocking here would never return.
        startDetached(f->state()->resumeDownload(), "resume"); // from the current-downloads page
        // The page shows the download as running at once, while the engine has not been asked for
        // anything yet.
        QVERIFY(f->fields().isDownloading);
        // The old run for this link is still open, so a new one may not begin.
        QVERIFY(!f->state()->canStartRunOf(kLinkB));
        // This pause has two effects: it withdraws the waiting resume, and it lets the script send
        // the old run's paused reply.
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(waitForRequests("pauseDownload", 2));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }));
        // A later request proves the moment has passed: no download was sent before it.
        QCoro::waitFor(DownloadService::instance().pauseDownload(kLinkB));
        // Requests are recorded in order, so a download sent by the withdrawn resume would stand
        // before the pause just answered, and the count would be 2.
        QCOMPARE(requests("downloadVideo").size(), 1);
        HomeDownloadPageFixture::settle();
        QVERIFY(f->fields().isPaused);
        QVERIFY(!f->fields().isDownloading);
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم الإيقاف المؤقت للتحميل"));
        ActiveDownloadsService &registry = ActiveDownloadsService::instance();
        // One task for the link, in spite of two pauses and a resume that came to nothing.
        QCOMPARE(registry.pausedTasks().size(), 1);
        QCOMPARE(registry.pausedTasks().first()->url, kLinkB);

        // The card resumes it once more, now for real.
        AppPillButton *resume = f->view->activeDownloadCard()->primaryButton();
        QVERIFY(resume->isTappable());
        QTest::mouseClick(resume, Qt::LeftButton);
        // The second run to end is the real resume. The withdrawn one never reached the engine, so
        // the downloads sent also come to two.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 2; }));
        QCOMPARE(requests("downloadVideo").size(), 2);
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader"));
        QVERIFY(registry.tasks().isEmpty());
    }

    // A photo post keeps no partial file: its card offers cancel only, a
    // pause from elsewhere changes nothing, and no registry task is made.
    void aPhotoPostCanOnlyBeCancelled()
    {
        // The inspection's gallery flag leads to a picker with its own download button, not to the
        // confirm sheet.
        const QString post = QStringLiteral("https://www.instagram.com/p/post1");
        const QJsonObject gallery{{"is_instagram_gallery", true},
                                  {"images", QJsonArray{"http://127.0.0.1:9/a.jpg", "http://127.0.0.1:9/b.jpg"}},
                                  {"title", "Post"}};
        // The image download waits for the cancel request, so it is still running while the pause
        // is tried.
        useRequests({QJsonArray{reply(gallery)}, QJsonArray{waitFor("cancelDownload"), reply(status("CANCELLED"))},
                     QJsonArray{reply(QJsonObject{})}});
        f = std::make_unique<HomeDownloadPageFixture>();
        f->state()->setUrlAndDownload(post);
        QVERIFY(f->tapDialogChild("downloadButton"));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().isDownloading; }));
        // An Instagram post goes out under this action too; the name does not limit it to one
        // site.
        QVERIFY(waitForRequests("downloadTikTokImages", 1));
        HomeDownloadPageFixture::settle();
        QVERIFY(f->state()->isPhotoPostRunning());
        // With no partial file there is nothing to resume, so the pause button is hidden and not
        // just disabled.
        QVERIFY(!f->view->activeDownloadCard()->primaryButton()->isVisible());
        QVERIFY(f->view->activeDownloadCard()->cancelButton()->isVisible());

        // Called directly, as another page could do. It must return without touching the state,
        // although the card offers no pause.
        QCoro::waitFor(f->state()->pauseDownload());
        QVERIFY(!f->fields().isPaused);
        QVERIFY(f->fields().isDownloading);
        QVERIFY(ActiveDownloadsService::instance().tasks().isEmpty());

        QTest::mouseClick(f->view->activeDownloadCard()->cancelButton(), Qt::LeftButton);
        QVERIFY(waitForRequests("cancelDownload", 1));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !f->fields().isDownloading; }));
        // The ignored pause never reached the engine, and the post was never sent as a video.
        QVERIFY(requests("pauseDownload").isEmpty());
        QVERIFY(requests("downloadVideo").isEmpty());
        QVERIFY(ActiveDownloadsService::instance().tasks().isEmpty());
    }

    // After the conflict dialog replaced A by B, A's late progress lines move
    // neither the page's bar nor B's registry task.
    void lateProgressOfAReplacedDownloadChangesNothing()
    {
        // A's download waits for B's request, reports 90% 150 ms later and is cancelled 50 ms
        // after that. B reports 20% at once and then stays open, so a later change to the figures
        // could only come from A.
        useRequests({QJsonArray{reply(youTubeInfo("Clip A"))},
                     QJsonArray{waitFor("downloadVideo"), progress(kVideoA, 0.9, "9.0 MB/s", 150),
                                reply(status("CANCELLED"), 50)},
                     QJsonArray{reply(plainInfo())}, QJsonArray{reply(QJsonObject{})},
                     QJsonArray{progress(kLinkB, 0.2, "1.0 MB/s"), waitFor("neverSent")}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(startYouTubeDownload(kVideoA));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(f->tapDialogChild("replaceChoice"));
        // B's own line has arrived, so the page is following B before A's late one comes.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "20.0%"; }));
        // A's cancelled reply comes after its late line: both have arrived.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() >= 1; }));
        HomeDownloadPageFixture::settle();
        // If the line had not been matched by its link, the page would show 90.0% and 9.0 MB/s
        // here.
        QCOMPARE(f->fields().percentText, QStringLiteral("20.0%"));
        QCOMPARE(f->fields().speedText, QStringLiteral("1.0 MB/s"));
        const QList<ActiveDownloadTaskPtr> tasks = ActiveDownloadsService::instance().tasks();
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first()->url, kLinkB);
        // The registry is fed by the same lines, so it is checked on its own: B's task keeps B's
        // percentage, and A has none left.
        QCOMPARE(tasks.first()->percent, QStringLiteral("20.0%"));
    }

    // A YouTube reply with "status" "ERROR" and only a message is a failed
    // inspection: the error dialog with the engine's message, no trimmer card.
    void youTubeErrorWithOnlyAMessage()
    {
        // The reply itself is delivered as a success, and the YouTube flag is set. The failure can
        // be seen only in the inner status, which has to be read before the details are shown.
        useRequests({QJsonArray{reply(QJsonObject{{"is_youtube", true}, {"status", "ERROR"},
                                                  {"message", "Video unavailable"}})}});
        f = std::make_unique<HomeDownloadPageFixture>();
        f->state()->setUrlAndDownload(kVideoA);
        auto *message = qobject_cast<AppTextBlock *>(f->waitForDialogChild("failureMessage"));
        QVERIFY(message);
        QVERIFY2(message->text().contains("Video unavailable"), qPrintable(message->text()));
        HomeDownloadPageFixture::settle();
        QVERIFY(!f->fields().hasYouTubeDetails);
        QVERIFY(!f->view->trimmerCard());
        QVERIFY(f->view->statusBanner()->isError());
        // A failed inspection must also end the loading state, or the page would look busy behind
        // the dialog.
        QVERIFY(!f->fields().isInspecting);
    }

    // A YouTube link inspected while B downloads keeps its field and details
    // when B succeeds; B's own field is cleared as usual.
    void anInspectionMadeDuringADownloadSurvivesItsSuccess()
    {
        // B's download waits for A's inspection and succeeds 100 ms after that request, so its
        // success meets a page that already belongs to A.
        useRequests({QJsonArray{reply(plainInfo())},
                     QJsonArray{progress(kLinkB, 0.5, "1.0 MB/s"), waitFor("getVideoInfo"),
                                reply(QJsonObject{{"status", "SUCCESS"}, {"fileSize", "1.0 MB"}}, 100)},
                     QJsonArray{reply(youTubeInfo("Clip A"))}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "50.0%"; }));
        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        f->state()->setUrlAndDownload(kVideoA);
        // Both the details and the end of B's run are awaited before the checks, so it does not
        // matter which of them came first.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().hasYouTubeDetails; }));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }));
        HomeDownloadPageFixture::settle();
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم التحميل بنجاح وحفظ الملف في VideoDownloader"));
        // B's success normally clears the field and the details. Here they belong to another link,
        // so the field, the inspected link and the trimmer card must all still be A's.
        QVERIFY(f->fields().hasYouTubeDetails);
        QCOMPARE(f->fields().inspectedUrl, std::optional<QString>(kVideoA));
        QCOMPARE(f->fields().urlText, kVideoA);
        QVERIFY(f->view->trimmerCard());
        QCOMPARE(f->view->urlField()->lineEdit()->text(), kVideoA);
    }

    void cancelDuringAnInspectionMakesItsRepliesNoOps()
    {
        // The 400 ms delay keeps the inspection open while the cancel is made.
        useRequests({QJsonArray{reply(plainInfo(), 400)}});
        f = std::make_unique<HomeDownloadPageFixture>();
        f->state()->setUrlAndDownload(kLinkB);
        QVERIFY(f->fields().isInspecting);
        QVERIFY(f->view->downloadButton()->options().isLoading);
        // The request must have left before the cancel; otherwise no reply would come, and there
        // would be nothing to ignore.
        QVERIFY(waitForRequests("getVideoInfo", 1));
        QCoro::waitFor(f->state()->cancelDownload());
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم إلغاء التحميل بنجاح"));
        // The button stops loading at once and does not wait for the engine's answer.
        QVERIFY(!f->view->downloadButton()->options().isLoading);

        // The reply arrives, and changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(DesktopEngineClient::instance().pendingRequestCount(), 0, 20000);
        f->settle();
        // No sheet opens for the late reply, and the cancel message is not overwritten.
        QVERIFY(!f->topRoute());
        QCOMPARE(f->view->statusBanner()->message(), QStringLiteral("تم إلغاء التحميل بنجاح"));
        QVERIFY(!f->fields().isInspecting);
    }

    // Progress follows the page's link only; the engine's stage texts reach the banner.
    void progressFilterAndStageTexts()
    {
        // While it merges the tracks, the engine puts a text like this where the speed stands. The
        // 45% in it belongs to the merge and differs on purpose from the 0.5 sent with it.
        const QString stage = QStringLiteral("المرحلة 2/2: دمج المسارات (45%)");
        // The line for the foreign link lies between two lines for B, so once the stage text has
        // arrived the foreign one has been handled too.
        useRequests({QJsonArray{reply(plainInfo())},
                     QJsonArray{progress(kLinkB, 0.3, "2.5 MB/s"), progress("https://other.test/x", 0.9, "9 MB/s"),
                                progress(kLinkB, 0.5, stage, 100),
                                waitFor("neverSent")}});
        f = std::make_unique<HomeDownloadPageFixture>();
        QVERIFY(confirmPlainLink(kLinkB));
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().speedText == stage; }));
        QCOMPARE(f->view->statusBanner()->message(), stage);
        // The foreign line would have moved this to 0.9.
        QCOMPARE(f->fields().progress, 0.5);
        const ActiveDownloadCard::Model &card = f->view->activeDownloadCard()->model();
        QVERIFY(card.merging);
        QCOMPARE(card.statusLine, QStringLiteral("جاري دمج ومعالجة المسارات..."));
        // The card takes 45% from the stage text, not 50% from the progress value. The isolate
        // characters around it keep number and sign in order within the Arabic line.
        QVERIFY(card.detailsLine.startsWith(QStringLiteral("الإنجاز: \u206645%\u2069")));
    }

    // "حفظ الرابط" saves only an http or https link, with the label given.
    void saveLinkSheet()
    {
        // No requests are scripted: saving a link needs no engine, and none may be started by the
        // text typed below.
        useRequests({});
        f = std::make_unique<HomeDownloadPageFixture>();
        typeIntoField(QStringLiteral("not a link"));
        HomeDownloadPageFixture::settle();
        QVERIFY(m_scenario->startedPids().isEmpty());
        QTest::mouseClick(f->view->linkActions()->saveButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->topDialog() != nullptr; }));
        const QList<AppTextField *> fields = f->topDialog()->findChildren<AppTextField *>();
        // The first field is the link, filled in from the page, and the second is the label.
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.at(0)->text(), QStringLiteral("not a link"));
        auto *save = f->topDialog()->findChild<AppLuxuryButton *>();
        QVERIFY(save);

        QTest::mouseClick(save, Qt::LeftButton);
        HomeDownloadPageFixture::settle();
        // A rejected link leaves the dialog open, so the user can correct it without typing the
        // label again.
        QVERIFY(f->topDialog());
        QCOMPARE(f->nav->findChildren<AppToast *>().last()->message(),
                 QStringLiteral("يرجى إدخال رابط صحيح يبدأ بـ http أو https"));

        // The words before the link are dropped and the blanks around the label are trimmed, as
        // the saved entry shows.
        fields.at(0)->setText(QStringLiteral("اسمع ") + kLinkB);
        fields.at(1)->setText(QStringLiteral("  درس  "));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return !f->topRoute(); }));
        QCOMPARE(SavedLinksService::instance().links().size(), 1);
        QCOMPARE(SavedLinksService::instance().links().first().url, kLinkB);
        QCOMPARE(SavedLinksService::instance().links().first().title, QStringLiteral("درس"));
        QCOMPARE(f->nav->findChildren<AppToast *>().last()->message(), QStringLiteral("تم حفظ الرابط بنجاح في ذاكرة الهاتف"));
        // The list button counts the saved links, so it must follow the new entry without the page
        // being rebuilt.
        QCOMPARE(f->view->linkActions()->listButton()->options().label, QStringLiteral("قائمة الروابط (1)"));
        QTest::mouseClick(f->view->linkActions()->listButton(), Qt::LeftButton);
        QCOMPARE(f->savedLinksOpened, 1);
    }

    // The text of card that has label (a text block or a label): as drawn
    // in the page's direction, left shows left of right.
    static bool readsInOrder(QWidget *card, const QString &label, const QString &left, const QString &right)
    {
        // Gathers the card's texts from both kinds of widget, because the caller need not know
        // which one holds the label. The first text containing the label decides; if there is
        // none, a warning names the label and the answer is false.
        QStringList shown;
        for (AppTextBlock *block : card->findChildren<AppTextBlock *>())
            shown << AppTextBlock::displayedText(block->text());
        for (QLabel *text : card->findChildren<QLabel *>())
            shown << text->text();
        for (const QString &text : shown) {
            if (text.contains(label))
                return TestSupport::showsLeftOf(text, left, right, Qt::RightToLeft);
        }
        qWarning().noquote() << "no text with" << label;
        return false;
    }

    // build/screenshots/home_download_*.png: idle, inspecting, the trimmer card
    // open, downloading with progress, paused and finished.
    void screenshots()
    {
        // 4500000 of 10000000 bytes is 45.0%, the same as the progress line, so the paused picture
        // agrees with the downloading one.
        const QJsonObject paused{{"status", "PAUSED"}, {"title", "Clip A"}, {"downloaded", 4500000},
                                 {"total", 10000000}, {"percent", "45.0%"}};
        // The 400 ms before the details leave time for the picture of the inspecting page.
        useRequests({QJsonArray{reply(youTubeInfo(QStringLiteral("تلاوة هادئة — سورة الرحمن كاملة"), 1325), 400)},
                     QJsonArray{progress(kVideoA, 0.45, "2.4 MB/s"), waitFor("pauseDownload"), reply(paused, 100)},
                     QJsonArray{reply(QJsonObject{})},
                     QJsonArray{reply(QJsonObject{{"status", "SUCCESS"}, {"fileSize", "9.5 MB"}}, 100)}});
        f = std::make_unique<HomeDownloadPageFixture>(QSize(760, 1020));
        f->view->setLatestEntry(NormalizedHistoryEntry{{"title", "محاضرة عن الصبر"},
                                                       {"path", "/nonexistent/lecture.mp4"},
                                                       {"size", "48.2 MB"},
                                                       {"date", "2024-05-01 10:00"}});
        QVERIFY(f->saveScreenshot("home_download_idle"));
        QVERIFY(readsInOrder(f->view->latestDownloadCard(), "الحجم", "48.2", "MB"));

        f->state()->setUrlAndDownload(kVideoA);
        // Taken right after the submit, without waiting, while the reply is still on its way.
        QVERIFY(f->saveScreenshot("home_download_inspecting"));

        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->view->trimmerCard() != nullptr; }));
        YouTubeTrimmerCard *card = f->view->trimmerCard();
        card->setTrimEnabled(true);
        // The range runs from 1 minute to 4:30, well inside the 1325 s (22:05) of the clip, so the
        // card is shown with a valid choice.
        for (auto [part, text] : {std::pair{YouTubeTrimmerCard::StartMinutes, "1"},
                                  std::pair{YouTubeTrimmerCard::EndMinutes, "4"},
                                  std::pair{YouTubeTrimmerCard::EndSeconds, "30"}}) {
            card->part(part)->field()->setText(text);
            card->part(part)->normalizeText();
        }
        HomeDownloadPageFixture::settle();
        QVERIFY(f->saveScreenshot("home_download_trimmer"));

        f->state()->handleDownloadProcess();
        QVERIFY(chooseFirstFormat());
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return f->fields().percentText == "45.0%"; }));
        QVERIFY(f->saveScreenshot("home_download_downloading"));
        QVERIFY(readsInOrder(f->view->activeDownloadCard(), "السرعة", "2.4", "MB/s"));

        QSignalSpy runs(f->state(), &HomeDownloadViewState::runEnded);
        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        // Waits for the end of the run and not just for the paused flag, so the picture shows the
        // resume button ready for use.
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 1; }));
        QVERIFY(f->saveScreenshot("home_download_paused"));

        QTest::mouseClick(f->view->activeDownloadCard()->primaryButton(), Qt::LeftButton);
        QVERIFY(HomeDownloadPageFixture::waitFor([&] { return runs.count() == 2; }));
        QVERIFY(f->saveScreenshot("home_download_finished"));
    }

    // The card's rules on the registry's running task.
    void activeDownloadCardModel_data()
    {
        // The task's percent comes first. When it is "0.0%" or no percentage at all, the page's
        // value is used, and a general text when that is empty too.
        QTest::addColumn<QString>("taskPercent");
        QTest::addColumn<QString>("pagePercent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("task percent") << "45.0%" << "10.0%" << "45.0%";
        QTest::newRow("task at 0.0% takes the page's") << "0.0%" << "12.5%" << "12.5%";
        QTest::newRow("paused text takes the page's") << "متوقف مؤقتاً" << "" << "جاري التحميل...";
    }
    void activeDownloadCardModel()
    {
        QFETCH(QString, taskPercent);
        QFETCH(QString, pagePercent);
        QFETCH(QString, shown);
        // The task has no title or speed, so the checks below show what the card puts in their
        // place: a default title, and the speed the page passed in.
        auto task = std::make_shared<ActiveDownloadTask>();
        task->url = kLinkB;
        task->percent = taskPercent;
        ActiveDownloadCard::Inputs inputs;
        inputs.isDownloading = true;
        inputs.activeUrl = kLinkB;
        inputs.percent = pagePercent;
        inputs.speed = "3 MB/s";
        const ActiveDownloadCard::Model model = ActiveDownloadCard::modelFor(inputs, task);
        QVERIFY(model.visible);
        QCOMPARE(model.percent, shown);
        QCOMPARE(model.title, QStringLiteral("مقطع فيديو قيد التحميل"));
        QCOMPARE(model.statusLine, QStringLiteral("جاري التحميل... (\u20663 MB/s\u2069)"));
        QCOMPARE(model.detailsLine, QStringLiteral("السرعة: \u20663 MB/s\u2069"));
        // With nothing running or paused and no task, the card is hidden; a null task is a valid
        // input.
        QVERIFY(!ActiveDownloadCard::modelFor({}, nullptr).visible);
    }
};

VELMO_TEST_MAIN(TestHomeDownloadView)
#include "tst_home_download_view.moc"
