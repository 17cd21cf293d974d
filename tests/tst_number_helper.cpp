/*
 * Checks how numbers are written for display: at most two decimals, no trailing zeros, and a comma
 * after every three digits. Real and whole numbers are tested apart because whole ones must keep
 * digits a double cannot hold.
 */
#include "services/number_helper.h"
#include "test_support.h"

#include <limits>

class TestNumberHelper : public QObject
{
    Q_OBJECT

private slots:
    void formatReal_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<QString>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("five") << 5.0 << "5";
        QTest::newRow("millions") << 1234567.0 << "1,234,567";
        QTest::newRow("one decimal") << 1234.5 << "1,234.5";
        QTest::newRow("grouped with fraction") << 1000000.1 << "1,000,000.1";
        QTest::newRow("rounded up") << 12.345 << "12.35";
        // The nearest double lies just under 2.675, so rounding the stored value gives 2.67. In
        // the next row 1.005 becomes 1.00 and loses its zeros.
        QTest::newRow("stored below 2.675") << 2.675 << "2.67";
        QTest::newRow("stored below 1.005") << 1.005 << "1";
        QTest::newRow("rounds to whole") << 0.999 << "1";
        // Grouping before rounding would miss the fourth digit that appears when 999.999 becomes
        // 1000.
        QTest::newRow("rounded before grouping") << 999.999 << "1,000";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("tiny") << 0.001 << "0";
        QTest::newRow("negative") << -1234.5 << "-1,234.5";
        // The sign is taken from the input and stays although the digits round to zero.
        QTest::newRow("sign before rounding") << -0.004 << "-0";
        QTest::newRow("nan") << nan << "0";
        QTest::newRow("infinity") << inf << "0";
        QTest::newRow("minus infinity") << -inf << "0";
        // 0.125 is stored exactly, so this is a true tie; rounding to even would give 0.12.
        QTest::newRow("tie rounds up") << 0.125 << "0.13";
        QTest::newRow("beyond 64 bits") << 1e20 << "100,000,000,000,000,000,000";
    }

    void formatReal()
    {
        QFETCH(double, input);
        QFETCH(QString, expected);
        QCOMPARE(NumberHelper::format(input), expected);
    }

    void formatInteger()
    {
        QCOMPARE(NumberHelper::format(5), QString("5"));
        QCOMPARE(NumberHelper::format(1234567), QString("1,234,567"));
        QCOMPARE(NumberHelper::format(qint64(-1234)), QString("-1,234"));
        // This value needs 63 bits and a double holds 53, so passing through one would end in 808.
        QCOMPARE(NumberHelper::format(std::numeric_limits<qint64>::max()),
                 QString("9,223,372,036,854,775,807"));
        QCOMPARE(NumberHelper::format(100), QString("100"));
    }

    void formatMb()
    {
        QCOMPARE(NumberHelper::formatMb(12.5), QString("12.5 MB"));
        // Large sizes stay in MB and are only grouped.
        QCOMPARE(NumberHelper::formatMb(1024), QString("1,024 MB"));
    }
};

VELMO_TEST_MAIN(TestNumberHelper)
#include "tst_number_helper.moc"
