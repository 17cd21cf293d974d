/*
 * Checks that left-to-right values in Arabic text are wrapped in isolates, first as strings and
 * then by drawn order. The data rows pair a text with its expected form, and one test runs each
 * pair through both the platform function and the text block. The order test then compares bare
 * and processed texts in a right-to-left paragraph.
 */
#include "kit/app_text_block.h"
#include "platform/bidi_text.h"
#include "test_support.h"

#include <QTest>

namespace {
QString iso(const QString &value)
{
    return isolatedLeftToRight(value);
}
} // namespace

// Left-to-right values inside right-to-left text: which runs are isolated,
// and that the text then reads in their own order.
class TestBidiText : public QObject
{
    Q_OBJECT
private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("isolated");
        QTest::newRow("size") << "الحجم: 176.9 KB" << "الحجم: " + iso("176.9 KB");
        QTest::newRow("speed") << "السرعة 2.4 MB/s الآن" << "السرعة " + iso("2.4 MB/s") + " الآن";
        QTest::newRow("link") << "تعذر فتح https://media.test/a?b=1 حالياً"
                              << "تعذر فتح " + iso("https://media.test/a?b=1") + " حالياً";
        QTest::newRow("version") << "الإصدار v2.0.1+3 متاح" << "الإصدار " + iso("v2.0.1+3") + " متاح";
        QTest::newRow("path") << "حُفظ في /home/u/VideoDownloader/a.mp4" << "حُفظ في " + iso("/home/u/VideoDownloader/a.mp4");
        QTest::newRow("date") << "التاريخ: 2024-05-01 10:00" << "التاريخ: " + iso("2024-05-01 10:00");
        // A number and its unit form one run, while the Arabic word between the two sizes stays
        // outside both isolates.
        QTest::newRow("two runs") << "12 MB من 40 MB" << iso("12 MB") + " من " + iso("40 MB");
        // Text that already holds an isolate comes back unchanged, so processing a text twice must
        // not nest a second pair of marks.
        QTest::newRow("already isolated") << "إلى: " + iso("/a b/c") << "إلى: " + iso("/a b/c");
        QTest::newRow("no value") << "تم التحميل بنجاح" << "تم التحميل بنجاح";
        // Digits inside a word do not make it a value, so both names stay bare.
        QTest::newRow("word with digits") << "mp4 و MP3" << "mp4 و MP3";
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(QString, isolated);
        QCOMPARE(isolateLeftToRightRuns(text), isolated);
        QCOMPARE(AppTextBlock::displayedText(text), isolated);
    }

    // The order the text is drawn in, in a right-to-left paragraph; the bare
    // texts show the fault that the isolate mends.
    void readsInItsOwnOrder()
    {
        const QString size = QStringLiteral("176.9 KB");
        // Digits do not set a direction as Latin letters do, so the space before KB takes the
        // paragraph's direction and the unit lands left of its number.
        QVERIFY(!TestSupport::showsLeftOf(size, "176", "KB", Qt::RightToLeft));
        QVERIFY(TestSupport::showsLeftOf(AppTextBlock::displayedText(size), "176", "KB", Qt::RightToLeft));
        const QString message = QStringLiteral("افتح الرابط https://");
        // The trailing punctuation has no direction of its own and nothing left-to-right after it,
        // so it is drawn left of https.
        QVERIFY(!TestSupport::showsLeftOf(message, "https", "//", Qt::RightToLeft));
        QVERIFY(TestSupport::showsLeftOf(AppTextBlock::displayedText(message), "https", "//", Qt::RightToLeft));
        const QString date = QStringLiteral("التاريخ: 2024-05-01 10:00");
        QVERIFY(!TestSupport::showsLeftOf(date, "2024", "10:00", Qt::RightToLeft));
        QVERIFY(TestSupport::showsLeftOf(AppTextBlock::displayedText(date), "2024", "10:00", Qt::RightToLeft));
        const QString speed = QStringLiteral("السرعة: 2.4 MB/s");
        QVERIFY(TestSupport::showsLeftOf(AppTextBlock::displayedText(speed), "2.4", "MB/s", Qt::RightToLeft));
    }
};

QTEST_MAIN(TestBidiText)
#include "tst_bidi_text.moc"
