/*
 * Drives the update installer through the same named bridge call the application uses and compares
 * the returned map with the calls recorded by a fake shell. The package's file name decides the
 * path taken: installers and other files go to the shell, while a ZIP is first unpacked into a
 * folder named after the version. The tests share one temporary folder, and unpacked folders stay
 * there, so they use different versions to keep out of each other's way.
 */
#include "platform/app_paths.h"
#include "platform/platform_bridge.h"
#include "recording_shell.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

// "installDesktopUpdate": installers started, ZIP packages unpacked under the
// downloads root, other files opened.
class TestDesktopUpdateInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Records each request as a verb and a path, such as "open /a/b", in place of starting
    // anything.
    RecordingShell m_shell;

    QString root() const { return m_dir.filePath("dl"); }

    QVariantMap install(const QString &filePath, const QString &version = QString())
    {
        return QCoro::waitFor(PlatformBridge::instance().invoke(
                                  "installDesktopUpdate", {{"filePath", filePath}, {"version", version}}))
            .toMap();
    }

    // Returns the full path. Subfolders in the name are not created, so the caller must make them
    // first.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    QString makeZip(const QString &name)
    {
        // One entry is deflated and one stored, so both ways of reading an entry are covered. The
        // repeated text unpacks to 700 bytes.
        const QJsonArray entries{
            QJsonObject{{"name", "VelmoMedia/corvanta"}, {"text", "program"}, {"repeat", 100}, {"method", "deflated"}},
            QJsonObject{{"name", "README.txt"}, {"text", "read me"}, {"method", "stored"}}};
        return write(name, TestSupport::makeZipArchive(entries));
    }

private slots:
    void init()
    {
        AppPaths::resetForTesting();
        // Only the paths are set here. A test that needs the downloads root to exist beforehand
        // creates it itself.
        AppPaths::initWith({m_dir.filePath("docs"), m_dir.filePath("support"), m_dir.filePath("tmp"), root()});
        m_shell.calls.clear();
    }

    void refusedPackages()
    {
        QCOMPARE(install(""), (QVariantMap{{"status", "ERROR"}, {"message", "مسار حزمة التحديث فارغ"}}));
        QCOMPARE(install(m_dir.filePath("gone.exe")),
                 (QVariantMap{{"status", "ERROR"}, {"message", "ملف التحديث غير موجود على القرص"}}));
        // Both refusals happen before the shell is asked for anything.
        QVERIFY(m_shell.calls.isEmpty());
    }

    void installerIsLaunched_data()
    {
        QTest::addColumn<QString>("name");
        // The extension is matched without regard to case.
        QTest::newRow("exe in capitals") << "setup.EXE";
        QTest::newRow("msi") << "VelmoMedia.msi";
    }

    void installerIsLaunched()
    {
        QFETCH(QString, name);
        // The same two bytes serve for both rows, so the content plays no part in the choice.
        const QString package = write(name, "MZ");
        QCOMPARE(install(package), (QVariantMap{{"status", "LAUNCHED"}, {"filePath", package}}));
        QCOMPARE(m_shell.calls, QStringList{"open " + package});
    }

    void zipIsUnpackedReplacingAnEarlierFolder()
    {
        const QString target = QDir(root()).filePath("VelmoMedia_Update_v2.1.0_beta");
        // Leaves a folder from an earlier update under the very name this version will get. Its
        // old content must disappear and not mix with the new files.
        QDir().mkpath(target + "/old");
        write("dl/VelmoMedia_Update_v2.1.0_beta/old/stale.txt", "stale");
        const QString package = makeZip("update.zip");

        // The version is trimmed and its inner space becomes an underscore, giving v2.1.0_beta.
        QCOMPARE(install(package, " 2.1.0 beta "),
                 (QVariantMap{{"status", "EXTRACTED"}, {"extractedDir", target}, {"filePath", package}}));
        QVERIFY(!QFileInfo::exists(target + "/old"));
        QFile program(target + "/VelmoMedia/corvanta");
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("program").repeated(100));
        QVERIFY(QFileInfo::exists(target + "/README.txt"));
        // The shell is called once, for the folder and not for the program inside it.
        QCOMPARE(m_shell.calls, QStringList{"open " + target});
    }

    void folderNames_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("folder");
        // A version that is blank after trimming is replaced by the word latest.
        QTest::newRow("empty") << "  " << "VelmoMedia_Update_vlatest";
        // Slashes become underscores while dots stay, so ../2.1/x is a single folder name and
        // cannot lead out of the downloads root.
        QTest::newRow("path characters") << "../2.1/x" << "VelmoMedia_Update_v.._2.1_x";
        // Each of the five Arabic letters turns into one underscore; the hyphen and the digit are
        // kept.
        QTest::newRow("arabic") << "إصدار-3" << "VelmoMedia_Update_v_____-3";
    }

    void folderNames()
    {
        QFETCH(QString, version);
        QFETCH(QString, folder);
        const QVariantMap result = install(makeZip("named.zip"), version);
        QCOMPARE(result.value("extractedDir").toString(), QDir(root()).filePath(folder));
        QVERIFY(QFileInfo(QDir(root()).filePath(folder)).isDir());
    }

    void damagedZipIsAnError()
    {
        // The name alone sends this file to the unpacking step, which then fails. The message is a
        // fixed Arabic prefix followed by details, so only the prefix is compared.
        const QVariantMap result = install(write("broken.zip", "PK not really a zip"), "2.2.0");
        QCOMPARE(result.value("status").toString(), QString("ERROR"));
        QVERIFY2(result.value("message").toString().startsWith("تعذر فك ضغط التحديث: "),
                 qPrintable(result.value("message").toString()));
        QVERIFY(m_shell.calls.isEmpty());
    }

    void symbolicLinkInPlaceOfTheFolderIsNotFollowed()
    {
        const QString elsewhere = m_dir.filePath("elsewhere");
        QDir().mkpath(elsewhere);
        write("elsewhere/keep.txt", "mine");
        // The link can only be created inside an existing folder, and init() does not make one.
        QDir().mkpath(root());
        QVERIFY(QFile::link(elsewhere, QDir(root()).filePath("VelmoMedia_Update_v3.0")));
        const QVariantMap result = install(makeZip("update.zip"), "3.0");
        // Clearing the old folder through the link would delete this file. The update must fail
        // instead, with a message prefix different from that of a damaged ZIP.
        QVERIFY(QFileInfo::exists(elsewhere + "/keep.txt"));
        QCOMPARE(result.value("status").toString(), QString("ERROR"));
        QVERIFY(result.value("message").toString().startsWith("فشل تجهيز حزمة التحديث: "));
    }

    void otherFilesAreOpened()
    {
        const QString notes = write("notes.pdf", "%PDF");
        // The status is OPENED even though the shell was asked to reveal the file.
        QCOMPARE(install(notes), (QVariantMap{{"status", "OPENED"}, {"filePath", notes}}));
        // Not a media file, so it is shown in its folder rather than started.
        QCOMPARE(m_shell.calls, QStringList{"reveal " + notes});
    }
};

VELMO_TEST_MAIN(TestDesktopUpdateInstaller)
#include "tst_desktop_update_installer.moc"
