// Pictures of the kit's dialogs, toasts, buttons and fields for a person to
// look at, saved under build/screenshots/.
#include "kit/app_action_bar.h"
#include "kit/app_buttons.h"
#include "kit/app_dialogs.h"
#include "kit/app_glass_dialog.h"
#include "kit/app_navigator.h"
#include "kit/app_text_block.h"
#include "kit/app_text_fields.h"
#include "kit/app_toast.h"
#include "kit/app_toggle_buttons.h"
#include "shell/my_app.h"
#include "platform/app_fonts.h"
#include "test_support.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds the full path from a bare name without extension. The folder lies beside the directory of
// the test binaries, so the result does not depend on the directory the test is started from.
QString screenshotPath(const QString &name)
{
    const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
    // Creates missing parent folders as well and succeeds when the folder already exists, so it
    // can run for each picture.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// Several passes are made because layouts and repaints triggered in one pass may post further
// events for the next.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Makes a cancel button, a subtle middle button and a main one, in the order a reader going right
// to left meets them. The widgets are new and have no parent, so the caller must hand them to a
// dialog. The empty handlers matter: a button without any handler is drawn as disabled.
QList<QWidget *> threeActions(bool danger)
{
    AppOutlinedButton::Options cancel;
    cancel.label = QStringLiteral("إلغاء");
    cancel.onTap = [] {};
    AppLuxuryButton::Options middle;
    middle.label = danger ? QStringLiteral("نقل إلى المهملات") : QStringLiteral("حفظ لاحقاً");
    middle.icon = danger ? QStringLiteral("delete_outline") : QStringLiteral("bookmark_add");
    middle.onTap = [] {};
    middle.isSubtle = true;
    middle.color = QColor::fromRgba(danger ? 0xFFF87171 : AppPalette::lilac);
    AppLuxuryButton::Options main;
    main.label = danger ? QStringLiteral("حذف نهائي") : QStringLiteral("تنزيل الآن");
    main.icon = danger ? QStringLiteral("delete_forever") : QStringLiteral("download");
    main.onTap = [] {};
    main.isDanger = danger;
    return {new AppOutlinedButton(cancel), new AppLuxuryButton(middle), new AppLuxuryButton(main)};
}

// A page of captioned rows of controls.
class Sheet
{
public:
    // The layout is installed on the page at once, so widgets added later become children of the
    // page. The sheet itself is only a helper and owns nothing.
    explicit Sheet(QWidget *page) : m_column(new QVBoxLayout(page))
    {
        m_column->setContentsMargins(18, 18, 18, 18);
        m_column->setSpacing(8);
    }

    // Adds a caption and, below it, the widgets side by side. The widgets should have no parent
    // yet, as the page takes them over. In a right-to-left page the first one stands at the right.
    void row(const QString &caption, const QList<QWidget *> &widgets)
    {
        auto *label = new QLabel(caption);
        label->setTextFormat(Qt::PlainText);
        label->setFont(uiFont(11));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(AppPalette::grey));
        label->setPalette(palette);
        // Adds to the column's normal spacing of 8, so a caption stands nearer to its own row than
        // to the row above.
        m_column->addSpacing(6);
        m_column->addWidget(label);
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        for (QWidget *w : widgets)
            line->addWidget(w);
        m_column->addLayout(line);
    }

    // A layout in a box of that width, at the start of the row.
    void layoutRow(const QString &caption, QLayout *layout, int width)
    {
        auto *box = new QWidget;
        box->setFixedWidth(width);
        box->setLayout(layout);
        // The empty second widget takes up the width left over in the row, so the fixed box stays
        // at the start and is not centred or spread out.
        row(caption, {box, new QWidget});
    }

    // Call this after the last row. The stretch takes the spare height and keeps the rows together
    // at the top; rows added later would end up below it.
    void finish() { m_column->addStretch(1); }

private:
    QVBoxLayout *m_column;
};

// Gives a button a handler that does nothing, so that it is drawn in its enabled look.
std::function<void()> noop()
{
    return [] {};
}

} // namespace

// Each test gets its own MyApp window, so a size, page or toast left by one picture cannot show up
// in the next.
class TestAppKitScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<MyApp> m_app;

    // Usable only between init() and cleanup(), because m_app is null outside them.
    AppNavigator *nav() const { return m_app->navigator(); }

    // Events run first so that pending layouts are done before the window is rendered. The image
    // is measured in device pixels, which can be more than the window's logical size.
    QImage grabWindow()
    {
        settle();
        return m_app->grab().toImage();
    }

private slots:
    // Both settings apply to the whole application and have to be made before the first window
    // exists, as widgets take their direction and fonts when they are built.
    void initTestCase()
    {
        AppFonts::load();
        TestSupport::useRightToLeftApplication();
    }

    void init()
    {
        m_app = std::make_unique<MyApp>();
        // Zero durations let pushed pages and dialogs appear in their final state and not partway
        // through a transition.
        nav()->setDurations({0, 0, 0});
        m_app->resize(460, 740);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    }

    void cleanup() { m_app.reset(); }

    // The two widths lie on either side of the point where three actions no longer fit in one row:
    // 380 is expected to give two rows and 460 one. The content width used for this is the
    // dialog's width less 22 on each side, hence the 44 in the check.
    void dialogs_data()
    {
        QTest::addColumn<bool>("danger");
        QTest::addColumn<int>("width");
        QTest::newRow("normal-380") << false << 380;
        QTest::newRow("normal-460") << false << 460;
        QTest::newRow("danger-380") << true << 380;
        QTest::newRow("danger-460") << true << 460;
    }

    void dialogs()
    {
        QFETCH(bool, danger);
        QFETCH(int, width);
        // The window is resized and settled before the dialog opens, so the panel is laid out for
        // the final width from the start.
        m_app->resize(width, 740);
        settle();
        // The danger text contains bold tags on purpose for the picture: they should be readable
        // as typed, and text rendered as rich text would show itself at once.
        const QString message =
            danger ? QStringLiteral("سيُحذف الملف \"<b>مقطع العرض.mp4</b>\" من جهازك ولا يمكن التراجع عن ذلك.")
                   : QStringLiteral("الفيديو جاهز للتنزيل بجودة 1080p. يمكنك تنزيله الآن أو حفظ الرابط لوقت لاحق.");
        AppDialogOptions options;
        options.actions = threeActions(danger);
        options.isDanger = danger;
        // Only the normal dialog has a subtitle, so the pictures cover the header both with and
        // without one.
        options.subtitle = danger ? QString() : QStringLiteral("يوتيوب · 12:45");
        auto *body = new AppTextBlock(message, TextStyle{QColor::fromRgba(AppPalette::dialogText), 13}, 1.5);
        auto task = AppDialogs::show<bool>(nav()->topPage(), body,
                                           danger ? QStringLiteral("delete_forever") : QStringLiteral("download"),
                                           danger ? QStringLiteral("حذف الملف") : QStringLiteral("تنزيل الفيديو"),
                                           options);
        // Read without running events first: the route is already open when show() returns.
        auto *dialog = qobject_cast<AppGlassDialog *>(nav()->topRoute()->content());
        QVERIFY(dialog);
        // Waits for anything still animating under the navigator, so that the picture shows the
        // finished state.
        QVERIFY(TestSupport::waitForAnimations(nav()));
        const QImage shot = grabWindow();
        const qreal ratio = m_app->devicePixelRatioF();
        // The picture is in device pixels while widget positions are logical, so both the corner
        // and the size are multiplied by the ratio. At a ratio of 2, a dialog at (18, 100) is
        // found at (36, 200) in the image.
        const QRect box(dialog->mapTo(m_app.get(), QPoint(0, 0)) * ratio, dialog->size() * ratio);
        QVERIFY(TestSupport::saveScreenshot(
            shot, screenshotPath(QStringLiteral("dialog-%1-%2").arg(danger ? "danger" : "normal").arg(width)), box));
        // Three actions take two rows below 360 of content width, one row above it.
        QCOMPARE(dialog->actionBar()->isTwoRows(dialog->width() - 44), width == 380);
        // The task must finish before cleanup() destroys the window, and leaving by back() gives
        // no value.
        nav()->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    // Puts all kinds of toast into one picture. Each is shown alone, the top of the window is
    // grabbed, and the strip is painted below the previous one.
    void toasts()
    {
        struct Kind
        {
            QString message;
            AppToastOptions options;
        };
        const QList<Kind> kinds = {
            {QStringLiteral("تم نسخ المسار إلى الحافظة"), {}},
            {QStringLiteral("تعذر حفظ الملف: لا توجد مساحة كافية على القرص"),
             {QColor::fromRgba(0xFFFF5252), QStringLiteral("error_outline")}},
            {QStringLiteral("يتم تنزيل مقطع آخر الآن"), {QColor::fromRgba(AppPalette::lilac), QStringLiteral("info")}},
            {QStringLiteral("الرابط غير مدعوم، تحقق منه ثم أعد المحاولة مرة أخرى لأن هذا النص طويل ويلتف"),
             {QColor::fromRgba(0xFFFFC107), QStringLiteral("warning_amber")}},
        };
        // The sheet is as high as all strips together: four kinds at 130 make 520, and the third
        // strip starts at 260.
        const int strip = 130;
        QImage sheet(460, strip * int(kinds.size()), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            AppToast::show(nav()->topPage(), kinds[i].message, kinds[i].options);
            const QImage shot = grabWindow();
            painter.drawImage(QPoint(0, int(i) * strip), shot.copy(0, 0, 460, strip));
            // Toasts appear at the same place over one another, so the old one is deleted at once;
            // waiting for its lifetime would leave it under the next. findChildren() returns a
            // separate list, so deleting the widgets does not disturb the loop.
            qDeleteAll(nav()->findChildren<AppToast *>());
        }
        // Painting has to end before the image is saved, while the painter is still in scope.
        painter.end();
        QVERIFY(TestSupport::saveScreenshot(sheet, screenshotPath(QStringLiteral("toasts"))));
    }

    // Builds one tall page with a captioned row for each group of controls, in different states.
    // Buttons need a handler even here, since a missing one is itself a state on show. The page is
    // filled completely before it is pushed, and one field is given focus last.
    void controlsSheet()
    {
        using namespace AppPalette;
        // Taller than the usual window, so that the rows fit on one picture without scrolling.
        m_app->resize(460, 1500);
        auto *page = new QWidget;
        Sheet sheet(page);

        // The options are filled by position, so the order of the struct's fields decides what
        // each value means. Moving a field there can change these samples without an error from
        // the compiler when the types still match.
        AppOutlinedButton::Options outlined{QStringLiteral("إلغاء"), noop()};
        AppOutlinedButton::Options outlinedIcon{QStringLiteral("فتح المجلد"), noop(), QStringLiteral("folder_open"),
                                                QColor::fromRgba(violet), QColor::fromRgba(lilac), 14, 42};
        // The first empty braces leave out the handler and the second the icon.
        AppOutlinedButton::Options outlinedIdle{QStringLiteral("بدون معالج"), {}, {}, withOpacity(white, 12),
                                                QColor::fromRgba(optionText)};
        sheet.row(QStringLiteral("AppOutlinedButton: عادي، بأيقونة، بلا معالج"),
                  {new AppOutlinedButton(outlined), new AppOutlinedButton(outlinedIcon),
                   new AppOutlinedButton(outlinedIdle)});

        AppGlassButton::Options glass{QStringLiteral("إرسال الرمز"), noop(), QStringLiteral("send")};
        // The variants are copies of one base, so two buttons in a row differ only in the fields
        // set afterwards. Change the base and the copies follow.
        AppGlassButton::Options glassLoading = glass;
        glassLoading.isLoading = true;
        glassLoading.loadingLabel = QStringLiteral("جاري الإرسال...");
        glassLoading.color = QColor::fromRgba(0xFF3B82F6);
        AppGlassButton::Options glassSpinner = glass;
        // No loadingLabel is set here, so this button shows the spinner alone, unlike the one
        // before it.
        glassSpinner.isLoading = true;
        glassSpinner.color = QColor::fromRgba(0xFFA855F7);
        sheet.row(QStringLiteral("AppGlassButton: عادي، تحميل بنص، تحميل فقط"),
                  {new AppGlassButton(glass), new AppGlassButton(glassLoading), new AppGlassButton(glassSpinner)});
        AppGlassButton::Options glassFixed{QStringLiteral("تسجيل الدخول"), noop(), QStringLiteral("login"),
                                           QColor::fromRgba(0xFF229ED9), QColor::fromRgba(white), 16, 50, 240};
        sheet.row(QStringLiteral("AppGlassButton بعرض 240، وAppTextButton"),
                  {new AppGlassButton(glassFixed), new AppTextButton({QStringLiteral("تغيير رقم الهاتف"), noop()})});

        AppPillButton::Options pill{QStringLiteral("نسخ"), noop(), QStringLiteral("content_copy")};
        AppPillButton::Options pillGreen{QStringLiteral("فتح"), noop(), QStringLiteral("play_arrow"),
                                         QColor::fromRgba(green)};
        AppPillButton::Options pillAmber{QStringLiteral("مشاركة"), noop(), QStringLiteral("share"),
                                         QColor::fromRgba(amber), withOpacity(amber, 20), QColor(Qt::white)};
        AppPillButton::Options pillLong{QStringLiteral("نسخ المسار الكامل للملف إلى الحافظة"), noop(),
                                        QStringLiteral("link")};
        // The width is far too small for the label, which forces the text to be cut.
        pillLong.width = 110;
        sheet.row(QStringLiteral("AppPillButton: بنفسجي، أخضر، ألوان خاصة، نص مقصوص"),
                  {new AppPillButton(pill), new AppPillButton(pillGreen), new AppPillButton(pillAmber),
                   new AppPillButton(pillLong)});

        AppLuxuryButton::Options luxury{QStringLiteral("تنزيل"), noop(), QStringLiteral("download")};
        AppLuxuryButton::Options subtle = luxury;
        subtle.label = QStringLiteral("لاحقاً");
        subtle.isSubtle = true;
        subtle.icon = QStringLiteral("schedule");
        AppLuxuryButton::Options danger = luxury;
        danger.label = QStringLiteral("حذف");
        danger.icon = QStringLiteral("delete");
        danger.isDanger = true;
        sheet.row(QStringLiteral("AppLuxuryButton: عادي، هادئ، خطر"),
                  {new AppLuxuryButton(luxury), new AppLuxuryButton(subtle), new AppLuxuryButton(danger)});
        AppLuxuryButton::Options disabled = luxury;
        // Clearing the copied handler is what disables the button; the options used here have no
        // separate switch for it.
        disabled.onTap = {};
        disabled.label = QStringLiteral("معطل");
        AppLuxuryButton::Options loading = luxury;
        loading.isLoading = true;
        AppLuxuryButton::Options lilacButton = luxury;
        lilacButton.label = QStringLiteral("تأكيد");
        lilacButton.icon = QStringLiteral("check");
        lilacButton.color = QColor::fromRgba(lilac);
        sheet.row(QStringLiteral("AppLuxuryButton: بلا معالج، تحميل، ليلكي"),
                  {new AppLuxuryButton(disabled), new AppLuxuryButton(loading), new AppLuxuryButton(lilacButton)});

        AppGlowActionButton::Options glow{QStringLiteral("تحويل إلى MP3"), noop(), QStringLiteral("music_note")};
        AppGlowActionButton::Options glowPink = glow;
        glowPink.label = QStringLiteral("تقطيع");
        glowPink.icon = QStringLiteral("content_cut");
        glowPink.iconColor = QColor::fromRgba(0xFFE879F9);
        AppGlowActionButton::Options glowPlain{QStringLiteral("بدون أيقونة"), noop()};
        sheet.row(QStringLiteral("AppGlowActionButton"),
                  {new AppGlowActionButton(glow), new AppGlowActionButton(glowPink),
                   new AppGlowActionButton(glowPlain)});

        // The trailing empty widget absorbs the spare width, so the chips are not spread across
        // the row.
        sheet.row(QStringLiteral("AppChoiceChip: مختار، غير مختار، زوايا 8"),
                  {new AppChoiceChip({QStringLiteral("1080p"), true, noop()}),
                   new AppChoiceChip({QStringLiteral("720p"), false, noop()}),
                   new AppChoiceChip({QStringLiteral("MP3 صوت فقط"), false, noop(), 8, QMarginsF(6, 2, 6, 2)}),
                   new QWidget});

        // The third button has no handler and is therefore disabled. The last one has an empty
        // label and shows only its icon.
        sheet.row(QStringLiteral("AppEditorToolButton: نشط، عادي، معطل، أيقونة فقط"),
                  {new AppEditorToolButton({QStringLiteral("قص"), QStringLiteral("content_cut"), noop(), true}),
                   new AppEditorToolButton({QStringLiteral("تراجع"), QStringLiteral("undo"), noop()}),
                   new AppEditorToolButton({QStringLiteral("حذف"), QStringLiteral("delete"), {}}),
                   new AppEditorToolButton({QString(), QStringLiteral("zoom_in"), noop()}), new QWidget});

        AppTextField::Options search;
        search.hint = QStringLiteral("ابحث عن قناة أو مجموعة...");
        search.prefixIcon = QStringLiteral("search");
        sheet.row(QStringLiteral("AppTextField: تلميح"), {new AppTextField(search)});
        AppTextField::Options link;
        link.hint = QStringLiteral("https://...");
        link.prefixIcon = QStringLiteral("link");
        // The suffix is a widget and can have only one parent, so these options serve a single
        // field. The search options hold plain values and can be copied for the disabled field
        // further down.
        link.suffix = new AppFieldIconButton({QStringLiteral("close"), noop(), QStringLiteral("مسح")});
        auto *focused = new AppTextField(link);
        // A web address reads from left to right, so this field goes against the direction of the
        // page.
        focused->setLayoutDirection(Qt::LeftToRight);
        focused->setText(QStringLiteral("https://www.youtube.com/watch?v=abc"));
        sheet.row(QStringLiteral("AppTextField: مركّز بنص وزر"), {focused});
        AppTextField::Options off = search;
        off.enabled = false;
        off.hint = QStringLiteral("حقل معطل");
        sheet.row(QStringLiteral("AppTextField: معطل"), {new AppTextField(off)});

        AppGlassTextField::Options url;
        url.hint = QStringLiteral("أدخل رابط الفيديو أو الصورة...");
        url.prefix = new AppFieldIcon(QStringLiteral("link"), QColor::fromRgba(lilac));
        url.suffix = new AppFieldIconButton({QStringLiteral("content_paste"), noop(),
                                             QStringLiteral("لصق الرابط والتحميل"), QColor::fromRgba(lilac)});
        sheet.row(QStringLiteral("AppGlassTextField: الرابط"), {new AppGlassTextField(url)});
        AppGlassTextField::Options phone;
        phone.label = QStringLiteral("رقم الهاتف");
        phone.hint = QStringLiteral("+964...");
        phone.keyboardType = AppKeyboardType::Phone;
        phone.fontSize = 16;
        phone.accentColor = QColor::fromRgba(0xFF229ED9);
        // Both fields use the same options and differ only in their text. The empty one keeps the
        // label in its resting place, and the filled one shows it floated.
        AppGlassTextField::Options phoneFilled = phone;
        auto *restingLabel = new AppGlassTextField(phone);
        auto *floatedLabel = new AppGlassTextField(phoneFilled);
        floatedLabel->setText(QStringLiteral("+964 770 123 4567"));
        sheet.row(QStringLiteral("AppGlassTextField: تسمية في مكانها، ومرفوعة"), {restingLabel, floatedLabel});
        AppGlassTextField::Options code;
        code.hint = QStringLiteral("رمز التحقق");
        code.letterSpacing = 4;
        code.textAlign = Qt::AlignHCenter;
        code.keyboardType = AppKeyboardType::Number;
        code.accentColor = QColor::fromRgba(0xFF229ED9);
        auto *codeField = new AppGlassTextField(code);
        codeField->setText(QStringLiteral("48213"));
        AppGlassTextField::Options password;
        password.hint = QStringLiteral("كلمة المرور");
        password.obscure = true;
        password.accentColor = QColor::fromRgba(0xFF229ED9);
        auto *passwordField = new AppGlassTextField(password);
        passwordField->setText(QStringLiteral("secret12"));
        sheet.row(QStringLiteral("AppGlassTextField: رمز متباعد، وكلمة مرور"), {codeField, passwordField});

        // Hides the function of the same name above and uses the buttons of this sheet. Each call
        // makes new widgets, because the two bars cannot share the same buttons.
        const auto threeActions = [&] {
            return QList<QWidget *>{new AppOutlinedButton(outlined), new AppLuxuryButton(subtle),
                                    new AppLuxuryButton(luxury)};
        };
        // The widths 340 and 360 show both arrangements: three actions need two rows below 360 and
        // fit in one from there on.
        sheet.layoutRow(QStringLiteral("AppActionBar بثلاثة أزرار في 340"), new AppActionBar(threeActions()), 340);
        sheet.layoutRow(QStringLiteral("AppActionBar بثلاثة أزرار في 360"), new AppActionBar(threeActions()), 360);
        sheet.finish();
        nav()->push(page);
        settle();
        // Focus is set after the page has been pushed and laid out, since a field that is not yet
        // visible cannot show it. It goes to the inner line edit, which is the part that takes the
        // typing.
        focused->lineEdit()->setFocus();
        // The field's change to its focused look may be animated, so the picture waits for it to
        // end.
        QVERIFY(TestSupport::waitForAnimations(focused));
        QVERIFY(TestSupport::saveScreenshot(grabWindow(), screenshotPath(QStringLiteral("controls"))));
    }
};

// Q_OBJECT in a source file needs its moc output included in that same file, after the class.
VELMO_TEST_MAIN(TestAppKitScreenshots)
#include "tst_app_kit_screenshots.moc"
