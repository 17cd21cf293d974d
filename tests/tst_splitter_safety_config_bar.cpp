/*
 * Clicks and types into a SplitterSafetyConfigBar and checks what it shows and which callbacks it
 * fires. EditorHarness plays the editor: it owns the state, copies it into Inputs, and its cap
 * callbacks change the state and build the bar again, so a click travels from bar to state and
 * back to the bar. The table tests call the static helpers valueLine and capFromCustomText with no
 * widget at all. A test that writes to the state directly must call rebuild() before it looks at
 * the bar.
 */
#include "test_support.h"

#include "kit/app_buttons.h"
#include "kit/app_toggle_buttons.h"
#include "splitter/smart_video_splitter_state.h"
#include "splitter/splitter_safety_config_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QVariantAnimation>

namespace {
// The bar with the editor's answers, rebuilt after each, as the editor does.
struct EditorHarness
{
    // Opens at the preset cap of 90, so a new harness has the preset chip selected and the custom
    // field hidden.
    SmartVideoSplitterScreenState state = SmartVideoSplitterScreenState::opening(300, 90);
    SplitterSafetyConfigBar bar;
    // Values passed to onCapChanged, in order, with 0 for a freed cut. Choosing the preset or the
    // custom cap goes through its own callback and adds nothing here.
    QList<double> capsSet;
    int presetCalls = 0;
    int customCalls = 0;
    int exportCalls = 0;
    int autoSplitCalls = 0;

    EditorHarness()
    {
        bar.resize(460, 120);
        rebuild();
        // The tests that use isVisible() need the bar itself shown, since a child of a hidden
        // widget never counts as visible.
        bar.show();
    }
    // The cap callbacks call this while the bar is still handling the click or key that caused
    // them, so build() must cope with being run from inside the bar's own event handling.
    void rebuild()
    {
        SplitterSafetyConfigBar::Inputs in;
        in.segment = state.selectedSegment();
        in.playheadSeconds = state.playheadSeconds;
        in.safetyCapSeconds = state.safetyCapSeconds;
        in.isCustomCap = state.isCustomCap;
        in.customSafetyText = state.customSafetyText;
        // Stores the text without a rebuild. Keeping it current matters because the next rebuild()
        // hands customSafetyText back to the bar, and an old value there could replace what was
        // just typed.
        in.onCustomSafetyTextEdited = [this](const QString &text) { state.customSafetyText = text; };
        in.onSelectPreset = [this] {
            ++presetCalls;
            state.selectPresetCap();
            rebuild();
        };
        in.onSelectCustom = [this] {
            ++customCalls;
            state.selectCustomCap();
            rebuild();
        };
        in.onCapChanged = [this](double seconds) {
            capsSet << seconds;
            state.setCap(seconds);
            rebuild();
        };
        in.onAutoSplit = [this] { ++autoSplitCalls; };
        in.isExporting = state.isExporting;
        in.exportProgress = state.exportProgress;
        in.exportPartNumber = state.exportPartNumber;
        in.exportPartCount = state.exportPartCount;
        in.includedCount = state.includedCount();
        in.onExport = [this] { ++exportCalls; };
        bar.build(in);
    }
    // isVisibleTo() tells whether the field is hidden within the bar, whatever the state of the
    // window around it.
    bool fieldShown() const { return bar.customField()->isVisibleTo(&bar); }
    // Selecting the old text first makes the first key replace it. The keys arrive one by one, so
    // the bar also sees each partial text: "20" passes through "2".
    void typeInField(const QString &keys)
    {
        QLineEdit *field = bar.customField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, keys);
    }
};
} // namespace

class TstSplitterSafetyConfigBar : public QObject
{
    Q_OBJECT
private slots:
    void valueLine_data();
    void valueLine();
    void customText_data();
    void customText();
    void modeNames();
    void presetChipFreesTheCutAndToggleRestoresIt();
    void customCapFieldAndTyping();
    void toggleRestoresTheCustomCap();
    void saveAndAutoSplit();
    void exportingShowsOnlyProgress();
};

void TstSplitterSafetyConfigBar::valueLine_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("cap");
    QTest::addColumn<QString>("line");
    QTest::newRow("capped") << 0.0 << 120.0 << 12.34 << 90.0 << QStringLiteral("12.3s / 90s");
    QTest::newRow("free") << 0.0 << 120.0 << 12.34 << 0.0 << QStringLiteral("12.3s / مفتوح");
    // The time counts from the segment's start: 42.34 - 30 = 12.34, shown as 12.3. The cap loses
    // its fraction instead of being rounded, so 45.7 reads 45.
    QTest::newRow("within a later segment") << 30.0 << 60.0 << 42.34 << 45.7 << QStringLiteral("12.3s / 45s");
    // 10 - 30 would be -20; the time is held at 0. In the next row 75 - 30 = 45 is held at the
    // segment's length of 30.
    QTest::newRow("playhead before the segment") << 30.0 << 60.0 << 10.0 << 90.0 << QStringLiteral("0.0s / 90s");
    QTest::newRow("playhead past the segment") << 30.0 << 60.0 << 75.0 << 90.0 << QStringLiteral("30.0s / 90s");
    // A reversed segment has no room for the playhead, so the time stays 0.0 even though 20 - 30
    // is negative. A cap below zero reads as free, just like 0.
    QTest::newRow("end before start") << 30.0 << 20.0 << 25.0 << -1.0 << QStringLiteral("0.0s / مفتوح");
}

void TstSplitterSafetyConfigBar::valueLine()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, playhead);
    QFETCH(double, cap);
    QFETCH(QString, line);
    QCOMPARE(SplitterSafetyConfigBar::valueLine({start, end, true}, playhead, cap), line);
}

void TstSplitterSafetyConfigBar::customText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("cap"); // -1: no change
    // While typing, a value under 5 is ignored and not raised to 5, because it may be the first
    // digit of a larger one.
    QTest::newRow("below 5") << "4" << -1.0;
    QTest::newRow("5") << "5" << 5.0;
    QTest::newRow("45") << "45" << 45.0;
    QTest::newRow("9999") << "9999" << 3600.0;
    // Too large for a 32-bit integer, yet it must end at the upper limit like 9999 and not be
    // dropped as unreadable.
    QTest::newRow("huge") << "99999999999999" << 3600.0;
    QTest::newRow("blank") << "" << -1.0;
    QTest::newRow("not a number") << "ab" << -1.0;
    // Only whole seconds count: 45.5 gives no cap at all, not 45.
    QTest::newRow("fraction") << "45.5" << -1.0;
    QTest::newRow("negative") << "-45" << -1.0;
}

void TstSplitterSafetyConfigBar::customText()
{
    QFETCH(QString, text);
    QFETCH(double, cap);
    // An empty result becomes -1, which cannot be confused with a real cap because those lie
    // between 5 and 3600.
    QCOMPARE(SplitterSafetyConfigBar::capFromCustomText(text).value_or(-1), cap);
}

void TstSplitterSafetyConfigBar::modeNames()
{
    EditorHarness editor;
    editor.state.segments = {{0, 120, true}, {120, 300, true}};
    editor.state.playheadSeconds = 12.34;
    editor.rebuild();
    QCOMPARE(editor.bar.modeToggle()->modeName(), QStringLiteral("سقف الأمان"));
    QCOMPARE(editor.bar.modeToggle()->valueLine(), QStringLiteral("12.3s / 90s"));
    QCOMPARE(editor.bar.modeToggle()->accent(), QColor::fromRgba(AppPalette::lilac));
    editor.state.setCap(0);
    editor.rebuild();
    QCOMPARE(editor.bar.modeToggle()->modeName(), QStringLiteral("تقطيع حر"));
    QCOMPARE(editor.bar.modeToggle()->valueLine(), QStringLiteral("12.3s / مفتوح"));
    // The colour fades from violet to cyan.
    QCOMPARE(editor.bar.modeToggle()->transition()->state(), QAbstractAnimation::Running);
    QCOMPARE(editor.bar.modeToggle()->transition()->duration(), SplitterCapModeToggle::kTransitionMs);
    // The accent changes during the fade, so its final colour can be compared only after the
    // animation has ended.
    QVERIFY(TestSupport::waitForAnimations(&editor.bar));
    QCOMPARE(editor.bar.modeToggle()->accent(), SplitterCapModeToggle::accentFor(false));
    // Guards against accentFor() giving the same colour for both modes, which would let the
    // comparison above pass without any change.
    QVERIFY(editor.bar.modeToggle()->accent() != QColor::fromRgba(AppPalette::lilac));
}

void TstSplitterSafetyConfigBar::presetChipFreesTheCutAndToggleRestoresIt()
{
    EditorHarness editor;
    QVERIFY(editor.bar.presetChip()->isSelected());
    QVERIFY(!editor.bar.customChip()->isSelected());
    QVERIFY(!editor.fieldShown());

    QTest::mouseClick(editor.bar.presetChip(), Qt::LeftButton);
    // Clicking the selected chip reports a cap of 0 through onCapChanged; it does not call
    // onSelectPreset.
    QCOMPARE(editor.capsSet, QList<double>{0});
    QVERIFY(!editor.state.hasCap());
    QVERIFY(!editor.bar.presetChip()->isSelected());
    QVERIFY(!editor.bar.customChip()->isSelected());

    QTest::mouseClick(editor.bar.modeToggle(), Qt::LeftButton);
    // Freeing the cut left isCustomCap false, so the toggle goes back through onSelectPreset and
    // 90 returns.
    QCOMPARE(editor.presetCalls, 1);
    QCOMPARE(editor.customCalls, 0);
    QCOMPARE(editor.state.safetyCapSeconds, 90.0);
    QVERIFY(editor.bar.presetChip()->isSelected());

    // The toggle in capped mode frees the cut.
    QTest::mouseClick(editor.bar.modeToggle(), Qt::LeftButton);
    QCOMPARE(editor.capsSet, QList<double>({0, 0}));
    // From free mode the preset chip chooses the preset.
    QTest::mouseClick(editor.bar.presetChip(), Qt::LeftButton);
    QCOMPARE(editor.presetCalls, 2);
}

void TstSplitterSafetyConfigBar::customCapFieldAndTyping()
{
    EditorHarness editor;
    QTest::mouseClick(editor.bar.customChip(), Qt::LeftButton);
    QCOMPARE(editor.customCalls, 1);
    QCOMPARE(editor.state.safetyCapSeconds, 60.0); // the field's text from the opening
    QVERIFY(editor.bar.customChip()->isSelected());
    QVERIFY(editor.fieldShown());
    QCOMPARE(editor.bar.customField()->text(), QStringLiteral("60"));

    editor.capsSet.clear();
    editor.typeInField(QStringLiteral("4"));
    QVERIFY(editor.capsSet.isEmpty());
    QCOMPARE(editor.state.safetyCapSeconds, 60.0);
    // Typed without selecting first, so the 5 joins the 4 already there. Only the full "45" is a
    // valid cap, hence a single entry.
    QTest::keyClicks(editor.bar.customField(), QStringLiteral("5"));
    QCOMPARE(editor.capsSet, QList<double>{45});

    editor.capsSet.clear();
    editor.typeInField(QStringLiteral("20"));
    QCOMPARE(editor.capsSet, QList<double>{20}); // "2" alone changes nothing

    editor.capsSet.clear();
    editor.typeInField(QStringLiteral("9999"));
    // Only the last entry is checked because 9, 99 and 999 are valid caps on the way to 9999,
    // which is limited to 3600.
    QCOMPARE(editor.capsSet.last(), 3600.0);
    QCOMPARE(editor.state.safetyCapSeconds, 3600.0);
    // The rebuilds keep what was typed.
    QCOMPARE(editor.bar.customField()->text(), QStringLiteral("9999"));
    // The limit applies to the cap alone; the text is not rewritten to 3600.
    QCOMPARE(editor.state.customSafetyText, QStringLiteral("9999"));

    // The active custom chip frees the cut; the field goes with the cap.
    QTest::mouseClick(editor.bar.customChip(), Qt::LeftButton);
    QCOMPARE(editor.capsSet.last(), 0.0);
    QVERIFY(!editor.fieldShown());
    QVERIFY(!editor.bar.customChip()->isSelected());
    // The preset hides it too.
    QTest::mouseClick(editor.bar.customChip(), Qt::LeftButton);
    QVERIFY(editor.fieldShown());
    QTest::mouseClick(editor.bar.presetChip(), Qt::LeftButton);
    QVERIFY(!editor.fieldShown());
    QCOMPARE(editor.state.safetyCapSeconds, 90.0);
}

// Freeing the cut keeps both isCustomCap and the typed text. The toggle therefore calls
// onSelectCustom, and selectCustomCap() reads "45" again. The two custom calls are the first chip
// click and this return.
void TstSplitterSafetyConfigBar::toggleRestoresTheCustomCap()
{
    EditorHarness editor;
    QTest::mouseClick(editor.bar.customChip(), Qt::LeftButton);
    editor.typeInField(QStringLiteral("45"));
    QTest::mouseClick(editor.bar.modeToggle(), Qt::LeftButton);
    QVERIFY(!editor.state.hasCap());
    QTest::mouseClick(editor.bar.modeToggle(), Qt::LeftButton);
    QCOMPARE(editor.customCalls, 2);
    QCOMPARE(editor.presetCalls, 0);
    QCOMPARE(editor.state.safetyCapSeconds, 45.0);
}

void TstSplitterSafetyConfigBar::saveAndAutoSplit()
{
    EditorHarness editor;
    // Two of the three segments are included, which is the number the save label must show.
    editor.state.segments = {{0, 100, true}, {100, 200, false}, {200, 300, true}};
    editor.rebuild();
    QCOMPARE(editor.bar.saveButton()->options().label, QStringLiteral("حفظ الأجزاء (2)"));
    QTest::mouseClick(editor.bar.saveButton(), Qt::LeftButton);
    QCOMPARE(editor.exportCalls, 1);
    // Offered with nothing included too.
    editor.state.segments = {{0, 300, false}};
    editor.rebuild();
    QCOMPARE(editor.bar.saveButton()->options().label, QStringLiteral("حفظ الأجزاء (0)"));
    QTest::mouseClick(editor.bar.saveButton(), Qt::LeftButton);
    QCOMPARE(editor.exportCalls, 2);

    QCOMPARE(editor.bar.autoSplitButton()->options().label, QStringLiteral("تقسيم تلقائي"));
    QTest::mouseClick(editor.bar.autoSplitButton(), Qt::LeftButton);
    QCOMPARE(editor.autoSplitCalls, 1);
}

void TstSplitterSafetyConfigBar::exportingShowsOnlyProgress()
{
    EditorHarness editor;
    editor.state.isExporting = true;
    editor.state.exportPartNumber = 2;
    editor.state.exportPartCount = 5;
    editor.state.exportProgress = 0;
    editor.rebuild();
    QVERIFY(editor.bar.isShowingExport());
    QCOMPARE(editor.bar.exportLabel()->text(), QStringLiteral("جاري قص وحفظ الجزء 2 من 5..."));
    QCOMPARE(editor.bar.exportProgressBar()->maximum(), 0); // indeterminate
    // During an export the normal controls are hidden, not merely disabled.
    QVERIFY(!editor.bar.saveButton()->isVisible());
    QVERIFY(!editor.bar.modeToggle()->isVisible());

    editor.state.exportProgress = 0.4;
    editor.rebuild();
    QCOMPARE(editor.bar.exportProgressBar()->maximum(), 1000);
    // Progress is shown in thousandths: 0.4 of 1000 is 400. A progress of 0 has no range, which Qt
    // draws as a busy bar.
    QCOMPARE(editor.bar.exportProgressBar()->value(), 400);

    editor.state.isExporting = false;
    editor.rebuild();
    QVERIFY(!editor.bar.isShowingExport());
    QVERIFY(editor.bar.saveButton()->isVisible());
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstSplitterSafetyConfigBar)
#include "tst_splitter_safety_config_bar.moc"
