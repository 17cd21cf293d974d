/*
 * Drives the reminder card with a text handed to it, with one it fetches from RemindersService,
 * through its close glyph and as drawn on screen. The service is one shared object, so init()
 * moves the app folders to a new temporary directory and resets the service before each case. The
 * rotation cases then start from no shown reminders and read what was shown back through
 * shownIds().
 */
#include "backend/islamic_reminder_card.h"
#include "kit/app_text_block.h"
#include "platform/app_fonts.h"
#include "platform/app_paths.h"
#include "services/reminders_service.h"
#include "dialog_test_window.h"
#include "test_support.h"

#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The window's backdrop painted by the window alone, as in the app: a style
// sheet would also paint behind every label.
void plainBackdrop(QWidget *window)
{
    // A style sheet would take precedence over the palette, so it is cleared before the Window
    // colour is set.
    window->setStyleSheet({});
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0x0F, 0x17, 0x2A));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    DialogTestWindow::settle();
}
} // namespace

class TestIslamicReminderCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    RemindersService &service = RemindersService::instance();

    // The index must exist in the built-in list; the cases use 0, 1 and 4, so the list needs at
    // least five entries.
    static QString builtIn(int i) { return RemindersService::builtInReminders().at(i).text; }

private slots:
    void initTestCase()
    {
        qputenv("VELMO_BACKEND_URL", "http://127.0.0.1:9"); // nothing listens there
        AppFonts::load();
    }

    void init()
    {
        // Replacing the pointer deletes the previous directory with its files. The folders move
        // before the reset, so the service cannot pick up state stored by an earlier case.
        m_dir = std::make_unique<QTemporaryDir>();
        TestSupport::useAppFolders(m_dir->path());
        service.resetForTesting();
    }

    // Given a text the card shows it and asks the rotation for nothing; a
    // rebuild with another text shows it, an absent one keeps the shown one.
    void givenText()
    {
        IslamicReminderCard card(QStringLiteral("نص أول"), {});
        QCOMPARE(card.text(), QStringLiteral("نص أول"));
        // Lets a request queued by the constructor run, so the empty shownIds() below does not
        // merely come too early.
        QCoreApplication::processEvents();
        QVERIFY(service.shownIds().isEmpty());
        card.setReminder(QStringLiteral("نص ثان"));
        QCOMPARE(card.text(), QStringLiteral("نص ثان"));
        card.setReminder(std::nullopt);
        QCOMPARE(card.text(), QStringLiteral("نص ثان"));
        QVERIFY(service.shownIds().isEmpty());
    }

    // Without a text: the first published reminder at once, then the next
    // of the rotation.
    void withoutText()
    {
        // This call moves the rotation to entry 0; getNextIslamicReminder() then repeats entry 0
        // without advancing. The card moves it on to entry 1, which is why just two ids are
        // recorded.
        QCOMPARE(QCoro::waitFor(service.getNextReminderForNewDownload()), builtIn(0));
        QCOMPARE(getNextIslamicReminder(), builtIn(0));
        IslamicReminderCard card(std::nullopt, {});
        // Polled, because the rotation's answer reaches the card through the event loop.
        QTRY_COMPARE(card.text(), builtIn(1));
        QCOMPARE(service.shownIds(), QStringList({"fallback_0", "fallback_1"}));
    }

    void closeGlyph()
    {
        int closed = 0;
        IslamicReminderCard card(QStringLiteral("نص"), [&closed] { ++closed; });
        card.show();
        auto *close = card.findChild<QWidget *>(QStringLiteral("reminderClose"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QCOMPARE(closed, 1);

        // With an empty callback a click must neither crash nor hide the card.
        IslamicReminderCard inert(QStringLiteral("نص"), {});
        inert.show();
        auto *inertClose = inert.findChild<QWidget *>(QStringLiteral("reminderClose"));
        QTest::mouseClick(inertClose, Qt::LeftButton, {}, inertClose->rect().center());
        QVERIFY(inert.isVisible());
    }

    // The shipped families draw the title and the text; a long reminder
    // takes every line it needs.
    void drawnWithItsFonts()
    {
        DialogTestWindow w(QSize(520, 420));
        const QString longText = builtIn(0) + QLatin1Char(' ') + builtIn(1) + QLatin1Char(' ') + builtIn(4);
        auto *card = new IslamicReminderCard(longText, {}, w.page);
        // A width of 488 is the 520 of the window less 16 on each side. heightForWidth() gives -1
        // for a widget without such a height, hence the fall back to the size hint.
        const int height = card->heightForWidth(488);
        card->setGeometry(16, 16, 488, height > 0 ? height : card->sizeHint().height());
        card->show();
        DialogTestWindow::settle();

        auto *title = card->findChild<QLabel *>(QStringLiteral("reminderTitle"));
        auto *text = card->findChild<AppTextBlock *>(QStringLiteral("reminderText"));
        QVERIFY(title && text);
        QCOMPARE(title->text(), QStringLiteral("تذكرة إيمانية وموعظة"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        // QFontInfo reports the font really matched, not the one asked for, so a family that
        // failed to load shows up here.
        QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Cairo"));
        QCOMPARE(QFontInfo(text->style().font()).family(), QStringLiteral("Readex Pro"));
        QCOMPARE(text->shownText(text->width()), longText);
        QVERIFY(text->height() > 2 * QFontMetrics(text->style().font()).height());
        QVERIFY(title->geometry().bottom() < text->geometry().top());

        plainBackdrop(w.window.get());
        // The card lies on the page inside the window, so its corner is mapped to window
        // coordinates to match the grabbed picture.
        const QRect region(card->mapTo(w.window.get(), QPoint(0, 0)), card->size());
        QVERIFY(TestSupport::saveScreenshot(w.window->grab().toImage(),
                                            DialogTestWindow::screenshotPath(QStringLiteral("islamic_reminder_card")),
                                            region));
    }
};

QTEST_MAIN(TestIslamicReminderCard)
#include "tst_islamic_reminder_card.moc"
