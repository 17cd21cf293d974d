#include "backend/update_dialog_content.h"
#include "dialog_test_window.h"
#include "kit/app_buttons.h"
#include "local_backend.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "recording_shell.h"
#include "services/app_update_service.h"
#include "services/update_package_download.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

using TestSupport::LocalBackend;

class TestUpdateDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalBackend> m_backend;
    std::unique_ptr<AppUpdateService> m_service;
    UpdateDialogScreens m_screens;
    std::unique_ptr<DialogTestWindow> m_window;
    RecordingShell m_shell;

    static AppVersionInfo version(const QString &url = QStringLiteral("https://dl.example/p.zip"))
    {
        AppVersionInfo info;
        info.latestVersion = QStringLiteral("2.5.0");
        info.releaseNotes = QStringLiteral("<b>محرك أسرع</b>\nإصلاح التنزيلات");
        info.linuxDownloadUrl = url;
        return info;
    }

    UpdateDialogContent *show(const AppVersionInfo &info, bool forced)
    {
        m_service->showUpdateDialog(m_window->page, info, forced);
        DialogTestWindow::settle();
        return m_screens.openDialog();
    }

    UpdateDialogContent *topDialog() const
    {
        ModalRoute *route = m_window->nav->topRoute();
        return route ? qobject_cast<UpdateDialogContent *>(route->content()) : nullptr;
    }

    // A stored ZIP big enough to arrive in several chunks, on the stand-in.
    QString putZip(const QString &name)
    {
        const QJsonArray entries{QJsonObject{{"name", "VelmoMedia/corvanta"}, {"text", "program "}, {"repeat", 40000},
                                             {"method", "stored"}}};
        if (m_backend->adminRaw("PUT", "files/files/" + name, TestSupport::makeZipArchive(entries)).status != 201)
            return {};
        return m_backend->baseUrl() + "/files/" + name;
    }

    void shoot(const QString &name, UpdateDialogContent *dialog)
    {
        const QImage shot = m_window->window->grab().toImage();
        QVERIFY(shot.save(DialogTestWindow::screenshotPath(QStringLiteral("update_dialog_") + name)));
        // The card is on screen, not blank, and within its width.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->width() <= 460 && dialog->height() > 200);
        const QPoint centre = dialog->mapTo(m_window->window.get(), dialog->rect().center());
        QVERIFY(shot.pixelColor(centre) != shot.pixelColor(4, 40));
    }

private slots:
    void initTestCase()
    {
        TestSupport::useAppFolders(m_dir.path());
        QDir().mkpath(m_dir.filePath("docs"));
        DesktopStorageService::instance().resetForTesting();
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY(m_backend->isRunning());
        AppUpdateService::setUpdateDialogPresenter(&m_screens);
    }

    void init()
    {
        AppUpdateService::resetForTesting();
        m_backend->admin("POST", "reset", QJsonObject{{"rows", true}});
        QFile::remove(QDir(m_dir.filePath("docs")).filePath("app_force_update_lock.json"));
        m_service = AppUpdateService::createForTesting();
        AppUpdateService::setInstanceForTesting(m_service.get());
        m_window = std::make_unique<DialogTestWindow>();
        AppUpdateService::navigatorKey() = m_window->nav;
        m_shell.calls.clear();
    }

    void cleanup()
    {
        // A download left running would write into the next test.
        QTRY_VERIFY(!UpdateDownloadMonitor::instance().isRunning());
        m_window.reset();
        AppUpdateService::setInstanceForTesting(nullptr);
        m_service.reset();
    }

    void cleanupTestCase() { AppUpdateService::setUpdateDialogPresenter(nullptr); }

    void normalDialogOffersLaterAndShowsNotesAsText()
    {
        UpdateDialogContent *dialog = show(version(), false);
        QVERIFY(dialog);
        QVERIFY(m_service->isDialogShowing());
        QCOMPARE(dialog->titleLabel()->text(), QString("تحديث جديد متوفر ✨"));
        QVERIFY(dialog->versionLabel()->text().contains("2.5.0"));
        QCOMPARE(dialog->notesLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog->notesLabel()->text(), version().releaseNotes);
        QVERIFY(!dialog->forcedNotice());
        QVERIFY(dialog->laterButton()->isVisible());
        QCOMPARE(dialog->mainButton()->options().label, QString("تحديث الآن (Linux)"));
        QVERIFY(!dialog->progressBox()->isVisible() && !dialog->errorBox()->isVisible()
                && !dialog->successBox()->isVisible());
        shoot("normal", dialog);

        // The gate keeps one dialog.
        m_service->showUpdateDialog(m_window->page, version(), true);
        DialogTestWindow::settle();
        QCOMPARE(m_window->nav->routes().size(), 1);

        QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_service->isDialogShowing());
        QVERIFY(m_window->nav->routes().isEmpty());

        // Esc closes a dialog that is not forced.
        dialog = show(version(), false);
        m_window->dismiss("escape");
        QTRY_VERIFY(!m_service->isDialogShowing());
        dialog = show(version(), false);
        m_window->dismiss("barrier");
        QTRY_VERIFY(!m_service->isDialogShowing());
    }

    void forcedIgnoresEscBarrierAndBackAndReturnsAfterAStackReplacement()
    {
        QCOMPARE(m_backend->admin("POST", "rows/app_version_control",
                                  QJsonObject{{"id", "app_version"}, {"latest_version", "2.6.0"},
                                              {"is_force_update", "TRUE"},
                                              {"linux_download_url", "https://dl.example/l.zip"}})
                     .status,
                 201);
        QCoro::waitFor(AppUpdateService::checkAndShowUpdate(m_window->page));
        UpdateDialogContent *dialog = m_screens.openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isForced());
        QCOMPARE(dialog->titleLabel()->text(), QString("تحديث إجباري مطلوب 🚨"));
        QVERIFY(dialog->forcedNotice()->isVisible());
        QVERIFY(!dialog->laterButton()->isVisible());
        QCOMPARE(dialog->mainButton()->options().label, QString("تحديث وتثبيت الآن (Linux)"));
        QTRY_VERIFY(dialog->pulseScale() > 1.0);
        shoot("forced", dialog);

        for (const QString how : {"escape", "barrier"})
            m_window->dismiss(how);
        QVERIFY(m_window->nav->back());
        DialogTestWindow::settle();
        QCOMPARE(topDialog(), dialog);
        QVERIFY(m_service->isDialogShowing());

        // A navigation that removes every route takes it; the check brings it
        // back after the injected delay.
        m_service->setReshowDelayForTesting(std::chrono::milliseconds(150));
        const QPointer<UpdateDialogContent> first(dialog);
        QElapsedTimer sinceClosed;
        sinceClosed.start();
        m_window->nav->replaceAll(new QWidget);
        QTRY_VERIFY(!first);
        QTRY_VERIFY(topDialog() != nullptr);
        QVERIFY(sinceClosed.elapsed() >= 150);
        QVERIFY(topDialog()->isForced());
        QVERIFY(m_service->isDialogShowing());
    }

    void zipDownloadIsExtractedAndFollowedByALaterDialog()
    {
        const QString url = putZip("slow.zip");
        QVERIFY(!url.isEmpty());
        m_backend->fault({{"path", "/files/slow.zip"}, {"stall_ms", 3000}});
        UpdateDialogContent *dialog = show(version(url), false);
        QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
        QVERIFY(dialog->state().isDownloading);
        QVERIFY(!dialog->laterButton()->isVisible());
        QVERIFY(!dialog->isClosable());
        QTRY_VERIFY(dialog->state().receivedBytes > 0);
        QVERIFY(dialog->progressBox()->isVisible());
        QVERIFY(dialog->percentLabel()->text().startsWith("جاري التنزيل الداخلي... "));
        QVERIFY(dialog->sizesLabel()->text().contains(" MB"));
        QVERIFY(dialog->progressBar()->progress() > 0);
        QCOMPARE(dialog->mainButton()->options().label, QString("جاري التحميل والتثبيت..."));
        QVERIFY(!dialog->mainButton()->options().onTap);
        m_window->dismiss("escape");
        m_window->dismiss("barrier");
        QCOMPARE(topDialog(), dialog);
        shoot("downloading", dialog);

        // Closed by the service mid-download: a new dialog follows the same download.
        const QPointer<UpdateDialogContent> first(dialog);
        m_service->dismissUpdateDialog();
        QTRY_VERIFY(!first);
        dialog = show(version(url), false);
        QVERIFY(dialog);
        QVERIFY(dialog->state().isDownloading);
        QVERIFY(dialog->progressBox()->isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(dialog->successBox()->isVisible(), 20000);
        QVERIFY(!dialog->state().isDownloading);
        QCOMPARE(dialog->successLabel()->text(),
                 QString("تم تنزيل وفك ضغط التحديث بنجاح! يرجى إغلاق التطبيق واستبدال الملفات أو التشغيل من مجلد التحديث."));
        QVERIFY(dialog->openFolderButton()->isVisible());
        QCOMPARE(dialog->openFolderButton()->options().label, QString("فتح مجلد التحديث"));
        const QString folder = QDir(m_dir.filePath("dl")).filePath("VelmoMedia_Update_v2.5.0");
        QVERIFY(QFile::exists(QDir(folder).filePath("VelmoMedia/corvanta")));
        QVERIFY(dialog->mainButton()->options().onTap);
        shoot("extracted", dialog);

        const qsizetype before = m_shell.calls.size();
        QTest::mouseClick(dialog->openFolderButton(), Qt::LeftButton);
        QTRY_COMPARE(m_shell.calls.size(), before + 1);
        QVERIFY(m_shell.calls.last().endsWith("VelmoMedia_Update_v2.5.0"));
    }

    // A server that announces no length: every redraw shows the moving bar,
    // the received size alone and no remaining time; the package still arrives.
    void aBodyWithoutLengthRunsIndeterminateAndCompletes()
    {
        const QString url = putZip("unsized.zip");
        QVERIFY(!url.isEmpty());
        // The pause splits the body in two chunks at least.
        m_backend->fault({{"path", "/files/unsized.zip"}, {"no_length", true}, {"stall_ms", 200}});
        UpdateDialogContent *dialog = show(version(url), false);
        struct Seen
        {
            bool indeterminate;
            qint64 total;
            QString sizes;
            QString speed;
            bool etaShown;
        };
        QList<Seen> seen;
        const QMetaObject::Connection watch = connect(&UpdateDownloadMonitor::instance(), &UpdateDownloadMonitor::progressed, dialog, [&seen, dialog] {
            seen.append({dialog->progressBar()->isIndeterminate(), dialog->state().totalBytes, dialog->sizesLabel()->text(),
                         dialog->state().speedText, dialog->etaLabel()->isVisible()});
        });
        QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->successBox()->isVisible(), 20000);
        disconnect(watch);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.first().speed, QString("0.0 MB/s"));
        for (const Seen &redraw : std::as_const(seen)) {
            QVERIFY(redraw.indeterminate);
            QVERIFY(redraw.total < 0);
            QVERIFY(redraw.sizes.contains(" من حجم غير معروف"));
            QVERIFY(!redraw.etaShown);
        }
        QVERIFY(QFile::exists(QDir(m_dir.filePath("dl")).filePath("VelmoMedia_Update_v2.5.0/VelmoMedia/corvanta")));
    }

    void failuresShowTheErrorBoxAndAllowAnotherTry()
    {
        UpdateDialogContent *dialog = show(version(m_backend->baseUrl() + "/files/missing.zip"), false);
        QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->errorBox()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(),
                 QString("حدث خطأ أثناء تنزيل التحديث: فشل الاتصال برابط التحديث (كود 404)"));
        QCOMPARE(dialog->errorLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!dialog->successBox()->isVisible());
        QVERIFY(dialog->laterButton()->isVisible());
        shoot("error", dialog);

        // A second press clears the box and starts again.
        QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
        QVERIFY(!dialog->errorBox()->isVisible());
        QTRY_VERIFY(dialog->errorBox()->isVisible());
    }

    void installerRepliesGiveTheirBoxes()
    {
        const QString extracted = QStringLiteral("تم تنزيل وفك ضغط التحديث بنجاح! يرجى إغلاق التطبيق واستبدال الملفات أو التشغيل من مجلد التحديث.");
        QCOMPARE(UpdateDialogContent::successMessageFor({"EXTRACTED", QString("/d/u")}), extracted);
        QCOMPARE(UpdateDialogContent::successMessageFor({"LAUNCHED", std::nullopt}),
                 QString("تم تنزيل التحديث وتشغيل المثبّت بنجاح."));
        QVERIFY(!UpdateDialogContent::successMessageFor({"EXTRACTED", std::nullopt}));
        QVERIFY(!UpdateDialogContent::successMessageFor({"EXTRACTED", QString()}));
        QVERIFY(!UpdateDialogContent::successMessageFor({"OPENED", std::nullopt}));
    }
};

VELMO_TEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
