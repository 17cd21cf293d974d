/*
 * Checks the trimming rules as plain functions first, then the card that applies them to six time
 * fields. CardFixture shows a card in an active window and collects each settings report, so a
 * test types or clicks and then compares the last report, the field texts and the verdict line.
 * Times travel as whole seconds in the reports and as hours, minutes and seconds in the fields.
 * Many checks depend on focus, because a field is padded to two digits when it is left, so tests
 * move the focus and run the event loop before they read the text.
 */
#include "test_support.h"

#include "kit/app_theme.h"
#include "platform/app_fonts.h"
#include "services/youtube_trim_rules.h"
#include "home/youtube_trimmer_card.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

Q_DECLARE_METATYPE(YouTubeTrimSettings)

namespace {

// A shown card with the reports it made.
struct CardFixture
{
    // The card is a child of this window, which deletes it; the fixture must not delete it again.
    QWidget window;
    // Grows by one with each callback of the card, oldest first. Tests clear it before an action
    // to count only what that action caused.
    QList<YouTubeTrimSettings> reports;
    YouTubeTrimmerCard *card;

    // Building the fixture already produces the first report, because the callback is called
    // before the constructor returns. The window is activated since setFocus() gives a field real
    // focus only in an active window.
    explicit CardFixture(qint64 total, const QString &title = QStringLiteral("Clip"))
    {
        TestSupport::useRightToLeftApplication();
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(460, 520);
        card = new YouTubeTrimmerCard(total, title, std::nullopt,
                                      [this](const YouTubeTrimSettings &s) { reports.append(s); }, &window);
        card->setGeometry(0, 0, 460, 520);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the trimmer window did not become active");
    }

    QLineEdit *field(YouTubeTrimmerCard::Part part) const { return card->part(part)->field(); }
    // Joins three neighbouring fields, so it expects StartHours or EndHours and relies on hours,
    // minutes and seconds following each other in the enum. Hidden hour fields are included: a
    // total of 600 gives "00:10:00" for the end.
    QString texts(YouTubeTrimmerCard::Part first) const
    {
        QStringList list;
        for (int i = first; i < first + 3; ++i)
            list << field(YouTubeTrimmerCard::Part(i))->text();
        return list.join(QLatin1Char(':'));
    }
    // Replaces the content as a user would, through key events, so the field's own filtering and
    // clamping take part. The focus stays in the field afterwards, and the text is therefore not
    // padded until a test moves the focus away.
    void type(YouTubeTrimmerCard::Part part, const QString &text)
    {
        QLineEdit *edit = field(part);
        edit->setFocus();
        QCoreApplication::processEvents();
        edit->selectAll();
        // One key event per character, also for characters beyond Latin-1.
        for (const QChar c : text) {
            // The line edit inserts the text carried by the event, so the key code does not matter
            // and Arabic-Indic digits can be sent the same way.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
};

} // namespace

class TestYouTubeTrimmerCard : public QObject
{
    Q_OBJECT

private slots:
    // Hours appear from 3600 seconds on and are not wrapped into days, so 432000 gives 120:00:00.
    // Below zero counts as zero. For 7384 the parts are 2 * 3600 + 3 * 60 + 4.
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("one") << qint64(1) << "00:01";
        QTest::newRow("below an hour") << qint64(3599) << "59:59";
        QTest::newRow("an hour") << qint64(3600) << "01:00:00";
        QTest::newRow("7384") << qint64(7384) << "02:03:04";
        QTest::newRow("120 hours") << qint64(432000) << "120:00:00";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(YouTubeTrimRules::formatDuration(seconds), text);
    }

    // The order of start and end is judged before the total, and an end equal to the total is
    // still allowed. A total of zero means no upper limit.
    void verdict_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        const QString order = QStringLiteral("تنبيه: يجب أن يكون وقت النهاية بعد وقت البداية!");
        QTest::newRow("start equals end") << qint64(10) << qint64(10) << qint64(100) << false << order;
        QTest::newRow("start after end") << qint64(50) << qint64(20) << qint64(100) << false << order;
        // The end of 200 also passes the total of 100, yet the text must speak of the order.
        QTest::newRow("reversed and beyond: order wins") << qint64(300) << qint64(200) << qint64(100) << false << order;
        QTest::newRow("one second") << qint64(10) << qint64(11) << qint64(100) << true
                                    << QStringLiteral("مدة المقطع بعد الاقتطاف: 00:01");
        QTest::newRow("end equals total") << qint64(0) << qint64(100) << qint64(100) << true
                                          << QStringLiteral("مدة المقطع بعد الاقتطاف: 01:40");
        // One second past the total is enough to refuse, next to the row above where 100 of 100
        // passes.
        QTest::newRow("end beyond total")
            << qint64(0) << qint64(101) << qint64(100) << false
            << QStringLiteral("تنبيه: وقت النهاية يتجاوز المدة الإجمالية للفيديو (01:40)!");
        // 99999 seconds are 27 * 3600 + 46 * 60 + 39, and with no total there is nothing to
        // exceed.
        QTest::newRow("no total: never beyond") << qint64(0) << qint64(99999) << qint64(0) << true
                                                << QStringLiteral("مدة المقطع بعد الاقتطاف: 27:46:39");
    }
    void verdict()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, total);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        // The flag and the text come from two functions, so both are checked on the same input to
        // keep them in agreement.
        QCOMPARE(YouTubeTrimRules::isSelectionValid(start, end, total), valid);
        QCOMPARE(YouTubeTrimRules::verdictText(start, end, total), text);
    }

    // The card's first report and fields for a range of totals.
    void reset_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("hours");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("endSeconds");
        QTest::addColumn<QString>("chip");
        // Without a duration the end falls back to three minutes, while the chip still shows zero.
        QTest::newRow("no duration") << qint64(0) << false << "00:03:00" << 180 << "00:00";
        // The last total without hour fields. The chip drops the hours here, but the joined field
        // texts still contain the hidden hour as 00.
        QTest::newRow("3599") << qint64(3599) << false << "00:59:59" << 3599 << "59:59";
        QTest::newRow("3600") << qint64(3600) << true << "01:00:00" << 3600 << "01:00:00";
        QTest::newRow("7384") << qint64(7384) << true << "02:03:04" << 7384 << "02:03:04";
        // The hour field stops at 99, so the end is 99 * 3600 = 356400 seconds and lies before the
        // real end of the video. The chip is not clamped.
        QTest::newRow("120 hours clamps the hours") << qint64(432000) << true << "99:00:00" << 356400
                                                    << "120:00:00";
    }
    void reset()
    {
        QFETCH(qint64, total);
        QFETCH(bool, hours);
        QFETCH(QString, end);
        QFETCH(int, endSeconds);
        QFETCH(QString, chip);
        CardFixture f(total);
        QCOMPARE(f.reports.size(), 1);
        // Trimming starts switched off, yet the times are already filled in and valid: start at
        // zero, end at the total or its substitute.
        const YouTubeTrimSettings expected{false, 0, endSeconds, true};
        QCOMPARE(f.reports.first(), expected);
        QCOMPARE(f.texts(YouTubeTrimmerCard::EndHours), end);
        QCOMPARE(f.texts(YouTubeTrimmerCard::StartHours), QStringLiteral("00:00:00"));
        QCOMPARE(f.card->durationChipText(), QStringLiteral("المدة الإجمالية: ") + chip);
        QVERIFY(!f.card->isTrimSectionShown());
        // isVisible() is false for a field inside a hidden section, so the section has to be shown
        // before the hour fields can be judged.
        f.card->setTrimEnabled(true);
        QCOMPARE(f.field(YouTubeTrimmerCard::EndHours)->isVisible(), hours);
        QCOMPARE(f.field(YouTubeTrimmerCard::StartHours)->isVisible(), hours);
        QVERIFY(f.field(YouTubeTrimmerCard::EndMinutes)->isVisible());
    }

    void objectNamesAndSwitchTexts()
    {
        CardFixture f(7384);
        const QStringList names{"trim_start_hour", "trim_start_min", "trim_start_sec",
                                "trim_end_hour",   "trim_end_min",   "trim_end_sec"};
        // Fixes the order of allParts() too: start before end, and hours before minutes before
        // seconds.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(f.card->allParts().at(i)->field()->objectName(), names.at(i));
        QCOMPARE(f.card->switchSubtitle(), QStringLiteral("تنزيل جزء دون الحاجة لتحميل كامل الفيديو"));
        // Clicks the middle of the row instead of calling toggleTrim(), so the test covers the
        // row's own mouse handling.
        QTest::mouseClick(f.card->switchRow(), Qt::LeftButton, {}, QPoint(f.card->switchRow()->width() / 2, 10));
        QVERIFY(f.card->isTrimEnabled());
        QVERIFY(f.card->isTrimSectionShown());
        QCOMPARE(f.card->switchSubtitle(), QStringLiteral("تم تفعيل الاقتطاف: حدد وقت البداية والنهاية"));
    }

    void typingClampsWithoutCarry()
    {
        CardFixture f(600);
        f.card->setTrimEnabled(true);
        f.reports.clear();
        // 75 becomes 59 and the minutes stay 0; it is not turned into one minute and 15 seconds.
        f.type(YouTubeTrimmerCard::StartSeconds, QStringLiteral("75"));
        QCOMPARE(f.field(YouTubeTrimmerCard::StartSeconds)->text(), QStringLiteral("59"));
        QCOMPARE(f.card->part(YouTubeTrimmerCard::StartSeconds)->value(), 59);
        QCOMPARE(f.card->part(YouTubeTrimmerCard::StartMinutes)->value(), 0);
        QCOMPARE(f.reports.last().startSeconds, 59);

        f.type(YouTubeTrimmerCard::StartMinutes, QStringLiteral("7"));
        QCOMPARE(f.field(YouTubeTrimmerCard::StartMinutes)->text(), QStringLiteral("7"));
        // Moving the focus is what pads the 7 to 07. The value counted before that as well, since
        // padding changes only the text.
        f.field(YouTubeTrimmerCard::EndSeconds)->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(f.field(YouTubeTrimmerCard::StartMinutes)->text(), QStringLiteral("07"));
        QCOMPARE(f.reports.last().startSeconds, 7 * 60 + 59);

        // Arabic-Indic digits count as digits.
        f.type(YouTubeTrimmerCard::EndMinutes, QStringLiteral("٠٨"));
        // The digits are stored as Latin ones, so the text compares equal to plain 08.
        QCOMPARE(f.field(YouTubeTrimmerCard::EndMinutes)->text(), QStringLiteral("08"));
        QCOMPARE(f.card->part(YouTubeTrimmerCard::EndMinutes)->value(), 8);

        // Letters are refused; a cleared field is 0 and shows 00 once left.
        f.type(YouTubeTrimmerCard::EndSeconds, QStringLiteral("a"));
        QCOMPARE(f.field(YouTubeTrimmerCard::EndSeconds)->text(), QStringLiteral("00"));
        // The refused letter left the selection made by type() in place, so a single Delete
        // empties the whole field.
        QTest::keyClick(f.field(YouTubeTrimmerCard::EndSeconds), Qt::Key_Delete);
        QCOMPARE(f.field(YouTubeTrimmerCard::EndSeconds)->text(), QString());
        QCOMPARE(f.card->part(YouTubeTrimmerCard::EndSeconds)->value(), 0);
        f.field(YouTubeTrimmerCard::StartSeconds)->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(f.field(YouTubeTrimmerCard::EndSeconds)->text(), QStringLiteral("00"));
    }

    // Start after end, end beyond the duration, and an hours:minutes:seconds input.
    void validationThroughTheFields()
    {
        // The end starts at the total, 02:03:04, so the tests below need to move it by only one
        // second to pass the limit.
        CardFixture f(7384);
        f.card->setTrimEnabled(true);
        // Three hours are 10800 seconds, which is after the end at 7384.
        f.type(YouTubeTrimmerCard::StartHours, QStringLiteral("3"));
        QVERIFY(!f.reports.last().isValid);
        QCOMPARE(f.card->verdictText(), QStringLiteral("تنبيه: يجب أن يكون وقت النهاية بعد وقت البداية!"));

        f.type(YouTubeTrimmerCard::StartHours, QStringLiteral("1"));
        f.type(YouTubeTrimmerCard::StartMinutes, QStringLiteral("2"));
        f.type(YouTubeTrimmerCard::StartSeconds, QStringLiteral("3"));
        // 1:02:03 is 3723 seconds, and 7384 - 3723 = 3661 gives the 01:01:01 in the verdict. The
        // end equals the total and is accepted.
        QCOMPARE(f.reports.last(), (YouTubeTrimSettings{true, 3723, 7384, true}));
        QCOMPARE(f.card->verdictText(), QStringLiteral("مدة المقطع بعد الاقتطاف: 01:01:01"));

        // Seconds 5 instead of 4 makes the end 7385, one more than the total.
        f.type(YouTubeTrimmerCard::EndSeconds, QStringLiteral("5"));
        QVERIFY(!f.reports.last().isValid);
        QCOMPARE(f.card->verdictText(),
                 QStringLiteral("تنبيه: وقت النهاية يتجاوز المدة الإجمالية للفيديو (02:03:04)!"));
    }

    void switchKeepsTimesAndReportsEachToggle()
    {
        CardFixture f(600);
        f.card->setTrimEnabled(true);
        f.type(YouTubeTrimmerCard::StartSeconds, QStringLiteral("30"));
        const YouTubeTrimSettings on = f.reports.last();
        f.reports.clear();
        // Off and on again: each toggle reports once, and the two reports differ only in the
        // enabled flag, so the 30 seconds typed earlier survive.
        f.card->toggleTrim();
        f.card->toggleTrim();
        QCOMPARE(f.reports.size(), 2);
        QCOMPARE(f.reports.at(0), (YouTubeTrimSettings{false, on.startSeconds, on.endSeconds, on.isValid}));
        QCOMPARE(f.reports.at(1), on);
        QCOMPARE(f.field(YouTubeTrimmerCard::StartSeconds)->text(), QStringLiteral("30"));
    }

    void rebuildResetsOnlyForAnotherVideo()
    {
        CardFixture f(600, QStringLiteral("A"));
        f.card->setTrimEnabled(true);
        f.type(YouTubeTrimmerCard::StartSeconds, QStringLiteral("30"));
        f.reports.clear();
        // Total and title are unchanged and only the picture address differs, so the card keeps
        // the typed time and reports nothing.
        f.card->setInputs(600, QStringLiteral("A"), QStringLiteral("https://example.com/other.jpg"));
        QVERIFY(f.reports.isEmpty());
        QCOMPARE(f.card->part(YouTubeTrimmerCard::StartSeconds)->value(), 30);

        // A different video puts the start back to zero and the end to 3700 seconds, 01:01:40,
        // with a single report. The switch keeps its state.
        f.card->setInputs(3700, QStringLiteral("B"), std::nullopt);
        QCOMPARE(f.reports.size(), 1);
        QCOMPARE(f.reports.last(), (YouTubeTrimSettings{true, 0, 3700, true}));
        QVERIFY(f.card->isTrimEnabled());
        // The focused field shows its new value without the leading zero.
        QCOMPARE(f.texts(YouTubeTrimmerCard::StartHours), QStringLiteral("00:00:0"));
        QCOMPARE(f.texts(YouTubeTrimmerCard::EndHours), QStringLiteral("01:01:40"));
    }

    void nextFieldAndDone_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("afterStartSeconds");
        // The total decides which field follows the start seconds: hour fields are skipped when
        // the video is shorter than an hour.
        QTest::newRow("with hours") << qint64(7384) << "trim_end_hour";
        QTest::newRow("without hours") << qint64(600) << "trim_end_min";
    }
    void nextFieldAndDone()
    {
        QFETCH(qint64, total);
        QFETCH(QString, afterStartSeconds);
        CardFixture f(total);
        f.card->setTrimEnabled(true);
        QLineEdit *startSeconds = f.field(YouTubeTrimmerCard::StartSeconds);
        startSeconds->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(startSeconds, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget()->objectName(), afterStartSeconds);
        // The cast is valid because the object name checked above belongs to one of the card's
        // line edits. The selected text lets the next key replace the old value.
        QVERIFY(static_cast<QLineEdit *>(QApplication::focusWidget())->hasSelectedText());

        // Tab takes the same road.
        startSeconds->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(startSeconds, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), afterStartSeconds);

        QLineEdit *endSeconds = f.field(YouTubeTrimmerCard::EndSeconds);
        endSeconds->setFocus();
        QCoreApplication::processEvents();
        // Focusing the field selected its old value, so 7 replaces it instead of being added to
        // it.
        QTest::keyClicks(endSeconds, QStringLiteral("7"));
        // Return in the last field ends the editing: the focus is given up, and that pads the text
        // to 07.
        QTest::keyClick(endSeconds, Qt::Key_Return);
        QVERIFY(!endSeconds->hasFocus());
        QCOMPARE(endSeconds->text(), QStringLiteral("07"));
    }

    // build/screenshots/youtube_trimmer_narrow.png: the groups one above the
    // other, with hour fields, and a reversed range.
    void narrowScreenshot()
    {
        AppFonts::load();
        AppTheme::installApplicationStyle();
        // A plain window with a layout takes the place of CardFixture, whose card has a fixed
        // geometry wider than this one. No focus is needed, so waiting for exposure is enough.
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.setStyleSheet(QStringLiteral("background: #0F172A;"));
        window.resize(360, 560);
        auto *card = new YouTubeTrimmerCard(7384, QStringLiteral("A long title that does not fit on one line of the card"),
                                            std::nullopt, {}, &window);
        card->setTrimEnabled(true);
        // Set directly without key events, then normalized by hand because no focus change will do
        // it. The start of three hours lies after the end and makes the range invalid.
        card->part(YouTubeTrimmerCard::StartHours)->field()->setText(QStringLiteral("3"));
        card->part(YouTubeTrimmerCard::StartHours)->normalizeText();
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(card);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(TestSupport::waitForAnimations(&window));
        QVERIFY(card->part(YouTubeTrimmerCard::EndHours)->field()->isVisible());
        QVERIFY(!card->settings().isValid);
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        QVERIFY(TestSupport::saveScreenshot(&window, QDir(dir).filePath(QStringLiteral("youtube_trimmer_narrow.png")), card));
    }

    void firstTapKeepsSelectionLaterTapsPlaceCaret()
    {
        CardFixture f(600);
        f.card->setTrimEnabled(true);
        QLineEdit *minutes = f.field(YouTubeTrimmerCard::EndMinutes);
        // The first click brings the focus and must leave the whole 10 selected, although it lands
        // near the edge of the field.
        QTest::mouseClick(minutes, Qt::LeftButton, {}, QPoint(minutes->width() - 3, minutes->height() / 2));
        // Two passes, so that work posted while the first one runs is handled as well before the
        // selection is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(minutes->hasFocus());
        QCOMPARE(minutes->selectedText(), QStringLiteral("10"));
        // The same point is clicked again, now in a focused field, and this time the click only
        // places the caret.
        QTest::mouseClick(minutes, Qt::LeftButton, {}, QPoint(minutes->width() - 3, minutes->height() / 2));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!minutes->hasSelectedText());
    }
};

VELMO_TEST_MAIN(TestYouTubeTrimmerCard)
#include "tst_youtube_trimmer_card.moc"
