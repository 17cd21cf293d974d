#pragma once

#include "kit/app_toggle_buttons.h"
#include "splitter/video_segment_model.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppGlowActionButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedLayout;
class QVariantAnimation;
class TapSurface;

// The mode toggle of the safety bar: free cutting in cyan, capped in violet,
// with the playhead's place in the segment against the cap under the name.
class SplitterCapModeToggle : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 180;

    explicit SplitterCapModeToggle(QWidget *parent = nullptr);
    // A change of mode fades the colour into the new one.
    void setMode(bool capped, QString valueLine, std::function<void()> onTap);

    bool isCapped() const { return m_capped; }
    QString modeName() const;
    QString valueLine() const { return m_valueLine; }
    // The colour drawn now (between the two while fading).
    QColor accent() const;
    static QColor accentFor(bool capped);
    QVariantAnimation *transition() const { return m_fade; }

    QSize sizeHint() const override { return {170, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TapSurface *m_tap;
    bool m_hasMode = false;
    bool m_capped = false;
    QString m_valueLine;
    QColor m_colour;
    QVariantAnimation *m_fade;
};

// The safety cap of the selected part and the save button, or the export's
// progress while it runs. It keeps nothing: the editor hands it its state on
// every change and hears every action back.
class SplitterSafetyConfigBar : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        EditableVideoSegment segment;
        double playheadSeconds = 0;
        double safetyCapSeconds = 0; // not above 0: free cutting
        bool isCustomCap = false;
        QString customSafetyText; // the editor keeps the field's text
        std::function<void(const QString &)> onCustomSafetyTextEdited;
        std::function<void()> onSelectPreset;
        std::function<void()> onSelectCustom;
        std::function<void(double)> onCapChanged;
        std::function<void()> onAutoSplit;
        bool isExporting = false;
        double exportProgress = 0;
        int exportPartNumber = 0;
        int exportPartCount = 0;
        int includedCount = 0;
        std::function<void()> onExport;
    };

    explicit SplitterSafetyConfigBar(QWidget *parent = nullptr);
    void build(Inputs inputs);

    // The texts, apart from the widgets.
    static QString valueLine(const EditableVideoSegment &segment, double playheadSeconds, double safetyCapSeconds);
    static QString exportText(int partNumber, int partCount);
    static QString saveLabel(int includedCount);
    // The cap a custom field's text sets: none for text that is no whole
    // number or is below 5; at most 3600.
    static std::optional<double> capFromCustomText(const QString &text);

    SplitterCapModeToggle *modeToggle() const { return m_toggle; }
    AppGlowActionButton *saveButton() const { return m_save; }
    AppChoiceChip *presetChip() const { return m_preset; }
    AppChoiceChip *customChip() const { return m_custom; }
    QLineEdit *customField() const { return m_field; }
    AppEditorToolButton *autoSplitButton() const { return m_autoSplit; }
    QLabel *exportLabel() const { return m_exportLabel; }
    QProgressBar *exportProgressBar() const { return m_progress; }
    bool isShowingExport() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tapToggle();
    void tapPreset();
    void tapCustom();
    void customTextEdited(const QString &text);
    void showChip(AppChoiceChip *&chip, int position, AppChoiceChip::Options options);

    Inputs m_inputs;
    QStackedLayout *m_pages;
    QWidget *m_editPage;
    QWidget *m_exportPage;
    SplitterCapModeToggle *m_toggle;
    AppGlowActionButton *m_save;
    QHBoxLayout *m_choices;
    AppChoiceChip *m_preset = nullptr; // made at the first build, in its look
    AppChoiceChip *m_custom = nullptr;
    QLineEdit *m_field;
    AppEditorToolButton *m_autoSplit;
    QLabel *m_exportLabel;
    QProgressBar *m_progress;
};
