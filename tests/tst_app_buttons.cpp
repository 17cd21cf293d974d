/*
 * Builds real buttons, chips and text fields inside a shown right-to-left window and compares
 * their geometry, colours, content order and callbacks with fixed expected values. Qt Test runs
 * the private slots one by one; a slot whose name ends in _data fills a table, and its namesake
 * runs once per row. The window is the one piece of state that outlives a test body: host()
 * creates it, widgets become its children, and cleanup() destroys them together after each run.
 * Looks are read from style and layout objects instead of from pixels, so a colour or order can be
 * checked exactly. Animated changes are checked twice, first straight after the change and then
 * again once the event loop has run.
 */
#include "kit/app_action_bar.h"
#include "kit/app_buttons.h"
#include "kit/app_text_fields.h"
#include "kit/app_toggle_buttons.h"
#include "platform/app_fonts.h"
#include "kit/tap_surface.h"
#include "kit/while_visible_animation.h"
#include "test_support.h"

#include <QPointer>

using Kind = ContentRow::Item::Kind;

namespace {

// Keeps the order of layout.items, so comparing the result with a list checks which items exist
// and also their sequence.
QList<Kind> kinds(const ContentRow::Layout &layout)
{
    QList<Kind> result;
    for (const ContentRow::Placed &p : layout.items)
        result.append(p.item.kind);
    return result;
}

// Returns the first match, or null when the kind is absent. The pointer refers into layout.items,
// so the layout must be a named local that outlives it. Callers dereference the result at once, so
// ask only for a kind the layout is sure to hold.
const ContentRow::Placed *find(const ContentRow::Layout &layout, Kind kind)
{
    for (const ContentRow::Placed &p : layout.items)
        if (p.item.kind == kind)
            return &p;
    return nullptr;
}

} // namespace

class TestAppButtons : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // A shown right-to-left host of that width for the widget.
    QWidget *host(int width = 400)
    {
        // A second call in the same test would destroy the first window along with its child
        // widgets, so each test calls this once and keeps the returned pointer. The pointer is not
        // owned by the caller.
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_window->resize(width, 300);
        m_window->show();
        return m_window.get();
    }

private slots:
    void initTestCase() { AppFonts::load(); }
    // Runs after each data row as well as after each plain test, so no widget carries over into
    // the next run.
    void cleanup() { m_window.reset(); }

    void actionBar_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("cells"); // left to right as the first, second, third action
        QTest::newRow("none") << 0 << 360 << QList<QRect>{};
        QTest::newRow("one") << 1 << 300 << QList<QRect>{QRect(0, 0, 300, 40)};
        // The gap comes off before the split: (300 - 10) / 2 = 145. The first action starts at 145
        // + 10 = 155, on the right.
        QTest::newRow("two") << 2 << 300 << QList<QRect>{QRect(155, 0, 145, 40), QRect(0, 0, 145, 40)};
        // Below 360 three actions no longer share one row. The first two get (340 - 10) / 2 = 165
        // each, and the third takes the full width at y = 40 + 10 = 50.
        QTest::newRow("three at 340") << 3 << 340
                                      << QList<QRect>{QRect(175, 0, 165, 40), QRect(0, 0, 165, 40),
                                                      QRect(0, 50, 340, 40)};
        // 360 is the narrowest width that keeps three in a row. The gaps leave 340, which does not
        // divide by 3: shares are 114, 113 and 113, with the spare pixel going to the first
        // action.
        QTest::newRow("three at 360") << 3 << 360
                                      << QList<QRect>{QRect(246, 0, 114, 40), QRect(123, 0, 113, 40),
                                                      QRect(0, 0, 113, 40)};
        // Two actions are surplus here, and the other three share the width. 400 - 20 = 380 leaves
        // two spare pixels, so the widths are 127, 127 and 126.
        QTest::newRow("five at 400") << 5 << 400
                                     << QList<QRect>{QRect(273, 0, 127, 40), QRect(136, 0, 127, 40),
                                                     QRect(0, 0, 126, 40)};
    }

    void actionBar()
    {
        QFETCH(int, actions);
        QFETCH(int, width);
        QFETCH(QList<QRect>, cells);
        // QPointer turns null when its widget is deleted, which lets the test notice surplus
        // buttons being destroyed. The plain pointers in raw are just for the constructor and must
        // not be used after it.
        QList<QPointer<QWidget>> buttons;
        QList<QWidget *> raw;
        for (int i = 0; i < actions; ++i) {
            auto *b = new AppOutlinedButton({QString::number(i)});
            buttons.append(b);
            raw.append(b);
        }
        QWidget *w = host(width);
        auto *bar = new AppActionBar(raw);
        // setLayout hands the bar to the window and makes the placed buttons its children, so
        // cleanup() frees them too.
        w->setLayout(bar);
        // The actions show on the next turn of the event loop, then the layout places them.
        QCoreApplication::processEvents();
        // Applies any pending layout now, so the geometry read below is final and does not depend
        // on a later event.
        bar->activate();
        QCOMPARE(bar->count(), qMin(actions, 3));
        for (int i = 3; i < actions; ++i)
            QVERIFY(!buttons[i]); // actions after the third are not shown
        // Two rows make 40 + 10 + 40 = 90, and this happens just for three shown actions on a
        // width under 360. With no actions the bar takes no height at all.
        const int expectedHeight = actions == 0 ? 0 : (actions >= 3 && width < 360 ? 90 : 40);
        QCOMPARE(bar->heightForWidth(width), expectedHeight);
        if (actions == 0)
            QCOMPARE(bar->sizeHint(), QSize(0, 0));
        for (int i = 0; i < qMin(actions, 3); ++i) {
            // Equal shares with gaps of 10; the first at the right.
            QCOMPARE(buttons[i]->geometry(), cells[i]);
        }
        // QRect::right() is left + width - 1, hence the extra -1. For two actions at 300: 155 -
        // 144 - 1 = 10.
        if (actions >= 2)
            QCOMPARE(buttons[0]->geometry().left() - buttons[1]->geometry().right() - 1, 10);
    }

    void luxuryLooks_data()
    {
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("subtle");
        QTest::newRow("enabled") << true << false << false << false;
        QTest::newRow("no handler") << false << false << false << false;
        QTest::newRow("loading") << true << true << false << false;
        QTest::newRow("danger over violet") << true << false << true << false;
        QTest::newRow("subtle") << true << false << false << true;
    }

    void luxuryLooks()
    {
        QFETCH(bool, handler);
        QFETCH(bool, loading);
        QFETCH(bool, danger);
        QFETCH(bool, subtle);
        AppLuxuryButton::Options options;
        options.label = QStringLiteral("تنزيل");
        options.icon = QStringLiteral("download");
        int taps = 0;
        // Without a handler onTap stays empty, and that alone must make the button look and act
        // disabled.
        if (handler)
            options.onTap = [&taps] { ++taps; };
        // Set in every row, so the danger row proves that isDanger wins over a chosen colour.
        options.color = QColor::fromRgba(AppPalette::violet);
        options.isLoading = loading;
        options.isDanger = danger;
        options.isSubtle = subtle;
        QWidget *w = host();
        auto *button = new AppLuxuryButton(options, w);
        button->setGeometry(10, 10, 200, 40);
        button->show();
        // A reference into the button, valid only as long as the button lives.
        const AppLuxuryButton::Style &style = button->style();
        // Loading disables the button even though a handler is present.
        const bool enabled = handler && !loading;
        QCOMPARE(style.enabled, enabled);
        if (!enabled) {
            QVERIFY(button->shadows().isEmpty());
            QCOMPARE(style.borderColor, withOpacity(AppPalette::white, 8));
            QCOMPARE(style.labelColor, withOpacity(AppPalette::white, 38));
            QCOMPARE(style.iconColor, withOpacity(AppPalette::white, 38));
            // The outer parentheses keep the commas inside the braces from splitting the macro's
            // arguments. The same wrapping is needed for the other lists with more than one
            // element.
            QCOMPARE(style.fill, (QList<QColor>{withOpacity(AppPalette::white, 5), withOpacity(AppPalette::white, 2)}));
        } else if (subtle) {
            QCOMPARE(button->shadows().size(), 1);
            QCOMPARE(style.labelColor.rgba(), AppPalette::violet);
            QCOMPARE(style.borderColor, withOpacity(AppPalette::violet, 50));
        } else {
            QCOMPARE(button->shadows().size(), 2);
            QCOMPARE(style.labelColor.rgba(), AppPalette::white);
            QCOMPARE(style.borderColor, withOpacity(AppPalette::white, 32));
        }
        // Danger changes the fill and main colours but keeps the white label and border already
        // checked in the branch above.
        if (danger) {
            QCOMPARE(style.mainColor.rgba(), AppPalette::red);
            QCOMPARE(style.secondColor.rgba(), 0xFF991B1Bu);
            QCOMPARE(style.fill, (QList<QColor>{withOpacity(AppPalette::red, 88), withOpacity(0xFF991B1B, 95),
                                                withOpacity(AppPalette::red, 75)}));
        }
        // Loading: a spinner in place of the label, in the label colour.
        const ContentRow::Layout content = button->contentLayout();
        if (loading) {
            QCOMPARE(kinds(content), QList<Kind>{Kind::Spinner});
            QCOMPARE(content.items[0].item.color, style.labelColor);
            QCOMPARE(content.items[0].rect.size(), QSizeF(18, 18));
        } else {
            QCOMPARE(kinds(content), (QList<Kind>{Kind::Icon, Kind::Label}));
        }
        // With no position given, the click lands in the centre of the button, wherever the row of
        // content happens to lie.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, enabled ? 1 : 0);
    }

    void luxuryIconStaysLeft_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }

    void luxuryIconStaysLeft()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget *w = host();
        // Replaces the right-to-left default of host(), so both rows must give the same order:
        // icon left, label right.
        w->setLayoutDirection(direction);
        AppLuxuryButton::Options options;
        options.label = QStringLiteral("حفظ");
        options.icon = QStringLiteral("save");
        options.onTap = [] {};
        auto *button = new AppLuxuryButton(options, w);
        button->setGeometry(0, 0, 200, 40);
        const ContentRow::Layout content = button->contentLayout();
        QVERIFY(find(content, Kind::Icon)->rect.right() < find(content, Kind::Label)->rect.left());
        // These are floating-point rectangles, where right() is left + width, so the gap is a
        // plain difference without the -1 that integer rectangles need.
        QCOMPARE(find(content, Kind::Label)->rect.left() - find(content, Kind::Icon)->rect.right(), 8.0);

        // Too narrow: the whole row is scaled down, never cut.
        button->setGeometry(0, 0, 40, 40);
        const ContentRow::Layout narrow = button->contentLayout();
        QVERIFY(narrow.scale < 1);
        // The shown text equals the full label, so the row was fitted by scale alone and not by
        // shortening the text.
        QCOMPARE(find(narrow, Kind::Label)->shown, QStringLiteral("حفظ"));
        button->setGeometry(0, 0, 400, 40);
        QCOMPARE(button->contentLayout().scale, 1.0); // never up
    }

    void pillColours()
    {
        AppPillButton::Options violet;
        violet.label = QStringLiteral("نسخ");
        violet.icon = QStringLiteral("content_copy");
        violet.color = QColor::fromRgba(AppPalette::violet);
        AppPillButton::Style style = AppPillButton::styleFor(violet);
        QCOMPARE(style.labelColor.rgba(), AppPalette::lilac);
        QCOMPARE(style.iconColor.rgba(), AppPalette::lilac);
        // For violet the second fill colour is a separate shade. For green, below, the last fill
        // colour is derived from green itself.
        QCOMPARE(style.fill, (QList<QColor>{withOpacity(AppPalette::violet, 24), withOpacity(0xFF7C3AED, 12)}));
        QCOMPARE(style.borderColor, withOpacity(AppPalette::violet, 50));

        AppPillButton::Options green = violet;
        green.color = QColor::fromRgba(AppPalette::green);
        // An explicit icon colour replaces just the icon's colour; the label still follows the
        // main one.
        green.iconColor = QColor(Qt::white);
        style = AppPillButton::styleFor(green);
        QCOMPARE(style.labelColor.rgba(), AppPalette::green);
        QCOMPARE(style.iconColor, QColor(Qt::white));
        QCOMPARE(style.fill.last(), withOpacity(AppPalette::green, 8));

        // Label first, then the icon: at the left in right to left; a long label is cut.
        QWidget *w = host();
        violet.label = QStringLiteral("نسخ الرابط إلى الحافظة الآن مع كل التفاصيل");
        auto *pill = new AppPillButton(violet, w);
        pill->setGeometry(0, 0, 120, 38);
        const ContentRow::Layout content = pill->contentLayout();
        QVERIFY(find(content, Kind::Icon)->rect.right() < find(content, Kind::Label)->rect.left());
        // The shown text differs from the label once it is cut, while the icon keeps its place.
        // The last item is that icon, and it must stay at least 10 from the left edge.
        QVERIFY(find(content, Kind::Label)->shown != violet.label);
        QVERIFY(content.items.last().rect.left() >= 10);
    }

    void glassButtonLoading_data()
    {
        QTest::addColumn<QString>("loadingLabel");
        QTest::addColumn<QList<Kind>>("shown");
        // An empty loading label means the spinner stands alone, and the normal label is not used
        // in its place.
        QTest::newRow("spinner only") << QString() << QList<Kind>{Kind::Spinner};
        QTest::newRow("with label") << QStringLiteral("جاري التحقق...") << QList<Kind>{Kind::Spinner, Kind::Label};
    }

    void glassButtonLoading()
    {
        QFETCH(QString, loadingLabel);
        QFETCH(QList<Kind>, shown);
        int taps = 0;
        AppGlassButton::Options options;
        options.label = QStringLiteral("إرسال الرمز");
        options.icon = QStringLiteral("send");
        options.onTap = [&taps] { ++taps; };
        options.isLoading = true;
        options.loadingLabel = loadingLabel;
        QWidget *w = host();
        auto *button = new AppGlassButton(options, w);
        button->setGeometry(0, 0, 300, 50);
        button->show();
        QCOMPARE(kinds(button->contentLayout()), shown);
        QTest::mouseClick(button, Qt::LeftButton);
        // The key event goes straight to the button, so the check does not depend on focus.
        // Loading has to block the keyboard as well as the mouse, and must not start a ripple
        // either.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(taps, 0);
        QVERIFY(!button->tapSurface()->hasRipple());

        button->setLoading(false);
        QCOMPARE(kinds(button->contentLayout()), (QList<Kind>{Kind::Label, Kind::Icon}));
        QTest::mouseClick(button, Qt::LeftButton);
        // The count is exactly 1, so the click and key press made while loading were dropped and
        // not kept for later.
        QCOMPARE(taps, 1);
        const AppGlassButton::Style style = AppGlassButton::styleFor(options);
        QCOMPARE(style.shadows.first().color, withOpacity(AppPalette::violet, 28));
        QCOMPARE(style.borderColor, withOpacity(AppPalette::violet, 55));
    }

    // A spinner turns only while it can be seen: hiding the button, or a
    // page above it, stops its animation, and showing it starts it again.
    void spinnerStopsWhileHidden()
    {
        AppGlassButton::Options options;
        options.label = QStringLiteral("إرسال الرمز");
        options.isLoading = true;
        QWidget *w = host();
        // The extra page between window and button lets the test hide an ancestor while the button
        // itself is never told to hide.
        auto *page = new QWidget(w);
        auto *button = new AppGlassButton(options, page);
        button->setGeometry(0, 0, 300, 50);
        page->show();
        // The animation is found as a child object of the button. The same pointer is read down to
        // the end of the test, so setLoading(false) must stop the animation without deleting it.
        auto *turn = button->findChild<WhileVisibleAnimation *>();
        QVERIFY(turn);
        QCOMPARE(turn->state(), QAbstractAnimation::Running);
        page->hide();
        QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
        page->show();
        QCOMPARE(turn->state(), QAbstractAnimation::Running);
        button->hide();
        QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
        // Loading ends while the button is hidden, so showing it again must not restart the
        // spinner: it needs both loading and visibility to turn.
        button->setLoading(false);
        button->show();
        QCOMPARE(turn->state(), QAbstractAnimation::Stopped);
    }

    void chipWaitsForItsOwner()
    {
        QWidget *w = host();
        int taps = 0;
        AppChoiceChip::Options options;
        options.label = QStringLiteral("1080p");
        options.onTap = [&taps] { ++taps; };
        auto *chip = new AppChoiceChip(options, w);
        chip->setGeometry(QRect(QPoint(10, 10), chip->sizeHint()));
        chip->show();
        const AppChoiceChip::Style idle = AppChoiceChip::styleFor(false);
        // A tap just reports to the owner through onTap. The chip does not select itself, so its
        // state cannot drift from the owner's.
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(TestSupport::runningAnimations(chip), 0); // the tap alone starts no transition
        QVERIFY(!chip->isSelected());
        QCOMPARE(chip->currentStyle().fill, idle.fill);

        chip->setSelected(true); // the owner rebuilds it
        const AppChoiceChip::Style selected = AppChoiceChip::styleFor(true);
        // Must come before anything that runs the event loop, since it relies on the animation not
        // having reached its end. The next line then runs the loop until the colour arrives.
        QVERIFY(chip->currentStyle().fill != selected.fill); // it animates there
        QTRY_COMPARE(chip->currentStyle().fill, selected.fill);
        QCOMPARE(chip->currentStyle().borderWidth, 1.4);
        QCOMPARE(chip->currentStyle().labelWeight, int(QFont::Bold));
        QCOMPARE(selected.borderColor.rgba(), AppPalette::lilac);
        QCOMPARE(idle.labelColor, withOpacity(AppPalette::white, 70));

        // Halfway the look lies between the two.
        const AppChoiceChip::Style half = AppChoiceChip::lerp(idle, selected, 0.5);
        // The selected look has a border of 1.4 and a bold weight of 700. Halfway values of 1.2
        // and 600 therefore fit an idle look of 1.0 and 500 under an even blend. The numbers are
        // compared with a small tolerance, so rounding does not matter.
        QCOMPARE(half.borderWidth, 1.2);
        QCOMPARE(half.labelWeight, 600);
    }

    void editorToolButton_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qreal>("iconSize");
        QTest::addColumn<QColor>("content");
        QTest::newRow("icon only") << QString() << true << false << 19.0 << QColor::fromRgba(0xFFE2E8F0);
        QTest::newRow("active") << QStringLiteral("قص") << true << true << 15.0 << QColor(Qt::white);
        // Active is set here on purpose: the disabled look must win over it, with dimmed content
        // and the thin border.
        QTest::newRow("disabled") << QStringLiteral("قص") << false << true << 15.0
                                  << withOpacity(AppPalette::white, 24);
    }

    void editorToolButton()
    {
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(bool, active);
        QFETCH(qreal, iconSize);
        QFETCH(QColor, content);
        QWidget *w = host();
        AppEditorToolButton::Options options;
        options.label = label;
        options.icon = QStringLiteral("content_cut");
        int taps = 0;
        if (enabled)
            options.onTap = [&taps] { ++taps; };
        options.isActive = active;
        auto *button = new AppEditorToolButton(options, w);
        // Uses the button's own preferred size, so lack of room cannot affect the icon size
        // checked below.
        button->setGeometry(QRect(QPoint(0, 0), button->sizeHint()));
        button->show();
        const ContentRow::Layout row = button->contentLayout();
        // An empty label adds no item at all, and the icon is then larger: 19 instead of 15.
        QCOMPARE(row.items.size(), label.isEmpty() ? 1 : 2);
        QCOMPARE(find(row, Kind::Icon)->item.size, iconSize);
        QCOMPARE(find(row, Kind::Icon)->item.color, content);
        QCOMPARE(button->currentStyle().borderWidth, enabled && active ? 1.2 : 1.0);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, enabled ? 1 : 0);

        // A change of state animates to the new look.
        if (enabled) {
            // Flips whichever state the row began with, so the two enabled rows cover the change
            // in both directions.
            button->setActive(!active);
            const AppEditorToolButton::Style target = AppEditorToolButton::styleFor(true, !active);
            QVERIFY(button->currentStyle().borderColor != target.borderColor);
            QTRY_COMPARE(button->currentStyle().borderColor, target.borderColor);
        }
    }

    void outlinedButtonCutsItsLabel()
    {
        QWidget *w = host();
        int taps = 0;
        AppOutlinedButton::Options options;
        options.label = QStringLiteral("إغلاق هذه النافذة والعودة إلى الصفحة الرئيسية");
        options.icon = QStringLiteral("close");
        options.onTap = [&taps] { ++taps; };
        auto *button = new AppOutlinedButton(options, w);
        // An outlined button asks for spare width, so a layout can stretch it.
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        button->setGeometry(0, 0, 120, 40);
        button->show();
        const ContentRow::Layout row = button->contentLayout();
        QCOMPARE(kinds(row), (QList<Kind>{Kind::Icon, Kind::Label}));
        QVERIFY(find(row, Kind::Label)->shown != options.label);
        // Unlike the luxury button, this one shortens its label when space is tight and leaves the
        // content at full size.
        QCOMPARE(row.scale, 1.0);
        // Icon first: at the right in right to left.
        QVERIFY(find(row, Kind::Icon)->rect.left() > find(row, Kind::Label)->rect.right());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void textField()
    {
        QWidget *w = host();
        QStringList changes;
        int suffixTaps = 0;
        AppTextField::Options options;
        options.hint = QStringLiteral("ابحث عن قناة أو مجموعة...");
        options.prefixIcon = QStringLiteral("search");
        options.suffix = new AppFieldIconButton({QStringLiteral("close"), [&suffixTaps] { ++suffixTaps; },
                                                 QStringLiteral("مسح")});
        options.onChanged = [&changes](const QString &text) { changes.append(text); };
        auto *field = new AppTextField(options, w);
        // A second place for the focus to go, so the field can be seen both with and without it.
        auto *other = new QLineEdit(w);
        field->setGeometry(0, 0, 300, field->height());
        other->move(0, 100);
        field->show();
        other->show();
        // Focus depends on the window really being on screen, so wait for that before moving it.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        other->setFocus();
        QCOMPARE(field->lineEdit()->shownHint(), options.hint);
        QCOMPARE(field->borderColor(), std::nullopt);
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
        // One callback per keystroke, each carrying the whole text so far and not just the new
        // character.
        QCOMPARE(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
        QCOMPARE(field->borderColor(), std::optional<QColor>(QColor::fromRgba(AppPalette::violet)));
        QVERIFY(field->lineEdit()->shownHint().isEmpty());
        field->setText(QStringLiteral("set by the page")); // not an edit
        // Still 2: text set from code does not call onChanged, so a page can fill the field
        // without answering its own change.
        QCOMPARE(changes.size(), 2);
        other->setFocus();
        QCOMPARE(field->borderColor(), std::nullopt);
        // The focus is on the other field by now, so the suffix must work without the text field
        // being focused.
        QTest::mouseClick(field->suffix(), Qt::LeftButton);
        QCOMPARE(suffixTaps, 1);
        // Right to left: the search icon at the right, the end button at the left.
        QVERIFY(field->suffix()->x() < field->lineEdit()->x());

        options.enabled = false;
        // The suffix widget already sits in the first field, and a widget can have just one
        // parent, so the second field must not be given the same pointer.
        options.suffix = nullptr;
        options.onChanged = {};
        auto *disabled = new AppTextField(options, w);
        disabled->show();
        QTest::keyClicks(disabled->lineEdit(), QStringLiteral("x"));
        QVERIFY(disabled->text().isEmpty());
    }

    void glassTextField()
    {
        QWidget *w = host();
        AppGlassTextField::Options options;
        options.hint = QStringLiteral("كلمة المرور");
        options.label = QStringLiteral("كلمة مرور التحقق بخطوتين");
        options.obscure = true;
        // The one colour given here; the border, fill and shadow checked below are all this colour
        // at different opacities.
        options.accentColor = QColor::fromRgba(0xFF229ED9);
        auto *field = new AppGlassTextField(options, w);
        auto *other = new QLineEdit(w);
        field->setGeometry(0, 0, 300, 54);
        other->move(0, 100);
        field->show();
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        other->setFocus();
        QCOMPARE(field->height(), 54);
        // Kept as a value, so the border can be compared again after the focus has come and gone.
        const AppGlassTextField::Style style = field->style();
        QCOMPARE(style.borderColor, withOpacity(0xFF229ED9, 42));
        QCOMPARE(style.fill, (QList<QColor>{withOpacity(0xFF229ED9, 16), withOpacity(0xFF229ED9, 6)}));
        QCOMPARE(style.shadows.first().color, withOpacity(0xFF229ED9, 14));

        // The label rests in place of the text, without the hint, until focus.
        QTRY_COMPARE(field->labelFloat(), 0.0);
        // The resting label occupies the text's place, so the hint stays empty until the label has
        // moved up.
        QVERIFY(field->lineEdit()->shownHint().isEmpty());
        field->lineEdit()->setFocus();
        QTRY_COMPARE(field->labelFloat(), 1.0);
        QCOMPARE(field->lineEdit()->shownHint(), options.hint);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("s3cret"));
        // The text typed has six characters, so the masked display is six bullets.
        QCOMPARE(field->lineEdit()->displayText(), QString(6, QChar(0x2022)));
        other->setFocus();
        // Lets any animation finish first. Checked straight away, 1.0 could also be the start of a
        // movement back down, and the test would pass wrongly.
        QVERIFY(TestSupport::waitForAnimations(field));
        QCOMPARE(field->labelFloat(), 1.0); // it holds text: the label stays up
        QCOMPARE(field->style().borderColor, style.borderColor); // focus never changes the frame

        // Plain: the hint shows at once; codes keep their letter spacing.
        AppGlassTextField::Options code;
        // No label is set, so nothing competes with the hint and it appears without focus.
        code.hint = QStringLiteral("رمز التحقق");
        code.letterSpacing = 4;
        code.keyboardType = AppKeyboardType::Number;
        code.textAlign = Qt::AlignHCenter;
        auto *codeField = new AppGlassTextField(code, w);
        QCOMPARE(codeField->lineEdit()->shownHint(), code.hint);
        QCOMPARE(codeField->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(codeField->lineEdit()->font().letterSpacing(), 4.0);
        // Compares the whole set of flags, so any further input hint added for numbers would fail
        // here.
        QCOMPARE(codeField->lineEdit()->inputMethodHints(), Qt::InputMethodHints(Qt::ImhDigitsOnly));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it. Qt Test finds the slots through that code.
VELMO_TEST_MAIN(TestAppButtons)
#include "tst_app_buttons.moc"
