/*
 * Lets the user pick a start and an end time inside a video and reports the choice to a callback.
 * Six TimePartController objects hold the numbers, and the totals, verdict and settings are
 * computed from them on demand. A keystroke goes from the line edit to its controller, then to
 * handleFieldEdited(), which refreshes the widgets before it notifies. The trim switch, the tap on
 * its row and new inputs that reset the range follow the same refresh-then-notify order. Text that
 * the code itself writes into a field is guarded by a flag, so it does not count as an edit.
 */
#include "home/youtube_trimmer_card.h"

#include "kit/app_cards.h"
#include "kit/app_pills.h"
#include "kit/app_text_fields.h"
#include "kit/app_theme.h"
#include "home/download_confirmation_sheet.h"
#include "kit/app_text_block.h"
#include "kit/glass_painting.h"
#include "platform/network_image.h"
#include "kit/tap_surface.h"
#include "services/youtube_trim_rules.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

constexpr QRgb startGreen = 0xFF34D399;
constexpr QRgb verdictGreen = 0xFF22C55E;
constexpr QRgb redAccent = 0xFFFF5252;
// Side by side from this inner width on, else one above the other.
constexpr int groupsSideBySideWidth = 320;
// Used both as the glass card's padding and in placeGroups() to work out the inner width, so the
// two stay in step.
constexpr int cardPadding = 14;
// Also the duration of the switch's slide, not just of the focus glow.
constexpr int focusAnimationMs = 140;

// Replaces characters one for one, so the length stays the same and a cursor position in the old
// text is still right in the new one. For example U+0667 is 7 above U+0660 and becomes '7'. Other
// characters pass through unchanged.
QString asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

} // namespace

// The preview of the video: its picture when it could be loaded, a video
// glyph when not, a play glyph on violet when there is no address.
class TrimThumbnail : public QWidget
{
public:
    explicit TrimThumbnail(QWidget *parent) : QWidget(parent) { setFixedSize(58, 44); }

    // A missing address and an empty one are treated alike. Setting the address already in use
    // returns early, which keeps a picture that is loaded or still loading.
    void setAddress(const std::optional<QString> &address)
    {
        const QString text = address.value_or(QString());
        if (text == m_address)
            return;
        m_address = text;
        // Deleting the old loader also drops its connection, so a late result for the previous
        // address cannot repaint this one.
        delete m_loader;
        m_loader = nullptr;
        if (!m_address.isEmpty()) {
            m_loader = new NetworkImageLoader({m_address, std::nullopt, 2 * width()}, this);
            // The result is not stored here: finishing merely triggers a repaint, and paintEvent()
            // then reads the loader's state and image.
            connect(m_loader, &NetworkImageLoader::finished, this, qOverload<>(&QWidget::update));
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect());
        if (m_address.isEmpty()) {
            GlassPainting::paintRoundedBox(painter, box, 12, withOpacity(AppPalette::violet, 18),
                                           withOpacity(AppPalette::lilac, 30), 1);
            GlassPainting::paintIcon(painter, box.center(), QStringLiteral("play_arrow"), 24,
                                     QColor::fromRgba(AppPalette::lilac));
            return;
        }
        // A loader that is still working or has failed, or an image that is null, falls through to
        // the video glyph below.
        if (m_loader && m_loader->state() == NetworkImageLoader::State::Loaded && !m_loader->image().isNull()) {
            const QImage &image = m_loader->image();
            // Cover the box, cut to its corners.
            const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            // Centres the enlarged picture so that the overflow is cut equally on both sides. A
            // 1280x720 image in the 58x44 box scales to about 78x44, so it starts near x = -10 and
            // loses about 10 pixels left and right.
            const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height());
            QPainterPath clip;
            clip.addRoundedRect(box, 12, 12);
            painter.setClipPath(clip);
            painter.drawImage(target, image);
            return;
        }
        GlassPainting::paintRoundedBox(painter, box, 12, withOpacity(AppPalette::white, 6),
                                       withOpacity(AppPalette::white, 10), 1);
        GlassPainting::paintIcon(painter, box.center(), QStringLiteral("videocam"), 22,
                                 withOpacity(AppPalette::white, 54));
    }

private:
    QString m_address;
    QPointer<NetworkImageLoader> m_loader;
};

// The switch of the trimming row.
class TrimSwitch : public QWidget
{
public:
    TrimSwitch(std::function<void(bool)> onMoved, QWidget *parent)
        : QWidget(parent), m_onMoved(std::move(onMoved))
    {
        setFixedSize(44, 26);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("اقتطاف جزء من الفيديو"));
        m_slide.setDuration(focusAnimationMs);
        connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_position = v.toReal();
            update();
        });
    }

    // Called from the card's refresh() with the state to show; it does not call m_onMoved, so
    // there is no loop back. The early return keeps repeated refreshes from restarting the slide.
    void setOn(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        m_slide.stop();
        // Starts from where the knob is now, not from 0 or 1, so a change in the middle of a slide
        // turns round without a jump.
        m_slide.setStartValue(m_position);
        m_slide.setEndValue(on ? 1.0 : 0.0);
        m_slide.start();
    }
    bool isOn() const { return m_on; }

protected:
    // Asks for the opposite state but leaves m_on alone. The owner decides and answers through
    // setOn(), which is what moves the knob. Letting go outside the switch cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            m_onMoved(!m_on);
    }
    // The default handler would ignore the press, and Qt would then pass it on to the parent row,
    // which has a tap action of its own.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_onMoved(!m_on);
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
        const QColor on = QColor::fromRgba(AppPalette::violet);
        const QColor off = withOpacity(AppPalette::white, 14);
        // Mixes the colours channel by channel, alpha included, so the faint white track turns
        // into violet gradually as m_position goes from 0 to 1.
        QColor fill = off;
        fill.setRedF(off.redF() + (on.redF() - off.redF()) * m_position);
        fill.setGreenF(off.greenF() + (on.greenF() - off.greenF()) * m_position);
        fill.setBlueF(off.blueF() + (on.blueF() - off.blueF()) * m_position);
        fill.setAlphaF(off.alphaF() + (on.alphaF() - off.alphaF()) * m_position);
        GlassPainting::paintRoundedBox(painter, track, track.height() / 2, fill,
                                       withOpacity(AppPalette::lilac, 20 + 40 * m_position), 1);
        // The track is 42 by 20 inside the 44 by 26 widget, which gives a knob of 16. Its left
        // edge travels between x = 3 and x = 25, in the opposite direction when the layout is
        // right to left.
        const qreal d = track.height() - 4;
        // The knob moves toward the reading end when on (the left in right to left).
        const qreal startX = track.left() + 2, endX = track.right() - 2 - d;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal from = rtl ? endX : startX, to = rtl ? startX : endX;
        const QRectF knob(from + (to - from) * m_position, track.top() + 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_position > 0.5 ? QColor(Qt::white) : withOpacity(AppPalette::white, 70));
        painter.drawEllipse(knob);
    }

private:
    std::function<void(bool)> m_onMoved;
    bool m_on = false;
    // Animated progress from 0 (off) to 1 (on). It lags behind m_on while the slide runs, and
    // painting uses this value rather than m_on.
    qreal m_position = 0;
    QVariantAnimation m_slide;
};

// The verdict under the fields: green with a check when the range is usable,
// red with an error glyph otherwise.
class TrimVerdictBox : public QWidget
{
public:
    explicit TrimVerdictBox(QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setVerdict(const QString &text, bool valid)
    {
        m_text = text;
        m_valid = valid;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = QColor::fromRgba(m_valid ? verdictGreen : redAccent);
        const QColor tint = m_valid ? withOpacity(AppPalette::violet, 10) : withOpacity(redAccent, 10);
        const QColor border = m_valid ? withOpacity(verdictGreen, 35) : withOpacity(redAccent, 55);
        GlassPainting::paintRoundedBox(painter, box, 12, tint, border, 1);
        const qreal iconSize = 17, gap = 7;
        // The 24 stands for 12 pixels of room at each side, beside the glyph and its gap.
        const qreal available = box.width() - 24 - iconSize - gap;
        // One line: a long verdict in a narrow card gets a smaller font first.
        QFont font = uiFont(12.5, QFont::DemiBold);
        const qreal natural = QFontMetricsF(font).horizontalAdvance(m_text);
        // Shrinks the font in proportion to the overflow, but not below 10. With 200 available, a
        // text 250 wide gets 12.5 * 200 / 250 = 10; a wider one stays at 10 and is elided below.
        // The check for a positive width also keeps an empty text out of the division.
        if (natural > available && natural > 0)
            font = uiFont(qMax(10.0, 12.5 * available / natural), QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, available);
        const qreal textWidth = metrics.horizontalAdvance(shown);
        // Glyph, gap and text are centred as one block, so the measured width has to be that of
        // the elided text in its final font.
        const qreal total = iconSize + gap + textWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The glyph stands before the text in reading order.
        const qreal left = box.center().x() - total / 2;
        const qreal iconX = rtl ? left + textWidth + gap : left;
        const qreal textX = rtl ? left : left + iconSize + gap;
        GlassPainting::paintIcon(painter, QPointF(iconX + iconSize / 2, box.center().y()),
                                 m_valid ? QStringLiteral("check_circle") : QStringLiteral("error"), iconSize,
                                 accent);
        painter.setFont(font);
        painter.setLayoutDirection(layoutDirection());
        painter.setPen(m_valid ? QColor(Qt::white) : accent);
        // The rectangle is as wide as the text, so the placement comes from textX and the
        // alignment flag hardly matters. The extra pixel leaves room for rounding.
        painter.drawText(QRectF(textX, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         shown);
    }

private:
    QString m_text;
    bool m_valid = true;
};

// --- TimePartController ---------------------------------------------------

TimePartController::TimePartController(QLineEdit *field, int maxValue, std::function<void()> onEdited,
                                       QObject *parent)
    : QObject(parent), m_field(field), m_maxValue(maxValue), m_onEdited(std::move(onEdited))
{
    // Digits only, two at most; Arabic-Indic digits are taken as the same digits.
    static const QRegularExpression digits(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]{0,2}"));
    // The empty text is acceptable too, so the user can clear the field before typing, and Enter
    // still works in a cleared field.
    m_field->setValidator(new QRegularExpressionValidator(digits, m_field));
    m_field->setMaxLength(2);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Written before textChanged is connected and under the guard flag, so building a field
    // reports no edit to a card that is still under construction.
    setTextSafely(QStringLiteral("00"), 2);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &TimePartController::handleTextChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &TimePartController::handleKeyboardAction);
}

// Sets the number from code without calling m_onEdited, so the caller has to refresh and notify
// itself. A focused field shows the bare number, such as 5, while an unfocused one shows it padded
// as 05.
void TimePartController::setExternalValue(qint64 value)
{
    // Clamps in 64 bits before narrowing, so an oversized value ends at the maximum instead of
    // wrapping around in the cast.
    m_value = int(qBound<qint64>(0, value, qint64(m_maxValue)));
    if (m_field->hasFocus()) {
        const QString text = QString::number(m_value);
        setTextSafely(text, int(text.size()));
    } else {
        normalizeText();
    }
}

// Rebuilds the text from m_value, not from what was typed: 7 becomes 07, and a field left empty
// becomes 00 because its value is 0. Text that is already right is left alone, which keeps the
// cursor where it is.
void TimePartController::normalizeText()
{
    const QString text = QString::number(m_value).rightJustified(2, QLatin1Char('0'));
    if (m_field->text() != text)
        setTextSafely(text, int(text.size()));
}

// Runs on user edits. It brings the text to ASCII digits, derives the clamped value and reports
// last, so the callback sees the finished number.
void TimePartController::handleTextChanged(const QString &text)
{
    // Calls to setTextSafely() below emit textChanged again while this handler is still running;
    // the flag makes that nested call return at once.
    if (m_isUpdatingText)
        return;
    // Once something has been typed, a tap should place the caret for a correction rather than
    // select everything again.
    m_selectOnNextTap = false;
    const QString ascii = asciiDigits(text);
    if (ascii != text)
        setTextSafely(ascii, m_field->cursorPosition());
    // An empty field counts as 0 but stays blank while it is being edited; the zeros come back
    // when it loses focus or Enter is pressed.
    if (ascii.isEmpty()) {
        m_value = 0;
    } else {
        bool ok = false;
        const int parsed = ascii.toInt(&ok);
        const int number = ok ? parsed : 0;
        m_value = qBound(0, number, m_maxValue);
        // No carry into the next field: 75 seconds stay 59 seconds.
        if (number > m_maxValue) {
            const QString maximum = QString::number(m_maxValue);
            setTextSafely(maximum, int(maximum.size()));
        }
    }
    if (m_onEdited)
        m_onEdited();
}

// Runs one event loop turn after a left-button release on the field. The tap that gave the field
// focus selects the whole number; a second tap finds the flag cleared and leaves the caret where
// the user put it.
void TimePartController::handleTap()
{
    if (!m_field->hasFocus())
        m_field->setFocus(Qt::MouseFocusReason);
    if (!m_selectOnNextTap)
        return;
    m_selectOnNextTap = false;
    selectAllAfterFrame();
}

// A field that already has focus gets no new FocusIn event, so it is selected directly. Otherwise
// setFocus() leads through the event filter to handleFocusChange(), which schedules the selection.
void TimePartController::focusAndSelectAll()
{
    if (m_field->hasFocus())
        selectAll();
    else
        m_field->setFocus(Qt::OtherFocusReason);
}

void TimePartController::selectAll()
{
    setSelectionSafely();
}

// Enter pads the number and moves to the next part with its text selected, ready to be
// overwritten. The last part has no next one and gives up the focus instead.
void TimePartController::handleKeyboardAction()
{
    normalizeText();
    if (m_next)
        m_next->focusAndSelectAll();
    else
        m_field->clearFocus();
}

// Merely observes the field's events and does not consume them, so the line edit and the box's own
// filter on the same field still get them.
bool TimePartController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            handleFocusChange(true);
            break;
        case QEvent::FocusOut:
            handleFocusChange(false);
            break;
        case QEvent::MouseButtonRelease:
            // After the line edit has placed the caret for the press.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                QTimer::singleShot(0, this, &TimePartController::handleTap);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Every text written by this class goes through here. The flag must cover setText(), which emits
// textChanged synchronously; without it, padding 5 to 05 would be reported as a user edit.
void TimePartController::setTextSafely(const QString &text, int cursor)
{
    m_isUpdatingText = true;
    m_field->setText(text);
    m_field->setCursorPosition(cursor);
    m_isUpdatingText = false;
}

void TimePartController::setSelectionSafely()
{
    m_isUpdatingText = true;
    m_field->selectAll();
    m_isUpdatingText = false;
}

void TimePartController::handleFocusChange(bool focused)
{
    if (focused) {
        // Arms the select-on-tap flag for the mouse release that may follow. Focus gained by
        // keyboard selects through the deferred call below without needing a tap.
        m_selectOnNextTap = true;
        selectAllAfterFrame();
    } else {
        m_selectOnNextTap = false;
        normalizeText();
    }
}

void TimePartController::selectAllAfterFrame()
{
    // Deferred because the line edit still handles the event that gave it focus, and its own caret
    // placement would undo a selection made now. Focus may have moved on by the time this runs,
    // hence the check. With this object as context, the call is dropped if the controller is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_field->hasFocus())
            selectAll();
    });
}

// --- TrimTimeFieldBox -----------------------------------------------------

TrimTimeFieldBox::TrimTimeFieldBox(const QString &objectName, const QString &unit, QColor color, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_unit(unit), m_color(color)
{
    m_field->setObjectName(objectName);
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    // Keeps the digits and the caret running left to right even when the interface around them is
    // right to left.
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setFont(uiFont(17, QFont::Bold));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, withOpacity(color, 45));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_field->setPalette(palette);
    m_field->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);

    m_focusAnimation.setDuration(focusAnimationMs);
    connect(&m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_focus = v.toReal();
        update();
    });
}

// Leaves room below the box for a 4 pixel gap and the unit label, the same gap paintEvent() uses
// to place that label.
QSize TrimTimeFieldBox::sizeHint() const
{
    return QSize(boxWidth, boxHeight + 4 + QFontMetrics(uiFont(10.5)).height());
}

QSize TrimTimeFieldBox::minimumSizeHint() const
{
    // Narrow groups shrink the boxes rather than cut them off.
    return QSize(36, sizeHint().height());
}

// The frame as painted, centred in the widget and narrower when space is short. Layout of the line
// edit and painting both use it, so the text stays inside its frame at any width.
QRectF TrimTimeFieldBox::boxRect() const
{
    const qreal w = qMin<qreal>(boxWidth, width());
    return QRectF((width() - w) / 2, 0, w, boxHeight);
}

bool TrimTimeFieldBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focusAnimation.stop();
        // Starts from the current glow, so quick focus changes fade smoothly instead of snapping
        // to an end value first.
        m_focusAnimation.setStartValue(m_focus);
        m_focusAnimation.setEndValue(event->type() == QEvent::FocusIn ? 1.0 : 0.0);
        m_focusAnimation.start();
    }
    return QWidget::eventFilter(watched, event);
}

// Catches presses beside the line edit, such as on the unit label, and hands them to the
// controller, so the whole widget acts as the field.
void TrimTimeFieldBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_onBoxTap)
        m_onBoxTap();
}

void TrimTimeFieldBox::resizeEvent(QResizeEvent *)
{
    m_field->setGeometry(boxRect().adjusted(4, 4, -4, -4).toRect());
}

void TrimTimeFieldBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (m_focus > 0) {
        GlassPainting::BoxShadow glow{withOpacity(m_color, 30 * m_focus), 10, 0, QPointF(0, 0)};
        GlassPainting::paintBoxShadows(painter, box, 12, {glow});
    }
    const QColor fill = withOpacity(m_color, 8 + 8 * m_focus);
    const QColor border = withOpacity(m_color, 35 + 65 * m_focus);
    GlassPainting::paintRoundedBox(painter, box, 12, fill, border, 1 + 0.8 * m_focus);
    painter.setFont(uiFont(10.5, QFont::DemiBold));
    painter.setPen(withOpacity(AppPalette::white, 60));
    painter.drawText(QRectF(0, boxHeight + 4, width(), height() - boxHeight - 4), Qt::AlignHCenter | Qt::AlignTop,
                     m_unit);
}

// --- YouTubeTrimmerCard ---------------------------------------------------

YouTubeTrimmerCard::YouTubeTrimmerCard(qint64 totalSeconds, QString title, std::optional<QString> thumbnailUrl,
                                       ChangeHandler onChanged, QWidget *parent)
    : QWidget(parent), m_totalSeconds(totalSeconds), m_title(std::move(title)),
      m_thumbnailUrl(std::move(thumbnailUrl)), m_onChanged(std::move(onChanged))
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    layout->addWidget(AppTheme::createDivider(content));
    layout->addWidget(buildSwitchRow());
    layout->addWidget(buildTrimSection());
    AppGlassCard::Options card;
    card.padding = QMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    m_card = new AppGlassCard(content, card, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    // The fields' own order, once every widget has its final parent.
    for (int i = 0; i + 1 < m_parts.size(); ++i)
        QWidget::setTabOrder(m_parts.at(i)->field(), m_parts.at(i + 1)->field());
    // Comes last because it writes to the controllers, the chip row, the switch and the verdict
    // box built above. It also calls the change handler, so the handler runs before the
    // constructor has returned.
    resetToFull();
}

// The fields and controllers are child objects and are deleted by the base class destructor, after
// this class's own members are gone. An edit or focus event reported at that point would reach
// handleFieldEdited() on a card that is partly destroyed.
YouTubeTrimmerCard::~YouTubeTrimmerCard()
{
    // The controllers stop following their fields first, in their order.
    for (TimePartController *part : std::as_const(m_parts)) {
        part->field()->removeEventFilter(part);
        disconnect(part->field(), nullptr, part, nullptr);
    }
}

QWidget *YouTubeTrimmerCard::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_thumbnail = new TrimThumbnail(header);
    m_thumbnail->setAddress(m_thumbnailUrl);
    row->addWidget(m_thumbnail);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_titleLabel = new AppTextBlock(m_title, {QColor(Qt::white), 14, QFont::Bold}, 0, header);
    m_titleLabel->setMaxLines(1);
    m_titleLabel->setLayoutDirection(DownloadConfirmationSheet::titleDirection(m_title));
    texts->addWidget(m_titleLabel);

    // The duration chip is made in refresh(), once the total is known.
    m_chipRow = new QHBoxLayout;
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->addStretch(1);
    texts->addLayout(m_chipRow);
    row->addLayout(texts, 1);
    return header;
}

QWidget *YouTubeTrimmerCard::buildSwitchRow()
{
    m_switchRow = new QWidget(this);
    // A tap on the row toggles the setting, while the switch passes the state it wants; both end
    // in setTrimEnabled().
    m_switchTap = new TapSurface(m_switchRow, [this] { toggleTrim(); });
    auto *row = new QHBoxLayout(m_switchRow);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    row->addWidget(new AppFieldIcon(QStringLiteral("content_cut"), QColor::fromRgba(AppPalette::lilac), 20,
                                   m_switchRow));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plainLabel(QStringLiteral("اقتطاف جزء من الفيديو"), {Qt::white, 13.5, QFont::Bold}, m_switchRow);
    // Lets mouse events pass through the label to the row, so the text is part of the area that
    // can be tapped. The subtitle below needs the same.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    m_switchSubtitle = plainLabel(QString(), {QColor::fromRgba(AppPalette::grey), 11.5}, m_switchRow);
    m_switchSubtitle->setWordWrap(true);
    m_switchSubtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_switchSubtitle);
    row->addLayout(texts, 1);
    m_switch = new TrimSwitch([this](bool on) { setTrimEnabled(on); }, m_switchRow);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    return m_switchRow;
}

QWidget *YouTubeTrimmerCard::buildTrimSection()
{
    m_trimSection = new QWidget(this);
    auto *column = new QVBoxLayout(m_trimSection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_groupsLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_groupsLayout->setSpacing(8);

    // The end group is built first, so that the start group's last field can name
    // its next one.
    m_parts.resize(6);
    m_boxes.resize(6);
    QWidget *endGroup = buildTimePickerGroup(false, nullptr);
    QWidget *startGroup = buildTimePickerGroup(true, nullptr);
    m_groupsLayout->addWidget(startGroup, 1);
    m_groupsLayout->addWidget(endGroup, 1);
    column->addLayout(m_groupsLayout);

    m_verdict = new TrimVerdictBox(m_trimSection);
    column->addWidget(m_verdict);
    return m_trimSection;
}

QWidget *YouTubeTrimmerCard::buildTimePickerGroup(bool isStart, TimePartController *nextGroupFirstPart)
{
    const QColor color = QColor::fromRgba(isStart ? startGreen : AppPalette::lilac);
    auto *group = new QWidget(m_trimSection);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(5);
    heading->addStretch(1);
    heading->addWidget(new AppFieldIcon(isStart ? QStringLiteral("play_arrow") : QStringLiteral("stop"), color, 16,
                                       group));
    heading->addWidget(plainLabel(isStart ? QStringLiteral("وقت البداية (من)") : QStringLiteral("وقت النهاية (إلى)"),
                                  {color, 12, QFont::Bold}, group));
    heading->addStretch(1);
    column->addLayout(heading);

    // Read from left to right the row is hours:minutes:seconds.
    auto *fields = new QWidget(group);
    fields->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    const QString prefix = isStart ? QStringLiteral("trim_start") : QStringLiteral("trim_end");
    // Minutes and seconds are reached as base + 1 and base + 2, so the Part values of a group must
    // stay consecutive in the order hours, minutes, seconds.
    const int base = isStart ? StartHours : EndHours;
    auto colon = [&] {
        auto *label = plainLabel(QStringLiteral(":"), {withOpacity(AppPalette::white, 60), 18, QFont::Bold}, fields);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setContentsMargins(0, 8, 0, 0);
        return label;
    };
    TrimTimeFieldBox *hours = buildTimeField(Part(base), prefix + QStringLiteral("_hour"),
                                             QStringLiteral("ساعة"), color, fields);
    QLabel *hoursColon = colon();
    // The colon is kept with its hours field so that refresh() hides both; otherwise a short video
    // would show a colon with nothing before it.
    m_hourWidgets << hours << hoursColon;
    row->addWidget(hours, 1, Qt::AlignTop);
    row->addWidget(hoursColon, 0, Qt::AlignTop);
    row->addWidget(buildTimeField(Part(base + 1), prefix + QStringLiteral("_min"), QStringLiteral("دقيقة"), color,
                                  fields),
                   1, Qt::AlignTop);
    row->addWidget(colon(), 0, Qt::AlignTop);
    row->addWidget(buildTimeField(Part(base + 2), prefix + QStringLiteral("_sec"), QStringLiteral("ثانية"), color,
                                  fields),
                   1, Qt::AlignTop);
    row->addStretch(1);
    column->addWidget(fields);

    // Sets the path that Enter takes through the group. It has to follow the buildTimeField()
    // calls, which fill the slots read here.
    part(Part(base))->setNext(part(Part(base + 1)));
    part(Part(base + 1))->setNext(part(Part(base + 2)));
    part(Part(base + 2))->setNext(nextGroupFirstPart);
    return group;
}

// Joins a box with the controller that governs its line edit. The card owns the controller, while
// the box belongs to the row it stands in.
TrimTimeFieldBox *YouTubeTrimmerCard::buildTimeField(Part which, const QString &objectName, const QString &unit,
                                                     QColor color, QWidget *parent)
{
    auto *box = new TrimTimeFieldBox(objectName, unit, color, parent);
    const bool isHours = which == StartHours || which == EndHours;
    auto *controller = new TimePartController(box->field(), isHours ? YouTubeTrimRules::maxHours
                                                                    : YouTubeTrimRules::maxMinutesOrSeconds,
                                              [this] { handleFieldEdited(); }, this);
    box->setOnBoxTap([controller] { controller->focusAndSelectAll(); });
    m_parts[which] = controller;
    m_boxes[which] = box;
    return box;
}

void YouTubeTrimmerCard::setInputs(qint64 totalSeconds, QString title, std::optional<QString> thumbnailUrl)
{
    // Has to be worked out before the members are overwritten. A new thumbnail alone keeps the
    // chosen range, whereas another length or title resets it to the full video. The on or off
    // state of trimming survives in both cases.
    const bool anotherVideo = totalSeconds != m_totalSeconds || title != m_title;
    m_totalSeconds = totalSeconds;
    m_title = std::move(title);
    m_thumbnailUrl = std::move(thumbnailUrl);
    m_thumbnail->setAddress(m_thumbnailUrl);
    m_titleLabel->setText(m_title);
    m_titleLabel->setLayoutDirection(DownloadConfirmationSheet::titleDirection(m_title));
    if (anotherVideo)
        resetToFull();
}

// Switching off hides the section but leaves the numbers in the controllers, so switching on again
// brings the earlier range back. The handler is called even if the state is the same as before.
void YouTubeTrimmerCard::setTrimEnabled(bool enabled)
{
    m_trimEnabled = enabled;
    refresh();
    notify();
}

void YouTubeTrimmerCard::toggleTrim()
{
    setTrimEnabled(!m_trimEnabled);
}

// Validity is computed from the range whether or not trimming is on, so a receiver has to look at
// the enabled state as well.
YouTubeTrimSettings YouTubeTrimmerCard::settings() const
{
    return {m_trimEnabled, int(startTotalSeconds()), int(endTotalSeconds()),
            YouTubeTrimRules::isSelectionValid(startTotalSeconds(), endTotalSeconds(), m_totalSeconds)};
}

qint64 YouTubeTrimmerCard::startTotalSeconds() const
{
    return YouTubeTrimRules::totalSeconds(part(StartHours)->value(), part(StartMinutes)->value(),
                                          part(StartSeconds)->value());
}

qint64 YouTubeTrimmerCard::endTotalSeconds() const
{
    return YouTubeTrimRules::totalSeconds(part(EndHours)->value(), part(EndMinutes)->value(),
                                          part(EndSeconds)->value());
}

bool YouTubeTrimmerCard::hasHours() const
{
    return YouTubeTrimRules::hasHours(m_totalSeconds);
}

QString YouTubeTrimmerCard::durationChipText() const
{
    return m_durationText;
}

QString YouTubeTrimmerCard::verdictText() const
{
    return m_verdict->text();
}

QString YouTubeTrimmerCard::switchSubtitle() const
{
    return m_switchSubtitle->text();
}

bool YouTubeTrimmerCard::isTrimSectionShown() const
{
    // Asks for the section's own hidden state. isVisible() would also be false while the card or
    // its window is not on screen yet.
    return !m_trimSection->isHidden();
}

// Since setExternalValue() reports nothing, the six writes lead to a single refresh and a single
// notification, and the handler does not see a half-written range.
void YouTubeTrimmerCard::resetToFull()
{
    const std::array<qint64, 3> end = YouTubeTrimRules::fullRangeEnd(m_totalSeconds);
    for (Part p : {StartHours, StartMinutes, StartSeconds})
        part(p)->setExternalValue(0);
    part(EndHours)->setExternalValue(end[0]);
    part(EndMinutes)->setExternalValue(end[1]);
    part(EndSeconds)->setExternalValue(end[2]);
    refresh();
    notify();
}

void YouTubeTrimmerCard::notify()
{
    if (m_onChanged)
        m_onChanged(settings());
}

void YouTubeTrimmerCard::handleFieldEdited()
{
    refresh();
    notify();
}

// Brings the widgets in line with the total, the switch state and the controllers. It runs on
// every keystroke, so the costlier parts are skipped when nothing has changed, and it does not
// notify.
void YouTubeTrimmerCard::refresh()
{
    const bool hours = hasHours();
    for (QWidget *widget : std::as_const(m_hourWidgets))
        widget->setVisible(hours);
    // Without hours the end group starts at its minutes, as Enter must not lead to a hidden field.
    // The link is renewed here because the total can change through setInputs().
    part(StartSeconds)->setNext(part(hours ? EndHours : EndMinutes));
    const QString duration = QStringLiteral("المدة الإجمالية: ") + YouTubeTrimRules::formatDuration(m_totalSeconds);
    // The pill is replaced rather than updated, and just when the text differs or there is no pill
    // yet, so typing in a time field does not rebuild it.
    if (duration != m_durationText || !m_durationChip) {
        m_durationText = duration;
        delete m_durationChip;
        m_durationChip = new AppMetadataPill({{QColor::fromRgba(AppPalette::lilac), QStringLiteral("timer"), duration}},
                                             11, m_titleLabel->parentWidget());
        // Index 0 puts the pill before the stretch that buildHeader() added, which keeps it at the
        // start of the row after a replacement too.
        m_chipRow->insertWidget(0, m_durationChip);
    }
    m_switch->setOn(m_trimEnabled);
    m_switchSubtitle->setText(m_trimEnabled ? QStringLiteral("تم تفعيل الاقتطاف: حدد وقت البداية والنهاية")
                                            : QStringLiteral("تنزيل جزء دون الحاجة لتحميل كامل الفيديو"));
    applyTextStyle(m_switchSubtitle, {QColor::fromRgba(m_trimEnabled ? AppPalette::lilac : AppPalette::grey), 11.5});
    m_trimSection->setVisible(m_trimEnabled);
    // The border and the glow grow stronger while trimming is on.
    m_card->setLook(m_trimEnabled ? std::optional<QColor>(QColor::fromRgba(AppPalette::violet)) : std::nullopt,
                    withOpacity(AppPalette::lilac, m_trimEnabled ? 55 : 22));
    const qint64 start = startTotalSeconds(), end = endTotalSeconds();
    m_verdict->setVerdict(YouTubeTrimRules::verdictText(start, end, m_totalSeconds),
                          YouTubeTrimRules::isSelectionValid(start, end, m_totalSeconds));
    // Showing or hiding the section changes the height the card needs, so the surrounding layout
    // is told to ask for it again.
    updateGeometry();
}

void YouTubeTrimmerCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeGroups();
}

// Chooses the arrangement from the card's width less its padding. At 348 the inner width is 348 -
// 28 = 320 and the groups stand side by side; at 347 it is 319 and they are stacked. Qt mirrors
// LeftToRight in a right-to-left layout, so the start group comes first in reading order either
// way.
void YouTubeTrimmerCard::placeGroups()
{
    const int inner = width() - 2 * cardPadding;
    const auto direction = inner >= groupsSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_groupsLayout->direction() != direction)
        m_groupsLayout->setDirection(direction);
}
