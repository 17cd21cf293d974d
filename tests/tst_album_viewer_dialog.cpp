/*
 * Drives the album viewer and its lightbox inside a real AppNavigator with synthetic clicks, drags
 * and wheel events. init() builds a new right-to-left navigator before a test and cleanup()
 * deletes it afterwards, so routes do not carry over. The tests make entries with entry(), open
 * them with openViewer() or showAlbumLightbox(), and find widgets by accessible name or by
 * position. Results are read back from the navigator's routes, the texts on show and m_opened,
 * which the open callback fills.
 */
#include "library/album_viewer_dialog.h"
#include "kit/app_action_bar.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_text_block.h"
#include "test_support.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTemporaryDir>

class TestAlbumViewerDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned by the fixture: init() creates it and cleanup() deletes it, which also ends dialogs
    // that a test leaves open.
    AppNavigator *m_nav = nullptr;
    // Paths passed to the open callback, in call order. Comparing the whole list also catches an
    // extra or a missing call.
    QStringList m_opened;

    QString image(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // The name may contain folders, as in "post/1.jpg", and QImage::save() does not create
        // them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // The explicit format decides the content, not the suffix, so a file called 1.jpg holds
        // PNG data.
        picture.save(path, "PNG");
        return path;
    }

    NormalizedHistoryEntry entry(const QString &title, const QStringList &paths, const QString &audio = {})
    {
        // Normalizing a null item yields a base entry, so a test sets just the fields it is about.
        NormalizedHistoryEntry e = AlbumInfo::normalizeHistoryItem(QJsonValue());
        e["title"] = title;
        // The paths are stored as JSON text and not as a list: no paths become the string "[]".
        e["allPaths"] = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
        e["audioPath"] = audio;
        return e;
    }

    // Gives null when no route is open or its content is not an AppGlassDialog, so callers check
    // the pointer before using it.
    AppGlassDialog *openViewer(const NormalizedHistoryEntry &e)
    {
        showAlbumViewerDialog(m_nav->topPage(), e, [this](const QString &path) { m_opened.append(path); });
        QCoreApplication::processEvents();
        return m_nav->topRoute() ? qobject_cast<AppGlassDialog *>(m_nav->topRoute()->content()) : nullptr;
    }

    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // Returns the first match that is not hidden inside root, or null. The visibility test matters
    // because a dialog may keep a hidden widget under the same name.
    QWidget *byName(QWidget *root, const QString &name)
    {
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->accessibleName() == name && w->isVisibleTo(root))
                return w;
        return nullptr;
    }

private slots:
    void init()
    {
        m_nav = new AppNavigator;
        m_nav->setLayoutDirection(Qt::RightToLeft);
        // With no transition time, one processEvents() after a push or a dismiss is enough before
        // the tests look at the routes.
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(900, 760);
        // An empty base page, so that topPage() has something to give as the context for opening
        // dialogs.
        m_nav->push(new QWidget);
        m_nav->show();
        m_opened.clear();
    }

    void cleanup() { delete m_nav; }

    void gridMetrics()
    {
        const AlbumGridMetrics wide = AlbumGridMetrics::forWidth(600, 155);
        // 600 / 155 is about 3.9, which is rounded up to 4 columns, so the tiles shrink below 155.
        // Four tiles of 142.5 take 570 and leave 30 for the three gaps.
        QCOMPARE(wide.columns, 4);
        QCOMPARE(wide.tileWidth, 142.5);
        QCOMPARE(wide.tileHeight, 142.5 / 0.8);
        // A width smaller than one tile still gives one column, not zero.
        QCOMPARE(AlbumGridMetrics::forWidth(100, 124).columns, 1);
    }

    void viewerShowsTheAlbum()
    {
        const QString folder = m_dir.filePath(QStringLiteral("post"));
        // No file is written for 2.mp4 or song.mp3; the viewer lists and opens them by path alone.
        const QStringList paths{image("post/1.jpg"), QDir(folder).filePath("2.mp4"), image("post/3.jpg")};
        // The empty title makes the dialog fall back to its general album title, checked below.
        AppGlassDialog *dialog = openViewer(entry({}, paths, QDir(folder).filePath("song.mp3")));
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("ألبوم الوسائط"));
        QCOMPARE(dialog->subtitleLabel()->text(), QStringLiteral("3 عناصر • يتضمن صوت MP3"));
        QVERIFY(!dialog->closeButton());
        // The derived folder offers "فتح المجلد".
        QVERIFY(byName(dialog, QStringLiteral("فتح المجلد")));
        QVERIFY(byName(dialog, QStringLiteral("#3")));

        click(byName(dialog, QStringLiteral("تشغيل MP3")));
        click(byName(dialog, QStringLiteral("#2")));
        // Audio and video go to the callback in click order and open no route. The route count
        // stays 1 because the base page is not counted.
        QCOMPARE(m_opened, (QStringList{QDir(folder).filePath("song.mp3"), paths[1]}));
        QCOMPARE(m_nav->routes().size(), 1);

        // An image opens the lightbox over the viewer.
        click(byName(dialog, QStringLiteral("#3")));
        QCOMPARE(m_nav->routes().size(), 2);
        // The lightbox has to go first, so that the viewer is on top again when its own close
        // button is clicked.
        m_nav->topRoute()->dismiss();
        QCoreApplication::processEvents();
        click(byName(dialog, QStringLiteral("إغلاق")));
        QVERIFY(m_nav->routes().isEmpty());
    }

    void lightboxPageButtons()
    {
        const QStringList paths{image("l/1.jpg"), image("l/2.jpg"), image("l/3.jpg")};
        showAlbumLightbox(m_nav->topPage(), 0, paths, [this](const QString &path) { m_opened.append(path); });
        QCoreApplication::processEvents();
        QWidget *box = m_nav->topRoute()->content();
        // Captures box by reference because the variable is pointed at a second lightbox further
        // down.
        const auto pageButtons = [&box] {
            QStringList shown;
            for (QWidget *w : box->findChildren<QWidget *>())
                if (w->isVisibleTo(box) && (w->accessibleName() == "السابق" || w->accessibleName() == "التالي"))
                    shown.append(w->accessibleName());
            // Sorting makes the comparison independent of the order in which the buttons were
            // created.
            shown.sort();
            return shown;
        };
        QCOMPARE(pageButtons(), QStringList{"التالي"});
        click(byName(box, QStringLiteral("التالي")));
        QCOMPARE(pageButtons(), (QStringList{"التالي", "السابق"}));
        click(byName(box, QStringLiteral("التالي")));
        QCOMPARE(pageButtons(), QStringList{"السابق"});
        click(byName(box, QStringLiteral("فتح خارجياً")));
        // After two steps forward from index 0 the third picture is on show, so that is the path
        // handed out.
        QCOMPARE(m_opened, QStringList{paths[2]});
        m_nav->topRoute()->dismiss();
        QCoreApplication::processEvents();

        // A start index past the end of a one-picture list must still open, and a single page
        // needs neither button. The callback is empty here.
        showAlbumLightbox(m_nav->topPage(), 7, {paths[0]}, {});
        QCoreApplication::processEvents();
        box = m_nav->topRoute()->content();
        QVERIFY(pageButtons().isEmpty());
    }

    // A drag to the right brings the next page (right to left), a short one
    // springs back; a sideways scroll moves too; a video page keeps its tap;
    // a zoomed image pans instead of moving the pages.
    void lightboxDragScrollAndPan()
    {
        // Two colours, so a pan shows in the picture.
        QImage halves(40, 40, QImage::Format_RGB32);
        halves.fill(Qt::red);
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                halves.setPixel(x, y, qRgb(0, 0, 255));
        QDir().mkpath(m_dir.filePath("d"));
        halves.save(m_dir.filePath("d/3.png"));
        const QStringList paths{image("d/1.png"), m_dir.filePath("d/2.mp4"), m_dir.filePath("d/3.png")};
        showAlbumLightbox(m_nav->topPage(), 0, paths, [this](const QString &path) { m_opened.append(path); });
        QCoreApplication::processEvents();
        QWidget *box = m_nav->topRoute()->content();
        // Takes the first text with a dot in it as the file name and drops the first and last
        // character, which are invisible direction marks.
        const auto shownName = [box] {
            for (const AppTextBlock *text : box->findChildren<AppTextBlock *>())
                if (text->text().contains('.'))
                    return text->text().mid(1, text->text().size() - 2); // inside its isolate
            return QString();
        };
        const auto pageAtCentre = [box] { return box->childAt(box->rect().center()); };
        // At rest one page fills the pages' area; while sliding two share it.
        const auto settled = [&pageAtCentre] {
            QWidget *page = pageAtCentre();
            if (!page || page->x() != 0)
                return false;
            int shown = 0;
            for (QWidget *sibling : page->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                shown += sibling->isVisible() && sibling->width() == page->width();
            return shown == 1;
        };
        // Sends press, four moves and release straight to the target. With dx = 40 the moves lie
        // 10, 20, 30 and 40 pixels from the centre; a negative dx drags to the left.
        const auto drag = [](QWidget *target, int dx) {
            const QPointF from = QRectF(target->rect()).center();
            const QPointF global = target->mapToGlobal(from);
            QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &press);
            for (int step = 1; step <= 4; ++step) {
                const QPointF at = from + QPointF(dx * step / 4.0, 0);
                QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(target, &move);
            }
            const QPointF end = from + QPointF(dx, 0);
            QMouseEvent release(QEvent::MouseButtonRelease, end, target->mapToGlobal(end), Qt::LeftButton, {}, {});
            QCoreApplication::sendEvent(target, &release);
            QCoreApplication::processEvents();
        };
        QCOMPARE(shownName(), QStringLiteral("1.png"));
        QWidget *first = pageAtCentre();
        drag(pageAtCentre(), 40);
        QCOMPARE(shownName(), QStringLiteral("1.png"));
        drag(pageAtCentre(), 400);
        QCOMPARE(shownName(), QStringLiteral("2.mp4"));
        // Polls because the slide may still be running. Comparing with the first page rules out a
        // pass before the slide has begun.
        QTRY_VERIFY(settled() && pageAtCentre() != first);

        // The video page: a tap plays it, a drag back does not.
        QWidget *video = pageAtCentre();
        QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
        QCOMPARE(m_opened, QStringList{paths[1]});
        drag(video, -400);
        QCOMPARE(shownName(), QStringLiteral("1.png"));
        // Still one entry, so the release at the end of the drag was not taken for a tap.
        QCOMPARE(m_opened, QStringList{paths[1]});

        // The angle delta is horizontal (x = 240, y = 0). One such event moves one page, and a
        // positive x leads forward here.
        QWheelEvent sideways(QPointF(10, 10), QPointF(10, 10), {}, QPoint(240, 0), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pageAtCentre(), &sideways);
        QCoreApplication::processEvents();
        QCOMPARE(shownName(), QStringLiteral("2.mp4"));
        QWheelEvent again(QPointF(10, 10), QPointF(10, 10), {}, QPoint(240, 0), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pageAtCentre(), &again);
        QCoreApplication::processEvents();
        QCOMPARE(shownName(), QStringLiteral("3.png"));

        // Zoomed in, a drag pans the picture and the page stays.
        QTRY_VERIFY(settled() && pageAtCentre() != first);
        QWidget *picture = pageAtCentre();
        // Vertical steps zoom the picture, where the horizontal ones above changed the page.
        for (int i = 0; i < 4; ++i) {
            QWheelEvent zoom(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(picture, &zoom);
        }
        const QImage before = picture->grab().toImage();
        // Leftward is the direction that went back a page earlier, so an unchanged name shows that
        // the zoomed picture took the drag.
        drag(picture, -300);
        QCOMPARE(shownName(), QStringLiteral("3.png"));
        QVERIFY(picture->grab().toImage() != before);
    }

    void albumWithoutMedia()
    {
        NormalizedHistoryEntry e = entry(QStringLiteral("فارغ"), {});
        // The folder is not created, yet the button to open it must still be offered.
        e["albumDir"] = m_dir.filePath(QStringLiteral("missing"));
        e["isAlbum"] = "true";
        AppGlassDialog *dialog = openViewer(e);
        QVERIFY(dialog);
        QCOMPARE(dialog->subtitleLabel()->text(), QStringLiteral("ألبوم فارغ"));
        QVERIFY(byName(dialog, QStringLiteral("فتح المجلد")));
        bool missingText = false;
        // Searches the texts of the whole dialog, so the test does not depend on where the notice
        // is placed.
        for (const AppTextBlock *text : dialog->findChildren<AppTextBlock *>())
            missingText = missingText || text->text() == QStringLiteral("تعذر العثور على ملفات هذا الألبوم على القرص");
        QVERIFY(missingText);
    }
};

VELMO_TEST_MAIN(TestAlbumViewerDialog)
#include "tst_album_viewer_dialog.moc"
