/*
 * Checks how saved links are parsed, changed and stored. The service keeps its list twice, as
 * saved_links.json in the documents folder and as a text in the preferences, called the bridge
 * copy here. Some tests plant one or both copies and look at what gets loaded; others change the
 * list through the service and then compare both copies with the published one. The services are
 * singletons, so init() gives each test a new folder and resets them but does not load the list,
 * leaving the moment of loading to the test.
 */
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/saved_links_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

class TestSavedLinksService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Resetting clears these objects in place, so the references stay good across restart().
    SavedLinksService &service = SavedLinksService::instance();
    DesktopStorageService &store = DesktopStorageService::instance();

    QString filePath() const { return QDir(m_dir->filePath("docs")).filePath("saved_links.json"); }

    // Creates the folder first, since nothing may have been stored yet, and replaces earlier
    // content. The data is on disk on return because the file closes at the end of the scope. A
    // failed QVERIFY leaves only this helper, not the calling test.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(m_dir->filePath("docs"));
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A missing file and an empty one both read as an empty array.
    QByteArray fileText() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString bridgeText() { return store.prefs().value("saved_links_list").toString(); }

    void setBridgeText(const QString &text) { store.apply({{"saved_links_list", QJsonValue(text)}}); }

    // A fresh process over the same folders: nothing loaded yet.
    void restart()
    {
        // The folders are set before the resets, so that whatever is loaded next comes from this
        // test's own directory.
        TestSupport::useAppFolders(m_dir->path());
        store.resetForTesting();
        service.resetForTesting();
    }

    // Both stored copies hold the same text, and it is the published list.
    void verifyCopiesAgree()
    {
        // Compared as text first, so even a difference in formatting or key order between the
        // copies fails.
        QCOMPARE(QString::fromUtf8(fileText()), bridgeText());
        const QJsonArray stored = QJsonDocument::fromJson(fileText()).array();
        // Equal sizes are settled before the loop, which indexes both lists with the same counter.
        QCOMPARE(stored.size(), service.links().size());
        for (qsizetype i = 0; i < stored.size(); ++i)
            QCOMPARE(SavedLinkItem::fromJson(stored[i].toObject()), service.links()[i]);
    }

    // A complete record, so loading it needs none of the defaults that fromJson() fills in.
    static QJsonObject entry(const QString &id, const QString &title, const QString &url)
    {
        return {{"id", id}, {"title", title}, {"url", url}, {"platform", "Web"}, {"date", "2025-01-01 10:00"},
                {"notes", ""}};
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        restart();
    }

    void cleanExtractUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("words around a link")
            << "شاهد هذا https://youtu.be/abc?t=3 رائع جداً" << "https://youtu.be/abc?t=3";
        // The link starts right after "look:" with no space before it, and the tab ends it.
        QTest::newRow("http in the middle") << "look:http://a.b/c\tnext" << "http://a.b/c";
        QTest::newRow("ends at <") << "<a>https://x.com/p<b>" << "https://x.com/p";
        QTest::newRow("ends at quote") << "href=\"https://x.com/q\" more" << "https://x.com/q";
        QTest::newRow("ends at no-break space") << QString("https://x.com/r") + QChar(0x00A0) + "tail"
                                                << "https://x.com/r";
        QTest::newRow("first of two") << "https://a.com/1 https://b.com/2" << "https://a.com/1";
        // Without an http scheme there is nothing to extract, so the whole text comes back with
        // its outer spaces removed.
        QTest::newRow("bare host trimmed") << "  www.youtube.com/watch  " << "www.youtube.com/watch";
        // The scheme is looked for in lower case only, so this too takes the path for texts
        // without a link.
        QTest::newRow("capital scheme") << " HTTPS://EXAMPLE.COM " << "HTTPS://EXAMPLE.COM";
        // Spaces alone give an empty address, which addLink() treats as nothing to add.
        QTest::newRow("empty") << "   " << "";
    }

    void cleanExtractUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SavedLinkItem::cleanExtractUrl(text), expected);
    }

    void detectPlatform_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // The capitals in the host show that matching ignores case.
        QTest::newRow("youtube") << "https://www.YouTube.com/watch?v=1" << "YouTube";
        QTest::newRow("youtu.be") << "https://youtu.be/1" << "YouTube";
        QTest::newRow("tiktok") << "https://vm.tiktok.com/1" << "TikTok";
        QTest::newRow("douyin") << "https://www.douyin.com/video/1" << "TikTok";
        QTest::newRow("instagram") << "https://instagram.com/p/1" << "Instagram";
        QTest::newRow("instagr.am") << "https://instagr.am/p/1" << "Instagram";
        QTest::newRow("facebook") << "https://m.facebook.com/v/1" << "Facebook";
        QTest::newRow("fb.watch") << "https://fb.watch/1" << "Facebook";
        QTest::newRow("fb.gg") << "https://fb.gg/1" << "Facebook";
        QTest::newRow("twitter") << "https://twitter.com/a/status/1" << "X (Twitter)";
        QTest::newRow("x") << "https://x.com/a/status/1" << "X (Twitter)";
        // The address is searched for a piece of text and the host is not compared as a whole:
        // "dropbox.com" ends in "x.com".
        QTest::newRow("ends like x") << "https://dropbox.com/s/1" << "X (Twitter)";
        QTest::newRow("snapchat") << "https://www.snapchat.com/spotlight/1" << "Snapchat";
        QTest::newRow("pinterest") << "https://pinterest.co.uk/pin/1" << "Pinterest";
        QTest::newRow("pin.it") << "https://pin.it/1" << "Pinterest";
        QTest::newRow("pinimg") << "https://i.pinimg.com/1.jpg" << "Pinterest";
        // The search covers the query as well, so a platform named only there still counts.
        QTest::newRow("in the query") << "https://example.org/?u=youtube.com" << "YouTube";
        // Both names occur and TikTok comes first in the address, yet YouTube wins: the order of
        // the platform rules decides, not the position in the text.
        QTest::newRow("first row wins") << "https://tiktok.com/?r=youtube.com" << "YouTube";
        QTest::newRow("other site") << "https://vimeo.com/1" << "Web";
    }

    void detectPlatform()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(SavedLinkItem::detectPlatform(url), expected);
    }

    void fromJsonDefaults()
    {
        // Title, platform, date and id are missing, and the notes are a number. The address is
        // extracted from its sentence, the platform is derived from it, and the 7 becomes the text
        // "7".
        const SavedLinkItem item = SavedLinkItem::fromJson({{"url", " see https://youtu.be/z now"}, {"notes", 7}});
        QCOMPARE(item.title, QString("رابط محفوظ"));
        QCOMPARE(item.url, QString("https://youtu.be/z"));
        QCOMPARE(item.platform, QString("YouTube"));
        QCOMPARE(item.date, QString());
        QCOMPARE(item.notes, QString("7"));
        QVERIFY(!item.id.isEmpty());
        // The default title stands in only for a missing one; a title stored as empty stays empty.
        QCOMPARE(SavedLinkItem::fromJson({{"title", ""}}).title, QString());
    }

    void addEditDelete()
    {
        QCoro::waitFor(service.init());
        QSignalSpy changed(&service.linksNotifier, &ObservableBase::changed);

        // With no title given, one is made from the platform and the list size after adding, hence
        // "(1)" for the first link.
        QCoro::waitFor(service.addLink(std::nullopt, "حمّل https://www.tiktok.com/@a/video/1 لاحقاً"));
        QCOMPARE(service.links().size(), 1);
        const SavedLinkItem first = service.links()[0];
        QCOMPARE(first.title, QString("رابط TikTok (1)"));
        QCOMPARE(first.url, QString("https://www.tiktok.com/@a/video/1"));
        QCOMPARE(first.platform, QString("TikTok"));
        QCOMPARE(first.notes, QString());
        QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$").match(first.date).hasMatch());
        verifyCopiesAgree();

        QCoro::waitFor(service.addLink("  My clip  ", "https://youtu.be/2"));
        QCoro::waitFor(service.addLink("", "https://vimeo.com/3"));
        // An empty title is handled like a missing one when adding. Two links were there already,
        // so this is number 3, although it is the first from "Web".
        QCOMPARE(service.links()[0].title, QString("رابط Web (3)"));
        QCOMPARE(service.links()[1].title, QString("My clip"));
        QVERIFY(service.links()[0].id != service.links()[1].id); // added within the same millisecond
        verifyCopiesAgree();

        // The same link again: one entry, at the top, new id; numbered after the duplicate is gone.
        QCoro::waitFor(service.addLink(std::nullopt, "https://www.tiktok.com/@a/video/1"));
        QCOMPARE(service.links().size(), 3);
        QCOMPARE(service.links()[0].url, first.url);
        QCOMPARE(service.links()[0].title, QString("رابط TikTok (3)"));
        QVERIFY(service.links()[0].id != first.id);
        verifyCopiesAgree();

        // An empty link changes nothing.
        const int before = changed.count();
        QCoro::waitFor(service.addLink("t", "   "));
        QCOMPARE(changed.count(), before);

        // After the re-added TikTok link took the top, index 1 is the vimeo link.
        const QString renamed = service.links()[1].id;
        QCoro::waitFor(service.updateLink(renamed, ""));
        // Unlike adding, renaming to an empty title is taken literally and no numbered title is
        // made.
        QCOMPARE(service.links()[1].title, QString());
        QCOMPARE(service.links()[1].url, QString("https://vimeo.com/3"));
        verifyCopiesAgree();

        QCoro::waitFor(service.updateLink("no such id", "x"));
        // Only the rename was published; an update for an unknown id stays silent.
        QCOMPARE(changed.count(), before + 1);

        QCoro::waitFor(service.removeLink(renamed));
        QCOMPARE(service.links().size(), 2);
        verifyCopiesAgree();

        // Removing an unknown id still publishes and rewrites both copies.
        QFile::remove(filePath());
        QCoro::waitFor(service.removeLink("no such id"));
        QCOMPARE(changed.count(), before + 3);
        verifyCopiesAgree();

        // Everything survives a restart.
        const SavedLinkList saved = service.links();
        // Dropping the loaded state forces init() to rebuild the list from what was stored.
        restart();
        QCoro::waitFor(service.init());
        QCOMPARE(service.links(), saved);
    }

    void loadOrder_data()
    {
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expectedTitles");
        const QByteArray fileList =
            QJsonDocument(QJsonArray{entry("1", "from file", "https://a.com")}).toJson();
        const QString bridgeList = QString::fromUtf8(
            QJsonDocument(QJsonArray{entry("2", "from bridge", "https://b.com")}).toJson(QJsonDocument::Compact));
        QTest::newRow("bridge wins") << bridgeList << fileList << QStringList{"from bridge"};
        // An empty list in the preferences does not count as an answer, so the file is still
        // consulted.
        QTest::newRow("empty bridge copy") << "[]" << fileList << QStringList{"from file"};
        QTest::newRow("unreadable bridge copy") << "{nope" << fileList << QStringList{"from file"};
        QTest::newRow("nothing stored") << "[]" << QByteArray() << QStringList{};
        // The number 5 is not an object and is left out; the records on both sides of it are kept
        // in their order.
        QTest::newRow("bad record skipped")
            << "" << QJsonDocument(QJsonArray{entry("1", "one", "https://a.com"), 5, entry("3", "three", "https://c.com")})
                          .toJson()
            << QStringList{"one", "three"};
    }

    void loadOrder()
    {
        QFETCH(QString, bridge);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expectedTitles);
        setBridgeText(bridge);
        // An empty array means no file at all, not a file without content.
        if (!file.isEmpty())
            writeFile(file);
        // Comes after both copies are planted, so that the load starts with nothing in memory.
        restart();
        const SavedLinkList loaded = QCoro::waitFor(service.loadLinks());
        QStringList titles;
        for (const SavedLinkItem &item : loaded)
            titles.append(item.title);
        QCOMPARE(titles, expectedTitles);
        // loadLinks() publishes the same list that it returns.
        QCOMPARE(service.links(), loaded);
    }

    // The three records are read in one go, so ids taken from the clock alone could coincide.
    // Removal works by id: with equal ids, removing the middle link would take its neighbours
    // along.
    void recordsWithoutIdGetDistinctIds()
    {
        const QJsonArray records{QJsonObject{{"url", "https://a.com"}}, QJsonObject{{"url", "https://b.com"}},
                                 QJsonObject{{"url", "https://c.com"}}};
        writeFile(QJsonDocument(records).toJson());
        QCoro::waitFor(service.init());
        QCOMPARE(service.links().size(), 3);
        QCOMPARE(service.links()[0].title, QString("رابط محفوظ"));
        QCoro::waitFor(service.removeLink(service.links()[1].id));
        QCOMPARE(service.links().size(), 2);
        QCOMPARE(service.links()[0].url, QString("https://a.com"));
        QCOMPARE(service.links()[1].url, QString("https://c.com"));
    }

    void corruptFileIsKeptAside()
    {
        // Breaks off inside the first record, so it cannot be parsed as JSON.
        writeFile("[{\"id\": \"1\", broken");
        QCoro::waitFor(service.init());
        QVERIFY(service.links().isEmpty());
        // Adding a link writes saved_links.json again, which would destroy the unreadable text if
        // it had not been set aside under another name.
        QCoro::waitFor(service.addLink("first", "https://a.com"));
        const QStringList copies = QDir(m_dir->filePath("docs")).entryList({"saved_links.json.corrupt-*"});
        QCOMPARE(copies.size(), 1);
        QFile copy(QDir(m_dir->filePath("docs")).filePath(copies[0]));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy holds the original bytes, so whatever can still be recovered by hand is there.
        QCOMPARE(copy.readAll(), QByteArray("[{\"id\": \"1\", broken"));
        verifyCopiesAgree();
    }

    // An add that skipped the load would overwrite the stored link with a list of one. The
    // expected result is both links, the new one on top, and a service that counts as initialized
    // although init() was not called here.
    void addBeforeLoadKeepsStoredLinks()
    {
        writeFile(QJsonDocument(QJsonArray{entry("1", "stored", "https://a.com")}).toJson());
        restart();
        // No init yet: the add waits for the load instead of writing a one-entry list.
        QCoro::waitFor(service.addLink("early", "https://b.com"));
        QCOMPARE(service.links().size(), 2);
        QCOMPARE(service.links()[0].title, QString("early"));
        QCOMPARE(service.links()[1].title, QString("stored"));
        QVERIFY(service.isInitialized());
        verifyCopiesAgree();
    }
};

VELMO_TEST_MAIN(TestSavedLinksService)
#include "tst_saved_links_service.moc"
