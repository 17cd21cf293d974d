// The Telegram page end to end: the engine stand-in with real Telethon (its
// server a refused local port), then with Telethon's client replaced at the
// engine interpreter's start by the scripted account of
// tests/fakes/scripted_telegram (put first on PYTHONPATH by this test only).

#include "telegram_page_fixture.h"

#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "telegram/telegram_auth_view.h"
#include "telegram/telegram_dialogs_view.h"
#include "telegram/telegram_media_gallery.h"
#include "telegram/telegram_view_parts.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <sys/stat.h>

namespace {

// The log search at the end of wholeRoad() looks for these texts, so they must be unusual enough
// not to turn up in a log by chance.
const QString kPhone = QStringLiteral("+963987650123");
const QString kCode = QStringLiteral("918273");
const QString kPassword = QStringLiteral("pw-Zq81-page");
// This is -(2^53 + 1); a trip through a double would turn it into -9007199254740992, the id of
// another chat.
constexpr qint64 kChatId = -9007199254740993; // not exact as a double

// A local static is built at the first call, so the message handler can append whenever it is
// first used.
QStringList &appLog()
{
    static QStringList lines;
    return lines;
}

// Keeps messages of every type, debug included, so the search for secrets sees all that Qt's
// logging is given.
void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    appLog().append(message);
}

// Port 0 lets the system pick a free port. The number is read while the probe still listens; the
// probe closes when it goes out of scope, and later connections are refused.
int refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // nothing listens once it closes
}

// The mask drops the file type bits and keeps the permissions, so a folder gives 0755 and not
// 040755. A failed stat gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// All tests share one temporary folder and one engine wrapper, set up before the first of them;
// each builds its own page fixture and settings.
class TestTelegramEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path of the file, not its text.
    QString m_stderr;
    // A member, so that the variable stays set after useEngine() returns and for all tests.
    std::unique_ptr<TestSupport::ScopedEnv> m_engine;

    // The engine stand-in, with its standard error kept in a file.
    void useEngine()
    {
        m_stderr = m_dir.filePath("engine-stderr.txt");
        const QString wrapper = m_dir.filePath("engine.sh");
        const QString engine = QDir(TestSupport::sourceDir()).filePath("desktop_engine/velmo_engine");
        // exec makes the engine take the place of the shell, so signals and the exit status are
        // the engine's own. "$@" passes the arguments on unsplit, and >> lets several engine
        // starts add to one file.
        QVERIFY(TestSupport::writeShellScript(
            wrapper, "exec '" + engine.toUtf8() + "' \"$@\" 2>>'" + m_stderr.toUtf8() + "'\n"));
        m_engine = std::make_unique<TestSupport::ScopedEnv>("VELMO_ENGINE_EXE", wrapper.toUtf8());
    }

    static QString sessionDir() { return QDir(AppPaths::appDataDirSync()).filePath("telegram"); }

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase() once before the other tests, so the handler is in place
        // before any page exists.
        qInstallMessageHandler(collectLog);
        useEngine();
    }

    void unreachableTelegram()
    {
        // Both settings are given, so the failure shown must come from the connection and not from
        // a missing setting.
        TestSupport::ScopedEnv id("VELMO_TG_API_ID", QByteArray("12345"));
        TestSupport::ScopedEnv hash("VELMO_TG_API_HASH", QByteArray("0123456789abcdef"));
        TestSupport::ScopedEnv server("VELMO_TG_TEST_SERVER", "127.0.0.1:" + QByteArray::number(refusedPort()));
        const QString unreachable = QStringLiteral("تعذر الاتصال بخوادم تيليجرام");

        // The session folder is there already, open to all.
        TelegramPageFixture f({760, 860}, nullptr, [] {
            QVERIFY(QDir().mkpath(sessionDir()));
            QVERIFY(QFile::setPermissions(sessionDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                           | QFile::ExeOther));
            // Confirms the open mode first; otherwise the 0700 further down could hold without
            // anything having been tightened.
            QCOMPARE(modeOf(sessionDir()), 0755);
        });
        TelegramAuthView *auth = f.page->authView();
        QVERIFY(f.waitFor([&] { return f.page->shownView() == auth; }, 60000));
        // Only the beginning is compared, because the message may go on with details.
        QVERIFY2(auth->shownMessage().startsWith(unreachable), qPrintable(auth->shownMessage()));

        auth->phoneField()->setText("987650123");
        TelegramPageFixture::tap(auth->sendCodeButton());
        QVERIFY(f.waitFor([&] { return f.page->shownView() == auth && !auth->shownMessage().isEmpty(); }, 60000));
        QVERIFY(auth->shownMessage().startsWith(unreachable));
        QCOMPARE(auth->step(), 0);
        // Folder and session file must end up open to their owner alone, even though the folder
        // was there before with wider rights.
        QCOMPARE(modeOf(sessionDir()), 0700);
        QCOMPARE(modeOf(QDir(sessionDir()).filePath("velmo.session")), 0600);
    }

    void missingSettingsAreNamed()
    {
        // nullopt removes the variable, which is not the same as setting it to an empty text.
        TestSupport::ScopedEnv id("VELMO_TG_API_ID", std::nullopt);
        TestSupport::ScopedEnv hash("VELMO_TG_API_HASH", std::nullopt);
        TelegramPageFixture f;
        QVERIFY(f.waitFor([&] { return f.page->shownView() == f.page->authView(); }, 60000));
        const QString message = f.page->authView()->shownMessage();
        QVERIFY2(message.contains("VELMO_TG_API_ID") && message.contains("VELMO_TG_API_HASH"), qPrintable(message));
    }

    // Signs in by phone, code and password, opens a chat, downloads a file and signs out; then
    // both logs are searched for what was typed.
    void wholeRoad()
    {
        QImage thumb(160, 100, QImage::Format_RGB32);
        thumb.fill(QColor(0x22, 0x9e, 0xd9));
        const QString thumbPath = m_dir.filePath("thumb.jpg");
        QVERIFY(thumb.save(thumbPath));
        // JSON keys are texts, so the messages are filed under the chat id printed with all its
        // digits. Only the video has a thumbnail, which the gallery checks below rely on.
        const QJsonObject script{
            {"phone", kPhone}, {"code", kCode}, {"password", kPassword}, {"phone_code_hash", "hash-page"},
            {"me", QJsonObject{{"first_name", "سارة"}}},
            {"dialogs", QJsonArray{QJsonObject{{"id", kChatId}, {"title", "قناة الدروس"}, {"kind", "channel"},
                                               {"noforwards", true}, {"username", "lessons"}},
                                   QJsonObject{{"id", qint64(-1001234567890)}, {"title", "Friends"}, {"kind", "group"}}}},
            {"messages", QJsonObject{{QString::number(kChatId),
                                      QJsonArray{QJsonObject{{"id", 12}, {"kind", "video"}, {"file_name", "lesson 1.mp4"},
                                                             {"size", 4096}, {"mime", "video/mp4"}, {"thumb", thumbPath}},
                                                 QJsonObject{{"id", 11}, {"kind", "doc"}, {"file_name", "notes.pdf"},
                                                             {"size", 3000}, {"mime", "application/pdf"}}}}}}};
        const QString scriptPath = m_dir.filePath("script.json");
        QFile file(scriptPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(script).toJson());
        // Closing writes out what is still buffered, before an engine can read the script.
        file.close();
        const QString scripted = QDir(TestSupport::sourceDir()).filePath("tests/fakes/scripted_telegram");
        // A process receives its environment when it starts, so these are set before the fixture
        // is made.
        TestSupport::ScopedEnv path("PYTHONPATH", scripted.toUtf8());
        TestSupport::ScopedEnv scriptEnv("VELMO_TG_SCRIPT", scriptPath.toUtf8());
        TestSupport::ScopedEnv id("VELMO_TG_API_ID", QByteArray("12345"));
        TestSupport::ScopedEnv hash("VELMO_TG_API_HASH", QByteArray("0123456789abcdef"));
        // Both logs start empty, so the search at the end covers this run only.
        appLog().clear();
        QFile::remove(m_stderr);

        TelegramPageFixture f;
        TelegramAuthView *auth = f.page->authView();
        QVERIFY(f.waitFor([&] { return f.page->shownView() == auth; }, 60000));
        // Not being signed in is no error: the view comes up without a message.
        QCOMPARE(auth->shownMessage(), QString());
        // Typed with its leading zero, which has to go for the number to become kPhone,
        // +963987650123.
        QTest::keyClicks(auth->phoneField()->lineEdit(), "0987650123");
        TelegramPageFixture::tap(auth->sendCodeButton());
        // Waits for the step and for the end of loading, so typing starts on an idle page.
        QVERIFY(f.waitFor([&] { return auth->step() == 1 && !f.page->state().isLoading; }));
        QTest::keyClicks(auth->codeField()->lineEdit(), kCode);
        TelegramPageFixture::tap(auth->confirmCodeButton());
        QVERIFY(f.waitFor([&] { return auth->step() == 2 && !f.page->state().isLoading; }));
        QTest::keyClicks(auth->passwordField()->lineEdit(), kPassword);
        TelegramPageFixture::tap(auth->confirmPasswordButton());

        TelegramDialogsView *chats = f.page->dialogsView();
        QVERIFY(f.waitFor([&] { return chats->list()->cellAt(1) != nullptr && !f.page->state().isLoading; }));
        QCOMPARE(chats->greetingText(), QStringLiteral("أهلاً سارة"));
        QVERIFY(chats->protectedPill());
        TelegramPageFixture::tap(chats->list()->cellAt(0));
        TelegramMediaGallery *gallery = f.page->gallery();
        // The script has two messages, so a second tile means that the whole list is there.
        QVERIFY(f.waitFor([&] { return gallery->tileAt(1) != nullptr && !f.page->state().isLoadingMedia; }));
        TelegramMediaTile *video = gallery->tileAt(0);
        QVERIFY(video->preview()->showsThumbnail() && video->preview()->showsPlayMark());
        QVERIFY(!gallery->tileAt(1)->preview()->showsThumbnail());
        QVERIFY(gallery->showsDirectDownloadMark());
        QVERIFY(f.saveScreenshot("telegram_end_to_end_gallery"));

        TelegramPageFixture::tap(video->downloadButton());
        // U+2068 and U+2069 isolate the Latin file name, so it does not upset the order of the
        // right-to-left text around it.
        const QString done = QStringLiteral("تم تنزيل \u2068lesson 1.mp4\u2069 بنجاح في مجلد TelegramDownloader");
        QVERIFY(f.waitFor([&] { return f.toasts().contains(done); }, 60000));
        const QString target = QDir(AppPaths::getBaseDownloadsRootSync()).filePath("TelegramDownloader/lesson 1.mp4");
        // The size is the one given for message 12 in the script.
        QCOMPARE(QFileInfo(target).size(), 4096);
        const QJsonArray history = QJsonDocument::fromJson(
            readAll(QDir(AppPaths::appDataDirSync()).filePath("desktop_history.json"))).array();
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.at(0).toObject().value("path").toString(), target);
        QCOMPARE(f.counted.size(), 1);
        // The link is made from the chat's username, not from its numeric id.
        QCOMPARE(f.counted.at(0).link, QStringLiteral("https://t.me/lessons"));

        // The sign-out action is on the chats view, so the gallery has to be left first.
        TelegramPageFixture::tap(gallery->backAction());
        TelegramPageFixture::tap(chats->logoutAction());
        QVERIFY(f.waitFor([&] { return f.page->shownView() == auth && !f.page->state().isLoading; }, 60000));
        // Signing out has to remove the session and the thumbnails from the disk, not just change
        // the view.
        QVERIFY(!QFileInfo::exists(QDir(sessionDir()).filePath("velmo.session")));
        QVERIFY(!QFileInfo::exists(QDir(sessionDir()).filePath("thumbs")));

        QCoro::waitFor(PlatformBridge::instance().disposeDesktopEngine()); // its standard error is complete
        const QByteArray engineLog = readAll(m_stderr);
        const QString log = appLog().join('\n');
        // The number is searched for in two forms: a log that held it without the country code
        // would not match kPhone.
        for (const QString &secret : {kPhone, QStringLiteral("987650123"), kCode, kPassword}) {
            QVERIFY2(!engineLog.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        }
    }
};

VELMO_TEST_MAIN(TestTelegramEndToEnd)
#include "tst_telegram_end_to_end.moc"
