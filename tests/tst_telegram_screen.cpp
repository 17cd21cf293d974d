// The Telegram page against the fake engine: its seven flows, table by table.

#include "telegram_page_fixture.h"

#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "telegram/telegram_auth_view.h"
#include "telegram/telegram_dialogs_view.h"
#include "telegram/telegram_media_gallery.h"
#include "telegram/telegram_view_parts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// Both replies have the status SUCCESS; is_authorized alone tells them apart.
const QJsonObject kSignedIn{{"status", "SUCCESS"}, {"is_authorized", true}, {"first_name", "Lina"}};
const QJsonObject kSignedOut{{"status", "SUCCESS"}, {"is_authorized", false}};

// A channel with an id that a double cannot hold, and a group.
const QJsonObject kChannel{{"id", qint64(-9007199254740993)}, {"title", "قناة الدروس"}, {"is_channel", true},
                           {"is_restricted", true}, {"username", "lessons"}};
// Has no username, so links to this chat fall back on its title.
const QJsonObject kGroup{{"id", qint64(-1001234567890)}, {"title", "Friends"}, {"is_channel", false}};

QJsonObject dialogsResult(const QJsonArray &dialogs)
{
    return {{"status", "SUCCESS"}, {"dialogs", dialogs}};
}

// Only the id and the name vary. The empty thumb means that no picture file is needed.
QJsonObject mediaItem(qint64 id, const QString &name)
{
    return {{"id", id}, {"is_video", true}, {"file_name", name}, {"size_str", "4.0 MB"}, {"date", "2026-03-04 05:06"},
            {"thumb", ""}};
}

QJsonObject mediaResult(const QJsonArray &items)
{
    return {{"status", "SUCCESS"}, {"items", items}};
}

// A reply held until a later request of that action arrives.
QJsonArray heldUntil(const QString &action, const QJsonObject &result)
{
    // The steps of a reply run in order, so the wait has to stand before the reply it delays.
    return QJsonArray{QJsonObject{{"waitFor", action}},
                      QJsonObject{{"reply", QJsonObject{{"ok", true}, {"result", result}}}}};
}

// As the tests use it, "requests" answers the arriving requests one by one in list order, and
// "actions" answers by action name whatever comes after the list has run out. An empty list is
// left out altogether, so every request is then answered by name.
QJsonObject scenarioWith(const QJsonObject &actions, const QJsonArray &requests = {})
{
    QJsonObject scenario{{"actions", actions}};
    if (!requests.isEmpty())
        scenario.insert("requests", requests);
    return scenario;
}

} // namespace

// Each test writes a scenario for the fake engine, opens a page on it, works the page through its
// widgets, and then checks both what is shown and which requests the engine received. The scenario
// has to exist before the fixture, because the page asks for the sign-in state as soon as it
// opens.
class TestTelegramScreen : public QObject
{
    Q_OBJECT

private:
    // Opens the gallery of the shown chat at index once the chats are listed.
    static bool openChat(TelegramPageFixture &f, int index)
    {
        // Returns false at the first wait that fails instead of using QVERIFY, which needs a void
        // function; callers wrap the call in QVERIFY themselves.
        if (!f.waitForView(f.page->dialogsView()))
            return false;
        if (!f.waitFor([&] { return f.page->dialogsView()->list()->cellAt(index) != nullptr; }))
            return false;
        TelegramPageFixture::tap(f.page->dialogsView()->list()->cellAt(index));
        // Loading ends with an error too, so true means that the request is over, not that there
        // are tiles.
        return f.waitFor([&] {
            return f.page->shownView() == f.page->gallery() && !f.page->state().isLoadingMedia;
        });
    }

    static void typeInto(AppGlassTextField *field, const QString &text)
    {
        // keyClicks() inserts into what is already there. The country field starts with 963, so
        // typing +963 without clearing it would leave both texts in the field.
        field->setText(QString());
        QTest::keyClicks(field->lineEdit(), text);
    }

private slots:
    // "steps" is the scripted answer to tgCheckAuth. The message is what the sign-in view should
    // show, empty where being signed out is the normal outcome.
    void signInCheck_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in") << engineResult(kSignedIn) << true << QString();
        QTest::newRow("not signed in") << engineResult(kSignedOut) << false << QString();
        QTest::newRow("ERROR") << engineResult({{"status", "ERROR"}, {"message", "تعذر الاتصال بخوادم تيليجرام"}})
                               << false << QStringLiteral("تعذر الاتصال بخوادم تيليجرام");
        // Here the engine refuses the request itself (ok is false), while the row before has a
        // reply that arrived with a status of ERROR. Both texts reach the view.
        QTest::newRow("engine said no")
            << QJsonArray{QJsonObject{{"reply", QJsonObject{{"ok", false}, {"error", "انتهت المهلة"}}}}} << false
            << QStringLiteral("انتهت المهلة");
        // A result that is a plain text and not an object counts as signed out, without a message.
        // The code request below treats the same kind of reply differently and does show one.
        QTest::newRow("not JSON") << QJsonArray{QJsonObject{{"reply", QJsonObject{{"ok", true}, {"result", "yes"}}}}}
                                  << false << QString();
    }

    void signInCheck()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        // The chat list is scripted for every row, so finding no tgGetDialogs request further down
        // means that the page did not ask, not that it could get no answer.
        FakeEngineScenario scenario(scenarioWith(
            {{"tgCheckAuth", steps}, {"tgGetDialogs", engineResult(dialogsResult({kChannel, kGroup}))}}));
        TelegramPageFixture f;
        // Checked before any wait, while the answer to the sign-in check is still to come.
        QCOMPARE(f.page->shownView(), f.page->busyIndicator());
        if (signedIn) {
            QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->count() == 2; }));
            QVERIFY(f.waitForView(f.page->dialogsView()));
            QCOMPARE(f.page->dialogsView()->greetingText(), QStringLiteral("أهلاً Lina"));
            QCOMPARE(requestsOf(scenario, "tgGetDialogs").at(0).value("limit").toInteger(), 100);
        } else {
            QVERIFY(f.waitForView(f.page->authView()));
            QCOMPARE(f.page->authView()->step(), 0);
            QCOMPARE(f.page->authView()->shownMessage(), message);
            // Without a sign-in the page must not ask for chats at all.
            QVERIFY(requestsOf(scenario, "tgGetDialogs").isEmpty());
        }
        QVERIFY(requestsOf(scenario, "tgCheckAuth").at(0).contains("sessionDir"));
    }

    // Covers how the number is put together, which statuses count as sent, and where the text of a
    // failure comes from.
    void codeRequest_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<QString>("sentPhone"); // empty: nothing sent
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        const QJsonArray ok = engineResult({{"status", "SUCCESS"}, {"phone_code_hash", "h-1"}});
        // Fields with nothing but spaces count as empty. The scripted success is never used in
        // these two rows, because the page stops before sending.
        QTest::newRow("blank code") << "  " << "912" << ok << QString() << 0
                                    << QStringLiteral("يرجى إدخال رمز الدولة ورقم الهاتف");
        QTest::newRow("blank number") << "963" << "   " << ok << QString() << 0
                                      << QStringLiteral("يرجى إدخال رمز الدولة ورقم الهاتف");
        // The plus of the country code and the leading zero of the number are dropped before
        // joining: +963 and 0912 give +963912, not ++9630912.
        QTest::newRow("plus and zeros") << "+963" << "0912" << ok << "+963912" << 1 << QString();
        // The status alone moves the page on; codeHashMissingIsSentEmpty() follows what happens to
        // the missing hash.
        QTest::newRow("SUCCESS without hash") << "963" << "912" << engineResult({{"status", "SUCCESS"}}) << "+963912"
                                              << 1 << QString();
        QTest::newRow("another status") << "963" << "912"
                                        << engineResult({{"status", "ERROR"}, {"message", "رقم الهاتف غير صالح"}})
                                        << "+963912" << 0 << QStringLiteral("رقم الهاتف غير صالح");
        // Any status other than SUCCESS is a failure, not just ERROR. Without a message in the
        // reply the page uses a text of its own.
        QTest::newRow("another status, no message") << "963" << "912" << engineResult({{"status", "FLOOD"}})
                                                    << "+963912" << 0 << QStringLiteral("فشل إرسال رمز التحقق");
        // The number 5 is no object, so the page stays at step 0 and says that the reply was not
        // understood.
        QTest::newRow("not JSON") << "963" << "912"
                                  << QJsonArray{QJsonObject{{"reply", QJsonObject{{"ok", true}, {"result", 5}}}}}
                                  << "+963912" << 0 << QStringLiteral("حدث خطأ: رد غير مفهوم من محرك التنزيل");
    }

    void codeRequest()
    {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(QJsonArray, steps);
        QFETCH(QString, sentPhone);
        QFETCH(int, step);
        QFETCH(QString, message);
        FakeEngineScenario scenario(scenarioWith({{"tgCheckAuth", engineResult(kSignedOut)}, {"tgSendCode", steps}}));
        TelegramPageFixture f;
        TelegramAuthView *auth = f.page->authView();
        QVERIFY(f.waitForView(auth));
        typeInto(auth->countryCodeField(), country);
        typeInto(auth->phoneField(), number);
        TelegramPageFixture::tap(auth->sendCodeButton());
        // Nothing is sent for blank input, so the message has to be there as soon as the tap
        // returns, with no wait.
        if (sentPhone.isEmpty()) {
            QCOMPARE(auth->shownMessage(), message);
            QVERIFY(f.page->shownView() == auth);
        } else {
            // The sign-in view was already up before the tap, so waiting for the view alone could
            // pass too early; the request is waited for first.
            QVERIFY(f.waitFor([&] { return !requestsOf(scenario, "tgSendCode").isEmpty(); }));
            QVERIFY(f.waitForView(auth));
            QCOMPARE(requestsOf(scenario, "tgSendCode").at(0).value("phone").toString(), sentPhone);
            QCOMPARE(auth->step(), step);
            QCOMPARE(auth->shownMessage(), message);
        }
        if (sentPhone.isEmpty())
            QVERIFY(requestsOf(scenario, "tgSendCode").isEmpty() || !f.page->state().isLoading);
    }

    // signInRequests holds one scripted answer per expected tgSignIn call, and sentKeys has an
    // entry for each of them, so both lists have the same length in every row.
    void signIn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonArray>("signInRequests");
        QTest::addColumn<QStringList>("sentKeys"); // per call: "code" and "password" when sent
        QTest::addColumn<QString>("outcome");      // "chats", or the message at the step that stays
        const QJsonArray askPassword = engineResult({{"status", "PASSWORD_NEEDED"}});
        const QJsonArray success = engineResult({{"status", "SUCCESS"}, {"first_name", "Lina"}});
        // No answers and no keys: an empty code must be turned away by the page without a request.
        QTest::newRow("empty code at step 1") << "" << "" << QJsonArray{} << QStringList{}
                                              << QStringLiteral("يرجى إدخال رمز التحقق المستلم");
        // The first call sends only the code and is told that a password is needed. The second
        // sends the same code again, now with the password.
        QTest::newRow("password needed, then the password")
            << "12345" << "pw" << QJsonArray{askPassword, success} << QStringList{"code", "code+password"} << "chats";
        // The password key must be left out, not sent as an empty text.
        QTest::newRow("no password key when empty")
            << "12345" << "" << QJsonArray{success} << QStringList{"code"} << "chats";
        QTest::newRow("wrong code")
            << "11111" << "" << QJsonArray{engineResult({{"status", "ERROR"}, {"message", "رمز التحقق غير صحيح"}})}
            << QStringList{"code"} << QStringLiteral("رمز التحقق غير صحيح");
        // Without a message the page shows its own text, which is the same as the engine's in the
        // row above.
        QTest::newRow("another status, no message") << "11111" << "" << QJsonArray{engineResult({{"status", "NO"}})}
                                                    << QStringList{"code"} << QStringLiteral("رمز التحقق غير صحيح");
    }

    void signIn()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QJsonArray, signInRequests);
        QFETCH(QStringList, sentKeys);
        QFETCH(QString, outcome);
        // The list follows the order of the calls: the code request, the sign-in attempts, then
        // the chats. The row with a password therefore needs four entries. Where signing in fails,
        // the last entry is never asked for.
        QJsonArray requests{engineResult({{"status", "SUCCESS"}, {"phone_code_hash", "h-1"}})};
        for (const QJsonValue &steps : signInRequests)
            requests.append(steps);
        requests.append(engineResult(dialogsResult({kGroup})));
        QJsonObject scenarioJson = scenarioWith({{"tgCheckAuth", engineResult(kSignedOut)}}, requests);
        // Takes tgCheckAuth out of the ordered list and answers it by name. Otherwise the check
        // made on opening would use up the first entry, which is meant for tgSendCode.
        scenarioJson.insert("unordered", QJsonArray{"tgCheckAuth"});
        FakeEngineScenario scenario(scenarioJson);
        TelegramPageFixture f;
        TelegramAuthView *auth = f.page->authView();
        QVERIFY(f.waitForView(auth));
        typeInto(auth->phoneField(), "912");
        TelegramPageFixture::tap(auth->sendCodeButton());
        QVERIFY(f.waitFor([&] { return auth->step() == 1 && !f.page->state().isLoading; }));
        typeInto(auth->codeField(), code);
        TelegramPageFixture::tap(auth->confirmCodeButton());
        // Only the row that expects a second call with a password passes through step 2.
        if (sentKeys.contains("code+password")) {
            QVERIFY(f.waitFor([&] { return auth->step() == 2 && !f.page->state().isLoading; }));
            QCOMPARE(auth->shownMessage(), QStringLiteral("الحساب محمي بكلمة سر للتحقق بخطوتين"));
            QCOMPARE(auth->codeField()->text(), code); // sent again with the password
            typeInto(auth->passwordField(), password);
            TelegramPageFixture::tap(auth->confirmPasswordButton());
        }
        if (outcome == "chats") {
            QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->count() == 1; }));
            QVERIFY(f.waitForView(f.page->dialogsView()));
            QCOMPARE(f.page->dialogsView()->greetingText(), QStringLiteral("أهلاً Lina"));
            // After success the code and the password are wiped from their fields, while the phone
            // number stays for a later sign-in. The step is back at 0, so the next sign-in starts
            // from the beginning.
            QCOMPARE(auth->codeField()->text(), QString());
            QCOMPARE(auth->passwordField()->text(), QString());
            QCOMPARE(auth->phoneField()->text(), QStringLiteral("912"));
            QCOMPARE(f.page->state().step, 0);
        } else {
            // In the row with an empty code no request will come, so waiting for one would only
            // time out.
            if (!sentKeys.isEmpty())
                QVERIFY(f.waitFor([&] { return !requestsOf(scenario, "tgSignIn").isEmpty(); }));
            QVERIFY(f.waitForView(auth));
            // A refused code leaves the page at step 1, where the code can be typed again without
            // asking for a new one.
            QCOMPARE(auth->step(), 1);
            QCOMPARE(auth->shownMessage(), outcome);
        }
        const QList<QJsonObject> sent = requestsOf(scenario, "tgSignIn");
        QCOMPARE(sent.size(), sentKeys.size());
        for (int i = 0; i < sent.size(); ++i) {
            // The country field was not touched, so its initial 963 and the typed 912 give
            // +963912.
            QCOMPARE(sent.at(i).value("phone").toString(), QStringLiteral("+963912"));
            QCOMPARE(sent.at(i).value("phoneCodeHash").toString(), QStringLiteral("h-1"));
            QVERIFY(sent.at(i).contains("code"));
            // Looks for a part of the text: "code+password" contains "password" and "code" does
            // not, so the key must be present in the second call and absent from the first.
            QCOMPARE(sent.at(i).contains("password"), sentKeys.at(i).contains("password"));
        }
    }

    // A SUCCESS without phone_code_hash still leads to the code step; the sign-in request then has
    // to carry the key with an empty text.
    void codeHashMissingIsSentEmpty()
    {
        FakeEngineScenario scenario(scenarioWith({{"tgCheckAuth", engineResult(kSignedOut)},
                                                  {"tgSendCode", engineResult({{"status", "SUCCESS"}})},
                                                  {"tgSignIn", engineResult({{"status", "NO"}})}}));
        TelegramPageFixture f;
        TelegramAuthView *auth = f.page->authView();
        QVERIFY(f.waitForView(auth));
        typeInto(auth->phoneField(), "912");
        TelegramPageFixture::tap(auth->sendCodeButton());
        QVERIFY(f.waitFor([&] { return auth->step() == 1 && !f.page->state().isLoading; }));
        typeInto(auth->codeField(), "1");
        TelegramPageFixture::tap(auth->confirmCodeButton());
        QVERIFY(f.waitFor([&] { return !requestsOf(scenario, "tgSignIn").isEmpty(); }));
        // A missing key would read as Undefined, which is not equal to an empty text, so this also
        // proves that the key is there.
        QCOMPARE(requestsOf(scenario, "tgSignIn").at(0).value("phoneCodeHash"), QJsonValue(""));
        // Changing the number goes back to step 0 with the fields as they were.
        QVERIFY(f.waitForView(auth));
        TelegramPageFixture::tap(auth->changePhoneButton());
        QCOMPARE(auth->step(), 0);
        QCOMPARE(auth->phoneField()->text(), QStringLiteral("912"));
    }

    // Both rows start signed in and then have a refresh answered with UNAUTHORIZED; they differ in
    // what the second sign-in check says.
    void reCheckEnds_data()
    {
        QTest::addColumn<QJsonObject>("recheck");
        QTest::addColumn<bool>("staysSignedIn");
        QTest::newRow("still signed in: stops with the list kept") << kSignedIn << true;
        QTest::newRow("signed out: the sign-in view") << kSignedOut << false;
    }

    void reCheckEnds()
    {
        QFETCH(QJsonObject, recheck);
        QFETCH(bool, staysSignedIn);
        const QJsonObject unauthorized{{"status", "UNAUTHORIZED"}, {"message", "انتهت جلسة تيليجرام"}};
        // In order: the check on opening, the chat list, the refresh that is refused, and the
        // second check. The action entry refuses any further chat request, so a page that kept
        // retrying would never reach an end by itself.
        QJsonObject scenarioJson{{"requests", QJsonArray{engineResult(kSignedIn),
                                                         engineResult(dialogsResult({kChannel, kGroup})),
                                                         engineResult(unauthorized), engineResult(recheck)}},
                                 {"actions", QJsonObject{{"tgGetDialogs", engineResult(unauthorized)}}}};
        FakeEngineScenario scenario(scenarioJson);
        TelegramPageFixture f;
        QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->count() == 2; }));
        TelegramPageFixture::tap(f.page->dialogsView()->refreshAction());
        // Still signed in: the page loads the chats once more, is refused again and gives up with
        // a message. That makes three chat requests: opening, refresh and the retry after the
        // check.
        if (staysSignedIn) {
            QVERIFY(f.waitFor([&] { return f.toasts().contains(QStringLiteral("انتهت جلسة تيليجرام")); }));
            QCOMPARE(f.page->shownView(), f.page->dialogsView());
            QCOMPARE(f.page->state().dialogs.size(), 2);
            QCOMPARE(requestsOf(scenario, "tgGetDialogs").size(), 3);
        } else {
            QVERIFY(f.waitForView(f.page->authView()));
            QCOMPARE(f.page->authView()->step(), 0);
            // Signed out: no retry, so only the first load and the refused refresh.
            QCOMPARE(requestsOf(scenario, "tgGetDialogs").size(), 2);
        }
        // Two checks in both rows. The second refusal must not start a third check, or check and
        // load would follow each other without end.
        QCOMPARE(requestsOf(scenario, "tgCheckAuth").size(), 2);
    }

    void failedLoadsShowTheirText()
    {
        // The list answers the check, the first chat load and the failing refresh; the media
        // request comes after these and gets its error by name.
        FakeEngineScenario scenario(scenarioWith(
            {{"tgCheckAuth", engineResult(kSignedIn)},
             {"tgGetMediaMessages", engineResult({{"status", "ERROR"}, {"message", "هذه القناة خاصة"}})}},
            QJsonArray{engineResult(kSignedIn), engineResult(dialogsResult({kChannel, kGroup})),
                       engineResult({{"status", "ERROR"}, {"message", "تعذر الاتصال"}})}));
        TelegramPageFixture f;
        QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->count() == 2; }));
        QVERIFY(f.waitForView(f.page->dialogsView()));
        TelegramPageFixture::tap(f.page->dialogsView()->refreshAction());
        QVERIFY(f.waitFor([&] { return f.toasts().contains(QStringLiteral("تعذر الاتصال")); }));
        // The latest toast must have the look of a failure, not just the right text.
        QCOMPARE(f.toastLooks().last().color, QColor::fromRgba(TelegramColors::failureToast));
        QCOMPARE(f.page->state().dialogs.size(), 2); // the list stays
        QVERIFY(openChat(f, 0));
        // With no items to show, the text of the error takes the place of the gallery's empty
        // state.
        QCOMPARE(f.page->gallery()->emptyState()->text(), QStringLiteral("هذه القناة خاصة"));
        // The id has to come through unchanged; passing it through a double would make it end in
        // 992 instead of 993.
        QCOMPARE(requestsOf(scenario, "tgGetMediaMessages").at(0).value("entityId"),
                 QJsonValue(qint64(-9007199254740993)));
        QCOMPARE(requestsOf(scenario, "tgGetMediaMessages").at(0).value("limit").toInteger(), 50);
    }

    void staleMediaReplyIsDropped()
    {
        // Chat A's media reply comes only after chat B is open and loaded.
        FakeEngineScenario scenario(scenarioWith(
            {{"tgCheckAuth", engineResult(kSignedIn)}, {"tgGetDialogs", engineResult(dialogsResult({kChannel, kGroup}))},
             {"tgDownloadMedia", engineResult({{"status", "SUCCESS"}, {"fileSize", "1.0 MB"}})}},
            QJsonArray{engineResult(kSignedIn), engineResult(dialogsResult({kChannel, kGroup})),
                       heldUntil("tgDownloadMedia", mediaResult({mediaItem(1, "a.mp4"), mediaItem(2, "a2.mp4")})),
                       engineResult(mediaResult({mediaItem(7, "b.mp4")}))}));
        TelegramPageFixture f;
        QVERIFY(f.waitForView(f.page->dialogsView()));
        QVERIFY(f.waitFor([&] { return f.page->dialogsView()->list()->cellAt(0) != nullptr; }));
        // Tapped directly instead of through openChat(), which would wait for the end of a load
        // that is being held back.
        TelegramPageFixture::tap(f.page->dialogsView()->list()->cellAt(0));
        // Makes sure that A's request is with the engine before the chat is left; otherwise there
        // would be no late reply to drop.
        QVERIFY(f.waitFor([&] { return !requestsOf(scenario, "tgGetMediaMessages").isEmpty(); }));
        TelegramPageFixture::tap(f.page->gallery()->backAction());
        QVERIFY(openChat(f, 1));
        QVERIFY(f.waitFor([&] { return f.page->gallery()->tileAt(0) != nullptr; }));
        // This request is what releases A's held reply, after B is open with its own item on
        // screen.
        TelegramPageFixture::tap(f.page->gallery()->tileAt(0)->downloadButton());
        // The download's reply follows A's media reply on the same line.
        QVERIFY(f.waitFor([&] { return f.page->state().downloading.isEmpty() && !f.counted.isEmpty(); }));
        // A's reply has two items and B's has one, so a late reply taken by mistake would show in
        // the count as well as in the name.
        QCOMPARE(f.page->gallery()->heading(), QStringLiteral("Friends"));
        QCOMPARE(f.page->state().mediaItems.size(), 1);
        QCOMPARE(f.page->gallery()->tileAt(0)->nameText(), QStringLiteral("b.mp4"));
    }

    void downloads()
    {
        // Chat A holds items 5 and 6, chat B item 5 too; A's first download is
        // answered only once B has been opened.
        const QJsonObject success{{"status", "SUCCESS"}, {"fileSize", "850 KB"}, {"filePath", "/x/a.mp4"}};
        // In order: check, chats, A's media, the download of item 5 held until the next media
        // request, the failing download of item 6, B's media, and B's download, whose reply has no
        // size.
        FakeEngineScenario scenario(scenarioWith(
            {{"tgCheckAuth", engineResult(kSignedIn)},
             {"tgGetDialogs", engineResult(dialogsResult({kChannel, kGroup}))}},
            QJsonArray{engineResult(kSignedIn), engineResult(dialogsResult({kChannel, kGroup})),
                       engineResult(mediaResult({mediaItem(5, "five.mp4"), mediaItem(6, "six.mp4")})),
                       heldUntil("tgGetMediaMessages", success),
                       engineResult({{"status", "ERROR"}, {"message", "الرسالة غير موجودة"}}),
                       engineResult(mediaResult({mediaItem(5, "other five.mp4")})),
                       engineResult({{"status", "SUCCESS"}})}));
        TelegramPageFixture f;
        QVERIFY(openChat(f, 0));
        QVERIFY(f.waitFor([&] { return f.page->gallery()->tileAt(1) != nullptr; }));
        TelegramMediaTile *five = f.page->gallery()->tileAt(0);
        TelegramPageFixture::tap(five->downloadButton());
        TelegramPageFixture::tap(five->downloadButton()); // busy: no second call
        // The tile shows the download as running while its reply is held back.
        QVERIFY(five->preview()->isBusy());
        TelegramPageFixture::tap(f.page->gallery()->tileAt(1)->downloadButton());
        QVERIFY(f.waitFor([&] { return f.toasts().contains(QStringLiteral("الرسالة غير موجودة")); }));
        // One request each for items 5 and 6; the second tap on item 5 must not have added a
        // third. The toast counts below say the same of the start messages.
        QCOMPARE(requestsOf(scenario, "tgDownloadMedia").size(), 2);
        QCOMPARE(f.toasts().count(QStringLiteral("بدأ تنزيل: \u2068five.mp4\u2069")), 1);
        QCOMPARE(f.toasts().count(QStringLiteral("بدأ تنزيل: \u2068six.mp4\u2069")), 1);
        const QJsonObject first = requestsOf(scenario, "tgDownloadMedia").at(0);
        QCOMPARE(first.value("entityId"), QJsonValue(qint64(-9007199254740993)));
        QCOMPARE(first.value("messageId"), QJsonValue(5));
        // The failure of item 6 must not end the busy state of item 5, as each item is tracked by
        // itself.
        QVERIFY(five->preview()->isBusy()); // until its own reply

        // The other chat: the same message id is free there, and opening it
        // lets A's first download finish.
        TelegramPageFixture::tap(f.page->gallery()->backAction());
        // Opening B sends the media request that A's held download is waiting for.
        QVERIFY(openChat(f, 1));
        QVERIFY(f.waitFor([&] { return !f.counted.isEmpty(); }));
        // The scripted reply has no speed in it, so this label does not come from the engine.
        QCOMPARE(f.counted.at(0).speedLabel, QStringLiteral("8.0 MB/s"));
        // B is the open chat by now, yet the link is A's: a download keeps the chat it was started
        // from.
        QCOMPARE(f.counted.at(0).link, QStringLiteral("https://t.me/lessons"));
        // 850 KB divided by 1024 is about 0.83 MB; the small tolerance allows for rounding in the
        // calculation.
        QVERIFY(qAbs(f.counted.at(0).sizeMb - 850.0 / 1024) < 1e-9);
        QVERIFY(f.toasts().contains(QStringLiteral("تم تنزيل \u2068five.mp4\u2069 بنجاح في مجلد TelegramDownloader")));
        QVERIFY(f.waitFor([&] { return f.page->gallery()->tileAt(0) != nullptr; }));
        TelegramMediaTile *otherFive = f.page->gallery()->tileAt(0);
        // Message ids are unique only within a chat, so B's item 5 must be free to download
        // whatever became of A's item 5.
        QVERIFY(!otherFive->preview()->isBusy());
        TelegramPageFixture::tap(otherFive->downloadButton());
        QVERIFY(f.waitFor([&] { return f.counted.size() == 2; }));
        QCOMPARE(f.counted.at(1).link, QStringLiteral("https://t.me/Friends")); // no username: the title
        QCOMPARE(f.counted.at(1).sizeMb, 5.0);                                  // no size: 5.0
        // Index 2 is the third download request, after A's items 5 and 6, and it has to carry B's
        // id.
        QCOMPARE(requestsOf(scenario, "tgDownloadMedia").at(2).value("entityId"), QJsonValue(qint64(-1001234567890)));
        // Both the finished downloads and the failed one must have been taken out of the running
        // set.
        QVERIFY(f.page->state().downloading.isEmpty());
    }

    void chatLinks_data()
    {
        QTest::addColumn<QJsonObject>("dialog");
        QTest::addColumn<QString>("link");
        QTest::newRow("username") << QJsonObject{{"username", "news"}, {"title", "x"}} << "https://t.me/news";
        // An empty username still counts as present and is used as it is; only a missing one makes
        // the title take over.
        QTest::newRow("empty username") << QJsonObject{{"username", ""}, {"title", "x"}} << "https://t.me/";
        QTest::newRow("title") << QJsonObject{{"title", "أخبار"}} << "https://t.me/أخبار";
        // With neither a username nor a title the link ends in the fixed word telegram; the id is
        // not used.
        QTest::newRow("neither") << QJsonObject{{"id", 1}} << "https://t.me/telegram";
    }

    void chatLinks()
    {
        QFETCH(QJsonObject, dialog);
        QFETCH(QString, link);
        // chatLink() works on the chat's JSON alone, so this table needs neither a page nor an
        // engine.
        QCOMPARE(TelegramScreen::chatLink(dialog), link);
    }

    void signOut()
    {
        // The engine answers the sign-out with ERROR, and the page has to return to the sign-in
        // view all the same.
        FakeEngineScenario scenario(scenarioWith({{"tgCheckAuth", engineResult(kSignedIn)},
                                                  {"tgGetDialogs", engineResult(dialogsResult({kChannel}))},
                                                  {"tgLogout", engineResult({{"status", "ERROR"}})}}));
        TelegramPageFixture f;
        QVERIFY(f.waitForView(f.page->dialogsView()));
        // Filled in while the view is hidden, so the checks at the end can tell fields that were
        // cleared from fields that were empty all along.
        f.page->authView()->phoneField()->setText("912");
        f.page->authView()->codeField()->setText("555");
        f.page->authView()->passwordField()->setText("secret");
        TelegramPageFixture::tap(f.page->dialogsView()->logoutAction());
        QVERIFY(f.waitForView(f.page->authView()));
        QCOMPARE(requestsOf(scenario, "tgLogout").size(), 1);
        QCOMPARE(f.page->authView()->step(), 0);
        QVERIFY(f.page->state().dialogs.isEmpty());
        // The phone number and the country code outlive a sign-out; the code and the password do
        // not.
        QCOMPARE(f.page->authView()->phoneField()->text(), QStringLiteral("912"));
        QCOMPARE(f.page->authView()->countryCodeField()->text(), QStringLiteral("963"));
        QCOMPARE(f.page->authView()->codeField()->text(), QString());
        QCOMPARE(f.page->authView()->passwordField()->text(), QString());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
VELMO_TEST_MAIN(TestTelegramScreen)
#include "tst_telegram_screen.moc"
