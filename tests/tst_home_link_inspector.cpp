#include "home_link_inspector.h"
#include "test_support.h"

#include <QJsonDocument>

namespace {

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QString kindOf(const HomeLinkInspector::Route &route)
{
    static const char *const names[] = {"failure", "photo post", "sheet", "youtube"};
    return QString::fromLatin1(names[route.index()]);
}

} // namespace

class TestHomeLinkInspector : public QObject
{
    Q_OBJECT

private slots:
    void cancelled_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("status") << R"({"status":"CANCELLED"})" << true;
        QTest::newRow("flag") << R"({"status":"ERROR","cancelled":true})" << true;
        QTest::newRow("flag as text") << R"({"cancelled":"true"})" << false;
        QTest::newRow("other") << R"({"status":"ERROR"})" << false;
    }

    void cancelled()
    {
        QFETCH(QString, reply);
        QFETCH(bool, cancelled);
        QCOMPARE(HomeLinkInspector::isCancelled(parse(reply.toUtf8())), cancelled);
    }

    void routes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("heal");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");

        QTest::newRow("bridge failure")
            << R"({"status":"ERROR","error":"engine missing","title":"رابط وسائط","thumbnail":""})" << true
            << "failure" << "تعذر فحص الرابط";
        QTest::newRow("engine failure with a title")
            << R"({"status":"ERROR","message":"m","title":"Clip"})" << true << "failure" << "Clip";
        QTest::newRow("private post")
            << R"({"status":"ERROR","error_code":"PRIVATE_OR_UNAVAILABLE","message":"private","platform":"Instagram"})"
            << false << "failure" << "منشور خاص أو غير متاح";
        QTest::newRow("youtube without formats")
            << R"({"is_youtube":true,"error":"Sign in to confirm","formats":[]})" << true << "failure"
            << "تعذر فحص الرابط";
        QTest::newRow("youtube error with formats")
            << R"({"is_youtube":true,"status":"ERROR","error":"x","formats":[{"format_id":"18"}]})" << false
            << "youtube" << "فيديو يوتيوب";
        QTest::newRow("youtube status error, no error text")
            << R"({"is_youtube":true,"status":"ERROR"})" << false << "youtube" << "فيديو يوتيوب";
        QTest::newRow("youtube") << R"({"is_youtube":true,"title":"Talk","formats":[{"format_id":"22"}]})" << false
                                 << "youtube" << "Talk";
        QTest::newRow("tiktok slideshow")
            << R"({"is_tiktok_slideshow":true,"images":["a","b"],"music_url":"m.mp3","title":"Post"})" << false
            << "photo post" << "Post";
        QTest::newRow("slideshow without images")
            << R"({"is_tiktok_slideshow":true,"images":[],"title":"T"})" << false << "sheet" << "T";
        QTest::newRow("slideshow without images on youtube")
            << R"({"is_tiktok_slideshow":true,"is_youtube":true,"title":"T"})" << false << "youtube" << "T";
        QTest::newRow("blank title") << R"({"is_instagram_gallery":true,"images":["a"],"title":"  "})" << false
                                     << "photo post" << "instagram_photos";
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
        const QString routed = std::visit([](const auto &r) { return r.title; }, route);
        QCOMPARE(routed, title);
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("error first") << R"({"status":"ERROR","error":" e ","message":"m","platform":"TikTok"})"
                                     << " e " << "TikTok" << false;
        QTest::newRow("blank error") << R"({"status":"ERROR","error":"  ","message":"m"})" << "m" << "" << false;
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
        const auto notice = std::get<HomeLinkInspector::FailureNotice>(HomeLinkInspector::route(parse(reply.toUtf8())));
        QCOMPARE(notice.message, message);
        QCOMPARE(notice.subtitle, subtitle);
        QCOMPARE(notice.isPrivate, isPrivate);
    }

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
        QJsonObject info{{flag, true}, {"images", QJsonArray{"https://i/1.jpg", 2}}, {"music_url", "https://cdn/m.mp3"}};
        const auto post = std::get<HomeLinkInspector::PhotoPost>(HomeLinkInspector::route(info));
        QCOMPARE(post.platform, platform);
        QCOMPARE(post.musicUrl, music);
        QCOMPARE(post.images, QStringList({"https://i/1.jpg", "2"}));
    }

    void photoPostKindsKeepTheirOrder()
    {
        const QJsonObject info{{"is_x_gallery", true}, {"is_tiktok_slideshow", true}, {"images", QJsonArray{"a"}}};
        QCOMPARE(std::get<HomeLinkInspector::PhotoPost>(HomeLinkInspector::route(info)).platform, QString("TikTok"));
    }

    void sheetDetails()
    {
        const QJsonObject info{{"thumbnail", "https://t/p.jpg"}, {"platform", "Facebook"}, {"duration", 59.9},
                               {"file_size", "3 MB"}, {"is_image", true}};
        const auto sheet = std::get<HomeLinkInspector::Confirmation>(HomeLinkInspector::route(info));
        QCOMPARE(sheet.thumbnailUrl, std::optional<QString>("https://t/p.jpg"));
        QCOMPARE(sheet.options.platformName, std::optional<QString>("Facebook"));
        QCOMPARE(sheet.options.durationSeconds, std::optional<qint64>(59));
        QCOMPARE(sheet.options.fileSize, std::optional<QString>("3 MB"));
        QVERIFY(sheet.options.isImage);

        const auto bare = std::get<HomeLinkInspector::Confirmation>(HomeLinkInspector::route({}));
        QCOMPARE(bare.thumbnailUrl, std::nullopt);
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
        QCOMPARE(data.durationSeconds, 212);
        QCOMPARE(data.formats.size(), 1);
        QCOMPARE(data.formats[0].toObject().value("label").toString(), QString("360p"));
        QCOMPARE(std::get<YouTubeInspectionData>(HomeLinkInspector::route(parse(R"({"is_youtube":true})"))).formats,
                 QJsonArray());
    }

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
};

VELMO_TEST_MAIN(TestHomeLinkInspector)
#include "tst_home_link_inspector.moc"
