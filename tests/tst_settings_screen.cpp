/*
 * Clicks through the settings page and checks four results of each action: the paths shown, the
 * stored preferences, the toasts and the history refresh counter. A test calls start() with a
 * window size and, where needed, preferences that are already stored, then scripts the picker's
 * answer and clicks. The tab notifier, the installed version and the refresh counter are
 * process-wide, so they are reset around each test or compared with a value read just before the
 * click.
 */
#include "settings_screen_fixture.h"

#include "recording_shell.h"

#include "kit/app_buttons.h"
#include "kit/app_destination.h"
#include "platform/bidi_text.h"
#include "services/app_update_service.h"
#include "services/history_refresh.h"
#include "shell/app_navigation_drawer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QPushButton>

class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsScreenFixture> f;
    // While this exists it answers in place of the folder dialog; the test of the real dialog
    // destroys it first.
    std::unique_ptr<ScriptedFolderPicker> picker;

    // The rows in the order the page shows them, root first: for /a they are /a,
    // /a/VideoDownloader, /a/AudioDownloader and /a/TelegramDownloader. Lists compare in order, so
    // a swapped row fails too.
    static QStringList rowsFor(const QString &root)
    {
        const QDir dir(root);
        return {root, dir.filePath("VideoDownloader"), dir.filePath("AudioDownloader"), dir.filePath("TelegramDownloader")};
    }

    // Preferences go in at construction, so the page opens on them as it would after a restart.
    // The default width lies above the 880 at which the menu button disappears.
    void start(QSize size = {960, 740}, const QJsonObject &prefs = {})
    {
        f = std::make_unique<SettingsScreenFixture>(size, prefs);
    }

private slots:
    void init()
    {
        picker = std::make_unique<ScriptedFolderPicker>();
        // The value outlives a test, and the support button sets it. The drawer test relies on -1
        // to show that no tab was requested.
        AppNavigationDrawer::globalTabNotifier().set(-1);
    }

    void cleanup()
    {
        f.reset();
        picker.reset();
        // The first test sets a version and also expects the fallback 2.0.0, so a version left
        // behind would break whichever test reads the footer next.
        AppUpdateService::resetForTesting();
    }

    void pageShowsTheDefaultFoldersAndTheVersion()
    {
        start();
        QCOMPARE(f->page->title(), QStringLiteral("إعدادات التطبيق"));
        QCOMPARE(f->page->shownPaths(), rowsFor(f->defaultRoot()));
        QVERIFY(!f->page->resetFolderButton()->isVisible());
        QVERIFY(!f->page->menuButton()->isVisible());
        // Before start-up has read the installed version, then following it.
        QCOMPARE(f->page->footerText(), QStringLiteral("ڤيلمو المَيديا • إصدار ") + isolatedLeftToRight("2.0.0")
                                            + QStringLiteral("\nبرمجة وتطوير أورين تسك"));
        AppUpdateService::versionNotifier().set(QStringLiteral("2.4.1"));
        QVERIFY(f->page->footerText().contains(isolatedLeftToRight("2.4.1")));
    }

    void cancelOrBlankChangesNothing_data()
    {
        // No value stands for a closed dialog; the second row has an answer that is empty once
        // trimmed. Both must end the same way.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("cancelled") << std::optional<QString>();
        QTest::newRow("blanks") << std::optional<QString>("   ");
    }

    void cancelOrBlankChangesNothing()
    {
        QFETCH(std::optional<QString>, answer);
        start();
        picker->answer = answer;
        const int refreshes = HistoryRefresh::counter().value();
        SettingsScreenFixture::click(f->page->changeFolderButton());
        // No toast is expected, so there is nothing to wait for. Letting pending events run first
        // gives a wrong change the time to show itself before the checks below.
        SettingsScreenFixture::settle();
        // Proves that the click reached the picker; without it a dead button would pass all the
        // checks that nothing changed.
        QCOMPARE(picker->calls, 1);
        QCOMPARE(picker->lastTitle, QStringLiteral("اختر مجلد حفظ التنزيلات"));
        QCOMPARE(picker->lastInitialDirectory, f->defaultRoot());
        QVERIFY(!f->storedPrefs().contains("custom_downloads_dir"));
        QCOMPARE(f->page->shownPaths(), rowsFor(f->defaultRoot()));
        QCOMPARE(HistoryRefresh::counter().value(), refreshes);
        QVERIFY(f->toasts().isEmpty());
    }

    // A change, a restart that keeps it, and the reset.
    void changeHoldsAfterARestartAndResetRemovesIt()
    {
        start();
        const QString chosen = f->path("chosen root");
        // The blanks around the path must be trimmed while the one inside it stays, so the toast,
        // the rows and the stored value are all compared with the bare path.
        picker->answer = "  " + chosen + " ";
        const int refreshes = HistoryRefresh::counter().value();
        SettingsScreenFixture::click(f->page->changeFolderButton());
        QTRY_VERIFY(!f->toasts().isEmpty());
        QCOMPARE(f->toasts(), QStringList{QStringLiteral("تم تغيير مجلد الحفظ إلى: ") + isolatedLeftToRight(chosen)});
        QCOMPARE(f->page->shownPaths(), rowsFor(chosen));
        QVERIFY(QFileInfo(QDir(chosen).filePath("VideoDownloader")).isDir());
        QVERIFY(QFileInfo(QDir(chosen).filePath("AudioDownloader")).isDir());
        // The page lists this folder as a row, but a change of root creates only the video and
        // audio folders.
        QVERIFY(!QFileInfo::exists(QDir(chosen).filePath("TelegramDownloader")));
        QCOMPARE(f->storedPrefs().value("custom_downloads_dir").toString(), chosen);
        // Only growth is required, so the test doesn't depend on how many refreshes one change
        // asks for.
        QVERIFY(HistoryRefresh::counter().value() > refreshes);
        QVERIFY(f->page->resetFolderButton()->isVisible());

        // A restart reads the stored root back into the folder tree.
        AppPaths::resetForTesting();
        // The state just dropped is filled again in order: the folders first, then the storage
        // service, whose init() has to finish before the root is read.
        AppPaths::initWith(f->folders());
        DesktopStorageService::instance().resetForTesting();
        QCoro::waitFor(DesktopStorageService::instance().init());
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), chosen);

        // Clears the first toast so that the list after the reset can be compared exactly. The
        // lifetime is a static setting, so it is raised again before the next click; at 1 ms the
        // reset's toast could vanish before it is seen.
        AppToast::setLifetime(std::chrono::milliseconds(1));
        QTRY_VERIFY(f->toasts().isEmpty());
        AppToast::setLifetime(std::chrono::milliseconds(2000));
        const int beforeReset = HistoryRefresh::counter().value();
        SettingsScreenFixture::click(f->page->resetFolderButton());
        QTRY_COMPARE(f->toasts(), QStringList{QStringLiteral("تمت استعادة مجلد التنزيلات الافتراضي")});
        QVERIFY(!f->storedPrefs().contains("custom_downloads_dir"));
        QCOMPARE(f->page->shownPaths(), rowsFor(f->defaultRoot()));
        QVERIFY(!f->page->resetFolderButton()->isVisible());
        QVERIFY(HistoryRefresh::counter().value() > beforeReset);
        // The finished files of the old root stay where they are.
        QVERIFY(QFileInfo(QDir(chosen).filePath("VideoDownloader")).isDir());
    }

    void preferenceOfBlanksIsNoCustomRoot()
    {
        // A stored value of blanks counts as absent: no reset button, and the default folders in
        // the rows.
        start({960, 740}, QJsonObject{{"custom_downloads_dir", "   "}});
        QVERIFY(!f->page->state().hasCustomDownloadsRoot);
        QVERIFY(!f->page->resetFolderButton()->isVisible());
        QCOMPARE(f->page->shownPaths(), rowsFor(f->defaultRoot()));
    }

    void refusedChangesChangeNothing_data()
    {
        // The action picks the button to click, and running decides whether a download is active
        // at that moment. Change and reset are refused with the same message when it is.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("message");
        const QString busy = QStringLiteral("لا يمكن تغيير مجلد الحفظ أثناء وجود تحميل جارٍ");
        QTest::newRow("unwritable folder") << "change" << false << QStringLiteral("تعذر الكتابة في المجلد المختار");
        QTest::newRow("change while downloading") << "change" << true << busy;
        QTest::newRow("reset while downloading") << "reset" << true << busy;
    }

    void refusedChangesChangeNothing()
    {
        QFETCH(QString, action);
        QFETCH(bool, running);
        QFETCH(QString, message);
        // A custom root is in place beforehand, so the reset button has something to remove and a
        // wrongly accepted change or reset would show in the stored value.
        const QString custom = TestSupport::home().filePath("custom-root");
        start({960, 740}, QJsonObject{{"custom_downloads_dir", custom}});
        if (running) {
            // Registering a task is enough to count as downloading; no engine runs. The folder
            // offered next is a usable one, so the refusal can only come from the active task.
            QCoro::waitFor(ActiveDownloadsService::instance().markStarted("https://media.example/v", "مقطع", {}, {}));
            picker->answer = f->path("another");
        } else {
            // Even root cannot create a folder there.
            picker->answer = QStringLiteral("/proc/velmo-settings-test");
        }
        const int refreshes = HistoryRefresh::counter().value();
        SettingsScreenFixture::click(action == "change" ? f->page->changeFolderButton() : f->page->resetFolderButton());
        QTRY_COMPARE(f->toasts(), QStringList{message});
        QCOMPARE(f->storedPrefs().value("custom_downloads_dir").toString(), custom);
        QCOMPARE(AppPaths::getBaseDownloadsRootSync(), custom);
        QCOMPARE(f->page->shownPaths(), rowsFor(custom));
        QCOMPARE(HistoryRefresh::counter().value(), refreshes);
        // A refusal must come before any folder is created, or a refused choice would leave an
        // empty directory behind.
        QVERIFY(!QFileInfo::exists(f->path("another")));
    }

    void clearingTheCacheRunsOnceAndFreesTheButton()
    {
        start();
        AppPillButton *button = f->page->clearCacheButton();
        QCOMPARE(button->options().label, QStringLiteral("تفريغ الكاش"));
        SettingsScreenFixture::click(button);
        // Checked straight after the click, without waiting for the work: the busy state has to be
        // in place at once, or a second click could start a second run.
        QCOMPARE(button->options().label, QStringLiteral("جاري التنظيف..."));
        QVERIFY(!button->isTappable());
        SettingsScreenFixture::click(button); // falls on the busy button
        QTRY_VERIFY(!f->page->state().isClearingCache);
        // Exactly one toast: had the click on the busy button started another run, it would have
        // added its own.
        QCOMPARE(f->toasts(), QStringList{QStringLiteral("تم تنظيف كاش الصور المصغرة بنجاح!")});
        QCOMPARE(button->options().label, QStringLiteral("تفريغ الكاش"));

        // A file where the thumbnails folder belongs: the bridge answers false.
        const QString thumbnails = AppPaths::thumbnailsCacheDirSync();
        // The folder has to go first, since a file can't be created under a name that a directory
        // holds.
        QVERIFY(QDir(thumbnails).removeRecursively());
        QFile blocker(thumbnails);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsScreenFixture::click(button);
        // Looks for the message among the toasts instead of comparing the whole list, because the
        // success toast from the first run may still be showing. The loop below picks the failure
        // toast out for the same reason.
        QTRY_VERIFY(f->toasts().contains(QStringLiteral("تعذر تنظيف الذاكرة المؤقتة")));
        const AppToast *failure = nullptr;
        for (const AppToast *toast : f->nav->findChildren<AppToast *>())
            if (toast->message() == QStringLiteral("تعذر تنظيف الذاكرة المؤقتة"))
                failure = toast;
        QCOMPARE(failure->options().color, QColor::fromRgba(0xFFFF5252));
        QVERIFY(!f->page->state().isClearingCache);
        QVERIFY(button->isTappable());
        QFile::remove(thumbnails);
    }

    void narrowWindowHasTheMenuAndTheSettingsDrawer()
    {
        // 879 is the widest window that still has the menu button; the resize to 880 further down
        // tests the other side of the limit.
        start({879, 740});
        QVERIFY(f->page->menuButton()->isVisible());
        QCOMPARE(f->page->menuButton()->toolTip(), QStringLiteral("القائمة الرئيسية"));
        SettingsScreenFixture::click(f->page->menuButton());
        AppNavigationDrawer *drawer = f->page->openedDrawer();
        QVERIFY(drawer);
        QVERIFY(drawer->isHighlighted(AppDestination::settings));
        QVERIFY(!drawer->shownBadge(AppDestination::activeDownloads));
        SettingsScreenFixture::click(drawer->entryFor(AppDestination::settings));
        SettingsScreenFixture::settle();
        QVERIFY(!f->nav->isDrawerOpen());
        // Choosing the page already open closes the drawer and requests no tab, so the value set
        // in init() is still there.
        QCOMPARE(AppNavigationDrawer::globalTabNotifier().value(), -1);

        // From 880 the menu goes, and an open drawer with it.
        SettingsScreenFixture::click(f->page->menuButton());
        QVERIFY(f->nav->isDrawerOpen());
        f->resize({880, 740});
        QVERIFY(!f->page->menuButton()->isVisible());
        QVERIFY(!f->nav->isDrawerOpen());
    }

    void supportAndOpenFolderButtons()
    {
        start();
        // Created before the click so that it records the call to open the folder.
        RecordingShell shell;
        SettingsScreenFixture::click(f->page->supportButton());
        QCOMPARE(AppNavigationDrawer::globalTabNotifier().value(), int(AppDestination::support));
        SettingsScreenFixture::click(f->page->openFolderButton());
        QTRY_COMPARE(shell.calls, QStringList{QStringLiteral("open ") + f->defaultRoot()});
        QVERIFY(f->toasts().isEmpty());
    }

    // The real dialog, as a new user meets it: typed into and accepted.
    void realFolderDialogChoosesTheFolder()
    {
        start();
        // With the scripted answer gone, the button opens the real dialog.
        picker.reset();
        // A native dialog has no Qt child widgets to find and click. The attribute is read when a
        // dialog is shown, so it is set before the button is pressed.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        const QString chosen = f->path("picked by hand");
        QVERIFY(QDir().mkpath(chosen));
        // The default root must exist too: canonicalPath() is empty for a missing directory, and
        // two empty strings would compare equal below.
        QVERIFY(QDir().mkpath(f->defaultRoot()));
        SettingsScreenFixture::click(f->page->changeFolderButton());
        QFileDialog *dialog = nullptr;
        // The search is repeated on each attempt, since the dialog may not exist yet right after
        // the click.
        QTRY_VERIFY((dialog = f->window->findChild<QFileDialog *>(QStringLiteral("appFolderPicker"))) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("اختر مجلد حفظ التنزيلات"));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(f->defaultRoot()).canonicalPath());
        // Into the folder, then "Choose".
        dialog->setDirectory(chosen);
        QDialogButtonBox *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QPushButton *choose = nullptr;
        // Found by role and not by label, because the label can change with the language.
        for (QAbstractButton *button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                choose = qobject_cast<QPushButton *>(button);
        QVERIFY(choose && choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_VERIFY(!f->toasts().isEmpty());
        // Canonical paths are compared because a temporary directory can be reached through a
        // symbolic link, which gives one folder two spellings.
        QCOMPARE(QDir(f->storedPrefs().value("custom_downloads_dir").toString()).canonicalPath(),
                 QDir(chosen).canonicalPath());
        QCOMPARE(QDir(f->page->shownPaths().first()).canonicalPath(), QDir(chosen).canonicalPath());
        // The attribute belongs to the application, so it would otherwise carry over to later
        // dialogs in this process.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    }
};

VELMO_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
