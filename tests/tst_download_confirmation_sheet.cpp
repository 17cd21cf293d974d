/*
 * Checks the download confirmation sheet in two ways: its free functions for duration text, title
 * direction, platform badge and referer through data tables, and the built dialog by opening it on
 * a DialogTestWindow and finding its parts by object name. init() makes a new window and resets
 * the counters before every data row, open() shows a sheet and lets it settle, and body() gives
 * the card to search in. The image server is shared by all cases, so its request log carries over
 * from one to the next.
 */
#include "platform/bidi_text.h"
#include "kit/app_buttons.h"
#include "kit/app_text_block.h"
#include "dialog_test_window.h"
#include "home/download_confirmation_sheet.h"
#include "local_image_server.h"
#include "kit/network_image_view.h"
#include "test_support.h"

using namespace DownloadConfirmationSheet;

class TestDownloadConfirmationSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogTestWindow> m_ui;
    LocalImageServer m_server;
    int m_cancels = 0;
    int m_confirms = 0;
    // Whether a route was still on the navigator when a handler last ran; answers() requires
    // false.
    bool m_routeOpenAtAnswer = false;

    void open(std::optional<QString> thumbnail, QString title, DownloadConfirmationOptions options = {})
    {
        // Builds a handler for one counter. Cancel and confirm share the code, so both also record
        // whether the dialog had gone by then.
        auto answered = [this](int *counter) {
            return [this, counter] {
                ++*counter;
                // The null check covers a handler that runs while cleanup() destroys the window:
                // reset() clears the pointer before it deletes the object.
                m_routeOpenAtAnswer = m_ui && !m_ui->nav->routes().isEmpty();
            };
        };
        showDownloadConfirmationSheet(m_ui->page, answered(&m_cancels), answered(&m_confirms), std::move(thumbnail),
                                      std::move(title), std::move(options));
        DialogTestWindow::settle();
    }

    QWidget *body() const
    {
        AppGlassDialog *dialog = m_ui->topDialog();
        // Null when no dialog is open or the dialog has no such card, so callers search in it only
        // after open().
        return dialog ? dialog->findChild<QWidget *>(QStringLiteral("confirmationCard")) : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_server.serveImage("/thumb.png", LocalImageServer::sample({640, 360}, QColor(0x7c3aed), QColor(0x0f172a)));
    }

    void init()
    {
        m_ui = std::make_unique<DialogTestWindow>();
        m_cancels = m_confirms = 0;
        // Starts at the value that answers() rejects, so its check can pass only if a handler
        // really ran and found the route gone.
        m_routeOpenAtAnswer = true;
    }

    void cleanup() { m_ui.reset(); }

    void duration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Zero and negative lengths give no text. Hours appear from 3600 on and are not wrapped
        // into days: 360000 / 3600 gives "100:00:00".
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("59") << qint64(59) << "00:59";
        QTest::newRow("61") << qint64(61) << "01:01";
        QTest::newRow("an hour") << qint64(3600) << "01:00:00";
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
        QTest::newRow("negative") << qint64(-5) << "";
    }

    void duration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
        QCOMPARE(formatDuration(std::nullopt), QString());
    }

    void titleDirection_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("arabic") << "مقطع جديد" << false;
        QTest::newRow("latin") << "New clip" << true;
        // Latin letters need a strict majority: two against two stays right to left, three against
        // two turns it. With no letters at all, as in the digits and empty rows, right to left
        // wins as well.
        QTest::newRow("tie") << "ab جد" << false;
        QTest::newRow("one latin more") << "abc جد" << true;
        QTest::newRow("digits") << "2024 12" << false;
        QTest::newRow("empty") << "" << false;
        // The two presentation forms outvote the single "a", so they count as Arabic letters. In
        // the next row the surrogate pairs count for neither side, and one "a" decides.
        QTest::newRow("presentation forms") << QString::fromUtf8("\xEF\xBB\xBB\xEF\xBB\xBC a") << false;
        QTest::newRow("surrogate pairs are not letters") << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80 a") << true;
    }

    void titleDirection()
    {
        QFETCH(QString, title);
        QFETCH(bool, leftToRight);
        // The qualifier is needed: inside the class, the slot of the same name hides the function
        // under test.
        QCOMPARE(DownloadConfirmationSheet::titleDirection(title) == Qt::LeftToRight, leftToRight);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QRgb>("label");
        QTest::newRow("tiktok") << " TikTok " << "tiktok-brands" << AppPalette::white;
        QTest::newRow("instagram") << "Instagram" << "instagram-brands" << AppPalette::white;
        QTest::newRow("youtube") << "YouTube" << "play_arrow" << AppPalette::white;
        QTest::newRow("x") << "X" << "x-solid" << AppPalette::white;
        QTest::newRow("twitter") << "Twitter" << "x-solid" << AppPalette::white;
        // An x anywhere in the name is enough for this badge. The following rows fix the order of
        // the tests: the x is looked for before "facebook" but after "tiktok". Changing that order
        // would change the badge of names like "Facebook Box".
        QTest::newRow("an x inside") << "Xiaohongshu" << "x-solid" << AppPalette::white;
        QTest::newRow("x before facebook") << "Facebook Box" << "x-solid" << AppPalette::white;
        QTest::newRow("tiktok before x") << "TikTok X" << "tiktok-brands" << AppPalette::white;
        QTest::newRow("facebook") << "facebook" << "facebook" << AppPalette::white;
        QTest::newRow("snapchat") << "Snapchat" << "snapchat-brands" << QRgb(0xFFFFFC00);
        QTest::newRow("pinterest") << "Pinterest" << "push_pin" << QRgb(0xFFFF6B81);
        QTest::newRow("telegram") << "Telegram" << "telegram-brands" << AppPalette::white;
        QTest::newRow("other") << "Vimeo" << "public" << AppPalette::lilac;
    }

    void badges()
    {
        QFETCH(QString, name);
        QFETCH(QString, mark);
        QFETCH(QRgb, label);
        const PlatformBadgeStyle style = platformBadgeStyle(name);
        // A badge is drawn from either a logo file or a named glyph. Joining both strings lets one
        // column check whichever is set, and the message shows what was found.
        QVERIFY2((style.logoAsset + style.glyph).contains(mark), qPrintable(style.logoAsset + style.glyph));
        QCOMPARE(style.labelColor.rgba(), label);
        // Only a logo is a path that must exist; a badge with a glyph leaves it empty.
        if (!style.logoAsset.isEmpty())
            QVERIFY(QFile::exists(style.logoAsset));
        // Telegram's logo keeps its own colours; the others are tinted.
        QCOMPARE(style.markColor.has_value(), !name.contains("Telegram"));
    }

    void previewReferer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("referer");
        QTest::newRow("tiktok with blanks") << " TikTok " << "https://www.tiktok.com/";
        QTest::newRow("lower case") << "instagram reels" << "https://www.instagram.com/";
        // Both sites occur in the name, and Pinterest must be the one that is picked.
        QTest::newRow("pinterest first") << "Pinterest on TikTok" << "https://www.pinterest.com/";
        QTest::newRow("none") << "YouTube" << "";
    }

    void previewReferer()
    {
        QFETCH(QString, name);
        QFETCH(QString, referer);
        // value_or turns a missing referer into the empty string, which is what the "none" row
        // expects.
        QCOMPARE(resolvePreviewReferer(name).value_or(QString()), referer);
        QCOMPARE(resolvePreviewReferer(std::nullopt), std::nullopt);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("download button") << "confirm" << true;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("barrier") << "barrier" << false;
        QTest::newRow("escape") << "escape" << false;
    }

    // Exactly one handler, and only once the dialog has gone.
    void answers()
    {
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        open(std::nullopt, "Clip");
        AppGlassDialog *dialog = m_ui->topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QString("تأكيد التحميل"));
        QVERIFY(dialog->closeButton());
        QVERIFY(!dialog->subtitleLabel());
        // Two of the ways are buttons inside the sheet; for the rest, the row's word goes straight
        // to dismiss(), so it must be one that dismiss() knows.
        if (how == "confirm")
            QTest::mouseClick(dialog->findChild<QWidget *>("confirmButton"), Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(dialog->findChild<QWidget *>("cancelButton"), Qt::LeftButton);
        else
            m_ui->dismiss(how);
        // Waits on the sum, so an answer from the wrong handler ends the wait at once and is then
        // caught by the next line.
        QTRY_COMPARE(m_cancels + m_confirms, 1);
        QCOMPARE(m_confirms, confirmed ? 1 : 0);
        QVERIFY(!m_routeOpenAtAnswer);
        // Gives a second, late answer time to arrive before the count is taken again.
        DialogTestWindow::settle();
        QCOMPARE(m_cancels + m_confirms, 1);
    }

    void chips_data()
    {
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("isImage");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("all") << std::optional<qint64>(59) << "12 MB" << false << "TikTok"
                             << QStringList{"00:59", "12 MB", "TikTok"};
        // A length above zero suppresses the image chip even when isImage is set. In the next row
        // the length is 0, so the image chip takes its place, and the blank size gives no chip.
        QTest::newRow("duration beats image") << std::optional<qint64>(12) << "" << true << ""
                                              << QStringList{"00:12"};
        QTest::newRow("image") << std::optional<qint64>(0) << "  " << true << " Instagram "
                               << QStringList{"صورة", "Instagram"};
        QTest::newRow("trimmed size") << std::optional<qint64>() << " 3.1 MB " << false << ""
                                      << QStringList{"3.1 MB"};
        QTest::newRow("nothing") << std::optional<qint64>() << "" << false << "  " << QStringList{};
    }

    void chips()
    {
        QFETCH(std::optional<qint64>, duration);
        QFETCH(QString, size);
        QFETCH(bool, isImage);
        QFETCH(QString, platform);
        QFETCH(QStringList, labels);
        DownloadConfirmationOptions options;
        options.durationSeconds = duration;
        options.fileSize = size;
        options.isImage = isImage;
        options.platformName = platform;
        open(std::nullopt, "Clip", options);
        QWidget *row = body()->findChild<QWidget *>("chips");
        // With no labels the row itself must be missing, not merely empty.
        QCOMPARE(row != nullptr, !labels.isEmpty());
        if (!row)
            return;
        // The size is isolated left to right; everything else reads as given.
        QStringList shown = labels;
        const QString trimmedSize = size.trimmed();
        // Applies the same isolation to the expected text. The size chip is recognised by
        // comparing with the trimmed size, because its position depends on which other chips are
        // present.
        for (QString &label : shown) {
            if (!trimmedSize.isEmpty() && label == trimmedSize)
                label = isolatedLeftToRight(label);
        }
        QCOMPARE(row->accessibleName(), shown.join(" · "));
    }

    void chipsSpreadAndWrap()
    {
        DownloadConfirmationOptions options;
        // 3599 seconds reads "59:59", which makes three fairly wide chips together with the size
        // and the platform.
        options.durationSeconds = 3599;
        options.fileSize = "980.5 MB";
        options.platformName = "Instagram";
        open(std::nullopt, "Clip", options);
        QWidget *row = body()->findChild<QWidget *>("chips");
        // Asks the layout for heights without resizing anything. All chips fit in one line of 24
        // at width 400, and at 150 they must wrap and need more.
        const int wideHeight = row->heightForWidth(400);
        QVERIFY(row->heightForWidth(150) > wideHeight);
        QCOMPARE(wideHeight, 24);
    }

    void titleLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("latin") << "  Holiday reel  " << "Holiday reel" << true;
        QTest::newRow("arabic") << "رحلة" << "رحلة" << false;
        // A blank title is replaced by an Arabic sentence, so its direction is that of the
        // replacement.
        QTest::newRow("blank") << "   " << "ملف وسائط جاهز للتحميل" << false;
    }

    void titleLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        QFETCH(bool, leftToRight);
        open(std::nullopt, title);
        auto *line = body()->findChild<AppTextBlock *>("title");
        QCOMPARE(line->text(), shown);
        QCOMPARE(line->layoutDirection() == Qt::LeftToRight, leftToRight);
    }

    void longTitleTakesTwoLines()
    {
        open(std::nullopt, QString("A very long title of a media file ").repeated(8));
        auto *line = body()->findChild<AppTextBlock *>("title");
        // Two lines of a 13.5 font at a line height of 1.35: 2 * 13.5 * 1.35 = 36.45, rounded up
        // to 37.
        QCOMPARE(line->height(), qCeil(2 * 13.5 * 1.35));
        const QString shown = line->shownText(line->width());
        // Accepts the single ellipsis character as well as three dots.
        QVERIFY2(shown.endsWith(QChar(0x2026)) || shown.endsWith("..."), qPrintable(shown));
    }

    void placeholderLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("platform");
        QTest::addColumn<QString>("label");
        // An absent platform and an empty one differ: only the absent one falls back to the
        // general label, while the empty one is shown as it is.
        QTest::newRow("absent") << std::optional<QString>() << "معاينة الوسائط";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        QTest::newRow("named") << std::optional<QString>("Vimeo") << "Vimeo";
    }

    void placeholderLabel()
    {
        QFETCH(std::optional<QString>, platform);
        QFETCH(QString, label);
        DownloadConfirmationOptions options;
        options.platformName = platform;
        // A thumbnail of blanks counts as none, so the placeholder takes the place of the preview.
        open(QStringLiteral("   "), "Clip", options);
        QWidget *placeholder = body()->findChild<QWidget *>("placeholder");
        QVERIFY(placeholder);
        QCOMPARE(placeholder->accessibleName(), label);
        QVERIFY(!body()->findChild<QWidget *>("preview"));
    }

    void previewAsksWithTheSitesReferer()
    {
        DownloadConfirmationOptions options;
        options.platformName = " TikTok ";
        open(m_server.url("/thumb.png"), "Clip", options);
        auto *preview = body()->findChild<NetworkImageView *>("preview");
        QVERIFY(preview);
        // Must come before the look at the request log: once the image has loaded, its request is
        // certain to be there.
        QTRY_COMPARE(preview->state(), NetworkImageLoader::State::Loaded);
        // last(), because the log may hold requests from earlier cases. The platform name was
        // given with blanks around it and still has to lead to the right referer.
        QCOMPARE(m_server.requests().last().headers.value("referer"), QByteArray("https://www.tiktok.com/"));
        // The box is 16:9 whatever its width; a width of 320 would give 180.
        QCOMPARE(preview->height(), qRound(preview->width() * 9.0 / 16.0));
    }

    void failedPreviewKeepsItsBox()
    {
        // Nothing is served under this path, so loading ends in Failed. The box must keep its
        // space then, or the dialog would change its height.
        open(m_server.url("/missing.png"), "Clip");
        auto *preview = body()->findChild<NetworkImageView *>("preview");
        QTRY_COMPARE(preview->state(), NetworkImageLoader::State::Failed);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->height() > 100);
    }
};

VELMO_TEST_MAIN(TestDownloadConfirmationSheet)
#include "tst_download_confirmation_sheet.moc"
