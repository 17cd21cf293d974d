/*
 * Builds small trees of empty files in temporary folders and checks which launch command
 * DesktopEngineClient::findLaunchCommand picks from a configured value and a host folder. The
 * expected results give the order of the search: a configured file wins, then an engine beside the
 * host, then a development tree at or above it. The command is compared as program, arguments and
 * folder, so a right program with a wrong folder still fails.
 */
#include "platform/desktop_engine_client.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

namespace {

// Makes the parent folders first, because QFile::open() does not create them. The file stays empty
// and gets no execute permission.
void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// A development tree at `root`: the script and the venv's python.
void makeDevTree(const QString &root)
{
    makeFile(QDir(root).filePath(QStringLiteral("desktop_engine/engine_cli.py")));
    makeFile(QDir(root).filePath(QStringLiteral("desktop_engine/.venv/bin/python3")));
}

// Depth 3 gives root/d0/d1/d2, and depth 0 gives root itself.
QString nested(const QString &root, int depth)
{
    QString path = root;
    for (int i = 0; i < depth; ++i)
        path = QDir(path).filePath(QStringLiteral("d%1").arg(i));
    QDir().mkpath(path);
    return path;
}

} // namespace

class TestEngineLaunchSearch : public QObject
{
    Q_OBJECT

private slots:
    void variableNamesTheEngine()
    {
        QTemporaryDir dir;
        const QString engine = dir.filePath(QStringLiteral("bin/my_engine"));
        makeFile(engine);
        // The development tree is a second candidate here, so the configured path has to beat it.
        makeDevTree(dir.path());
        // The blanks and the newline around the path must be trimmed before the file is looked up.
        const auto found = DesktopEngineClient::findLaunchCommand(QStringLiteral("  ") + engine + QStringLiteral(" \n"),
                                                                  dir.path());
        QVERIFY(found);
        // For a program file the third value is the folder that holds it.
        QCOMPARE(*found, (EngineLaunchCommand{engine, {}, dir.filePath(QStringLiteral("bin"))}));
        // A blank value, a missing file or a folder is passed over.
        for (const QString &value : {QStringLiteral("   "), dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("bin"))})
            QCOMPARE(DesktopEngineClient::findLaunchCommand(value, dir.path())->executable,
                     dir.filePath(QStringLiteral("desktop_engine/.venv/bin/python3")));
    }

    void besideTheHostInOrder()
    {
        QTemporaryDir dir;
        const QString host = dir.path();
        makeDevTree(host);
        // A folder named like the engine is not the engine.
        QDir().mkpath(QDir(host).filePath(QStringLiteral("velmo_engine")));
        QCOMPARE(DesktopEngineClient::findLaunchCommand({}, host)->arguments,
                 QStringList{QDir(host).filePath(QStringLiteral("desktop_engine/engine_cli.py"))});
        // The same folder now holds a file of that name, which beats the development tree.
        const QString inSub = QDir(host).filePath(QStringLiteral("velmo_engine/velmo_engine"));
        makeFile(inSub);
        QCOMPARE(*DesktopEngineClient::findLaunchCommand({}, host),
                 (EngineLaunchCommand{inSub, {}, QDir(host).filePath(QStringLiteral("velmo_engine"))}));
        // Both engine files exist from here on, so this shows that engine/ is tried before
        // velmo_engine/.
        const QString inEngine = QDir(host).filePath(QStringLiteral("engine/velmo_engine"));
        makeFile(inEngine);
        QCOMPARE(DesktopEngineClient::findLaunchCommand({}, host)->executable, inEngine);
    }

    void developmentTreeUpToSevenFoldersAbove_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("found");
        QTest::newRow("in the host folder") << 0 << true;
        // The host is tree/d0/…/d6, so the tree is its seventh parent. Counting the host itself,
        // eight folders are looked into.
        QTest::newRow("seven above") << 7 << true;
        QTest::newRow("eight above") << 8 << false;
    }

    void developmentTreeUpToSevenFoldersAbove()
    {
        QFETCH(int, depth);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("tree"));
        makeDevTree(root);
        const QString host = nested(root, depth);
        const auto command = DesktopEngineClient::findLaunchCommand({}, host);
        // Checked before the command is dereferenced, since at depth 8 there is none.
        QCOMPARE(command.has_value(), found);
        if (found) {
            QCOMPARE(*command, (EngineLaunchCommand{QDir(root).filePath(QStringLiteral("desktop_engine/.venv/bin/python3")),
                                                    {QDir(root).filePath(QStringLiteral("desktop_engine/engine_cli.py"))},
                                                    root}));
        }
    }

    void builtEngineBeforeScriptAndScriptNeedsItsPython()
    {
        QTemporaryDir dir;
        const QString host = nested(dir.path(), 2);
        makeFile(dir.filePath(QStringLiteral("desktop_engine/engine_cli.py")));
        // The script alone gives no command, as the tree has no .venv python.
        QVERIFY(!DesktopEngineClient::findLaunchCommand({}, host));
        // A built engine needs no python and takes no arguments. It is found from d0/d1, two
        // folders below the tree.
        const QString built = dir.filePath(QStringLiteral("desktop_engine/dist/velmo_engine/velmo_engine"));
        makeFile(built);
        QCOMPARE(*DesktopEngineClient::findLaunchCommand({}, host),
                 (EngineLaunchCommand{built, {}, QFileInfo(built).absolutePath()}));
    }

    void searchStopsAtTheTopOfTheFileSystem()
    {
        // The root has no folder above it, so the climb has to end there without a result. This
        // expects no engine directly under "/".
        QVERIFY(!DesktopEngineClient::findLaunchCommand({}, QStringLiteral("/")));
    }
};

VELMO_TEST_MAIN(TestEngineLaunchSearch)
#include "tst_engine_launch_search.moc"
