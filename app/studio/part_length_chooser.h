#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AppChoiceChip;
class AppEditorToolButton;
class AppTextField;
class QLabel;

// The length of each part of a quick split: a preset of 90, 60 or 30
// seconds, or in custom mode the seconds the user typed.
struct PartLengthChoice
{
    static constexpr int kMinimumSeconds = 5;
    static constexpr int kMaximumSeconds = 3600;
    static constexpr int kDefaultSeconds = 90;

    int presetSeconds = kDefaultSeconds;
    bool custom = false;
    QString customText = QStringLiteral("90");

    // In custom mode the text as a whole number (90 when it is not one),
    // clamped to 5..3600; else the preset.
    int seconds() const;
    // The parts a split into seconds() long parts makes; 0 while the
    // duration is unknown.
    int expectedParts(double durationSeconds) const;
};

// The choice of the part length as the user makes it: a heading, four chips
// ("دقيقة ونصف", "دقيقة", "30 ثانية", "مدة مخصصة"), in custom mode the row
// with a small number field, and the button of the timeline editor
// (highlighted in custom mode). Leaving custom mode keeps the typed text for
// the next visit.
class PartLengthChooser : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString heading;
        bool secondsSuffix = false;          // "ثانية" after the field
        std::function<void()> onOpenEditor;  // none: the editor button is disabled
    };

    explicit PartLengthChooser(Options options, QWidget *parent = nullptr);

    const PartLengthChoice &choice() const { return m_choice; }

    QList<AppChoiceChip *> chips() const { return m_chips; } // 90, 60, 30, custom
    AppTextField *customField() const { return m_field; }
    QWidget *customRow() const { return m_customRow; }
    AppEditorToolButton *editorButton() const { return m_editor; }

signals:
    // The choice changed: a chip or a keystroke.
    void changed();

private:
    void choosePreset(int seconds);
    void chooseCustom();
    void apply();

    Options m_options;
    PartLengthChoice m_choice;
    QList<AppChoiceChip *> m_chips;
    QWidget *m_customRow = nullptr;
    AppTextField *m_field = nullptr;
    AppEditorToolButton *m_editor = nullptr;
};
