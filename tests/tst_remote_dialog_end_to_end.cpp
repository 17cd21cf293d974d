#include "backend/remote_config_screens.h"
#include "kit/app_navigator.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "services/remote_config_manager.h"
#include "shell/app_main.h"
#include "shell/my_app.h"
#include "dialog_test_window.h"
#include "local_backend.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using TestSupport::LocalBackend;

namespace {

// The shell's own screens, counted on their way: how often the evaluation
// asked whether the home screen is still shown, and how many dialogs it showed.
class CountingScreens : public RemoteConfigPresenter
{
public:
    int checks = 0;
    int dialogs = 0;

    bool isShown(QWidget *context) override
    {
        ++checks;
        return m_screens.isShown(context);
    }
    void showBlockingScreen(QWidget *context, const QJsonObject &config) override
    {
        m_screens.showBlockingScreen(context, config);
    }
    void showDynamicDialog(QWidget *context, const QJsonObject &dialog) override
    {
        ++dialogs;
        m_screens.showDynamicDialog(context, dialog);
    }

private:
    RemoteConfigScreens m_screens;
};

RemoteDynamicDialog *dialogOn(AppNavigator *navigator)
{
    ModalRoute *route = navigator->topRoute();
    return route ? qobject_cast<RemoteDynamicDialog *>(route->content()) : nullptr;
}

} // namespace

// A show-once dialog of the server across two starts of the app over the
// same HOME: the first start shows it and remembers its id in the
// preferences file, the second reads that file from disk and shows nothing.
class TestRemoteDialogEndToEnd : public QObject
{
    Q_OBJECT

    CountingScreens m_screens;

    static QString prefsPath()
    {
        return QDir(AppPaths::appDataDirSync()).filePath(DesktopStorageService::prefsFileName());
    }

    static QByteArray prefsOnDisk()
    {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One start as the entry point makes it: the folders and the preferences
    // are looked up and read from disk again (nothing is kept from the start
    // before), then the window is built and shown.
    std::unique_ptr<MyApp> start()
    {
        AppPaths::resetForTesting();
        QCoro::waitFor(AppPaths::init());
        DesktopStorageService::instance().resetForTesting();
        QCoro::waitFor(DesktopStorageService::instance().init());
        auto app = std::make_unique<MyApp>();
        // MyApp installed the screens; they are counted from here on.
        RemoteConfigManager::setPresenter(&m_screens);
        m_screens.checks = 0;
        app->navigator()->setDurations({0, 0, 0});
        app->resize(960, 740);
        app->show();
        return app;
    }

private slots:
    void initTestCase()
    {
        applyAppIdentity(); // the app's own app-data folder, under the test's HOME
        AppFonts::load();
    }

    void showOnceDialogShowsOnceAcrossTwoStarts()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        const QString title = QStringLiteral("ميزات جديدة في ڤيلمو");
        const QJsonObject dialog{{"show_dialog", true}, {"show_once", true}, {"dialog_id", "d1"}, {"title", title},
                                 {"message", QStringLiteral("جرّب تقسيم الفيديو بالخط الزمني.")},
                                 {"buttons", QJsonArray{QJsonObject{{"text", QStringLiteral("حسناً")}}}}};
        backend.admin("POST", QStringLiteral("rows/app_remote_config"),
                      QJsonObject{{"id", "global_config"}, {"app_status", "active"}, {"min_supported_version", 1},
                                  {"dialog_config", dialog}});
        QVERIFY(!QFile::exists(prefsPath()) || !prefsOnDisk().contains("last_seen_dialog_id"));

        {
            std::unique_ptr<MyApp> app = start();
            QVERIFY(QTest::qWaitForWindowExposed(app.get()));
            QTRY_VERIFY_WITH_TIMEOUT(dialogOn(app->navigator()), 30000);
            RemoteDynamicDialog *shown = dialogOn(app->navigator());
            QCOMPARE(shown->titleLabel()->text(), title);
            // The id was stored, on disk, before the dialog was shown.
            const QJsonObject prefs = QJsonDocument::fromJson(prefsOnDisk()).object();
            QCOMPARE(prefs.value("last_seen_dialog_id").toString(), QStringLiteral("d1"));
            QTest::mouseClick(shown->buttons().first(), Qt::LeftButton);
            QTRY_VERIFY(!app->navigator()->topRoute());
        }

        {
            std::unique_ptr<MyApp> app = start();
            QVERIFY(QTest::qWaitForWindowExposed(app.get()));
            // The evaluation has its configuration once it asks whether the
            // home screen is still shown; the seen id comes from the loaded
            // preferences without a wait, so it has ended by the next events.
            QTRY_VERIFY_WITH_TIMEOUT(m_screens.checks > 0, 30000);
            DialogTestWindow::settle();
            QVERIFY(!app->navigator()->topRoute());
            QCOMPARE(app->navigator()->pages().size(), qsizetype(1));
        }
        QCOMPARE(m_screens.dialogs, 1);
        QCOMPARE(backend.requests("GET", "/rest/v1/app_remote_config").size(), qsizetype(2));
        QCOMPARE(backend.requests("GET", "/app_config.json").size(), qsizetype(0));
        QCOMPARE(QJsonDocument::fromJson(prefsOnDisk()).object().value("last_seen_dialog_id").toString(),
                 QStringLiteral("d1"));
    }
};

VELMO_TEST_MAIN(TestRemoteDialogEndToEnd)
#include "tst_remote_dialog_end_to_end.moc"
