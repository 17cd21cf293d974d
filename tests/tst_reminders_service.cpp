#include "platform/app_paths.h"
#include "services/reminders_service.h"
#include "local_backend.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using TestSupport::LocalBackend;

namespace {

QJsonObject reminder(const QString &id, int order)
{
    return {{"id", id}, {"text", QStringLiteral("نص ") + id}, {"display_order", order}};
}

} // namespace

class TestRemindersService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    RemindersService &service = RemindersService::instance();

    QString docs(const QString &name) const { return QDir(m_dir->filePath("docs")).filePath(name); }

    QStringList picks(int n)
    {
        QStringList texts;
        for (int i = 0; i < n; ++i)
            texts.append(QCoro::waitFor(service.getNextReminderForNewDownload()));
        return texts;
    }

    QJsonDocument file(const QString &name) const
    {
        QFile f(docs(name));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll());
    }

    void writeFile(const QString &name, const QJsonDocument &document)
    {
        QDir().mkpath(docs({}));
        QFile f(docs(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(document.toJson());
    }

    // A fresh process: the service forgets everything, the files stay.
    void restart() { service.resetForTesting(); }

    // Waits until the background synchronisation has made n backend requests.
    bool waitForRequests(LocalBackend &backend, qsizetype n)
    {
        return QTest::qWaitFor([&] { return backend.log(QStringLiteral("kind=http&method=GET")).size() >= n; }, 20000);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TestSupport::useAppFolders(m_dir->path());
        restart();
    }

    void offlineRotatesTheBuiltInList()
    {
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:9"); // nothing listens there
        QCOMPARE(getNextIslamicReminder(), RemindersService::builtInReminders().first().text);
        const QStringList texts = picks(6);
        QStringList expected;
        for (int i : {0, 1, 2, 3, 4, 0})
            expected.append(RemindersService::builtInReminders().at(i).text);
        QCOMPARE(texts, expected);
        QCOMPARE(file("reminders_rotation_state.json").array(), QJsonArray{"fallback_0"});
        QVERIFY(!QFile::exists(docs("reminders_cache.json"))); // the built-in list is never written
        qunsetenv("VELMO_BACKEND_URL");
    }

    void rotationsOfSmallLists_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("shown"); // the stored cycle at start
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("[A,B]") << QStringList{"A", "B"} << QStringList{} << QStringList{"A", "B", "A", "B"};
        QTest::newRow("[A]") << QStringList{"A"} << QStringList{} << QStringList{"A", "A", "A"};
        QTest::newRow("a full cycle ending with the first id")
            << QStringList{"A", "B", "C"} << QStringList{"B", "C", "A"} << QStringList{"B", "A", "C"};
        QTest::newRow("ids no longer listed") << QStringList{"A", "B"} << QStringList{"gone", "A"}
                                              << QStringList{"B", "A", "B"};
    }

    void rotationsOfSmallLists()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, expected);
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:9");
        QJsonArray items;
        for (int i = 0; i < ids.size(); ++i)
            items.append(QJsonObject{{"id", ids.at(i)}, {"text", ids.at(i)}, {"display_order", i}});
        writeFile("reminders_cache.json", QJsonDocument(QJsonObject{{"version", 4}, {"items", items}}));
        writeFile("reminders_rotation_state.json", QJsonDocument(QJsonArray::fromStringList(shown)));
        QCOMPARE(picks(expected.size()), expected);
        qunsetenv("VELMO_BACKEND_URL");
    }

    void newVersionIsFetchedCachedAndKept()
    {
        LocalBackend backend;
        QVERIFY(backend.isRunning());
        backend.admin("POST", QStringLiteral("rows/app_reminders_meta"), QJsonObject{{"id", "meta"}, {"version", 3}});
        backend.admin("POST", QStringLiteral("rows/app_reminders"), QJsonArray{reminder("r2", 2), reminder("r1", 1)});
        QSignalSpy published(&service.remindersNotifier(), &ObservableBase::changed);
        // Two downloads: the first load shows the built-in text, the sync brings the new list.
        QCOMPARE(QCoro::waitFor(service.getNextReminderForNewDownload()), RemindersService::builtInReminders().first().text);
        QTRY_COMPARE_WITH_TIMEOUT(service.listVersion(), qint64(3), 20000);
        QCOMPARE(published.size(), 2);
        QCOMPARE(getNextIslamicReminder(), QStringLiteral("نص r1"));
        QCOMPARE(QCoro::waitFor(service.getNextReminderForNewDownload()), QStringLiteral("نص r1"));
        QCOMPARE(backend.requests("GET", "/rest/v1/app_reminders").first().toObject().value("query").toString(),
                 QStringLiteral("select=id,text,display_order&order=display_order.asc"));
        const QJsonObject cache = file("reminders_cache.json").object();
        QCOMPARE(cache.value("version").toInt(), 3);
        QCOMPARE(cache.value("items").toArray().size(), qsizetype(2));
        QCOMPARE(cache.value("items").toArray().at(0).toObject().value("id").toString(), QStringLiteral("r1"));
        QCOMPARE(cache.value("items").toArray().at(1).toObject().value("id").toString(), QStringLiteral("r2"));

        // A restart with the same version makes only the meta request.
        restart();
        const qsizetype before = backend.log(QStringLiteral("kind=http&method=GET")).size();
        QCOMPARE(QCoro::waitFor(service.getNextReminderForNewDownload()), QStringLiteral("نص r2"));
        QVERIFY(waitForRequests(backend, before + 1));
        QCOMPARE(backend.requests("GET", "/rest/v1/app_reminders_meta").size(), qsizetype(2));
        // The meta answer came; a later request proves the sync went no further.
        QCoro::waitFor(service.syncIfNeeded());
        QCOMPARE(backend.requests("GET", "/rest/v1/app_reminders").size(), qsizetype(1));
    }

    void emptyListChangesNothing()
    {
        LocalBackend backend;
        backend.admin("POST", QStringLiteral("rows/app_reminders_meta"), QJsonObject{{"id", "meta"}, {"version", 5}});
        QCOMPARE(QCoro::waitFor(service.getNextReminderForNewDownload()), RemindersService::builtInReminders().first().text);
        QVERIFY(waitForRequests(backend, 2));
        QCoro::waitFor(service.syncIfNeeded()); // one more full round, awaited
        QCOMPARE(service.listVersion(), qint64(0));
        QCOMPARE(service.items(), RemindersService::builtInReminders());
        QVERIFY(!QFile::exists(docs("reminders_cache.json")));
    }

    void pickDuringTheFirstLoadWaitsForIt()
    {
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:9");
        auto first = service.getNextReminderForNewDownload();
        auto second = service.getNextReminderForNewDownload();
        QCOMPARE(QCoro::waitFor(std::move(first)), RemindersService::builtInReminders().at(0).text);
        QCOMPARE(QCoro::waitFor(std::move(second)), RemindersService::builtInReminders().at(1).text);
        qunsetenv("VELMO_BACKEND_URL");
    }

    void badCacheStartsANewCycle()
    {
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:9");
        writeFile("reminders_cache.json",
                  QJsonDocument(QJsonObject{{"version", 2}, {"items", QJsonArray{reminder("A", 1), 7}}}));
        writeFile("reminders_rotation_state.json", QJsonDocument(QJsonArray{"fallback_0"}));
        QCOMPARE(picks(1), QStringList{RemindersService::builtInReminders().first().text});
        qunsetenv("VELMO_BACKEND_URL");
    }
};

VELMO_TEST_MAIN(TestRemindersService)
#include "tst_reminders_service.moc"
