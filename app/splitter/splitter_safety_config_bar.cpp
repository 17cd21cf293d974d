/*
 * Shows the safety cap controls, or the export's progress in their place, from the inputs last
 * handed to build(). build() stores those inputs, picks the page and pushes texts, states and
 * callbacks into the child widgets. A tap or an edit then reads the stored inputs to choose which
 * callback to call, and a new cap shows only after the next build(). The mode toggle is painted by
 * hand and keeps its own mode and colour, so it can fade from one accent to the other.
 */
#include "splitter/splitter_safety_config_bar.h"

#include "kit/app_buttons.h"
#include "kit/app_theme.h"
#include "kit/glass_painting.h"
#include "kit/tap_surface.h"
#include "platform/app_fonts.h"
#include "splitter/splitter_time_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr QRgb kFreeCyan = 0xFF22D3EE;

// Drops the focus of whichever widget in the application holds it, not just this bar's field.
// focusWidget() is null when nothing has the focus.
void clearKeyboardFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}
} // namespace

SplitterCapModeToggle::SplitterCapModeToggle(QWidget *parent)
    : QWidget(parent)
    , m_tap(new TapSurface(this))
    , m_colour(accentFor(false))
    , m_fade(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(44);
    m_fade->setDuration(kTransitionMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the fade lands in m_colour, so painting and accent() agree in the middle of it.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_colour = value.value<QColor>();
        update();
    });
}

QColor SplitterCapModeToggle::accentFor(bool capped)
{
    return QColor::fromRgba(capped ? AppPalette::lilac : kFreeCyan);
}

// Runs on every build of the bar, so only a changed mode starts a fade. A repeated mode leaves a
// running fade alone and still takes the new value line and tap callback.
void SplitterCapModeToggle::setMode(bool capped, QString valueLine, std::function<void()> onTap)
{
    // The first mode is shown as it is: the page does not open on a fade.
    if (!m_hasMode) {
        m_colour = accentFor(capped);
    } else if (capped != m_capped) {
        // start() does nothing on an animation that is already running, hence the stop. The new
        // fade begins at the colour now shown rather than at the old mode's accent, so switching
        // back halfway does not jump.
        m_fade->stop();
        m_fade->setStartValue(m_colour);
        m_fade->setEndValue(accentFor(capped));
        m_fade->start();
    }
    m_hasMode = true;
    m_capped = capped;
    m_valueLine = std::move(valueLine);
    m_tap->setOnTap(std::move(onTap));
    update();
}

// Follows the new mode at once, while the colour is still fading towards it.
QString SplitterCapModeToggle::modeName() const
{
    return m_capped ? QStringLiteral("سقف الأمان") : QStringLiteral("تقطيع حر");
}

QColor SplitterCapModeToggle::accent() const
{
    return m_colour;
}

// Mirrors the layout by hand: every box is computed for both reading directions.
void SplitterCapModeToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    m_tap->paint(painter, shape);

    const QColor colour = accent();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon circle at the reading start, the texts after it.
    const QRectF circle(rtl ? width() - 40 : 4, 4, 36, 36);
    QColor fill = colour;
    fill.setAlphaF(0.16);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(fill);
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    QFont iconFont(AppFonts::iconFamily());
    iconFont.setPixelSize(18);
    painter.setFont(iconFont);
    painter.drawText(circle, Qt::AlignCenter,
                     QString(AppFonts::iconGlyph(m_capped ? QStringLiteral("shield") : QStringLiteral("all_inclusive"))));

    // Leaves 8 px between circle and texts on either side. At a width of 200, left to right has
    // the circle at 4 to 40 and the texts from 48; right to left has the circle at 160 to 196 and
    // the texts ending at 152.
    const QRectF texts = rtl ? QRectF(0, 2, width() - 48, height() - 4) : QRectF(48, 2, width() - 48, height() - 4);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    const QFontMetricsF nameMetrics(nameFont);
    const qreal nameWidth = nameMetrics.horizontalAdvance(modeName());
    painter.setFont(nameFont);
    painter.setPen(QColor::fromRgba(AppPalette::white));
    // The box is exactly as wide as the name, so the swap icon can sit 4 px past its end.
    const QRectF nameBox(rtl ? texts.right() - nameWidth : texts.left(), texts.top(), nameWidth, 20);
    painter.drawText(nameBox, Qt::AlignCenter | Qt::TextSingleLine, modeName());
    iconFont.setPixelSize(14);
    painter.setFont(iconFont);
    painter.setPen(colour);
    const QRectF swapBox(rtl ? nameBox.left() - 20 : nameBox.right() + 4, texts.top(), 16, 20);
    painter.drawText(swapBox, Qt::AlignCenter, QString(AppFonts::iconGlyph(QStringLiteral("swap_horiz"))));

    QFont valueFont = font();
    valueFont.setPixelSize(11);
    valueFont.setWeight(QFont::DemiBold);
    const QFontMetricsF valueMetrics(valueFont);
    const qreal valueWidth = SplitterTimeText::steadyWidth(valueMetrics, m_valueLine);
    painter.setFont(valueFont);
    painter.setPen(colour);
    // The line can mix digits, a Latin letter and an Arabic word; a left-to-right base keeps the
    // time on the left and the cap on the right. It also makes AlignRight below mean the real
    // right edge, since a right-to-left painter would swap the two sides.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRectF valueBox(rtl ? texts.right() - valueWidth : texts.left(), texts.top() + 21, valueWidth, 18);
    painter.drawText(valueBox, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_valueLine);
}

SplitterSafetyConfigBar::SplitterSafetyConfigBar(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedLayout(this))
    , m_editPage(new QWidget(this))
    , m_exportPage(new QWidget(this))
    , m_toggle(new SplitterCapModeToggle(m_editPage))
    , m_save(new AppGlowActionButton({}, m_editPage))
    , m_choices(new QHBoxLayout)
    , m_field(new QLineEdit(m_editPage))
    , m_autoSplit(new AppEditorToolButton({QStringLiteral("تقسيم تلقائي"), QStringLiteral("view_week")}, m_editPage))
    , m_exportLabel(new QLabel(m_exportPage))
    , m_progress(new QProgressBar(m_exportPage))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pages->setContentsMargins(0, 0, 0, 0);

    auto *edit = new QVBoxLayout(m_editPage);
    edit->setContentsMargins(12, 10, 12, 10);
    edit->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_toggle, 1);
    top->addWidget(m_save);
    edit->addLayout(top);
    auto *divider = new QWidget(m_editPage);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    edit->addWidget(divider);
    // Only the field and the auto-split button are added here; showChip() later inserts the chips
    // in front of them. The chips and the button then share the spare width 3:3:4, and the field
    // keeps its fixed size.
    m_choices->setSpacing(6);
    m_choices->addWidget(m_field);
    m_choices->addWidget(m_autoSplit, 4);
    edit->addLayout(m_choices);

    m_field->setPlaceholderText(QStringLiteral("60"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setLayoutDirection(Qt::LeftToRight);
    // Only a hint for on-screen keyboards: other characters can still be typed, so
    // capFromCustomText() checks the text itself.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setFixedSize(56, 34);
    m_field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background: rgba(255,255,255,14); border: 1px solid rgba(167,139,250,150);"
        " border-radius: 10px; font-size: 13px; font-weight: 600; }"));
    // textEdited comes from the user's edits and not from setText(), so build() can write the
    // field without calling back into the owner.
    connect(m_field, &QLineEdit::textEdited, this, &SplitterSafetyConfigBar::customTextEdited);

    auto *exporting = new QVBoxLayout(m_exportPage);
    exporting->setContentsMargins(14, 14, 14, 14);
    exporting->setSpacing(10);
    m_exportLabel->setTextFormat(Qt::PlainText);
    m_exportLabel->setAlignment(Qt::AlignCenter);
    m_exportLabel->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: 600;"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgba(255,255,255,20); border: none; border-radius: 3px; }"
        " QProgressBar::chunk { background: #8B5CF6; border-radius: 3px; }"));
    exporting->addWidget(m_exportLabel);
    exporting->addWidget(m_progress);

    m_pages->addWidget(m_editPage);
    m_pages->addWidget(m_exportPage);
}

// For a segment from 10 to 40, a playhead at 22.5 and a cap of 90, this gives "12.5s / 90s". A
// playhead outside the segment shows its nearer end, and a fraction in the cap is cut off, not
// rounded.
QString SplitterSafetyConfigBar::valueLine(const EditableVideoSegment &segment, double playheadSeconds,
                                           double safetyCapSeconds)
{
    // A segment that ends before it starts counts as length 0, which also keeps the upper bound of
    // the next clamp from falling below its lower one.
    const double length = std::clamp(segment.endSeconds - segment.startSeconds, 0.0, 999999.0);
    const double within = std::clamp(playheadSeconds - segment.startSeconds, 0.0, length);
    const QString place = QString::number(within, 'f', 1);
    // Written as a negation so that NaN counts as free cutting too and never reaches the integer
    // conversion.
    if (!(safetyCapSeconds > 0))
        return place + QStringLiteral("s / مفتوح");
    return place + QStringLiteral("s / ") + QString::number(qint64(std::trunc(safetyCapSeconds))) + QStringLiteral("s");
}

QString SplitterSafetyConfigBar::exportText(int partNumber, int partCount)
{
    return QStringLiteral("جاري قص وحفظ الجزء ") + QString::number(partNumber) + QStringLiteral(" من ")
        + QString::number(partCount) + QStringLiteral("...");
}

QString SplitterSafetyConfigBar::saveLabel(int includedCount)
{
    return QStringLiteral("حفظ الأجزاء (") + QString::number(includedCount) + QStringLiteral(")");
}

// " 75 " gives 75 and "7200" gives 3600, while "4", "12.5" and an empty text give none. A number
// too long for 64 bits fails to parse, so it gives none rather than 3600.
std::optional<double> SplitterSafetyConfigBar::capFromCustomText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < 5)
        return std::nullopt;
    return double(std::min<qint64>(value, 3600));
}

bool SplitterSafetyConfigBar::isShowingExport() const
{
    return m_pages->currentWidget() == m_exportPage;
}

// While exporting, it returns before touching the edit page, whose widgets keep their last state
// until a build without an export.
void SplitterSafetyConfigBar::build(Inputs inputs)
{
    m_inputs = std::move(inputs);
    const Inputs &in = m_inputs;
    if (in.isExporting) {
        m_pages->setCurrentWidget(m_exportPage);
        m_exportLabel->setText(exportText(in.exportPartNumber, in.exportPartCount));
        // The bar counts in thousandths: 0.256 becomes 256 of 1000, and anything above 1 stops at
        // 1000.
        if (in.exportProgress > 0) {
            m_progress->setRange(0, 1000);
            m_progress->setValue(int(std::lround(std::clamp(in.exportProgress, 0.0, 1.0) * 1000)));
        } else {
            m_progress->setRange(0, 0); // indeterminate: a moving bar, not an empty one
        }
        return;
    }
    m_pages->setCurrentWidget(m_editPage);
    const bool capped = in.safetyCapSeconds > 0;
    m_toggle->setMode(capped, valueLine(in.segment, in.playheadSeconds, in.safetyCapSeconds), [this] { tapToggle(); });

    // Works on a copy of the button's present options, so those not set here stay as they are.
    AppGlowActionButton::Options save = m_save->options();
    save.label = saveLabel(in.includedCount);
    save.onTap = in.onExport;
    m_save->setOptions(save);

    // With free cutting neither chip is selected, even if isCustomCap is still set; tapToggle()
    // uses that flag to choose which kind of cap to bring back.
    showChip(m_preset, 0, {QStringLiteral("90 ثانية"), capped && !in.isCustomCap, [this] { tapPreset(); }});
    showChip(m_custom, 1, {QStringLiteral("مخصص"), capped && in.isCustomCap, [this] { tapCustom(); }});

    m_field->setVisible(capped && in.isCustomCap);
    // setText() moves the cursor to the end and clears the undo history, so text the owner merely
    // hands back during typing must not be written again.
    if (m_field->text() != in.customSafetyText)
        m_field->setText(in.customSafetyText);

    AppEditorToolButton::Options autoSplit = m_autoSplit->options();
    autoSplit.onTap = in.onAutoSplit;
    m_autoSplit->setOptions(autoSplit);
}

// Takes the pointer by reference to fill m_preset or m_custom on first use. The preset chip must
// be made first: position 1 is right after it only once it stands at 0.
void SplitterSafetyConfigBar::showChip(AppChoiceChip *&chip, int position, AppChoiceChip::Options options)
{
    // A chip made with its first look does not animate into it when the page opens.
    if (!chip) {
        chip = new AppChoiceChip(std::move(options), m_editPage);
        m_choices->insertWidget(position, chip, 3);
        return;
    }
    chip->setOptions(std::move(options));
}

// Turns an active cap off by reporting 0; from free cutting it asks for the custom or the preset
// cap, as isCustomCap says.
void SplitterSafetyConfigBar::tapToggle()
{
    clearKeyboardFocus();
    // The callbacks rebuild the bar: copy what they need first.
    const Inputs in = m_inputs;
    if (in.safetyCapSeconds > 0) {
        if (in.onCapChanged)
            in.onCapChanged(0);
    } else if (in.isCustomCap) {
        if (in.onSelectCustom)
            in.onSelectCustom();
    } else if (in.onSelectPreset) {
        in.onSelectPreset();
    }
}

// A tap on the active preset turns the cap off. From free cutting or a custom cap it selects the
// preset.
void SplitterSafetyConfigBar::tapPreset()
{
    clearKeyboardFocus();
    const Inputs in = m_inputs;
    if (in.safetyCapSeconds > 0 && !in.isCustomCap) {
        if (in.onCapChanged)
            in.onCapChanged(0);
    } else if (in.onSelectPreset) {
        in.onSelectPreset();
    }
}

// Mirrors tapPreset(), except that the focus is dropped only when the cap is turned off, not when
// custom is selected.
void SplitterSafetyConfigBar::tapCustom()
{
    const Inputs in = m_inputs;
    if (in.safetyCapSeconds > 0 && in.isCustomCap) {
        clearKeyboardFocus();
        if (in.onCapChanged)
            in.onCapChanged(0);
    } else if (in.onSelectCustom) {
        in.onSelectCustom();
    }
}

// The text is reported on every edit, the cap only when the text makes one. Typing "45" first
// reports "4" alone, leaving the cap as it was, then "45" together with a cap of 45. The copied
// inputs keep the second callback valid if the first one rebuilds the bar.
void SplitterSafetyConfigBar::customTextEdited(const QString &text)
{
    const Inputs in = m_inputs;
    if (in.onCustomSafetyTextEdited)
        in.onCustomSafetyTextEdited(text);
    if (const auto cap = capFromCustomText(text); cap && in.onCapChanged)
        in.onCapChanged(*cap);
}

void SplitterSafetyConfigBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), 16, withOpacity(0xFF131528, 75),
                                   withOpacity(AppPalette::white, 8), 1);
}
