/*
 * Checks that an array text is cut into elements by its structure alone and that an element is
 * decoded when at() reads it. The table of split() covers counts and rejected texts, while
 * elementsDecodeWhenRead() reads values back. A malformed element inside well-formed borders
 * therefore counts but reads as null.
 */
#include "test_support.h"

#include "services/json_array_elements.h"

#include <QJsonArray>
#include <QJsonObject>

// Splitting an array text into its elements without decoding them.
class TestJsonArrayElements : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count"); // -1: not an array text
        QTest::newRow("empty list") << QByteArray(" [ ] ") << 0;
        // Four elements: the object, [1,2], the string holding an escaped quote and a bracket, and
        // 7. Brackets inside strings and commas inside nested values must not split.
        QTest::newRow("brackets in strings and values")
            << QByteArray(" [ {\"a\":\"]\",\"b\":[1,{\"c\":\"}\"}]} , [1,2] ,\"x\\\"]\" , 7 ] ") << 4;
        QTest::newRow("not JSON") << QByteArray("not json") << -1;
        QTest::newRow("an object") << QByteArray("{}") << -1;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << -1;
        QTest::newRow("leading comma") << QByteArray("[,1]") << -1;
        QTest::newRow("unclosed") << QByteArray("[1") << -1;
        QTest::newRow("unclosed string") << QByteArray("[\"open]") << -1;
        QTest::newRow("more after it") << QByteArray("[1] x") << -1;
        QTest::newRow("closing too often") << QByteArray("[1]]") << -1;
    }
    void split()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        const std::optional<JsonArrayElements> elements = JsonArrayElements::split(text);
        // A rejected text becomes -1, which keeps it apart from the valid empty list with its 0.
        QCOMPARE(elements ? elements->size() : -1, count);
    }

    void elementsDecodeWhenRead()
    {
        const std::optional<JsonArrayElements> elements =
            JsonArrayElements::split("[{\"a\":\"]\",\"n\":3}, \"x\\\"]\", [true], 2.5, {\"broken\": }]");
        QVERIFY(elements);
        QCOMPARE(elements->size(), 5);
        QCOMPARE(elements->at(0).toObject().value("a").toString(), QStringLiteral("]"));
        QCOMPARE(elements->at(0).toObject().value("n").toInteger(), 3);
        QCOMPARE(elements->at(1).toString(), QStringLiteral("x\"]"));
        QCOMPARE(elements->at(2).toArray(), QJsonArray{true});
        QCOMPARE(elements->at(3).toDouble(), 2.5);
        QVERIFY(elements->at(4).isNull());
        // Index 9 lies past the five elements and must give null too.
        QVERIFY(elements->at(9).isNull());
    }
};

VELMO_TEST_MAIN(TestJsonArrayElements)
#include "tst_json_array_elements.moc"
