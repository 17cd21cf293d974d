#include "studio/part_length_chooser.h"

#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "kit/app_toggle_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kEditorLabel = QStringLiteral("فتح محرر التقطيع الذكي (تايم لاين • دقة 0.1 ث)");

} // namespace

int PartLengthChoice::seconds() const
{
    if (!custom)
        return presetSeconds;
    bool ok = false;
    const qlonglong typed = customText.trimmed().toLongLong(&ok);
    if (!ok)
        return kDefaultSeconds;
    return int(qBound(qlonglong(kMinimumSeconds), typed, qlonglong(kMaximumSeconds)));
}

int PartLengthChoice::expectedParts(double durationSeconds) const
{
    if (!(durationSeconds > 0))
        return 0;
    return int(std::ceil(durationSeconds / seconds()));
}

PartLengthChooser::PartLengthChooser(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(plainLabel(m_options.heading, TextStyle{withOpacity(AppPalette::white, 80), 13, QFont::DemiBold}, this));

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    const QList<std::pair<QString, int>> presets{{QStringLiteral("دقيقة ونصف"), 90},
                                                 {QStringLiteral("دقيقة"), 60},
                                                 {QStringLiteral("30 ثانية"), 30}};
    for (const auto &[label, seconds] : presets) {
        // Built in their first look: a change of look animates.
        const bool selected = !m_choice.custom && m_choice.presetSeconds == seconds;
        auto *chip = new AppChoiceChip({label, selected, [this, seconds = seconds] { choosePreset(seconds); }}, this);
        m_chips.append(chip);
        chips->addWidget(chip, 1);
    }
    auto *customChip = new AppChoiceChip({QStringLiteral("مدة مخصصة"), m_choice.custom, [this] { chooseCustom(); }}, this);
    m_chips.append(customChip);
    chips->addWidget(customChip, 1);
    column->addLayout(chips);

    m_customRow = new QWidget(this);
    auto *custom = new QHBoxLayout(m_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(10);
    custom->addWidget(plainLabel(QStringLiteral("المدة بالثواني:"), TextStyle{withOpacity(AppPalette::white, 75), 12.5}, m_customRow));
    AppTextField::Options field;
    field.keyboardType = AppKeyboardType::Number;
    field.textAlign = Qt::AlignCenter;
    field.borderRadius = 10;
    field.contentPadding = QMargins(8, 8, 8, 8);
    field.onChanged = [this](const QString &text) {
        m_choice.customText = text;
        emit changed();
    };
    m_field = new AppTextField(field, m_customRow);
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setText(m_choice.customText);
    m_field->setFixedWidth(90);
    custom->addWidget(m_field);
    if (m_options.secondsSuffix)
        custom->addWidget(plainLabel(QStringLiteral("ثانية"), TextStyle{withOpacity(AppPalette::white, 75), 12.5}, m_customRow));
    custom->addStretch(1);
    column->addWidget(m_customRow);

    AppEditorToolButton::Options editor;
    editor.label = kEditorLabel;
    editor.icon = QStringLiteral("view_timeline");
    editor.onTap = m_options.onOpenEditor;
    editor.height = 38;
    m_editor = new AppEditorToolButton(editor, this);
    column->addWidget(m_editor);
    apply();
}

void PartLengthChooser::choosePreset(int seconds)
{
    m_choice.custom = false;
    m_choice.presetSeconds = seconds;
    apply();
    emit changed();
}

void PartLengthChooser::chooseCustom()
{
    m_choice.custom = true;
    apply();
    emit changed();
}

void PartLengthChooser::apply()
{
    const QList<int> presets{90, 60, 30};
    for (int i = 0; i < presets.size(); ++i)
        m_chips[i]->setSelected(!m_choice.custom && m_choice.presetSeconds == presets[i]);
    m_chips.last()->setSelected(m_choice.custom);
    m_customRow->setVisible(m_choice.custom);
    m_editor->setActive(m_choice.custom);
}
