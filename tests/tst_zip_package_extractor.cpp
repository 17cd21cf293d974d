/*
 * Builds small ZIP archives in memory, unpacks them into temporary folders and checks which files
 * appear, with what bytes, and which error message a bad archive gives. Most damaged archives are
 * copies of one good archive with bytes changed at known places of the ZIP layout, so each copy
 * reaches a particular check of the extractor. Extraction targets often lie one level below a
 * parent folder, and the parent is listed afterwards to catch files written outside the target.
 * The last test repeats this with many cut and randomly changed archives.
 */
#include "platform/zip_package_extractor.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QByteArray makeZip(const QJsonArray &entries, const QString &comment = {})
{
    return TestSupport::makeZipArchive(entries, comment);
}

// Covers plain text entries. Tests that need binary data, repetition or a false size build the
// JSON object themselves with "base64", "repeat" or "declared_size".
QJsonObject entry(const QString &name, const QString &text, const QString &method = "deflated")
{
    return {{"name", name}, {"text", text}, {"method", method}};
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden files are listed too, so an unexpected dot file cannot go unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a test of an
// empty file has to check its existence separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The message of the ZipPackageError that extract throws, or "no error".
QString failureOf(const QByteArray &archive, const QStringList &prefixes = {"yt_dlp/"},
                  const ZipExtractionLimits &limits = {})
{
    // Each call unpacks into a folder of its own that is removed on return, so no call sees files
    // of an earlier one.
    QTemporaryDir target;
    try {
        ZipPackageExtractor::extract(prefixes, target.path(), archive, limits);
    } catch (const ZipPackageError &error) {
        return error.message();
    }
    return "no error";
}

// Writes the low byte first, as ZIP stores its numbers: 0x01020304 becomes 04 03 02 01. The four
// bytes must already exist in the array.
void putU32(QByteArray &data, qint64 at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (8 * i)) & 0xFF);
}

quint32 getU32(const QByteArray &data, qint64 at)
{
    quint32 value = 0;
    // Starts at the highest byte, the last one stored. The cast to quint8 keeps bytes of 0x80 and
    // above from being sign-extended and spoiling the higher bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(data[at + i]);
    return value;
}

// Offset of the first central header of an archive without a comment.
qint64 firstCentralHeader(const QByteArray &archive)
{
    // Without a comment the end record is the last 22 bytes, and the offset of the central
    // directory stands 16 bytes into it.
    return getU32(archive, archive.size() - 22 + 16);
}

// Takes its arguments by value, so the coroutine holds its own copies while it is suspended. The
// error is turned into a returned text here, inside the coroutine.
QCoro::Task<QString> awaitFailure(QString target, QByteArray archive)
{
    try {
        const QStringList prefixes{"yt_dlp/"};
        co_await ZipPackageExtractor::extractAllowedPrefixes(prefixes, target, archive);
    } catch (const ZipPackageError &error) {
        co_return error.message();
    }
    co_return QString("no error");
}

} // namespace

class TestZipPackageExtractor : public QObject
{
    Q_OBJECT

    QByteArray m_twoEntries;  // yt_dlp/a.py (deflated) and yt_dlp/b.py (stored)

private slots:
    void initTestCase()
    {
        // Shared by several tests, which change copies and never this array. It has no comment, as
        // firstCentralHeader() requires.
        m_twoEntries = makeZip({entry("yt_dlp/a.py", QString("print('a')\n").repeated(50)),
                                entry("yt_dlp/b.py", "print('b')\n", "stored")});
    }

    void findsDirectoryBehindAComment()
    {
        // The comment of 100 characters moves the end record away from the last 22 bytes, so it
        // has to be searched for.
        const QByteArray archive = makeZip({entry("yt_dlp/__init__.py", "x = 1\n")}, QString(100, QChar('c')));
        QTemporaryDir target;
        QCOMPARE(ZipPackageExtractor::extract({"yt_dlp/"}, target.path(), archive).filesWritten, 1);
        QCOMPARE(readFile(target.filePath("yt_dlp/__init__.py")), QByteArray("x = 1\n"));
    }

    void unsafeAndUnselectedNamesAreSkipped()
    {
        const QJsonArray entries{entry("yt_dlp\\utils.py", "utils"),
                                 entry("yt_dlp/../evil.py", "evil"),
                                 entry("/yt_dlp/a.py", "rooted"),
                                 entry("C:yt_dlp/a.py", "drive"),
                                 entry(QString("yt_dlp/nul") + QChar(0) + "x.py", "nul"),
                                 entry("yt_dlp/", ""),
                                 entry("yt_dlp-2024.1.1.dist-info/METADATA", "meta"),
                                 entry("YT_DLP/upper.py", "case"),
                                 entry("yt_dlp/extractor/common.py", "common"),
                                 entry("yt_dlp/__init__.py", "init")};
        // The target is a subfolder, so that "../" in a name would leave a visible file in the
        // parent.
        QTemporaryDir parent;
        const QString target = parent.filePath("staging");
        QDir().mkpath(target);
        const ZipExtractionResult result = ZipPackageExtractor::extract({"yt_dlp/"}, target, makeZip(entries));
        QCOMPARE(result.filesWritten, 3);
        // The four are the parent step, the rooted path, the drive prefix and the zero character.
        // The folder entry, the other package and the upper-case name are left out without being
        // counted as unsafe.
        QCOMPARE(result.unsafeNamesSkipped, 4);
        QCOMPARE(filesUnder(parent.path()), QStringList({"staging/yt_dlp/__init__.py",
                                                         "staging/yt_dlp/extractor/common.py",
                                                         "staging/yt_dlp/utils.py"}));
        // The entry was named with a backslash, which is taken as a folder separator.
        QCOMPARE(readFile(QDir(target).filePath("yt_dlp/utils.py")), QByteArray("utils"));
    }

    // The update installer unpacks whole packages with the prefix "".
    void emptyPrefixSelectsEverySafeEntry()
    {
        const QJsonArray entries{entry("setup/app.bin", "bin"), entry("readme.txt", "hi"), entry(".", "dot"),
                                 entry("../up.txt", "up")};
        QTemporaryDir parent;
        const QString target = parent.filePath("update");
        // Goes through the awaitable call, which gives the number of files written. "." and
        // "../up.txt" are not written even though an empty prefix matches every name.
        const int written = QCoro::waitFor(ZipPackageExtractor::extractAllowedPrefixes({""}, target, makeZip(entries)));
        QCOMPARE(written, 2);
        QCOMPARE(filesUnder(parent.path()), QStringList({"update/readme.txt", "update/setup/app.bin"}));
    }

    void storedAndDeflatedAreByteExact()
    {
        // Random bytes hardly compress while the repeated text compresses well, so inflating is
        // tried at both ends. The fixed seed gives the same bytes on every run.
        QByteArray binary(300 * 1024, Qt::Uninitialized);
        QRandomGenerator random(42);
        for (char &c : binary)
            c = char(random.bounded(256));
        const QByteArray text = QByteArray("def f():\n    return 42\n").repeated(5000);
        const QString b64 = QString::fromLatin1(binary.toBase64());
        const QJsonArray entries{QJsonObject{{"name", "yt_dlp/stored.bin"}, {"base64", b64}, {"method", "stored"}},
                                 QJsonObject{{"name", "yt_dlp/deflated.bin"}, {"base64", b64}, {"method", "deflated"}},
                                 entry("yt_dlp/text.py", QString::fromLatin1(text)),
                                 entry("yt_dlp/empty.py", "")};
        QTemporaryDir target;
        QCOMPARE(ZipPackageExtractor::extract({"yt_dlp/"}, target.path(), makeZip(entries)).filesWritten, 4);
        const auto sha = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); };
        QCOMPARE(sha(readFile(target.filePath("yt_dlp/stored.bin"))), sha(binary));
        QCOMPARE(sha(readFile(target.filePath("yt_dlp/deflated.bin"))), sha(binary));
        QCOMPARE(readFile(target.filePath("yt_dlp/text.py")), text);
        // readFile() could not tell an empty file from a missing one.
        QVERIFY(QFileInfo(target.filePath("yt_dlp/empty.py")).isFile());
    }

    void existingFileIsOverwritten()
    {
        QTemporaryDir target;
        QDir().mkpath(target.filePath("yt_dlp"));
        QFile old(target.filePath("yt_dlp/b.py"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Much longer than the new content, so a write that did not truncate the old file would
        // leave a tail of z behind.
        old.write(QByteArray(4096, 'z'));
        old.close();
        QCOMPARE(ZipPackageExtractor::extract({"yt_dlp/"}, target.path(), m_twoEntries).filesWritten, 2);
        QCOMPARE(readFile(target.filePath("yt_dlp/b.py")), QByteArray("print('b')\n"));
    }

    void damagedArchivesFailWithTheirMessage_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        const QString eocd = "ملف الحزمة المضغوط غير صالح (EOCD مفقود).";
        QTest::newRow("not a zip") << QByteArray("<html>not found</html>").repeated(10) << eocd;
        QTest::newRow("empty") << QByteArray() << eocd;
        // Takes 10 of the 22 bytes of the end record, so no complete record is left.
        QTest::newRow("cut before the end record") << m_twoEntries.left(m_twoEntries.size() - 10) << eocd;
        // The first entry is sound and the second uses bzip2, method 12, so the message has to
        // name the second file.
        QTest::newRow("method 12")
            << makeZip({entry("yt_dlp/a.py", "a", "stored"), entry("yt_dlp/b.py", "bzip", "bzip2")})
            << "ضغط غير مدعوم (12) للملف: yt_dlp/b.py";

        const qint64 end = m_twoEntries.size() - 22;
        const qint64 central = firstCentralHeader(m_twoEntries);
        QByteArray directoryPastEnd = m_twoEntries;
        // Points the directory to 40 bytes before the end, where not even one central header of 46
        // bytes fits.
        putU32(directoryPastEnd, end + 16, quint32(m_twoEntries.size() - 40));
        QTest::newRow("directory past the end") << directoryPastEnd << "بيانات فهرس الحزمة غير مكتملة.";
        QByteArray badCentral = m_twoEntries;
        badCentral[central] = 'X';
        QTest::newRow("bad central signature") << badCentral << "تلف في ترويسة الحزمة المضغوطة.";
        QByteArray nameRunsPastEnd = m_twoEntries;
        // These two bytes are the length of the name. Together they now say 65535, far more than
        // the archive holds.
        nameRunsPastEnd[central + 28] = char(0xFF);
        nameRunsPastEnd[central + 29] = char(0xFF);
        QTest::newRow("name past the end") << nameRunsPastEnd << "تلف في ترويسة الحزمة المضغوطة.";
        QByteArray badLocal = m_twoEntries;
        // The field holds the offset of the local header. Adding the 30 bytes of that header to
        // 0x7FFFFFF0 goes beyond a signed 32-bit number, so the bounds check has to work in a
        // wider type.
        putU32(badLocal, central + 42, 0x7FFFFFF0);
        QTest::newRow("local header past the end") << badLocal << "ترويسة ملف تالفة داخل الحزمة: yt_dlp/a.py";
        QByteArray sizePastEnd = m_twoEntries;
        // The compressed size, set close to the largest unsigned 32-bit value; read as a signed
        // number it would be negative.
        putU32(sizePastEnd, central + 20, 0xFFFFFF00);
        QTest::newRow("size past the end") << sizePastEnd << "حجم غير متطابق داخل الحزمة: yt_dlp/a.py";
        QByteArray badDeflate = m_twoEntries;
        // 30 fixed bytes and the 11 characters of the name. A first byte of 0xFF asks for the
        // reserved deflate block type 3, so inflating fails at once.
        const qint64 firstData = 30 + 11;  // local header of yt_dlp/a.py, then its data
        for (int i = 0; i < 8; ++i)
            badDeflate[firstData + i] = char(0xFF);
        QTest::newRow("corrupt deflate data") << badDeflate << "تعذر فك ضغط ملف داخل الحزمة: yt_dlp/a.py";
    }

    void damagedArchivesFailWithTheirMessage()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        QCOMPARE(failureOf(archive), message);
    }

    // QCoro::waitFor loses an exception, so the awaiting is done in a coroutine.
    void failureReachesTheAwaiter()
    {
        QTemporaryDir target;
        QCOMPARE(QCoro::waitFor(awaitFailure(target.path(), "junk")),
                 QString("ملف الحزمة المضغوط غير صالح (EOCD مفقود)."));
    }

    void oversizedEntriesAreRefused_data()
    {
        QTest::addColumn<QJsonArray>("entries");
        QTest::addColumn<qint64>("entryCap");
        QTest::addColumn<qint64>("totalCap");
        QTest::addColumn<QString>("message");
        const qint64 mib = 1024 * 1024;
        const QString tooLarge = "حجم ملف داخل الحزمة يتجاوز الحد المسموح: yt_dlp/bomb.py";
        const QJsonObject bomb{{"name", "yt_dlp/bomb.py"}, {"text", "0"}, {"repeat", 2 * mib}};
        QJsonObject lyingBomb = bomb;
        // The header admits only 10 bytes while 2 MiB come out, so the limit has to be applied to
        // the data as it is inflated and not just to the declared size.
        lyingBomb["declared_size"] = 10;
        QJsonObject storedBomb = bomb;
        storedBomb["method"] = "stored";
        // The opposite case: five real bytes that claim 300 MiB, refused against a limit of 256
        // MiB for the claim alone.
        QJsonObject hugeClaim{{"name", "yt_dlp/bomb.py"}, {"text", "small"}, {"declared_size", 300 * mib}};
        // Each half has 600 KiB and stays under the 1 MiB allowed for one entry; together they
        // make 1200 KiB and exceed the total of 1024 KiB.
        const QJsonObject half{{"name", "yt_dlp/half.py"}, {"text", "1"}, {"repeat", 600 * 1024}};
        QJsonObject otherHalf = half;
        otherHalf["name"] = "yt_dlp/other_half.py";
        QTest::newRow("declared over cap") << QJsonArray{bomb} << mib << 4 * mib << tooLarge;
        QTest::newRow("declared small, inflates over cap") << QJsonArray{lyingBomb} << mib << 4 * mib << tooLarge;
        QTest::newRow("stored over cap") << QJsonArray{storedBomb} << mib << 4 * mib << tooLarge;
        QTest::newRow("claims more than the default cap") << QJsonArray{hugeClaim} << 256 * mib << 1024 * mib
                                                           << tooLarge;
        QTest::newRow("total over cap") << QJsonArray{half, otherHalf} << mib << mib
                                        << "حجم محتوى الحزمة يتجاوز الحد المسموح.";
    }

    void oversizedEntriesAreRefused()
    {
        QFETCH(QJsonArray, entries);
        QFETCH(qint64, entryCap);
        QFETCH(qint64, totalCap);
        QFETCH(QString, message);
        QCOMPARE(failureOf(makeZip(entries), {"yt_dlp/"}, {entryCap, totalCap}), message);
    }

    // Truncated and mutated archives must fail through ZipPackageError (or
    // succeed) and never write outside the target.
    void truncatedAndMutatedArchivesFailCleanly()
    {
        QTemporaryDir parent;
        const QString target = parent.filePath("t");
        // Swallows ZipPackageError only, so an exception of another type still fails the test.
        // Files from successful attempts stay in the target.
        const auto attempt = [&](const QByteArray &archive) {
            try {
                // The low limits, 64 KiB for an entry and 256 KiB in total, bound what a changed
                // size field can make the extractor write in thousands of rounds.
                ZipPackageExtractor::extract({""}, target, archive, {64 * 1024, 256 * 1024});
            } catch (const ZipPackageError &) {
            }
        };
        // Tries every length from zero up to one byte short of the whole archive.
        for (qint64 cut = 0; cut < m_twoEntries.size(); ++cut)
            attempt(m_twoEntries.left(cut));
        QRandomGenerator random(7);
        for (int round = 0; round < 3000; ++round) {
            QByteArray mutated = m_twoEntries;
            // One to four bytes are overwritten. Positions may repeat and a byte may get its old
            // value, so a round can also leave the archive valid.
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                mutated[random.bounded(int(mutated.size()))] = char(random.bounded(256));
            attempt(mutated);
        }
        // One look at the end is enough, because nothing is deleted between the attempts.
        for (const QString &file : filesUnder(parent.path()))
            QVERIFY2(file.startsWith("t/"), qPrintable(file));
    }
};

VELMO_TEST_MAIN(TestZipPackageExtractor)
#include "tst_zip_package_extractor.moc"
