#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/platform_bridge.h"
#include "services/remote_config_manager.h"
#include "services/remote_config_presenter.h"
#include "local_backend.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWidget>

using TestSupport::LocalBackend;

namespace {

// Records what the evaluation asks to show.
class RecordingPresenter : public RemoteConfigPresenter
{
public:
    QList<QJsonObject> blocking;
    QList<QJsonObject> dialogs;
    bool shown = true;

    bool isShown(QWidget *) override { return shown; }
    void showBlockingScreen(QWidget *, const QJsonObject &config) override { blocking.append(config); }
    void showDynamicDialog(QWidget *, const QJsonObject &dialog) override { dialogs.append(dialog); }
};

QJsonObject row(const QJsonObject &values)
{
    QJsonObject r = values;
    r.insert(QStringLiteral("id"), QStringLiteral("global_config"));
    return r;
}

const QJsonObject kDialog{{"show_dialog", true}, {"title", "جديد"}, {"message", "نص"}};

} // namespace

class TestRemoteConfigManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordingPresenter m_presenter;
    QWidget m_home;

    QString seenId()
    {
        return QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("getSeenDialogId"))).toString();
    }

    void evaluate() { QCoro::waitFor(RemoteConfigManager::evaluate(&m_home)); }

private slots:
    void initTestCase()
    {
        TestSupport::useAppFolders(m_dir.path());
        DesktopStorageService::instance().resetForTesting();
        RemoteConfigManager::setPresenter(&m_presenter);
    }

    void init()
    {
        m_presenter.blocking.clear();
        m_presenter.dialogs.clear();
        m_presenter.shown = true;
        QCoro::waitFor(PlatformBridge::instance().invoke(QStringLiteral("setSeenDialogId"),
                                                         {{QStringLiteral("dialogId"), QString()}}));
    }

    void rowDecidesWhatIsShown_data()
    {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<QString>("blockingStatus"); // empty: no blocking screen
        QTest::addColumn<int>("dialogs");
        QTest::newRow("maintenance") << QJsonObject{{"app_status", "maintenance"}} << "maintenance" << 0;
        QTest::newRow("Maintenance is not maintenance")
            << QJsonObject{{"app_status", "Maintenance"}, {"dialog_config", kDialog}} << "" << 1;
        QTest::newRow("disabled without a dialog part") << QJsonObject{{"app_status", "disabled"}} << "disabled" << 0;
        QTest::newRow("minimum 3 blocks build 2")
            << QJsonObject{{"min_supported_version", 3}, {"dialog_config", kDialog}} << "update_required" << 0;
        QTest::newRow("minimum 2 runs build 2") << QJsonObject{{"min_supported_version", 2}} << "" << 0;
        QTest::newRow("update_required from the server is active")
            << QJsonObject{{"app_status", "update_required"}, {"min_supported_version", 2}} << "" << 0;
        QTest::newRow("dialog_config as text")
            << QJsonObject{{"dialog_config", QString::fromUtf8(QJsonDocument(kDialog).toJson())}} << "" << 1;
        QTest::newRow("dialog_config as bad text") << QJsonObject{{"dialog_config", "{\"show_dialog\": tru"}} << "" << 0;
        QTest::newRow("show_dialog as text")
            << QJsonObject{{"dialog_config", QJsonObject{{"show_dialog", "true"}, {"title", "x"}}}} << "" << 0;
    }

    void rowDecidesWhatIsShown()
    {
        QFETCH(QJsonObject, values);
        QFETCH(QString, blockingStatus);
        QFETCH(int, dialogs);
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        backend.admin("POST", QStringLiteral("rows/app_remote_config"), row(values));
        evaluate();
        QCOMPARE(m_presenter.blocking.size(), blockingStatus.isEmpty() ? 0 : 1);
        if (!blockingStatus.isEmpty())
            QCOMPARE(m_presenter.blocking.first().value("app_status").toString(), blockingStatus);
        QCOMPARE(m_presenter.dialogs.size(), dialogs);
        // The row was enough: no fallback document was asked for.
        QCOMPARE(backend.requests("GET", "/app_config.json").size(), qsizetype(0));
        const QJsonArray gets = backend.requests("GET", "/rest/v1/app_remote_config");
        QCOMPARE(gets.size(), qsizetype(1));
        QCOMPARE(gets.first().toObject().value("query").toString(),
                 QStringLiteral("id=eq.global_config&select=app_status,min_supported_version,update_url,dialog_config"));
    }

    void updateRequiredCarriesItsTextsAndTheUpdateButton()
    {
        LocalBackend backend;
        backend.admin("POST", QStringLiteral("rows/app_remote_config"),
                      row({{"min_supported_version", 3.7}, {"update_url", "https://example.org/get"}}));
        evaluate();
        QCOMPARE(m_presenter.blocking.size(), 1);
        const QJsonObject dialog = m_presenter.blocking.first().value("dialog").toObject();
        QCOMPARE(dialog.value("title").toString(), QStringLiteral("تحديث إجباري متوفر"));
        QCOMPARE(dialog.value("message").toString(), QStringLiteral("يرجى تحديث التطبيق إلى الإصدار الأحدث لمتابعة الاستخدام."));
        const QJsonObject button = dialog.value("buttons").toArray().first().toObject();
        QCOMPARE(button.value("text").toString(), QStringLiteral("تحديث الآن"));
        QCOMPARE(button.value("url").toString(), QStringLiteral("https://example.org/get"));
    }

    void showOnceRemembersAnIdAndNotAnEmptyOne()
    {
        LocalBackend backend;
        QJsonObject once = kDialog;
        once.insert("show_once", true);
        once.insert("dialog_id", "");
        backend.admin("POST", QStringLiteral("rows/app_remote_config"), row({{"dialog_config", once}}));
        evaluate();
        evaluate();
        QCOMPARE(m_presenter.dialogs.size(), 2);
        QCOMPARE(seenId(), QString());

        once.insert("dialog_id", 7); // a number is taken as its text
        backend.admin("POST", QStringLiteral("rows/app_remote_config"), row({{"dialog_config", once}}));
        evaluate();
        QCOMPARE(seenId(), QStringLiteral("7"));
        evaluate();
        QCOMPARE(m_presenter.dialogs.size(), 3);
        QCOMPARE(seenId(), QStringLiteral("7"));
    }

    void aHomeScreenGoneMeanwhileShowsNothing()
    {
        LocalBackend backend;
        backend.admin("POST", QStringLiteral("rows/app_remote_config"), row({{"app_status", "disabled"}}));
        m_presenter.shown = false;
        evaluate();
        QVERIFY(m_presenter.blocking.isEmpty());
    }

    void failedRowFallsBackToTheDocument()
    {
        LocalBackend backend;
        backend.fault({{"method", "GET"}, {"path", "/rest/v1/app_remote_config"}, {"status", 500}});
        const QJsonObject document{{"app_status", "maintenance"}, {"min_supported_version", 1},
                                   {"update_url", "https://example.org"}, {"dialog", QJsonObject()}};
        backend.adminRaw("PUT", QStringLiteral("files/app_config.json"), QJsonDocument(document).toJson());
        evaluate();
        QCOMPARE(backend.requests("GET", "/rest/v1/app_remote_config").size(), qsizetype(1));
        const QJsonArray fallback = backend.requests("GET", "/app_config.json");
        QCOMPARE(fallback.size(), qsizetype(1));
        QVERIFY(fallback.first().toObject().value("query").toString().startsWith(QStringLiteral("t=")));
        QCOMPARE(m_presenter.blocking.size(), 1);
        QCOMPARE(m_presenter.blocking.first(), document);
    }

    void fallbackOfTheWrongShapeShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("minimum as text") << QByteArray(R"({"app_status":"active","min_supported_version":"9"})");
        QTest::newRow("features not a list")
            << QByteArray(R"({"dialog":{"show_dialog":true,"features":"x"}})");
        QTest::newRow("is_cancellable not a boolean")
            << QByteArray(R"({"dialog":{"show_dialog":true,"is_cancellable":"no"}})");
        QTest::newRow("no document") << QByteArray();
    }

    void fallbackOfTheWrongShapeShowsNothing()
    {
        QFETCH(QByteArray, document);
        LocalBackend backend;
        // No row at all: the list is empty.
        if (!document.isEmpty())
            backend.adminRaw("PUT", QStringLiteral("files/app_config.json"), document);
        evaluate();
        QCOMPARE(backend.requests("GET", "/app_config.json").size(), qsizetype(1));
        QVERIFY(m_presenter.blocking.isEmpty());
        QVERIFY(m_presenter.dialogs.isEmpty());
    }

    void colours_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QColor>("expected");
        const QColor fallback(1, 2, 3);
        QTest::newRow("lower case with hash") << QJsonValue("#8b5cf6") << QColor::fromRgba(0xFF8B5CF6);
        QTest::newRow("no hash") << QJsonValue("8B5CF6") << QColor::fromRgba(0xFF8B5CF6);
        QTest::newRow("alpha first") << QJsonValue("80FF0000") << QColor::fromRgba(0x80FF0000);
        QTest::newRow("three digits") << QJsonValue("FFF") << QColor::fromRgba(0x00000FFF);
        QTest::newRow("blanks around") << QJsonValue(" #10B981 ") << QColor::fromRgba(0xFF10B981);
        QTest::newRow("empty") << QJsonValue("") << fallback;
        QTest::newRow("not hexadecimal") << QJsonValue("#GG0000") << fallback;
        QTest::newRow("not text") << QJsonValue(255) << fallback;
    }

    void colours()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QColor, expected);
        QCOMPARE(RemoteConfigManager::_parseColor(value, QColor(1, 2, 3)).rgba(), expected.rgba());
    }

    void icons()
    {
        QCOMPARE(RemoteConfigManager::_parseIcon(QJsonValue("rocket_launch_rounded")), std::optional<QString>("rocket_launch"));
        QCOMPARE(RemoteConfigManager::_parseIcon(QJsonValue("update_rounded")), std::optional<QString>("system_update"));
        QCOMPARE(RemoteConfigManager::_parseIcon(QJsonValue("no_such_icon")), std::optional<QString>("auto_awesome"));
        QCOMPARE(RemoteConfigManager::_parseIcon(QJsonValue()), std::nullopt);
        QCOMPARE(RemoteConfigManager::_parseIcon(QJsonValue(3)), std::nullopt);
    }
};

VELMO_TEST_MAIN(TestRemoteConfigManager)
#include "tst_remote_config_manager.moc"
