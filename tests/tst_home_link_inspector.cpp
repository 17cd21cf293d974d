/*
 * Checks how the reply to a link inspection becomes a route, and what the user then sees and hears
 * about. The first groups call the static functions of the inspector directly on JSON text. The
 * later ones run the whole inspection in a test window, with a scripted pipeline giving the
 * replies and the heal answers. Handlers write what they are told into one event list, and a
 * current request number decides whether an answer still counts. Window, pipeline, events and
 * number are set anew before each test, so replies must be scripted before the inspection starts.
 */
#include "dialog_test_window.h"
#include "fake_engine_scenario.h"
#include "home/home_link_inspector.h"
#include "platform/platform_bridge.h"
#include "scripted_pipeline.h"
#include "test_support.h"

#include <QJsonDocument>

namespace {

// Text that is not a JSON object, such as an array or broken JSON, gives an empty object here and
// raises no error. A typing mistake in a reply therefore behaves like {}, which routes to the
// sheet.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The names are picked by the position of the alternative in the Route variant, so they must stand
// in the order the variant declares them, and a new alternative needs a name at its place.
QString kindOf(const HomeLinkInspector::Route &route)
{
    static const char *const names[] = {"failure", "photo post", "sheet", "youtube"};
    return QString::fromLatin1(names[route.index()]);
}

} // namespace

class TestHomeLinkInspector : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestWindow> m_ui;
    // Tests set its replies, heal answers and hook, then read its call records. It takes effect
    // only because init() installs it.
    ScriptedPipeline pipeline;
    QStringList m_events; // what the handlers were told, in order
    // Stands for the page's newest inspection. Setting it to 2 while request 1 waits makes request
    // 1 stale.
    int m_currentRequest = 1;

    // Each callback is flattened into one line of text, so a test can compare a whole answer with
    // a single string. The lambdas capture the test object and not the page, so they stay callable
    // after the page has been deleted.
    InspectionHandlers handlers()
    {
        InspectionHandlers h;
        h.isRequestCurrent = [this](int id) { return id == m_currentRequest; };
        h.onCancel = [this] { m_events.append("cancel"); };
        // Only the title is recorded; a missing one reads "confirm:none". The second value is
        // dropped, so no test can tell what it held.
        h.onConfirm = [this](std::optional<QString> title, std::optional<QString>) {
            m_events.append("confirm:" + title.value_or("none"));
        };
        // The fields are title, platform, chosen addresses joined by commas, and music, as in
        // "gallery:x_photos|X|a|none".
        h.onGalleryDownload = [this](GalleryDownloadChoice choice) {
            m_events.append("gallery:" + choice.title + "|" + choice.platformName + "|" +
                            choice.selectedUrls.join(',') + "|" + choice.musicUrl.value_or("none"));
        };
        // The flags print as 1 or 0: loading with the text "m" and no error gives "status:1:m:0".
        h.onStatus = [this](bool loading, QString message, bool isError) {
            m_events.append(QString("status:%1:%2:%3").arg(loading).arg(message).arg(isError));
        };
        // Only the number of formats is kept; their contents are checked in youTubeDetails().
        h.onYouTubeData = [this](YouTubeInspectionData data) {
            m_events.append("youtube:" + data.title + ":" + QString::number(data.formats.size()));
        };
        return h;
    }

    // Runs one inspection to its end in an event loop, then lets the window settle so that a
    // dialog can be looked up. The dialogs are still open when this returns, so a test can click
    // in them afterwards. The default id equals the starting m_currentRequest, which makes the
    // request current.
    void inspect(int requestId = 1)
    {
        QCoro::waitFor(HomeLinkInspector::inspectAndRoute(m_ui->page, handlers(), requestId, "https://site.example/p/1"));
        DialogTestWindow::settle();
    }

    // The title of the dialog on top, and what it holds.
    QString opened() const
    {
        AppGlassDialog *dialog = m_ui->topDialog();
        // An open route that is not a dialog gets its own answer, so a test expecting "nothing"
        // fails when some page was pushed by mistake.
        if (!dialog)
            return m_ui->nav->routes().isEmpty() ? QString("nothing") : QString("another route");
        const QWidget *content = dialog->content();
        // A dialog without content reads as "title []", and the object name in the brackets tells
        // a failure message, a confirmation and a gallery picker apart.
        return dialog->titleLabel()->text() + " [" + (content ? content->objectName() : QString()) + "]";
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<DialogTestWindow>();
        // A fresh object drops the replies, counters and hook of the previous test. It has to be
        // in place before install() is called on it.
        pipeline = ScriptedPipeline();
        pipeline.install();
        m_events.clear();
        m_currentRequest = 1;
    }

    void cleanup()
    {
        // The window goes first, so page and dialogs are gone before the pipeline behind them is
        // taken away.
        m_ui.reset();
        ScriptedPipeline::uninstall();
    }

    // Either sign of cancellation is enough: the status text, or the flag even beside an ERROR
    // status.
    void cancelled_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("status") << R"({"status":"CANCELLED"})" << true;
        QTest::newRow("flag") << R"({"status":"ERROR","cancelled":true})" << true;
        // The flag has to be a JSON boolean; the text "true" does not cancel.
        QTest::newRow("flag as text") << R"({"cancelled":"true"})" << false;
        QTest::newRow("other") << R"({"status":"ERROR"})" << false;
    }

    void cancelled()
    {
        QFETCH(QString, reply);
        QFETCH(bool, cancelled);
        QCOMPARE(HomeLinkInspector::isCancelled(parse(reply.toUtf8())), cancelled);
    }

    // Each row fixes two decisions for one reply: whether a heal is worth trying, and which route
    // with which title comes out. The two are computed separately from the same object, so a
    // change to one can break its agreement with the other.
    void routes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("heal");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");

        // The title in this reply is not the one shown; the general failure heading takes its
        // place. In the next row the title "Clip" is kept.
        QTest::newRow("bridge failure")
            << R"({"status":"ERROR","error":"engine missing","title":"رابط وسائط","thumbnail":""})" << true
            << "failure" << "تعذر فحص الرابط";
        QTest::newRow("engine failure with a title")
            << R"({"status":"ERROR","message":"m","title":"Clip"})" << true << "failure" << "Clip";
        // The error code rules out a heal despite the ERROR status, and it also picks the heading.
        QTest::newRow("private post")
            << R"({"status":"ERROR","error_code":"PRIVATE_OR_UNAVAILABLE","message":"private","platform":"Instagram"})"
            << false << "failure" << "منشور خاص أو غير متاح";
        // For YouTube an error text with no formats is a failure even without a status. The last
        // row shows that a plain link with an error text and no status still goes to the sheet.
        QTest::newRow("youtube without formats")
            << R"({"is_youtube":true,"error":"Sign in to confirm","formats":[]})" << true << "failure"
            << "تعذر فحص الرابط";
        // Usable formats outweigh both the ERROR status and the error text: no heal, and the
        // details are shown under the default title.
        QTest::newRow("youtube error with formats")
            << R"({"is_youtube":true,"status":"ERROR","error":"x","formats":[{"format_id":"18"}]})" << false
            << "youtube" << "فيديو يوتيوب";
        QTest::newRow("youtube status error with only a message")
            << R"({"is_youtube":true,"status":"ERROR","message":"Video unavailable"})" << true << "failure"
            << "تعذر فحص الرابط";
        QTest::newRow("youtube status error, no text and no formats")
            << R"({"is_youtube":true,"status":"ERROR"})" << true << "failure" << "تعذر فحص الرابط";
        QTest::newRow("youtube") << R"({"is_youtube":true,"title":"Talk","formats":[{"format_id":"22"}]})" << false
                                 << "youtube" << "Talk";
        QTest::newRow("tiktok slideshow")
            << R"({"is_tiktok_slideshow":true,"images":["a","b"],"music_url":"m.mp3","title":"Post"})" << false
            << "photo post" << "Post";
        // A gallery flag counts only with images. Without them the reply is judged by its other
        // fields, here ending at the sheet and in the next row at YouTube.
        QTest::newRow("slideshow without images")
            << R"({"is_tiktok_slideshow":true,"images":[],"title":"T"})" << false << "sheet" << "T";
        QTest::newRow("slideshow without images on youtube")
            << R"({"is_tiktok_slideshow":true,"is_youtube":true,"title":"T"})" << false << "youtube" << "T";
        // A title of blanks counts as missing and gives way to a name made for the platform.
        QTest::newRow("blank title") << R"({"is_instagram_gallery":true,"images":["a"],"title":"  "})" << false
                                     << "photo post" << "instagram_photos";
        // Blanks are ignored only when asking whether a title exists. The title itself is passed
        // on untouched, with its outer spaces.
        QTest::newRow("untrimmed title") << R"({"is_pinterest_gallery":true,"images":["a"],"title":" P "})"
                                         << false << "photo post" << " P ";
        QTest::newRow("plain link") << R"({"title":"Reel"})" << false << "sheet" << "Reel";
        QTest::newRow("no title") << R"({})" << false << "sheet" << "ملف وسائط جاهز للتحميل";
        QTest::newRow("no status, an error") << R"({"error":"e"})" << false << "sheet" << "ملف وسائط جاهز للتحميل";
    }

    void routes()
    {
        QFETCH(QString, reply);
        QFETCH(bool, heal);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        const QJsonObject info = parse(reply.toUtf8());
        QCOMPARE(HomeLinkInspector::needsSelfHeal(info), heal);
        const HomeLinkInspector::Route route = HomeLinkInspector::route(info);
        QCOMPARE(kindOf(route), kind);
        // The generic lambda has to compile for every alternative, so each type in Route needs a
        // title member that converts to the same string type.
        const QString routed = std::visit([](const auto &r) { return r.title; }, route);
        QCOMPARE(routed, title);
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("isPrivate");
        // The error field wins over the message field and keeps its outer spaces.
        QTest::newRow("error first") << R"({"status":"ERROR","error":" e ","message":"m","platform":"TikTok"})"
                                     << " e " << "TikTok" << false;
        // Blanks count as no error text, so the message is used, and a missing platform leaves the
        // subtitle empty.
        QTest::newRow("blank error") << R"({"status":"ERROR","error":"  ","message":"m"})" << "m" << "" << false;
        // Failure texts accept numbers and turn them into text, 404 into "404". The titles and
        // thumbnails in valuesOfTheWrongKindFail_data() are stricter.
        QTest::newRow("numbers as text") << R"({"status":"ERROR","error":404,"platform":7})" << "404" << "7"
                                         << false;
        QTest::newRow("no text") << R"({"status":"ERROR","error_code":"PRIVATE_OR_UNAVAILABLE"})"
                                 << "تعذر جلب وسائط هذا الرابط، تأكد أنه عام وصحيح." << "" << true;
    }

    void failureTexts()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QFETCH(QString, subtitle);
        QFETCH(bool, isPrivate);
        // std::get throws when the variant holds another alternative, so a reply that stops being
        // a failure also fails the test here.
        const auto notice = std::get<HomeLinkInspector::FailureNotice>(HomeLinkInspector::route(parse(reply.toUtf8())));
        QCOMPARE(notice.message, message);
        QCOMPARE(notice.subtitle, subtitle);
        QCOMPARE(notice.isPrivate, isPrivate);
    }

    // All rows send the same music address in the reply. Only Instagram and TikTok may pass it on;
    // X and Pinterest must yield an empty text.
    void photoPostMusic_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("music");
        QTest::newRow("instagram") << "is_instagram_gallery" << "Instagram" << "https://cdn/m.mp3";
        QTest::newRow("tiktok") << "is_tiktok_slideshow" << "TikTok" << "https://cdn/m.mp3";
        QTest::newRow("x") << "is_x_gallery" << "X" << "";
        QTest::newRow("pinterest") << "is_pinterest_gallery" << "Pinterest" << "";
    }

    void photoPostMusic()
    {
        QFETCH(QString, flag);
        QFETCH(QString, platform);
        QFETCH(QString, music);
        // The second image is a number on purpose: it must arrive as the text "2" and neither
        // vanish nor raise an error.
        QJsonObject info{{flag, true}, {"images", QJsonArray{"https://i/1.jpg", 2}}, {"music_url", "https://cdn/m.mp3"}};
        const auto post = std::get<HomeLinkInspector::PhotoPost>(HomeLinkInspector::route(info));
        QCOMPARE(post.platform, platform);
        QCOMPARE(post.musicUrl, music);
        QCOMPARE(post.images, QStringList({"https://i/1.jpg", "2"}));
    }

    // A reply with two gallery flags yields one platform, and TikTok is chosen before X. Swapping
    // the checks would change the platform name, and with it the right to offer music.
    void photoPostKindsKeepTheirOrder()
    {
        const QJsonObject info{{"is_x_gallery", true}, {"is_tiktok_slideshow", true}, {"images", QJsonArray{"a"}}};
        QCOMPARE(std::get<HomeLinkInspector::PhotoPost>(HomeLinkInspector::route(info)).platform, QString("TikTok"));
    }

    // Covers the optional parts of the confirmation sheet, first all present, then all absent.
    void sheetDetails()
    {
        const QJsonObject info{{"thumbnail", "https://t/p.jpg"}, {"platform", "Facebook"}, {"duration", 59.9},
                               {"file_size", "3 MB"}, {"is_image", true}};
        const auto sheet = std::get<HomeLinkInspector::Confirmation>(HomeLinkInspector::route(info));
        QCOMPARE(sheet.thumbnailUrl, std::optional<QString>("https://t/p.jpg"));
        QCOMPARE(sheet.options.platformName, std::optional<QString>("Facebook"));
        // The fraction is cut off, not rounded: 59.9 seconds become 59.
        QCOMPARE(sheet.options.durationSeconds, std::optional<qint64>(59));
        QCOMPARE(sheet.options.fileSize, std::optional<QString>("3 MB"));
        QVERIFY(sheet.options.isImage);

        const auto bare = std::get<HomeLinkInspector::Confirmation>(HomeLinkInspector::route({}));
        QCOMPARE(bare.thumbnailUrl, std::nullopt);
        // A missing duration comes out as a present value of 0, unlike thumbnail and platform,
        // which come out as no value at all.
        QCOMPARE(bare.options.durationSeconds, std::optional<qint64>(0));
        QCOMPARE(bare.options.platformName, std::nullopt);
        QVERIFY(!bare.options.isImage);
    }

    void youTubeDetails()
    {
        const QJsonObject info{{"is_youtube", true},
                               {"title", "T"},
                               {"thumbnail", "https://i.ytimg/x.jpg"},
                               {"duration", 212.7},
                               {"formats", QJsonArray{QJsonObject{{"format_id", "18"}, {"label", "360p"}}}}};
        const auto data = std::get<YouTubeInspectionData>(HomeLinkInspector::route(info));
        QCOMPARE(data.thumbnail, std::optional<QString>("https://i.ytimg/x.jpg"));
        // The duration is cut to whole seconds here as well, 212.7 to 212.
        QCOMPARE(data.durationSeconds, 212);
        QCOMPARE(data.formats.size(), 1);
        // The format objects pass through with their own keys, so "label" can still be read from
        // the routed data.
        QCOMPARE(data.formats[0].toObject().value("label").toString(), QString("360p"));
        // Absent formats give an empty list and no error, as long as the reply reports no failure.
        QCOMPARE(std::get<YouTubeInspectionData>(HomeLinkInspector::route(parse(R"({"is_youtube":true})"))).formats,
                 QJsonArray());
    }

    // Fields of the wrong JSON kind make route() throw InspectionReplyError rather than be
    // converted. A duration in quotes fails too, although its text is a number, and so does an
    // object where the list of formats belongs.
    void valuesOfTheWrongKindFail_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("title") << R"({"title":12})";
        QTest::newRow("thumbnail") << R"({"thumbnail":true})";
        QTest::newRow("duration") << R"({"duration":"59"})";
        QTest::newRow("youtube title") << R"({"is_youtube":true,"title":["a"]})";
        QTest::newRow("formats") << R"({"is_youtube":true,"formats":{}})";
    }

    void valuesOfTheWrongKindFail()
    {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(InspectionReplyError, HomeLinkInspector::route(parse(reply.toUtf8())));
    }

    // The replies answer successive inspections and the heals answer successive heal attempts.
    // Some rows script more answers than may be used, and the two counters then prove that the
    // spare ones were not asked for.
    void inspection_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QList<bool>>("heals");
        QTest::addColumn<int>("healCount");
        QTest::addColumn<int>("inspections");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("lastStatus");

        // The normal end of an inspection: not loading, no text, no error.
        const QString ended = "status:0::0";
        QTest::newRow("cancelled") << QStringList{R"({"status":"CANCELLED"})"} << QList<bool>{} << 0 << 1
                                   << "nothing" << "status:0:تم إلغاء عملية الفحص بالكامل:0";
        // The scripted heal would succeed, yet the count of 0 shows that it is not even tried for
        // a private post.
        QTest::newRow("private post")
            << QStringList{R"({"status":"ERROR","error_code":"PRIVATE_OR_UNAVAILABLE","message":"خاص","platform":"Instagram"})"}
            << QList<bool>{true} << 0 << 1 << "منشور خاص أو غير متاح [failureMessage]" << "status:0:خاص:1";
        // A heal that answers false brings no second inspection, so the first error is the one
        // shown.
        QTest::newRow("bridge failure")
            << QStringList{R"({"status":"ERROR","error":"engine missing","title":"رابط وسائط","thumbnail":""})"}
            << QList<bool>{false} << 1 << 1 << "تعذر فحص الرابط [failureMessage]" << "status:0:engine missing:1";
        QTest::newRow("youtube without formats")
            << QStringList{R"({"is_youtube":true,"error":"Sign in","formats":[]})"} << QList<bool>{false} << 1 << 1
            << "تعذر فحص الرابط [failureMessage]" << "status:0:Sign in:1";
        // Two heals and a third reply are on offer, but one heal and two inspections are the
        // limit. The text shown is "b", from the second failure, not "a" from the first.
        QTest::newRow("one retry after a heal")
            << QStringList{R"({"status":"ERROR","message":"a"})", R"({"status":"ERROR","message":"b"})",
                           R"({"title":"never asked"})"}
            << QList<bool>{true, true} << 1 << 2 << "تعذر فحص الرابط [failureMessage]" << "status:0:b:1";
        QTest::newRow("healed")
            << QStringList{R"({"status":"ERROR","message":"a"})", R"({"title":"Reel","platform":"Facebook"})"}
            << QList<bool>{true} << 1 << 2 << "تأكيد التحميل [confirmationBody]" << ended;
        // Cancellation is looked for in the second reply too, so a cancelled retry ends quietly
        // without a failure dialog.
        QTest::newRow("retry cancelled")
            << QStringList{R"({"status":"ERROR","message":"a"})", R"({"cancelled":true})"} << QList<bool>{true} << 1
            << 2 << "nothing" << "status:0:تم إلغاء عملية الفحص بالكامل:0";
        QTest::newRow("slideshow without images")
            << QStringList{R"({"is_tiktok_slideshow":true,"images":[],"title":"T"})"} << QList<bool>{} << 0 << 1
            << "تأكيد التحميل [confirmationBody]" << ended;
        QTest::newRow("x gallery")
            << QStringList{R"({"is_x_gallery":true,"images":["a","b"],"music_url":"m.mp3"})"} << QList<bool>{} << 0
            << 1 << "ألبوم صور منصة إكس [galleryPickerBody]" << ended;
        // YouTube details open no dialog from here; they go to the page through its handler.
        QTest::newRow("youtube") << QStringList{R"({"is_youtube":true,"title":"Talk","formats":[{"format_id":"18"}]})"}
                                 << QList<bool>{} << 0 << 1 << "nothing" << ended;
        // An array is valid JSON but no object. The inspection still ends at the confirmation
        // sheet, without a heal.
        QTest::newRow("unreadable reply") << QStringList{"[1, 2]"} << QList<bool>{} << 0 << 1
                                          << "تأكيد التحميل [confirmationBody]" << ended;
        // route() throws for such a title, as shown above, but the whole inspection turns that
        // into the confirmation sheet, so the error does not reach its caller.
        QTest::newRow("title of the wrong kind") << QStringList{R"({"title":5})"} << QList<bool>{} << 0 << 1
                                                 << "تأكيد التحميل [confirmationBody]" << ended;
        QTest::newRow("bridge throws") << QStringList{"throw"} << QList<bool>{} << 0 << 1
                                       << "تأكيد التحميل [confirmationBody]" << ended;
    }

    void inspection()
    {
        QFETCH(QStringList, replies);
        QFETCH(QList<bool>, heals);
        QFETCH(int, healCount);
        QFETCH(int, inspections);
        QFETCH(QString, opened);
        QFETCH(QString, lastStatus);
        pipeline.replies = replies;
        pipeline.healAnswers = heals;
        inspect();
        // The local variable fetched from the row hides the member function of the same name,
        // hence the explicit this.
        QCOMPARE(this->opened(), opened);
        QCOMPARE(pipeline.healCount, healCount);
        QCOMPARE(pipeline.count("getVideoInfo"), inspections);
        QCOMPARE(pipeline.calls.first().arguments.value("url").toString(), QString("https://site.example/p/1"));
        QVERIFY(!m_events.isEmpty());
        // The loading status must come before everything else, also in rows that end in a failure.
        QCOMPARE(m_events.first(), QString("status:1:جاري تحليل الرابط...:0"));
        // Statuses are picked out first because other events, such as the YouTube data, share the
        // same list.
        QStringList statuses = m_events.filter(QRegularExpression("^status:"));
        QCOMPARE(statuses.last(), lastStatus);
        if (healCount > 0)
            QVERIFY(statuses.contains("status:1:جاري فحص تحديث تلقائي للمحرك وإعادة المحاولة...:0"));
    }

    void failureDialogLooks()
    {
        pipeline.replies = {R"({"status":"ERROR","error_code":"PRIVATE_OR_UNAVAILABLE","message":"m","platform":"Instagram"})"};
        inspect();
        AppGlassDialog *dialog = m_ui->topDialog();
        QVERIFY(dialog);
        // There is no close button, so the test leaves the dialog through its OK button and waits
        // until the route is gone.
        QVERIFY(!dialog->closeButton());
        QCOMPARE(dialog->subtitleLabel()->text(), QString("Instagram"));
        auto *ok = dialog->findChild<QWidget *>("okButton");
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(m_ui->nav->routes().isEmpty());
    }

    void youTubeDetailsGoBackToThePage()
    {
        pipeline.replies = {R"({"is_youtube":true,"status":"ERROR","formats":[{"format_id":"18"},{"format_id":"22"}]})"};
        inspect();
        // The reply has an ERROR status and no title, yet both formats reach the handler, under
        // the default title.
        QVERIFY(m_events.contains("youtube:فيديو يوتيوب:2"));
    }

    void confirmationHandlersReachThePage()
    {
        pipeline.replies = {R"({"title":"Reel"})"};
        inspect();
        QTest::mouseClick(m_ui->topDialog()->findChild<QWidget *>("confirmButton"), Qt::LeftButton);
        // The comparison is with the last event, so a cancel reported after the confirmation would
        // be noticed.
        QTRY_COMPARE(m_events.last(), QString("confirm:Reel"));

        pipeline.replies = {R"({"title":"Reel"})"};
        inspect();
        // Leaving the dialog without a choice must be reported as a cancel, not pass in silence.
        m_ui->dismiss("barrier");
        QTRY_COMPARE(m_events.last(), QString("cancel"));
    }

    // The address of the music is in the reply, but X offers no switch for it and the choice
    // handed to the page carries none.
    void xOffersNoMusic()
    {
        pipeline.replies = {R"({"is_x_gallery":true,"images":["a"],"music_url":"m.mp3"})"};
        inspect();
        QVERIFY(m_ui->topDialog()->findChild<QWidget *>("galleryPickerBody"));
        QVERIFY(!m_ui->topDialog()->findChild<QWidget *>("musicToggle"));
        QTest::mouseClick(m_ui->topDialog()->findChild<QWidget *>("downloadButton"), Qt::LeftButton);
        QTRY_COMPARE(m_events.last(), QString("gallery:x_photos|X|a|none"));
    }

    // Nothing is changed in the picker before the click, so this also fixes its starting state:
    // both images chosen and the music included. The blank title becomes "instagram_photos".
    void pickerChoiceReachesThePage()
    {
        pipeline.replies = {R"({"is_instagram_gallery":true,"images":["a","b"],"music_url":"m.mp3","title":" "})"};
        inspect();
        auto *download = m_ui->topDialog()->findChild<QWidget *>("downloadButton");
        QTest::mouseClick(download, Qt::LeftButton);
        QTRY_COMPARE(m_events.last(), QString("gallery:instagram_photos|Instagram|a,b|m.mp3"));
    }

    void staleAnswersAreDropped()
    {
        // A newer inspection started while this one waited.
        pipeline.replies = {R"({"status":"ERROR","message":"a"})"};
        // The hook runs once the call is recorded and before its reply is used, so request 1 is
        // already stale when the answer comes back.
        pipeline.beforeReply = [this](const ScriptedPipeline::Call &) { m_currentRequest = 2; };
        inspect(1);
        QCOMPARE(opened(), QString("nothing"));
        // The starting status is the only event. A stale request may not even report its end,
        // since that would switch off the loading state of the newer one.
        QCOMPARE(m_events, QStringList{"status:1:جاري تحليل الرابط...:0"});
        // The reply is a failure that would normally start a heal; being stale must stop that as
        // well.
        QCOMPARE(pipeline.healCount, 0);
    }

    // The same rule one step later: the request goes stale during the retry, whose good reply must
    // then open nothing.
    void staleAfterTheHeal()
    {
        pipeline.replies = {R"({"status":"ERROR","message":"a"})", R"({"title":"x"})"};
        pipeline.healAnswers = {true};
        pipeline.beforeReply = [this](const ScriptedPipeline::Call &) {
            // The call in progress is already in the list, so a size of 1 means the first
            // inspection, which has to stay current for the heal to happen.
            if (pipeline.calls.size() == 1)
                return;
            m_currentRequest = 2;
        };
        inspect(1);
        QCOMPARE(opened(), QString("nothing"));
        // Two inspections prove that the retry was really sent and its answer dropped, not that
        // the flow stopped early.
        QCOMPARE(pipeline.count("getVideoInfo"), 2);
    }

    void closedPageGetsNothing()
    {
        pipeline.replies = {R"({"status":"ERROR","message":"a"})"};
        // The page dies while the inspection is suspended, so nothing after that point may use it
        // or open a dialog on it.
        pipeline.beforeReply = [this](const ScriptedPipeline::Call &) { delete m_ui->page; };
        inspect();
        QVERIFY(m_ui->nav->routes().isEmpty());
    }

    void bridgeFailureThroughTheEngine()
    {
        // The engine refuses; the bridge answers its error object; the heal cannot help.
        FakeEngineScenario scenario(R"({"actions": {"getVideoInfo": [{"reply": {"ok": false, "error": "Unsupported URL"}}]}})");
        // Takes out the scripted replies so that the call travels through the real bridge to the
        // fake engine. The heal is still answered by the pipeline.
        DownloadService::instance().setInvokerForTesting({});
        pipeline.healAnswers = {false};
        inspect();
        // The engine is shut down before the comparisons, because a failed one returns at once and
        // would leave it running.
        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine());
        QCOMPARE(opened(), QString("تعذر فحص الرابط [failureMessage]"));
        QCOMPARE(pipeline.healCount, 1);
        QCOMPARE(m_events.filter("status:").last(), QString("status:0:Unsupported URL:1"));
    }
};

// The .moc include below has to stay: the Q_OBJECT class is defined in a .cpp file, and its
// meta-object code comes in that way.
VELMO_TEST_MAIN(TestHomeLinkInspector)
#include "tst_home_link_inspector.moc"
