/*
 * Drives the feedback screen with clicks and field edits against a local backend, then checks the
 * widgets, the toasts and the recorded requests. FeedbackPage puts a screen in a test window and
 * waits for its first load, so faults and seeded rows meant for that load have to be in place
 * before it is constructed. A send goes from the send button through a confirm dialog to the
 * submitted signal, and after a success a reload ends with loaded. Seeded rows carry the device id
 * read in initTestCase, because the history is queried by that id.
 */
#include "admin/admin_dialogs.h"
#include "backend/feedback_screen.h"
#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "dialog_test_window.h"
#include "local_backend.h"
#include "shown_toasts.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

using TestSupport::LocalBackend;

namespace {

// Counts back from the real clock, as the cooldown is measured from the moment the test runs. A
// row from daysAgo(3) is past the 24 hours and leaves the form open.
QString daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

// The support page on a navigator's page, loaded once.
struct FeedbackPage
{
    FeedbackPage() : window(QSize(520, 1180))
    {
        auto *layout = new QVBoxLayout(window.page);
        layout->setContentsMargins(0, 0, 0, 0);
        // The handler keeps a pointer to this object, so a FeedbackPage must stay where it was
        // built and not be copied or moved.
        screen = new FeedbackScreen([this] { ++menuTaps; });
        // Connected before wait() runs the event loop, so that the end of the first load is seen.
        QSignalSpy loaded(screen, &FeedbackScreen::loaded);
        layout->addWidget(screen);
        // A timeout leaves only this warning in the log. The test goes on, and its own checks
        // decide the result.
        if (!loaded.wait(30000))
            qWarning("the support page did not load");
        DialogTestWindow::settle();
    }

    void fill(const QString &name, const QString &message)
    {
        screen->nameField()->setText(name);
        screen->messageField()->setPlainText(message);
    }

    // Settling afterwards gives the dialog or the toast time to appear before the test looks for
    // it.
    void tapSend() { QTest::mouseClick(screen->sendButton(), Qt::LeftButton); DialogTestWindow::settle(); }

    // Null when no route is open and also when the top route holds some other content, so it
    // serves to check both that the dialog opened and that it did not.
    FeedbackConfirmDialog *dialog() const
    {
        ModalRoute *route = window.nav->topRoute();
        return route ? qobject_cast<FeedbackConfirmDialog *>(route->content()) : nullptr;
    }

    DialogTestWindow window;
    // Adding it to the layout makes it a child of window.page, which then owns it. Nothing here
    // deletes it.
    FeedbackScreen *screen = nullptr;
    int menuTaps = 0;
};

} // namespace

class TestFeedbackScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The id the platform bridge reports. The send test checks that the screen posts this same id.
    QString m_id;

    // Takes the row by value so that the device id can be added to it. The row goes in through the
    // backend's admin route, not through the /rest/v1 path the screen uses.
    void seed(LocalBackend &backend, QJsonObject row)
    {
        row.insert(QStringLiteral("device_id"), m_id);
        backend.admin("POST", QStringLiteral("rows/user_feedback"), row);
    }

private slots:
    void initTestCase()
    {
        // The folders are redirected before the storage service is reset and the id is read, so
        // these steps work in the temporary folder instead of the user's own.
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        m_id = QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getDeviceInfo")))
                   .toMap().value("id").toString();
        QVERIFY(!m_id.isEmpty());
    }

    // A device without messages opens; a confirmed send reloads into the
    // cooldown with the new message on top.
    void aSendReloadsIntoTheCooldown()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        // Both rows are older than a day, so they fill the history without starting a cooldown.
        // This one is the newer of the two and comes right after the new message later on.
        seed(backend, {{"type", "idea"}, {"message", "وضع ليلي للمشغل"}, {"status", "resolved"},
                       {"admin_notes", "أُضيف في الإصدار القادم <b>شكراً</b>"}, {"created_at", daysAgo(3)}});
        seed(backend, {{"type", "bug"}, {"message", "يتوقف التنزيل عند 99%"}, {"status", "reviewed"},
                       {"created_at", daysAgo(5)}});
        FeedbackPage page;
        FeedbackScreen *screen = page.screen;
        QVERIFY(!screen->state().isLoading);
        QCOMPARE(screen->statusTitle()->text(), QStringLiteral("صوتك مسموع ورأيك يصنع الفرق"));
        QVERIFY(screen->sendButton()->isTappable());
        QCOMPARE(screen->sendButton()->options().label, QStringLiteral("إرسال للمراجعة الفنية"));
        QCOMPARE(screen->historyCards().size(), 2);
        QVERIFY(!screen->emptyHistory()->isVisible());
        // The top bar's menu opens the drawer through its handler.
        QCOMPARE(screen->menuButton()->options().tooltip, QStringLiteral("القائمة الرئيسية"));
        QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
        QCOMPARE(page.menuTaps, 1);

        QTest::mouseClick(screen->ideaChoice(), Qt::LeftButton);
        QCOMPARE(screen->state().selectedType, QStringLiteral("idea"));
        // The padding is deliberate: the request must carry trimmed texts, while the name field
        // keeps what was typed.
        page.fill(QStringLiteral("  سارة "), QStringLiteral(" أقترح قائمة تشغيل \n"));
        const QImage open = page.window.window->grab().toImage();
        QVERIFY(open.save(DialogTestWindow::screenshotPath("feedback_page_open")));

        page.tapSend();
        QVERIFY(page.dialog());
        // Both spies are made before the click, so that no signal of the send is missed.
        QSignalSpy submitted(screen, &FeedbackScreen::submitted);
        QSignalSpy loaded(screen, &FeedbackScreen::loaded);
        QTest::mouseClick(page.dialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(submitted.wait(30000));
        QCOMPARE(submitted.first().first().toBool(), true);
        QCOMPARE(shownToasts(page.window.nav).last(), QStringLiteral("تم إرسال رسالتك بنجاح وسيقوم المطور بمراجعتها"));
        // wait() counts only signals that arrive from now on. This works because the reload has to
        // query the backend again and so ends after submitted.
        QVERIFY(loaded.wait(30000));
        DialogTestWindow::settle();

        // The first recorded POST is the screen's own, although two rows were seeded before it,
        // because seeding does not use this path. The body is recorded as text and has to be
        // parsed.
        const QJsonObject body = QJsonDocument::fromJson(backend.requests("POST", "/rest/v1/user_feedback")
                                                             .first().toObject().value("body").toString().toUtf8())
                                     .object();
        QCOMPARE(body.value("device_id").toString(), m_id);
        QCOMPARE(body.value("user_name").toString(), QStringLiteral("سارة"));
        QCOMPARE(body.value("message").toString(), QStringLiteral("أقترح قائمة تشغيل"));
        QCOMPARE(body.value("type").toString(), QStringLiteral("idea"));
        QCOMPARE(body.value("device_info").toObject().keys().size(), 6);

        // The reloaded page is in the cooldown; only the message was cleared.
        QVERIFY(!screen->state().cooldown.canSubmit);
        QCOMPARE(screen->statusTitle()->text(), QStringLiteral("تم تسجيل رسالتك اليوم بنجاح"));
        // Only the hours are fixed. Some seconds have passed since the send, so just under 24
        // hours remain, and the minutes depend on how long the reload took.
        const QString remaining = screen->state().cooldown.remainingFormatted();
        QVERIFY2(remaining.startsWith(QStringLiteral("23 ساعة و ")), qPrintable(remaining));
        QCOMPARE(screen->statusLine()->text(), QStringLiteral("متبقي لك رسالة جديدة بعد ") + remaining + ".");
        QCOMPARE(screen->sendButton()->options().label, QStringLiteral("متاح الإرسال غداً (") + remaining + ")");
        QVERIFY(!screen->sendButton()->isTappable());
        QCOMPARE(screen->messageField()->toPlainText(), QString());
        // Still padded, since trimming touches the request and not the field.
        QCOMPARE(screen->nameField()->text(), QStringLiteral("  سارة "));
        QCOMPARE(screen->state().selectedType, QStringLiteral("idea"));
        const QList<FeedbackItemCard *> cards = screen->historyCards();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards.first()->messageLabel()->text(), QStringLiteral("أقترح قائمة تشغيل"));
        QCOMPARE(cards.first()->statusLabel(), QStringLiteral("قيد المراجعة"));
        // The reply is plain text, markup and all.
        QCOMPARE(cards.at(1)->replyLabel()->text(), QStringLiteral("رد الإدارة: أُضيف في الإصدار القادم <b>شكراً</b>"));
        QCOMPARE(cards.at(1)->replyLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(cards.at(1)->messageLabel()->textFormat(), Qt::PlainText);

        const QImage cooldown = page.window.window->grab().toImage();
        QVERIFY(cooldown.save(DialogTestWindow::screenshotPath("feedback_page_cooldown_with_history")));
        // The history lies inside the window, below the form.
        const QRect last = QRect(cards.last()->mapTo(page.window.window.get(), QPoint()), cards.last()->size());
        QVERIFY2(page.window.window->rect().contains(last), "the history is cut off the screenshot");
        // Equal pictures would mean that the page was not redrawn after the reload.
        QVERIFY(open != cooldown);
    }

    // The name is checked first, then the message; a refused form opens no dialog.
    void aRefusedFormShowsAnAmberToast_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // With both fields empty the toast is about the name, which shows the order of the checks.
        QTest::newRow("both empty") << "" << "" << "يرجى إدخال اسمك أولاً";
        QTest::newRow("blank name") << "   " << "رسالة" << "يرجى إدخال اسمك أولاً";
        // Spaces and line breaks alone count as an empty message.
        QTest::newRow("blank message") << "سارة" << " \n " << "يرجى كتابة تفاصيل المشكلة أو الفكرة";
    }

    void aRefusedFormShowsAnAmberToast()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        // No rows are seeded, so there is no cooldown and the send button can be tapped.
        LocalBackend backend;
        FeedbackPage page;
        page.fill(name, message);
        page.tapSend();
        QVERIFY(!page.dialog());
        const QList<AppToast *> toasts = page.window.nav->findChildren<AppToast *>();
        // Exactly one toast: the checks stop at the first field that fails.
        QCOMPARE(toasts.size(), qsizetype(1));
        QCOMPARE(toasts.first()->message(), toast);
        QCOMPARE(toasts.first()->options().color, QColor::fromRgba(AppPalette::amber));
        // The icon is a check mark even for a refusal, so the amber colour is what sets it apart.
        QCOMPARE(toasts.first()->options().icon, QStringLiteral("check_circle"));
    }

    // "تراجع" and a tap outside send nothing; a refused send keeps the fields.
    void cancellingAndAFailedSend()
    {
        LocalBackend backend;
        FeedbackPage page;
        page.fill(QStringLiteral("سارة"), QStringLiteral("رسالة"));
        page.tapSend();
        QVERIFY(page.dialog());
        QTest::mouseClick(page.dialog()->cancelButton(), Qt::LeftButton);
        // The route closes over some turns of the event loop, so this polls. The next tap must not
        // come while the old dialog is still up.
        QTRY_VERIFY(!page.window.nav->topRoute());
        page.tapSend();
        QVERIFY(page.dialog());
        page.window.dismiss(QStringLiteral("barrier"));
        QTRY_VERIFY(!page.window.nav->topRoute());
        // Counted after both ways of cancelling and before the failing send, which does post.
        QCOMPARE(backend.requests("POST", "/rest/v1/user_feedback").size(), qsizetype(0));

        // Set only now, so that it meets the confirmed send below.
        backend.fault({{"method", "POST"}, {"path", "/rest/v1/user_feedback"}, {"status", 500}});
        page.tapSend();
        QSignalSpy submitted(page.screen, &FeedbackScreen::submitted);
        QTest::mouseClick(page.dialog()->confirmButton(), Qt::LeftButton);
        QVERIFY(submitted.wait(30000));
        QCOMPARE(submitted.first().first().toBool(), false);
        const AppToast *toast = page.window.nav->findChildren<AppToast *>().last();
        QCOMPARE(toast->message(), QStringLiteral("تعذر إرسال الرسالة، يرجى التحقق من اتصال الإنترنت"));
        QCOMPARE(toast->options().color, QColor::fromRgba(0xFFFF5252));
        // The text stays, the button can be tapped and the submitting flag is cleared, so the user
        // can try again at once.
        QCOMPARE(page.screen->messageField()->toPlainText(), QStringLiteral("رسالة"));
        QVERIFY(page.screen->sendButton()->isTappable());
        QVERIFY(!page.screen->state().isSubmitting);
    }

    void itemViews_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("statusColor");
        QTest::addColumn<QString>("reply"); // empty: no reply line
        QTest::addColumn<bool>("dated");
        const QString at = QStringLiteral("2026-03-05T14:07:00Z");
        QTest::newRow("resolved with notes") << QJsonObject{{"type", "bug"}, {"status", "resolved"}, {"admin_notes", "تم"}, {"created_at", at}}
                                             << "بلاغ عن مشكلة" << "تم الحل والاعتماد" << QColor(0xFF10B981) << "رد الإدارة: تم" << true;
        // Empty notes are treated like missing ones and give no reply line.
        QTest::newRow("empty notes") << QJsonObject{{"type", "idea"}, {"status", "reviewed"}, {"admin_notes", ""}, {"created_at", at}}
                                     << "فكرة تطوير" << "تم الاطلاع" << QColor(0xFF38BDF8) << "" << true;
        // An unknown type is shown as a general note, and an unknown status takes the label and
        // colour of a pending message.
        QTest::newRow("unexpected type and status") << QJsonObject{{"type", "other"}, {"status", "archived"}, {"created_at", at}}
                                                    << "ملاحظة عامة" << "قيد المراجعة" << QColor(0xFFF59E0B) << "" << true;
        // A missing status also reads as pending. Without a date the label still exists, but its
        // text is empty.
        QTest::newRow("no created_at") << QJsonObject{{"type", "bug"}} << "بلاغ عن مشكلة" << "قيد المراجعة"
                                       << QColor(0xFFF59E0B) << "" << false;
    }

    void itemViews()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QColor, statusColor);
        QFETCH(QString, reply);
        QFETCH(bool, dated);
        // Goes through fromJson() so that the defaults for missing keys are tested together with
        // the card. Neither a backend nor a page is needed.
        const FeedbackItem item = FeedbackItem::fromJson(row);
        FeedbackItemCard card(item);
        QCOMPARE(card.kindLabel(), kind);
        QCOMPARE(card.statusLabel(), status);
        QCOMPARE(FeedbackItemCard::statusPill(item.status).color, statusColor);
        // The label is null when there is no reply, so it is read as an empty text to match the
        // data column.
        QCOMPARE(card.replyLabel() ? card.replyLabel()->text() : QString(), reply);
        // Compared with the item's own formatting. The fixed texts of that format are checked in
        // tst_feedback_service.cpp.
        QCOMPARE(card.dateLabel()->text(), item.formattedDate());
        QCOMPARE(card.dateLabel()->text().isEmpty(), !dated);
    }

    // Twenty-six earlier messages: the newest 25 are listed.
    void theHistoryListsTheNewest25()
    {
        LocalBackend backend;
        // m0 is 30 days old and m25 is 5 days old. The limit of 25 therefore drops m0 and leaves
        // m25 first and m1 last.
        for (int i = 0; i < 26; ++i)
            seed(backend, {{"message", QStringLiteral("m%1").arg(i)}, {"created_at", daysAgo(30 - i)}});
        FeedbackPage page;
        const QList<FeedbackItemCard *> cards = page.screen->historyCards();
        QCOMPARE(cards.size(), 25);
        QCOMPARE(cards.first()->messageLabel()->text(), QStringLiteral("m25"));
        QCOMPARE(cards.last()->messageLabel()->text(), QStringLiteral("m1"));
    }

    // Of two loads, the latest one's answers stay: an older load that ends
    // later changes nothing (here it would show the form open again).
    void anOlderLoadEndingLaterChangesNothing()
    {
        LocalBackend backend;
        // A message sent just now puts the page into the cooldown, which is the state the older
        // load must not undo.
        seed(backend, {{"message", "اليوم"}, {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
        FeedbackPage page;
        QVERIFY(!page.screen->state().cooldown.canSubmit);
        // The page's own load has already made queries, so the wait below counts from here.
        const qsizetype before = backend.requests("GET", "/rest/v1/user_feedback").size();
        // The older load's cooldown query answers late, with no rows.
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/user_feedback"}, {"count", 1}, {"hold_ms", 3000},
                       {"json", QJsonArray()}});
        // The coroutine starts running at the call and goes on while the test continues. Keeping
        // the task lets the test wait for its end later.
        QCoro::Task<> older = page.screen->_initData();
        // The held answer is given once. Waiting until the older load's query has arrived makes
        // sure that this load takes it, and not the newer one.
        QTRY_COMPARE_WITH_TIMEOUT(backend.requests("GET", "/rest/v1/user_feedback").size(), before + 1, 30000);
        // The newer load runs to its end while the older one is still held for 3000 ms, and it
        // reads the real row.
        QCoro::waitFor(page.screen->_initData());
        QVERIFY(!page.screen->state().isLoading);
        QVERIFY(!page.screen->state().cooldown.canSubmit);
        // The older load now ends with an empty answer, which on its own would mean an open form.
        // The state is checked again to show that this answer was dropped.
        QCoro::waitFor(std::move(older));
        QVERIFY(!page.screen->state().isLoading);
        QVERIFY(!page.screen->state().cooldown.canSubmit);
        QCOMPARE(page.screen->historyCards().size(), 1);
        QCOMPARE(page.screen->statusTitle()->text(), QStringLiteral("تم تسجيل رسالتك اليوم بنجاح"));
    }

    void theAdminToastDefaultsToAGreenCheck()
    {
        DialogTestWindow window;
        // No icon or colour is passed, so the defaults apply. The second call gives both.
        AdminDialogs::showToast(window.page, QStringLiteral("تم"));
        AdminDialogs::showToast(window.page, QStringLiteral("تنبيه"), QStringLiteral("info"), QColor(0xFFF59E0B));
        const QList<AppToast *> toasts = window.nav->findChildren<AppToast *>();
        // Both toasts are there at once, as the second does not replace the first. They are read
        // in the order they were shown.
        QCOMPARE(toasts.size(), qsizetype(2));
        QCOMPARE(toasts.at(0)->options().icon, QStringLiteral("check_circle"));
        QCOMPARE(toasts.at(0)->options().color, QColor(0xFF10B981));
        QCOMPARE(toasts.at(1)->options().icon, QStringLiteral("info"));
        QCOMPARE(toasts.at(1)->options().color, QColor(0xFFF59E0B));
    }
};

VELMO_TEST_MAIN(TestFeedbackScreen)
#include "tst_feedback_screen.moc"
