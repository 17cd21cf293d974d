/*
 * Gives a test a shown window with a navigator and one page, then lets it open a dialog, send it
 * mouse and key events and read the result. The window owns the navigator, and no layout places
 * it, so sizes must be changed through resize(). Opening a dialog from outside is followed by
 * settle(), which resize() and dismiss() already call for themselves.
 */
#pragma once

#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "platform/app_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "test_support.h"

#include <memory>

// A right-to-left window with the 36-px title bar's place and a navigator
// holding one page, for dialogs opened from that page.
class DialogTestWindow
{
public:
    explicit DialogTestWindow(QSize size = {960, 740})
    {
        AppFonts::load();
        TestSupport::useRightToLeftApplication();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        window->setStyleSheet(QStringLiteral("background: #0F172A;"));
        nav = new AppNavigator(window.get());
        nav->setDurations({0, 0, 0});
        page = new QWidget;
        nav->push(page);
        resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the dialog test window was not exposed");
    }

    void resize(QSize size)
    {
        window->resize(size);
        // The height loses the 36 px that the navigator is moved down: 960 x 740 leaves it 960 x
        // 704.
        nav->setGeometry(0, 36, size.width(), size.height() - 36);
        settle();
    }

    static void settle()
    {
        // Handling one event can post others, such as a layout request and then a repaint, so a
        // single pass may not be enough. No pass waits for a timer that is not yet due.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    AppGlassDialog *topDialog() const
    {
        ModalRoute *route = nav->topRoute();
        // Null means either that no route is open or that the top route holds some other kind of
        // widget.
        return route ? qobject_cast<AppGlassDialog *>(route->content()) : nullptr;
    }

    // Closes the top route the way a user would: "barrier", "escape" or "close" (its button).
    void dismiss(const QString &how)
    {
        ModalRoute *route = nav->topRoute();
        if (!route)
            return;
        // The barrier click goes to the route itself near its corner, while Escape goes to the
        // content. Any other word takes the close button branch.
        if (how == QLatin1String("barrier"))
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(4, 4));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(route->content(), Qt::Key_Escape);
        else if (AppGlassDialog *dialog = topDialog(); dialog && dialog->closeButton())
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        settle();
    }

    // build/screenshots/NAME.png
    static QString screenshotPath(const QString &name)
    {
        const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
        QDir().mkpath(dir);
        return QDir(dir).filePath(name + QStringLiteral(".png"));
    }

    std::unique_ptr<QWidget> window;
    AppNavigator *nav = nullptr;
    QWidget *page = nullptr;
};
