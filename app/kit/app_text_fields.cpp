/*
 * Draws two kinds of single-line input around a transparent KitLineEdit: a filled box, and a glass
 * box with a floating label. Each field lays the edit out in a QHBoxLayout with optional controls
 * at its ends and paints the box beneath them in its own paintEvent. Focus events in the edit
 * become focusChanged, which repaints the filled field's border or sends the glass field through
 * updateLabel. End controls go through replaceEnd, so m_prefix and m_suffix hold the current ones
 * and the pointers in the options are cleared once handed over.
 */
#include "kit/app_text_fields.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>

#include <cmath>

using GlassPainting::BoxShadow;

namespace {

// White at 30% ends up with alpha 77 (76.5 rounded up).
TextStyle hintStyle()
{
    return TextStyle{withOpacity(AppPalette::white, 30), 13};
}

// Obscured text shows one bullet per character.
class BulletStyle : public QProxyStyle
{
public:
    // Passing a name makes the proxy create a base style of its own. Passing the application's
    // style object instead would hand the proxy ownership of it.
    BulletStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The answer is the code point of the character to show, here U+2022.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *bulletStyle()
{
    // One instance serves all obscured fields, because QWidget::setStyle does not take ownership.
    // The QPointer turns null when qApp deletes the style, so a later call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new BulletStyle;
        style->setParent(qApp); // lives as long as the application
    }
    return style;
}

Qt::InputMethodHints hintsFor(AppKeyboardType type)
{
    // These are hints for an input method, not a filter: a hardware keyboard or a paste can still
    // bring in other characters.
    switch (type) {
    case AppKeyboardType::Phone:
        return Qt::ImhDialableCharactersOnly;
    case AppKeyboardType::Number:
        return Qt::ImhDigitsOnly;
    case AppKeyboardType::Text:
        break;
    }
    return Qt::ImhNone;
}

// Puts widget in slot's place at one end of the row (null empties it).
void replaceEnd(QBoxLayout *row, QWidget *&slot, QWidget *widget, bool atStart)
{
    // Without this check, passing the current control again would delete it and then insert the
    // dead pointer.
    if (slot == widget)
        return;
    if (slot) {
        row->removeWidget(slot);
        // The old control is gone at once, so pointers a caller kept to it are invalid after this
        // call.
        delete slot;
    }
    slot = widget;
    // Index 0 puts the control before the edit and count() after the last item. Stretch 0 leaves
    // the spare width to the edit, which has stretch 1. Inserting also makes the field the
    // control's parent.
    if (widget)
        row->insertWidget(atStart ? 0 : row->count(), widget, 0, Qt::AlignVCenter);
}

QPainterPath roundedPath(const QRectF &box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

// ---------------------------------------------------------------- line edit

KitLineEdit::KitLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // The surrounding field draws the box and the focus look, so the edit gives up its frame, its
    // fill and the macOS focus ring.
    setFrame(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Meant to run once per edit: a second call would replace the font and palette but add another
// onChanged connection beside the first.
void KitLineEdit::setUp(const QFont &font, Qt::Alignment align, Qt::InputMethodHints hints, bool enabled,
                        std::function<void(const QString &)> onChanged)
{
    setFont(font);
    QPalette palette = this->palette();
    // Without a colour group, setColor covers the disabled state too, so a disabled edit keeps
    // full white text instead of the application palette's dimmed one.
    palette.setColor(QPalette::Text, QColor::fromRgba(AppPalette::white));
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    setAlignment(align | Qt::AlignVCenter);
    setInputMethodHints(hints);
    setEnabled(enabled);
    // An empty std::function must not be connected, since calling it would throw.
    if (onChanged)
        connect(this, &QLineEdit::textEdited, this, [onChanged](const QString &text) { onChanged(text); });
}

void KitLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus has already moved when the event arrives, so slots that ask hasFocus() see the new
    // state.
    emit focusChanged(true);
}

void KitLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusChanged(false);
}

void KitLineEdit::setHint(const QString &hint, const TextStyle &style)
{
    // Kept apart from QLineEdit's placeholderText, which would be drawn in the edit's own font.
    m_hint = hint;
    m_hintStyle = style;
    update();
}

void KitLineEdit::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the hint lands on top of its output.
    QLineEdit::paintEvent(event);
    const QString hint = shownHint();
    if (hint.isEmpty())
        return;
    QPainter painter(this);
    // The line edit keeps 2 px between its margins and the text.
    const QRectF area = QRectF(rect().marginsRemoved(textMargins())).adjusted(2, 0, -2, 0);
    const QFont font = m_hintStyle.font();
    painter.setFont(font);
    painter.setPen(m_hintStyle.color);
    // AlignLeading has the same value as AlignLeft; visualAlignment turns it into right alignment
    // in a right-to-left layout.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    painter.drawText(area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(hint, Qt::ElideRight, area.width()));
}

// ---------------------------------------------------------------- field icons

AppFieldIcon::AppFieldIcon(QString icon, QColor color, qreal size, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_color(color), m_size(size)
{
    // Clicks pass through the glyph to the field beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize AppFieldIcon::sizeHint() const
{
    // Rounded up so that a fractional glyph is not cut: 20.5 gives a side of 21.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void AppFieldIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GlassPainting::paintIcon(painter, QRectF(rect()).center(), m_icon, m_size, m_color);
}

AppFieldIconButton::AppFieldIconButton(Options options, QWidget *parent)
    : KitButton(parent), m_options(std::move(options))
{
    setFixedSize(sizeHint());
    setToolTip(m_options.tooltip);
    // The button shows just a glyph, so its tooltip doubles as the name that screen readers
    // announce.
    setAccessibleName(m_options.tooltip);
    setTapHandler(m_options.onTap);
}

ContentRow AppFieldIconButton::contentRow() const
{
    ContentRow row;
    row.items.append(ContentRow::Item::icon(m_options.icon, m_options.iconSize, m_options.color));
    return row;
}

void AppFieldIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Half of the fixed 36 px width, 18, makes the ink round; it is painted first so the icon
    // stays on top.
    paintInk(painter, width() / 2.0);
    contentRow().paint(painter, contentBox());
}

// ---------------------------------------------------------------- filled field

namespace {
constexpr int kPrefixGap = 10;
constexpr int kEndInset = 6;
} // namespace

AppTextField::AppTextField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new KitLineEdit)
{
    // Read m_options from here on: the options parameter was moved from in the initialiser list.
    m_edit->setUp(uiFont(14), m_options.textAlign, hintsFor(m_options.keyboardType), m_options.enabled,
                  m_options.onChanged);
    m_edit->setHint(m_options.hint, hintStyle());
    connect(m_edit, &KitLineEdit::focusChanged, this, qOverload<>(&QWidget::update));
    setFocusProxy(m_edit);

    const QMargins &p = m_options.contentPadding;
    auto *row = new QHBoxLayout(this);
    // With an icon the left margin is 6 + 6 = 12, so the edit starts at 12 + 20 (icon) + 10 (gap)
    // = 42 px. Without one it starts at the left padding, 14 by default.
    row->setContentsMargins(m_options.prefixIcon.isEmpty() ? p.left() : kEndInset + 6, 0,
                            m_options.suffix ? kEndInset : p.right(), 0);
    row->setSpacing(0);
    if (!m_options.prefixIcon.isEmpty()) {
        row->addWidget(new AppFieldIcon(m_options.prefixIcon, withOpacity(AppPalette::white, 50)), 0,
                       Qt::AlignVCenter);
        row->addSpacing(kPrefixGap);
    }
    row->addWidget(m_edit, 1);
    setSuffix(m_options.suffix);
    // The control now belongs to the layout's widget and may be deleted by a later setSuffix, so
    // no second pointer to it is kept.
    m_options.suffix = nullptr;

    // The row has no vertical margins; the padding is added to the fixed height instead, which
    // lets an end control taller than the text use that space.
    setFixedHeight(p.top() + m_edit->sizeHint().height() + p.bottom());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppTextField::setSuffix(QWidget *suffix)
{
    replaceEnd(static_cast<QBoxLayout *>(layout()), m_suffix, suffix, false);
    // The right margin depends on whether a control is there now, while the left one stays as the
    // constructor chose it.
    layout()->setContentsMargins(layout()->contentsMargins().left(), 0,
                                 m_suffix ? kEndInset : m_options.contentPadding.right(), 0);
}

std::optional<QColor> AppTextField::borderColor() const
{
    if (!m_edit->hasFocus())
        return std::nullopt;
    return QColor::fromRgba(AppPalette::violet);
}

void AppTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const std::optional<QColor> border = borderColor();
    // Unfocused, the border is transparent with width 0, so just the fill shows.
    GlassPainting::paintRoundedBox(painter, QRectF(rect()), m_options.borderRadius, m_options.fillColor,
                                   border.value_or(Qt::transparent), border ? kFocusBorderWidth : 0);
}

// ---------------------------------------------------------------- glass field

namespace {
constexpr int kGlassGap = 8;
constexpr qreal kLabelSize = 13;
constexpr qreal kFloatedLabelScale = 0.75;
constexpr qreal kFloatedLabelTop = 4;
constexpr int kLabelRoom = 12; // how far the text moves down to leave room for a label
} // namespace

// The values follow the order in which Style declares its members, so reordering those means
// reordering this list.
AppGlassTextField::Style AppGlassTextField::styleFor(const QColor &accentColor)
{
    return Style{{BoxShadow{withOpacity(accentColor, 14), 16, -2, QPointF(0, 3)}},
                 {withOpacity(accentColor, 16), withOpacity(accentColor, 6)},
                 withOpacity(accentColor, 42),
                 1.2};
}

// m_style is computed from m_options, which relies on m_options being declared before it in the
// class.
AppGlassTextField::AppGlassTextField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_style(styleFor(m_options.accentColor)),
      m_edit(new KitLineEdit)
{
    Qt::InputMethodHints hints = hintsFor(m_options.keyboardType);
    if (m_options.obscure) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setStyle(bulletStyle());
        // setUp replaces the edit's whole set of input hints, so the flags for hidden text have to
        // be in hints before it runs.
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    }
    m_edit->setUp(uiFont(m_options.fontSize, QFont::DemiBold, m_options.letterSpacing.value_or(0)),
                  m_options.textAlign, hints, m_options.enabled, m_options.onChanged);
    connect(m_edit, &KitLineEdit::focusChanged, this, &AppGlassTextField::updateLabel);
    // textChanged, unlike textEdited, also fires for setText, so text set from code moves the
    // label too.
    connect(m_edit, &QLineEdit::textChanged, this, &AppGlassTextField::updateLabel);
    setFocusProxy(m_edit);

    const QMargins &p = m_options.contentPadding;
    auto *row = new QHBoxLayout(this);
    // A top margin alone moves the centre of the text by half of it: at height 54 from 27 down to
    // 33.
    row->setContentsMargins(p.left(), m_options.label.isEmpty() ? 0 : kLabelRoom, p.right(), 0);
    row->setSpacing(kGlassGap);
    row->addWidget(m_edit, 1);
    setPrefix(m_options.prefix);
    setSuffix(m_options.suffix);
    m_options.prefix = nullptr;
    m_options.suffix = nullptr;

    setFixedHeight(m_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The animation is a member, so it is destroyed before QObject deletes the field's children
    // and removes itself from that list; it is not deleted twice.
    m_floatAnimation.setParent(this); // found among the field's animations
    m_floatAnimation.setDuration(kLabelFloatMs);
    m_floatAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_floatAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_float = value.toReal();
        update();
    });
    // The field is not visible yet, so this puts the label straight at its end position without
    // animating.
    updateLabel();

    // A widget cannot paint outside its own rectangle, so the shadow goes to a layer below, with
    // its reach rounded up to whole pixels.
    const QMarginsF reach = GlassPainting::shadowExtent(m_style.shadows);
    const QMargins extent(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
                          int(std::ceil(reach.bottom())));
    OverflowLayer::attach(this, OverflowLayer::Stacking::Below, extent, [this](QPainter &painter, const QRectF &box) {
        GlassPainting::paintBoxShadows(painter, box, m_options.borderRadius, m_style.shadows);
    });
}

void AppGlassTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

void AppGlassTextField::setPrefix(QWidget *prefix)
{
    replaceEnd(static_cast<QBoxLayout *>(layout()), m_prefix, prefix, true);
}

void AppGlassTextField::setSuffix(QWidget *suffix)
{
    replaceEnd(static_cast<QBoxLayout *>(layout()), m_suffix, suffix, false);
}

void AppGlassTextField::updateLabel()
{
    if (m_options.label.isEmpty()) {
        m_edit->setHint(m_options.hint, hintStyle());
        return;
    }
    const bool floated = m_edit->hasFocus() || !m_edit->text().isEmpty();
    // Over a resting label the hint would collide with it.
    m_edit->setHint(floated ? m_options.hint : QString(), hintStyle());
    const qreal target = floated ? 1 : 0;
    // Already on the way to this target: restarting on each typed character would keep stretching
    // the 150 ms run.
    if (qFuzzyCompare(m_floatAnimation.endValue().toReal(), target) &&
        m_floatAnimation.state() == QAbstractAnimation::Running)
        return;
    // Stopped before the jump below as well, or a running animation would overwrite m_float
    // afterwards.
    m_floatAnimation.stop();
    if (!isVisible()) {
        m_float = target;
        update();
        return;
    }
    // Starting from the current position avoids a jump on reversal: focus lost at 0.4 runs from
    // 0.4 back to 0.
    m_floatAnimation.setStartValue(m_float);
    m_floatAnimation.setEndValue(target);
    m_floatAnimation.start();
}

qreal AppGlassTextField::labelSize(qreal floatProgress)
{
    // Shrinks linearly from 13 px at rest through 11.375 at 0.5 to 9.75 when floated.
    return kLabelSize * (1 - (1 - kFloatedLabelScale) * floatProgress);
}

QRectF AppGlassTextField::labelRect(qreal floatProgress) const
{
    // The same 2 px inset as the hint in KitLineEdit, so label, hint and text line up.
    const QRectF text = QRectF(m_edit->geometry()).adjusted(2, 0, -2, 0);
    const qreal height = QFontMetricsF(uiFont(labelSize(floatProgress))).height();
    const qreal restingTop = text.center().y() - height / 2;
    // Moves from centred on the text to 4 px below the field's top: with restingTop 25, progress
    // 0.5 gives 14.5.
    const qreal top = restingTop + (kFloatedLabelTop - restingTop) * floatProgress;
    return QRectF(text.left(), top, text.width(), height);
}

// The field paints before its children, so a resting label shows through the transparent edit
// above it.
void AppGlassTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(rect());
    GlassPainting::paintRoundedBox(painter, box, m_options.borderRadius,
                                   GlassPainting::diagonalGradient(box, m_style.fill), m_style.borderColor,
                                   m_style.borderWidth);
    if (m_options.label.isEmpty())
        return;
    const QFont font = uiFont(labelSize(m_float));
    painter.setFont(font);
    painter.setPen(m_options.accentColor);
    const QRectF area = labelRect(m_float);
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), m_edit->alignment() & Qt::AlignHorizontal_Mask);
    painter.save();
    // Keeps the label inside the rounded corners; save and restore limit the clip to this one
    // drawing.
    painter.setClipPath(roundedPath(box, m_options.borderRadius));
    painter.drawText(area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(m_options.label, Qt::ElideRight, area.width()));
    painter.restore();
}
