/*
 * Operates the page as a user would, with typed keys and mouse clicks, and checks the outcome on
 * both sides: what the page shows and what the service holds. Before each test the services are
 * reset over a new temporary folder, and afterwards the window is destroyed. A test decides itself
 * when to call openPage(), so links can be stored before the page exists or arrive while it is
 * open. The helpers look up dialogs and fields anew on each call, since every dialog brings its
 * own widgets.
 */
#include "dialog_test_window.h"
#include "shown_toasts.h"
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "library/saved_links_screen.h"
#include "platform/app_paths.h"
#include "platform/desktop_storage_service.h"
#include "platform/detached_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>

// The saved-links page: search, summary, empty states, cards, the add and
// edit dialog and deletion, over the real saved-links service.
class TestSavedLinksScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DialogTestWindow> m_window;
    // Only valid between openPage() and cleanup(), which drops it together with the window.
    SavedLinksScreen *m_page = nullptr;
    // Addresses that the page handed to its download callback, in order of arrival.
    QStringList m_downloads;

    void openPage()
    {
        m_window = std::make_unique<DialogTestWindow>(QSize(760, 900));
        m_page = new SavedLinksScreen({[this](QString url) { m_downloads.append(url); }, {}});
        m_window->nav->push(m_page);
        DialogTestWindow::settle();
    }

    // Goes through the service and not the dialog, so it works with or without an open page.
    // Settling afterwards lets an open page take up the change before the test reads it.
    static void add(const QString &title, const QString &url)
    {
        QCoro::waitFor(SavedLinksService::instance().addLink(title, url));
        DialogTestWindow::settle();
    }

    // Replaces the whole query through key events. Selecting everything first lets one Backspace
    // empty the field, and an empty text stops there. Other texts arrive character by character,
    // so the filter also passes through each shorter query.
    void search(const QString &text)
    {
        QLineEdit *edit = m_page->searchField()->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
        DialogTestWindow::settle();
    }

    // Titles in card order, which lets the tests check sorting and filtering in one comparison.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (QWidget *card : m_page->cards())
            titles.append(card->findChild<AppTextBlock *>("title")->text());
        return titles;
    }

    // Gives null while there is no dialog or no such field, so a test can poll it until the dialog
    // has appeared.
    AppTextField *dialogField(const QString &name) const
    {
        AppGlassDialog *dialog = m_window->topDialog();
        return dialog ? dialog->findChild<AppTextField *>(name) : nullptr;
    }

    // Needs an open dialog. It does not wait for the dialog to close, because a refused entry
    // leaves it open; the caller checks which of the two happened.
    void tapConfirm()
    {
        QWidget *confirm = m_window->topDialog()->findChild<QWidget *>("confirmButton");
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        DialogTestWindow::settle();
    }

    QStringList toasts() const { return shownToasts(m_window->nav); }

private slots:
    // The order matters: the folders are set first, then both services forget what they held, and
    // only then is the list loaded, from the new empty folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TestSupport::useAppFolders(m_dir->path());
        DesktopStorageService::instance().resetForTesting();
        SavedLinksService::instance().resetForTesting();
        QCoro::waitFor(SavedLinksService::instance().init());
        m_downloads.clear();
    }

    void cleanup()
    {
        // The page goes before the next init() resets the service it displays.
        m_window.reset();
        m_page = nullptr;
    }

    void platformChips_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("YouTube") << "YouTube" << "play_arrow" << QRgb(0xFFFF0000);
        QTest::newRow("X") << "X (Twitter)" << "alternate_email" << withOpacity(AppPalette::white, 70).rgba();
        // Pinterest has no icon or colour of its own here and gets the same pair as an unknown
        // name.
        QTest::newRow("Pinterest") << "Pinterest" << "public" << QRgb(AppPalette::lilac);
        // Lower-case "youtube" misses the "YouTube" entry and falls through to that default pair.
        QTest::newRow("compared exactly") << "youtube" << "public" << QRgb(AppPalette::lilac);
    }
    void platformChips()
    {
        QFETCH(QString, platform);
        QTEST(SavedLinksScreen::platformIcon(platform), "icon");
        QTEST(SavedLinksScreen::platformColor(platform).rgba(), "colour");
    }

    // Both empty states; the total counts every link while a search filters;
    // the platform is searched ("WEB" finds "Web"), the notes are not.
    void searchSummaryAndEmptyStates()
    {
        // Opened while the list is empty, so the cards checked below must come from changes the
        // page is told about.
        openPage();
        QCOMPARE(m_page->emptyHeading(), QStringLiteral("لا توجد روابط محفوظة بعد"));
        // Asks whether the button would show if the page did, so the answer does not depend on the
        // window's own state.
        QVERIFY(m_page->emptyAddButton()->isVisibleTo(m_page));
        add(QStringLiteral("تلاوة"), QStringLiteral("https://www.youtube.com/watch?v=abc"));
        add(QStringLiteral("درس"), QStringLiteral("https://example.org/lesson"));
        // Newest first: the link added second is on top.
        QCOMPARE(shownTitles(), (QStringList{"درس", "تلاوة"}));
        QCOMPARE(m_page->summary()->text(), QStringLiteral("إجمالي الروابط: 2"));

        search(QStringLiteral("WEB"));
        // The lesson link is stored with the platform "Web"; the other one is "YouTube", and
        // neither its title nor its address contains "web".
        QCOMPARE(shownTitles(), QStringList{"درس"});
        QCOMPARE(m_page->summary()->text(), QStringLiteral("إجمالي الروابط: 2"));
        search(QStringLiteral("   "));
        // Three spaces trim to an empty query, which filters nothing.
        QCOMPARE(m_page->searchQuery(), QString());
        QCOMPARE(shownTitles().size(), 2);
        search(QStringLiteral("nothing like it"));
        QVERIFY(shownTitles().isEmpty());
        // Links exist but none match, so the heading differs from the first one and no add button
        // is offered.
        QCOMPARE(m_page->emptyHeading(), QStringLiteral("لا توجد نتائج مطابقة لبحثك"));
        QVERIFY(!m_page->emptyAddButton()->isVisibleTo(m_page));
        // The clear button empties the search.
        QWidget *clear = m_page->searchField()->suffix();
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
        DialogTestWindow::settle();
        QCOMPARE(shownTitles().size(), 2);
        // The clear button is present only while there is something to clear.
        QVERIFY(!m_page->searchField()->suffix());
    }

    // "تحميل الآن" hands the link on and leaves it; deletion asks first.
    void downloadAndDelete()
    {
        add(QStringLiteral("مقطع"), QStringLiteral("https://example.org/a"));
        openPage();
        QWidget *download = m_page->cards().first()->findChild<QWidget *>("downloadButton");
        QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
        // Compared without waiting: the callback runs within the click itself.
        QCOMPARE(m_downloads, QStringList{"https://example.org/a"});
        QCOMPARE(SavedLinksService::instance().links().size(), 1);

        QWidget *remove = m_page->cards().first()->findChild<QWidget *>("deleteButton");
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        QTRY_VERIFY(m_window->topDialog());
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("حذف الرابط المحفوظ"));
        // Found by its type, since this dialog's confirm button is an AppLuxuryButton.
        QWidget *confirm = m_window->topDialog()->findChild<AppLuxuryButton *>();
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        QTRY_VERIFY(SavedLinksService::instance().links().isEmpty());
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم حذف الرابط من القائمة بنجاح")));
        QVERIFY(m_page->cards().isEmpty());
    }

    // The add dialog takes a link from the clipboard, and only a link; the
    // paste button takes any text; a capital scheme is refused; a sentence
    // gives its link.
    void addDialog()
    {
        openPage();
        QGuiApplication::clipboard()->setText(QStringLiteral("  https://example.org/from-clipboard "));
        // Detached, because the dialog stays open until it is answered, and this same function has
        // to answer it.
        startDetached(m_page->showAddEditDialog(), "add");
        QTRY_VERIFY(dialogField("linkField"));
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("حفظ رابط للتحميل لاحقاً"));
        QCOMPARE(dialogField("linkField")->text(), QStringLiteral("https://example.org/from-clipboard"));
        m_window->dismiss("escape");

        QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
        startDetached(m_page->showAddEditDialog(), "add");
        QTRY_VERIFY(dialogField("linkField"));
        QCOMPARE(dialogField("linkField")->text(), QString());
        QWidget *paste = dialogField("linkField")->suffix();
        QTest::mouseClick(paste, Qt::LeftButton, {}, paste->rect().center());
        QCOMPARE(dialogField("linkField")->text(), QStringLiteral("just words"));

        dialogField("linkField")->setText(QStringLiteral("HTTPS://EXAMPLE.ORG/LOUD"));
        tapConfirm();
        QVERIFY(toasts().contains(QStringLiteral("يرجى إدخال رابط صحيح يبدأ بـ http أو https")));
        QVERIFY(m_window->topDialog());
        // Neither the refused entry nor the dialog dismissed with Escape has stored anything.
        QVERIFY(SavedLinksService::instance().links().isEmpty());

        dialogField("linkField")->setText(QStringLiteral("look at https://example.org/x please"));
        dialogField("labelField")->setText(QStringLiteral("  درس  "));
        tapConfirm();
        QTRY_VERIFY(!m_window->topDialog());
        QCOMPARE(SavedLinksService::instance().links().size(), 1);
        // Only the link is kept from the sentence; the words on both sides are dropped, and the
        // label below loses its outer spaces.
        QCOMPARE(SavedLinksService::instance().links().first().url, QStringLiteral("https://example.org/x"));
        QCOMPARE(SavedLinksService::instance().links().first().title, QStringLiteral("درس"));
        QVERIFY(toasts().contains(QStringLiteral("تم حفظ الرابط في القائمة بنجاح")));
    }

    // The edit dialog renames; the link stays and cannot be edited; a stored
    // link without an http scheme cannot be renamed.
    void editDialog()
    {
        add(QStringLiteral("قديم"), QStringLiteral("https://example.org/e"));
        add(QStringLiteral("غريب"), QStringLiteral("ftp://example.org/f"));
        openPage();
        // The ftp link was added last and so has index 0; the one to rename has index 1.
        const SavedLinkList links = SavedLinksService::instance().links();
        startDetached(m_page->showAddEditDialog(links[1]), "edit");
        QTRY_VERIFY(dialogField("linkField"));
        QCOMPARE(m_window->topDialog()->titleLabel()->text(), QStringLiteral("تعديل الرابط المحفوظ"));
        QVERIFY(!dialogField("linkField")->lineEdit()->isEnabled());
        dialogField("labelField")->setText(QStringLiteral("جديد"));
        tapConfirm();
        QTRY_VERIFY(!m_window->topDialog());
        // Still at index 1: renaming does not move a link to the top.
        QCOMPARE(SavedLinksService::instance().links()[1].title, QStringLiteral("جديد"));
        QCOMPARE(SavedLinksService::instance().links()[1].url, QStringLiteral("https://example.org/e"));
        QVERIFY(toasts().contains(QStringLiteral("تم تحديث الرابط بنجاح")));

        startDetached(m_page->showAddEditDialog(SavedLinksService::instance().links()[0]), "edit");
        QTRY_VERIFY(dialogField("labelField"));
        dialogField("labelField")->setText(QStringLiteral("لا"));
        tapConfirm();
        // The ftp address fails the check for an http scheme even though the field is locked, so
        // the dialog stays open and the old title remains.
        QVERIFY(m_window->topDialog());
        QCOMPARE(SavedLinksService::instance().links()[0].title, QStringLiteral("غريب"));
    }
};

VELMO_TEST_MAIN(TestSavedLinksScreen)
#include "tst_saved_links_screen.moc"
