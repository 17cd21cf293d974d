// Pictures of the kit's dialogs, toasts, buttons and fields for a person to
// look at, saved under build/screenshots/.
#include "app_action_bar.h"
#include "app_buttons.h"
#include "app_dialogs.h"
#include "app_glass_dialog.h"
#include "app_navigator.h"
#include "app_text_block.h"
#include "app_toast.h"
#include "my_app.h"
#include "platform/app_fonts.h"
#include "test_support.h"

#include <QDir>
#include <QPainter>

namespace {

QString screenshotPath(const QString &name)
{
    const QString dir = QDir(TestSupport::binaryDir()).filePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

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

} // namespace

class TestAppKitScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<MyApp> m_app;

    AppNavigator *nav() const { return m_app->navigator(); }

    QImage grabWindow()
    {
        settle();
        return m_app->grab().toImage();
    }

private slots:
    void initTestCase() { AppFonts::load(); }

    void init()
    {
        m_app = std::make_unique<MyApp>();
        nav()->setDurations({0, 0, 0});
        m_app->resize(460, 740);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    }

    void cleanup() { m_app.reset(); }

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
        m_app->resize(width, 740);
        settle();
        const QString message =
            danger ? QStringLiteral("سيُحذف الملف \"<b>مقطع العرض.mp4</b>\" من جهازك ولا يمكن التراجع عن ذلك.")
                   : QStringLiteral("الفيديو جاهز للتنزيل بجودة 1080p. يمكنك تنزيله الآن أو حفظ الرابط لوقت لاحق.");
        AppDialogOptions options;
        options.actions = threeActions(danger);
        options.isDanger = danger;
        options.subtitle = danger ? QString() : QStringLiteral("يوتيوب · 12:45");
        auto *body = new AppTextBlock(message, TextStyle{QColor::fromRgba(AppPalette::dialogText), 13}, 1.5);
        auto task = AppDialogs::show<bool>(nav()->topPage(), body,
                                           danger ? QStringLiteral("delete_forever") : QStringLiteral("download"),
                                           danger ? QStringLiteral("حذف الملف") : QStringLiteral("تنزيل الفيديو"),
                                           options);
        auto *dialog = qobject_cast<AppGlassDialog *>(nav()->topRoute()->content());
        QVERIFY(dialog);
        const QImage shot = grabWindow();
        QVERIFY(shot.save(screenshotPath(QStringLiteral("dialog-%1-%2").arg(danger ? "danger" : "normal").arg(width))));
        // Three actions take two rows below 360 of content width, one row above it.
        QCOMPARE(dialog->actionBar()->isTwoRows(dialog->width() - 44), width == 380);
        nav()->back();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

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
        const int strip = 130;
        QImage sheet(460, strip * int(kinds.size()), QImage::Format_ARGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            AppToast::show(nav()->topPage(), kinds[i].message, kinds[i].options);
            const QImage shot = grabWindow();
            painter.drawImage(QPoint(0, int(i) * strip), shot.copy(0, 0, 460, strip));
            qDeleteAll(nav()->findChildren<AppToast *>());
        }
        painter.end();
        QVERIFY(sheet.save(screenshotPath(QStringLiteral("toasts"))));
    }
};

VELMO_TEST_MAIN(TestAppKitScreenshots)
#include "tst_app_kit_screenshots.moc"
