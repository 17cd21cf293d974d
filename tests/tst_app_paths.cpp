/*
 * Checks how the application's folders are chosen when some platform folders are absent, and how
 * the downloads root and its per-kind subfolders follow from them. Apart from one test that runs
 * the real init under a redirected home, the tests inject four optional paths through initWith, in
 * the order documents, support, temporary and downloads. They then wait for the asynchronous
 * getters or call the Sync ones directly. AppPaths keeps its choice in static state shared by the
 * tests, so it is reset before each of them.
 */
#include "platform/app_paths.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>

class TestAppPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only joins the name to the temporary directory and creates nothing, so a folder found there
    // later was made by AppPaths or by an explicit mkpath.
    QString sub(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this before each test function, so no test starts from the paths injected by
    // the one before it.
    void init() { AppPaths::resetForTesting(); }

    void documentsFallBackToAppData()
    {
        AppPaths::initWith({std::nullopt, sub("support"), sub("tmp"), sub("dl")});
        QCOMPARE(QCoro::waitFor(AppPaths::getDocumentsDir()), sub("support"));
        // The getter must also have created the folder, since sub() does not.
        QVERIFY(QFileInfo(sub("support")).isDir());
    }

    void bothMissingUseTemporaryVelmoMedia()
    {
        AppPaths::initWith({std::nullopt, std::nullopt, sub("tmp"), sub("dl")});
        // The expected folder lies under the system's temporary path, not under the injected
        // sub("tmp"), and both getters must agree on it.
        const QString expected = QDir(QDir::tempPath()).filePath("velmo_media");
        QCOMPARE(QCoro::waitFor(AppPaths::getAppDataDir()), expected);
        QCOMPARE(QCoro::waitFor(AppPaths::getDocumentsDir()), expected);
    }

    void appSupportFallsBackToDocuments()
    {
        AppPaths::initWith({sub("docs"), std::nullopt, sub("tmp"), sub("dl")});
        QCOMPARE(QCoro::waitFor(AppPaths::getAppDataDir()), sub("docs"));
    }

    void thumbnailsAndUpdateTemp()
    {
        // With a temporary folder given, thumbnails get a subfolder of it while the update folder
        // is the temporary folder itself.
        AppPaths::initWith({sub("docs"), sub("support"), sub("tmp"), sub("dl")});
        QCOMPARE(QCoro::waitFor(AppPaths::getThumbnailsCacheDir()), QDir(sub("tmp")).filePath("velmo_thumbnails"));
        QCOMPARE(QCoro::waitFor(AppPaths::getUpdateTempDir()), sub("tmp"));
        // Asking again changes nothing, for this folder or the thumbnails built on it.
        QCOMPARE(QCoro::waitFor(AppPaths::getUpdateTempDir()), sub("tmp"));
        QCOMPARE(QCoro::waitFor(AppPaths::getThumbnailsCacheDir()), QDir(sub("tmp")).filePath("velmo_thumbnails"));
        AppPaths::resetForTesting();
        // Without a temporary entry, support takes its place for both folders.
        AppPaths::initWith({sub("docs"), sub("support"), std::nullopt, sub("dl")});
        QCOMPARE(QCoro::waitFor(AppPaths::getThumbnailsCacheDir()), QDir(sub("support")).filePath("velmo_thumbnails"));
        QCOMPARE(QCoro::waitFor(AppPaths::getUpdateTempDir()), sub("support"));
    }

    // Thumbnails and update packages lie in the user's own cache folder,
    // owner-only, never in the temporary folder all users share.
    void cacheFoldersAreTheUsersOwn()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("HOME", home.path().toUtf8());
        // On Linux, Qt prefers XDG_CACHE_HOME to the .cache folder under HOME, so it has to be
        // unset for the redirected home to take effect.
        qunsetenv("XDG_CACHE_HOME");
        QCoro::waitFor(AppPaths::init());
        const QString thumbnails = QCoro::waitFor(AppPaths::getThumbnailsCacheDir());
        const QString updates = QCoro::waitFor(AppPaths::getUpdateTempDir());
        // The environment is restored before the first check, because a failing QVERIFY returns at
        // once and would leave later tests with the temporary home.
        qputenv("HOME", oldHome);
        if (!oldCache.isEmpty())
            qputenv("XDG_CACHE_HOME", oldCache);

        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (const QString &folder : {thumbnails, updates}) {
            QVERIFY2(folder.startsWith(home.path() + "/.cache/"), qPrintable(folder));
            QVERIFY(!folder.startsWith(QDir::tempPath() + "/velmo"));
            // QFile reports the owner's rights twice (as user and as owner).
            QCOMPARE(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                    QFileDevice::ExeUser),
                     ownerOnly);
        }
        QCOMPARE(QFileInfo(thumbnails).dir().absolutePath(), updates);
    }

    void customRootOverridesAndBlanksClear()
    {
        AppPaths::initWith({sub("docs"), sub("support"), sub("tmp"), sub("dl")});
        // Surrounding blanks are trimmed from a custom root.
        AppPaths::setCustomDownloadsRoot(QStringLiteral("  %1  ").arg(sub("custom")));
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), sub("custom"));
        AppPaths::setCustomDownloadsRoot(QStringLiteral("   "));
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), sub("dl"));
        // The custom root is set again so that the following nullopt has something to clear.
        AppPaths::setCustomDownloadsRoot(sub("custom"));
        AppPaths::setCustomDownloadsRoot(std::nullopt);
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), sub("dl"));
    }

    void fallbackRootFromEnvironment()
    {
        const QByteArray home = qgetenv("HOME");
        // With no downloads entry and no HOME, the root becomes Downloads under the current
        // directory. This expects USERPROFILE to be unset beforehand.
        qunsetenv("HOME");
        AppPaths::initWith({sub("docs"), sub("support"), sub("tmp"), std::nullopt});
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), QDir(QDir::currentPath()).filePath("Downloads"));
        qputenv("USERPROFILE", sub("profile").toUtf8());
        QCOMPARE(AppPaths::_fallbackDesktopDownloadsRoot(), QDir(sub("profile")).filePath("Downloads"));
        // USERPROFILE is removed before HOME returns, so the last check depends on HOME alone.
        qunsetenv("USERPROFILE");
        qputenv("HOME", home);
        QCOMPARE(AppPaths::_fallbackDesktopDownloadsRoot(), QDir(QString::fromUtf8(home)).filePath("Downloads"));
    }

    void kindFolders()
    {
        AppPaths::initWith({sub("docs"), sub("support"), sub("tmp"), sub("kinds")});
        const QString video = QDir(sub("kinds")).filePath("VideoDownloader");
        // Passing false returns the path without creating it. This must come before the call
        // without an argument, which creates the same folder.
        QCOMPARE(AppPaths::getVideoDownloadDirSync(false), video);
        QVERIFY(!QFileInfo::exists(video));
        QCOMPARE(AppPaths::getTelegramDownloadDirSync(), QDir(sub("kinds")).filePath("TelegramDownloader"));
        QVERIFY(!QFileInfo::exists(AppPaths::getTelegramDownloadDirSync()));
        QCOMPARE(AppPaths::getVideoDownloadDirSync(), video);
        QVERIFY(QFileInfo(video).isDir());
        QCOMPARE(AppPaths::getAudioDownloadDirSync(), QDir(sub("kinds")).filePath("AudioDownloader"));

        const QStringList search = QCoro::waitFor(AppPaths::getPartSearchDirs());
        // The order counts: first the video folder's .temp, then the video folder, then the root's
        // .temp, and the root last.
        QCOMPARE(search, (QStringList{QDir(video).filePath(".temp"), video, QDir(sub("kinds")).filePath(".temp"),
                                      sub("kinds")}));
    }

    void uncreatableKindFolderGivesRoot()
    {
        // The parent has to exist first, because opening a QFile for writing does not create
        // missing directories.
        QDir().mkpath(sub("blocked"));
        QFile file(QDir(sub("blocked")).filePath("AudioDownloader"));
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder belongs
        file.close();
        AppPaths::initWith({sub("docs"), sub("support"), sub("tmp"), sub("blocked")});
        QCOMPARE(AppPaths::getAudioDownloadDirSync(), sub("blocked"));
    }
};

VELMO_TEST_MAIN(TestAppPaths)
#include "tst_app_paths.moc"
