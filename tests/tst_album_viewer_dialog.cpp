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
#include <QTemporaryDir>

class TestAlbumViewerDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    AppNavigator *m_nav = nullptr;
    QStringList m_opened;

    QString image(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(path, "PNG");
        return path;
    }

    NormalizedHistoryEntry entry(const QString &title, const QStringList &paths, const QString &audio = {})
    {
        NormalizedHistoryEntry e = AlbumInfo::normalizeHistoryItem(QJsonValue());
        e["title"] = title;
        e["allPaths"] = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
        e["audioPath"] = audio;
        return e;
    }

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
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(900, 760);
        m_nav->push(new QWidget);
        m_nav->show();
        m_opened.clear();
    }

    void cleanup() { delete m_nav; }

    void gridMetrics()
    {
        const AlbumGridMetrics wide = AlbumGridMetrics::forWidth(600, 155);
        QCOMPARE(wide.columns, 4);
        QCOMPARE(wide.tileWidth, 142.5);
        QCOMPARE(wide.tileHeight, 142.5 / 0.8);
        QCOMPARE(AlbumGridMetrics::forWidth(100, 124).columns, 1);
    }

    void viewerShowsTheAlbum()
    {
        const QString folder = m_dir.filePath(QStringLiteral("post"));
        const QStringList paths{image("post/1.jpg"), QDir(folder).filePath("2.mp4"), image("post/3.jpg")};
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
        QCOMPARE(m_opened, (QStringList{QDir(folder).filePath("song.mp3"), paths[1]}));
        QCOMPARE(m_nav->routes().size(), 1);

        // An image opens the lightbox over the viewer.
        click(byName(dialog, QStringLiteral("#3")));
        QCOMPARE(m_nav->routes().size(), 2);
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
        const auto pageButtons = [&box] {
            QStringList shown;
            for (QWidget *w : box->findChildren<QWidget *>())
                if (w->isVisibleTo(box) && (w->accessibleName() == "السابق" || w->accessibleName() == "التالي"))
                    shown.append(w->accessibleName());
            shown.sort();
            return shown;
        };
        QCOMPARE(pageButtons(), QStringList{"التالي"});
        click(byName(box, QStringLiteral("التالي")));
        QCOMPARE(pageButtons(), (QStringList{"التالي", "السابق"}));
        click(byName(box, QStringLiteral("التالي")));
        QCOMPARE(pageButtons(), QStringList{"السابق"});
        click(byName(box, QStringLiteral("فتح خارجياً")));
        QCOMPARE(m_opened, QStringList{paths[2]});
        m_nav->topRoute()->dismiss();
        QCoreApplication::processEvents();

        showAlbumLightbox(m_nav->topPage(), 7, {paths[0]}, {});
        QCoreApplication::processEvents();
        box = m_nav->topRoute()->content();
        QVERIFY(pageButtons().isEmpty());
    }

    void albumWithoutMedia()
    {
        NormalizedHistoryEntry e = entry(QStringLiteral("فارغ"), {});
        e["albumDir"] = m_dir.filePath(QStringLiteral("missing"));
        e["isAlbum"] = "true";
        AppGlassDialog *dialog = openViewer(e);
        QVERIFY(dialog);
        QCOMPARE(dialog->subtitleLabel()->text(), QStringLiteral("ألبوم فارغ"));
        QVERIFY(byName(dialog, QStringLiteral("فتح المجلد")));
        bool missingText = false;
        for (const AppTextBlock *text : dialog->findChildren<AppTextBlock *>())
            missingText = missingText || text->text() == QStringLiteral("تعذر العثور على ملفات هذا الألبوم على القرص");
        QVERIFY(missingText);
    }
};

VELMO_TEST_MAIN(TestAlbumViewerDialog)
#include "tst_album_viewer_dialog.moc"
