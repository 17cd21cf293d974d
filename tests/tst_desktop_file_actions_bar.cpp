/*
 * Places file action bars on a navigator, clicks their buttons and checks what reaches the shell,
 * the clipboard and the toasts. A recording shell notes each request to open something and can be
 * told to fail. Each test gets a new navigator, an empty call list and a known clipboard text, so
 * an action that should not happen shows up as a change. Results that arrive through the event
 * loop are awaited with QTRY_COMPARE, and processEvents is run before checking that nothing
 * happened.
 */
#include "kit/app_navigator.h"
#include "kit/app_toast.h"
#include "kit/desktop_file_actions_bar.h"
#include "recording_shell.h"
#include "test_support.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>

class TestDesktopFileActionsBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One shell serves all the tests, so init must empty its calls and set opens back to true
    // after a test that makes opening fail.
    RecordingShell m_shell;
    AppNavigator *m_nav = nullptr;

    // No layout places the bar, so its geometry is set by hand with the height it asks for;
    // otherwise the buttons might have no usable area to click. The page owns the bar, and callers
    // must not delete the pointer they get back.
    DesktopFileActionsBar *showBar(DesktopFileActionsBar::Options options)
    {
        auto *bar = new DesktopFileActionsBar(std::move(options));
        auto *page = new QWidget;
        bar->setParent(page);
        bar->setGeometry(0, 0, 420, bar->heightForWidth(420));
        m_nav->push(page);
        return bar;
    }

    // Collects the text of each toast below the navigator. Comparing the whole list therefore
    // checks the message and also that no second toast appeared.
    QStringList toastMessages() const
    {
        QStringList messages;
        for (const AppToast *toast : m_nav->findChildren<AppToast *>())
            messages.append(toast->message());
        return messages;
    }

    static void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

private slots:
    void init()
    {
        m_nav = new AppNavigator;
        m_nav->setLayoutDirection(Qt::RightToLeft);
        // Zero durations keep a test from having to wait for the navigator's animations.
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(600, 400);
        m_nav->show();
        m_shell.calls.clear();
        m_shell.opens = true;
        // A known text makes an unwanted copy visible: a bar that must not copy has to leave this
        // word in place.
        QGuiApplication::clipboard()->setText(QStringLiteral("قبل"));
    }

    void cleanup()
    {
        delete m_nav;
    }

    // Empty label and icon columns mean that the host gave none, so the bar picks them from the
    // file's extension, whatever its case. None of these files exists, so the choice rests on the
    // name alone. Given values win over that choice, as the last row shows for a .jpg.
    void defaultOpenLabelAndIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("openLabel");
        QTest::addColumn<QString>("openIcon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::newRow("image in capitals") << "/d/PHOTO.JPG" << "" << "" << "عرض" << "image";
        QTest::newRow("webp") << "/d/a.webp" << "" << "" << "عرض" << "image";
        QTest::newRow("video") << "/d/clip.mp4" << "" << "" << "تشغيل" << "play_arrow";
        QTest::newRow("audio") << "/d/song.m4a" << "" << "" << "تشغيل" << "play_arrow";
        QTest::newRow("given by the host") << "/d/a.jpg" << "عرض الألبوم (3)" << "collections" << "عرض الألبوم (3)"
                                           << "collections";
    }

    void defaultOpenLabelAndIcon()
    {
        QFETCH(QString, path);
        QFETCH(QString, openLabel);
        QFETCH(QString, openIcon);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        DesktopFileActionsBar bar({path, {}, openLabel, openIcon, {}, false});
        QCOMPARE(bar.openLabel(), label);
        QCOMPARE(bar.openIcon(), icon);
        const QList<QWidget *> buttons = bar.buttons();
        // The order is open, folder, copy. The other tests pick buttons by these positions, so
        // changing the order means changing them too.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->accessibleName(), bar.openLabel());
        QCOMPARE(buttons[1]->accessibleName(), QStringLiteral("فتح المجلد"));
        QCOMPARE(buttons[2]->accessibleName(), QStringLiteral("نسخ المسار"));
    }

    // A handler is given although there is no path. The count staying at 0 thus shows that the
    // empty path switches the bar off, not the lack of a handler.
    void emptyBarIsInactive()
    {
        int opened = 0;
        DesktopFileActionsBar *bar = showBar({{}, {}, {}, {}, [&opened] { ++opened; }, false});
        QVERIFY(!bar->isActive());
        for (QWidget *button : bar->buttons()) {
            QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
            click(button);
        }
        // Gives any queued work a chance to run, so that a late shell call or toast would be
        // caught by the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(opened, 0);
        QVERIFY(m_shell.calls.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("قبل"));
        QVERIFY(toastMessages().isEmpty());
    }

    void albumFolderIsOpenedAndCopied()
    {
        const QString folder = m_dir.filePath(QStringLiteral("album"));
        QVERIFY(QDir().mkpath(folder));
        // With a folder given, the second and third buttons act on that folder, and the path of
        // 01.jpg is neither opened nor copied.
        DesktopFileActionsBar *bar = showBar({QDir(folder).filePath("01.jpg"), folder, {}, {}, {}, false});
        click(bar->buttons()[1]);
        // The folder is opened asynchronously, so the check retries; the copy further down is
        // finished by the time the click returns.
        QTRY_COMPARE(m_shell.calls, QStringList{QStringLiteral("open ") + folder});
        click(bar->buttons()[2]);
        QCOMPARE(QGuiApplication::clipboard()->text(), folder);
        QCOMPARE(toastMessages(), QStringList{QStringLiteral("تم نسخ مسار المجلد إلى الحافظة")});
        const AppToast *toast = m_nav->findChild<AppToast *>();
        QCOMPARE(toast->options().icon, QStringLiteral("check_circle"));
        QCOMPARE(toast->options().color, QColor::fromRgba(0xFF10B981));
    }

    void folderThatCannotBeOpenedIsToldInRed()
    {
        const QString folder = m_dir.filePath(QStringLiteral("album"));
        // The folder really exists, so the failure can come from nothing but the shell's answer.
        QVERIFY(QDir().mkpath(folder));
        m_shell.opens = false;
        DesktopFileActionsBar *bar = showBar({QDir(folder).filePath("01.jpg"), folder, {}, {}, {}, false});
        click(bar->buttons()[1]);
        QTRY_COMPARE(toastMessages(), QStringList{QStringLiteral("تعذر فتح المجلد، ربما نُقل أو حُذف أو لم يعد قرصه متصلاً")});
        const AppToast *toast = m_nav->findChild<AppToast *>();
        QCOMPARE(toast->options().icon, QStringLiteral("error_outline"));
        QCOMPARE(toast->options().color, QColor::fromRgba(0xFFFF5252));
    }

    // With no folder given, the parent of the file is opened and the file's own path is copied,
    // with a toast that speaks of the file and not the folder. Neither the file nor its parent is
    // created here.
    void fileOpensItsParentAndCopiesItsPath()
    {
        const QString file = m_dir.filePath(QStringLiteral("VideoDownloader/clip.mp4"));
        DesktopFileActionsBar *bar = showBar({file, {}, {}, {}, {}, true});
        QCOMPARE(bar->folderToOpen(), m_dir.filePath(QStringLiteral("VideoDownloader")));
        click(bar->buttons()[1]);
        QTRY_COMPARE(m_shell.calls, QStringList{QStringLiteral("open ") + m_dir.filePath("VideoDownloader")});
        click(bar->buttons()[2]);
        QCOMPARE(QGuiApplication::clipboard()->text(), file);
        QCOMPARE(toastMessages(), QStringList{QStringLiteral("تم نسخ مسار الملف إلى الحافظة")});
    }

    void openRunsTheHostHandlerOnly()
    {
        // Without a handler the button still takes the press and does nothing.
        DesktopFileActionsBar *bare = showBar({m_dir.filePath("a.mp4"), {}, {}, {}, {}, false});
        QCOMPARE(bare->buttons()[0]->cursor().shape(), Qt::PointingHandCursor);
        // The pointing hand shows that the button is active; the click must simply pass without a
        // handler to call.
        click(bare->buttons()[0]);

        int opened = 0;
        DesktopFileActionsBar *bar = showBar({m_dir.filePath("a.mp4"), {}, {}, {}, [&opened] { ++opened; }, false});
        click(bar->buttons()[0]);
        QCOMPARE(opened, 1);
        // The handler has already been counted, so this wait is for a shell call or toast that the
        // bar might add of its own accord.
        QCoreApplication::processEvents();
        QVERIFY(m_shell.calls.isEmpty());
        QVERIFY(toastMessages().isEmpty());
    }

    void wrapsWhenNarrow()
    {
        DesktopFileActionsBar bar({"/d/a.mp4", {}, {}, {}, {}, false});
        bar.setLayoutDirection(Qt::RightToLeft);
        // At 1000 pixels the buttons fit in one row, which gives the height to compare with when
        // they wrap at 150.
        const int oneLine = bar.heightForWidth(1000);
        QVERIFY(bar.heightForWidth(150) > 2 * oneLine);
        bar.resize(1000, oneLine);
        bar.show();
        QCoreApplication::processEvents();
        // Right to left: the open button is the rightmost.
        QVERIFY(bar.buttons()[0]->x() > bar.buttons()[1]->x());
        QVERIFY(bar.buttons()[1]->x() > bar.buttons()[2]->x());
        // QRect::right() is the last column inside the rectangle, so width() - 1 means that the
        // button touches the bar's right edge with no gap.
        QCOMPARE(bar.buttons()[0]->geometry().right(), bar.width() - 1);
    }
};

VELMO_TEST_MAIN(TestDesktopFileActionsBar)
#include "tst_desktop_file_actions_bar.moc"
