/*
 * Shows the latest download card for a video, a picture, an audio track, an album and an entry
 * without a path, and clicks its row and its first action button. showCard() builds an entry, puts
 * the card on a page and pushes that page on the navigator. A click ends in one of two places: the
 * open callback, which appends the path to m_opened, or a viewer route on m_nav. Cases check both,
 * so a file opened in place of the viewer is noticed.
 */
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/desktop_file_actions_bar.h"
#include "home/latest_download_card.h"
#include "test_support.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

class TestLatestDownloadCard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    AppNavigator *m_nav = nullptr;
    // Paths handed to the open callback, in click order; a repeated click adds the same path
    // again.
    QStringList m_opened;

    // Writes a 40 by 30 picture and returns its path. The bytes are PNG whatever the suffix says,
    // so CLIP_thumb.jpg has to be recognised by its content.
    QString image(const QString &name, QColor colour = Qt::red)
    {
        const QString path = m_dir.filePath(name);
        // QImage::save() creates no folders, and names such as album/1.jpg need one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        picture.save(path, "PNG");
        return path;
    }

    LatestDownloadCard *showCard(std::initializer_list<std::pair<const char *, QString>> values)
    {
        // Starts from the entry made of an undefined or null item, so fields a case leaves out
        // hold the normaliser's defaults. The given values then replace them as strings, flags
        // included: isAlbum is passed as "true".
        NormalizedHistoryEntry entry = AlbumInfo::normalizeHistoryItem(QJsonValue());
        for (const auto &[key, value] : values)
            entry[QLatin1String(key)] = value;
        auto *page = new QWidget;
        auto *card = new LatestDownloadCard(entry, [this](const QString &path) { m_opened.append(path); }, page);
        card->setGeometry(0, 0, 600, card->heightForWidth(600));
        m_nav->push(page);
        QCoreApplication::processEvents();
        return card;
    }

    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_nav = new AppNavigator;
        m_nav->setLayoutDirection(Qt::RightToLeft);
        // With no transition times a route can come and go within one processEvents(), which the
        // route counts below rely on.
        m_nav->setDurations({0, 0, 0});
        m_nav->resize(900, 700);
        m_nav->show();
        m_opened.clear();
    }

    void cleanup() { delete m_nav; }

    void videoWithThumbnail()
    {
        // The video itself is never written to disk, so the preview must come from the thumbnail.
        // The upper-case suffix checks that the kind does not depend on letter case.
        const QString video = m_dir.filePath(QStringLiteral("VideoDownloader/CLIP.MP4"));
        LatestDownloadCard *card = showCard({{"title", "مقطع"}, {"path", video}, {"thumb", image("thumbs/CLIP_thumb.jpg")},
                                             {"size", "1.5 MB"}, {"date", "2026-01-01"}});
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Video);
        QCOMPARE(LatestDownloadCard::styleOf(card->kind()).chipLabel, QStringLiteral("أحدث فيديو تم تحميله"));
        QCOMPARE(LatestDownloadCard::styleOf(card->kind()).accent, QColor::fromRgba(0xFF22C55E));
        QVERIFY(card->previewShowsPicture());
        QCOMPARE(card->previewBadgeIcon(), QStringLiteral("play_arrow"));
        QCOMPARE(card->actionsBar()->openLabel(), QStringLiteral("تشغيل"));
        QCOMPARE(card->captionText(), QStringLiteral("خيارات الملف السريعة:"));
        click(card->entryRow());
        click(card->actionsBar()->buttons()[0]);
        // One path from the row and one from the button.
        QCOMPARE(m_opened, (QStringList{video, video}));
    }

    void imageShowsItselfOrItsGlyph()
    {
        // No thumbnail is given, so the picture file has to serve as its own preview.
        const QString picture = image(QStringLiteral("photo.PNG"));
        LatestDownloadCard *card = showCard({{"path", picture}});
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Image);
        QVERIFY(card->previewShowsPicture());
        QVERIFY(card->previewBadgeIcon().isEmpty());
        QCOMPARE(card->actionsBar()->openLabel(), QStringLiteral("عرض"));

        // The file does not exist, yet the suffix still makes the entry an image; only the preview
        // falls back to the glyph.
        LatestDownloadCard *gone = showCard({{"path", m_dir.filePath("gone.jpg")}});
        QVERIFY(!gone->previewShowsPicture());
        const auto style = LatestDownloadCard::styleOf(gone->kind());
        QCOMPARE(style.fallbackIcon, QStringLiteral("image"));
        QCOMPARE(style.fallbackColor, QColor::fromRgba(0xFF22C55E));
    }

    void audioTrack()
    {
        LatestDownloadCard *card = showCard({{"path", m_dir.filePath("song.m4a")}});
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Audio);
        const auto style = LatestDownloadCard::styleOf(card->kind());
        QCOMPARE(style.chipIcon, QStringLiteral("music_note"));
        QCOMPARE(style.accent, QColor::fromRgba(0xFFF59E0B));
        QCOMPARE(style.fallbackIcon, QStringLiteral("music_note"));
        QVERIFY(!card->previewShowsPicture());
        QCOMPARE(card->previewBadgeIcon(), QStringLiteral("volume_up"));
    }

    void albumOpensTheViewerNotAFile()
    {
        // Three pictures are written to the folder, and the button label below must show that
        // number although the entry's path names just the first.
        const QString folder = m_dir.filePath(QStringLiteral("album"));
        for (const char *name : {"1.jpg", "2.jpg", "3.jpg"})
            image(QStringLiteral("album/") + QLatin1String(name));
        LatestDownloadCard *card =
            showCard({{"title", "ألبوم"}, {"path", QDir(folder).filePath("1.jpg")}, {"albumDir", folder}, {"isAlbum", "true"}});
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Album);
        QCOMPARE(card->captionText(), QStringLiteral("خيارات الألبوم السريعة:"));
        QCOMPARE(card->actionsBar()->openLabel(), QStringLiteral("عرض الألبوم (3)"));
        QCOMPARE(card->actionsBar()->openIcon(), QStringLiteral("collections"));
        QCOMPARE(card->actionsBar()->folderToOpen(), folder);
        QVERIFY(card->previewShowsPicture());

        click(card->entryRow());
        // The page pushed by showCard() is not counted in routes(), so 1 means the viewer alone.
        QCOMPARE(m_nav->routes().size(), 1);
        auto *dialog = qobject_cast<AppGlassDialog *>(m_nav->topRoute()->content());
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("ألبوم"));
        // The first viewer has to go before the button is clicked; otherwise the second count of 1
        // could not show that the button opened one itself.
        m_nav->topRoute()->dismiss();
        QCoreApplication::processEvents();

        click(card->actionsBar()->buttons()[0]);
        QCOMPARE(m_nav->routes().size(), 1);
        QVERIFY(m_opened.isEmpty());
    }

    void emptyPathOpensNothing()
    {
        LatestDownloadCard *card = showCard({{"title", "بلا مسار"}});
        // The row and the button still exist and take clicks while the bar is inactive, so both
        // are tried.
        QVERIFY(!card->actionsBar()->isActive());
        click(card->entryRow());
        click(card->actionsBar()->buttons()[0]);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_nav->routes().isEmpty());
    }

    void newEntryRedrawsTheCard()
    {
        LatestDownloadCard *card = showCard({{"path", m_dir.filePath("a.mp4")}});
        // Changes a copy of the entry from a.mp4 to b.mp3. The card must follow in its kind and in
        // the path its row opens, with no new card built.
        NormalizedHistoryEntry entry = card->entry();
        entry["path"] = m_dir.filePath("b.mp3");
        card->setEntry(entry);
        QCOMPARE(card->kind(), LatestDownloadCard::Kind::Audio);
        click(card->entryRow());
        QCOMPARE(m_opened, QStringList{m_dir.filePath("b.mp3")});
    }
};

VELMO_TEST_MAIN(TestLatestDownloadCard)
#include "tst_latest_download_card.moc"
