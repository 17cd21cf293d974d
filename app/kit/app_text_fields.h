#pragma once

#include "kit/app_button_base.h"

#include <QLineEdit>
#include <QMargins>
#include <QVariantAnimation>

#include <functional>
#include <optional>

enum class AppKeyboardType { Text, Phone, Number };

// The line edit inside the kit's fields: frameless and transparent, its hint
// drawn in a font and colour of its own while it holds no text.
class KitLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KitLineEdit(QWidget *parent = nullptr);

    // White text in font, aligned (start or centre), with the keyboard's
    // hints; onChanged runs on every edit by the user (not on setText).
    void setUp(const QFont &font, Qt::Alignment align, Qt::InputMethodHints hints, bool enabled,
               std::function<void(const QString &)> onChanged);
    void setHint(const QString &hint, const TextStyle &style);
    QString hint() const { return m_hint; }
    // The hint as drawn now: empty while there is text.
    QString shownHint() const { return text().isEmpty() ? m_hint : QString(); }

signals:
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_hint;
    TextStyle m_hintStyle;
};

// A glyph of the icon font at a fixed size, for the ends of a field.
class AppFieldIcon : public QWidget
{
    Q_OBJECT
public:
    AppFieldIcon(QString icon, QColor color, qreal size = 20, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_color;
    qreal m_size;
};

// A round icon button for the ends of a field (clear, paste, show password).
class AppFieldIconButton : public KitButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString icon;
        std::function<void()> onTap;
        QString tooltip;
        QColor color = withOpacity(AppPalette::white, 70);
        qreal iconSize = 20;
    };

    explicit AppFieldIconButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;
    ContentRow contentRow() const override;

private:
    Options m_options;
};

// The filled field (search, link and label entry): white text on a filled
// rounded box that gains a violet line while focused, an optional icon in
// front and an optional button at the end. One line.
class AppTextField : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString hint;
        QString prefixIcon;        // none when empty
        QWidget *suffix = nullptr; // e.g. an AppFieldIconButton; owned by the field
        AppKeyboardType keyboardType = AppKeyboardType::Text;
        Qt::Alignment textAlign = Qt::AlignLeading;
        QColor fillColor = QColor::fromRgba(AppPalette::slate);
        qreal borderRadius = 14;
        std::function<void(const QString &)> onChanged; // every edit by the user
        bool enabled = true;
        QMargins contentPadding = QMargins(14, 14, 14, 14);
    };

    static constexpr qreal kFocusBorderWidth = 1.2;

    explicit AppTextField(Options options, QWidget *parent = nullptr);

    // The field's text lives in its line edit.
    KitLineEdit *lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    // The border drawn now: none unless focused.
    std::optional<QColor> borderColor() const;

    // Replaces the end control (null removes it); the field owns it.
    void setSuffix(QWidget *suffix);
    QWidget *suffix() const { return m_suffix; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    KitLineEdit *m_edit;
    QWidget *m_suffix = nullptr;
};

// The frosted field (the link entry of the main page, the Telegram phone,
// code and password): a glass box tinted by its accent, whose frame does not
// change with focus, an optional floating label, and optional controls at
// both ends. Obscured text shows as "•".
class AppGlassTextField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLabelFloatMs = 150;

    struct Options
    {
        QString hint;
        QString label;             // floats above the text once focused or filled
        QWidget *prefix = nullptr; // owned by the field
        QWidget *suffix = nullptr; // owned by the field
        bool obscure = false;
        AppKeyboardType keyboardType = AppKeyboardType::Text;
        Qt::Alignment textAlign = Qt::AlignLeading;
        std::optional<qreal> letterSpacing; // 4 for verification codes
        qreal fontSize = 15;
        int height = 54;
        qreal borderRadius = 16;
        QColor accentColor = QColor::fromRgba(AppPalette::violet);
        std::function<void(const QString &)> onChanged; // every edit by the user
        bool enabled = true;
        QMargins contentPadding = QMargins(14, 16, 14, 16);
    };

    struct Style
    {
        QList<GlassPainting::BoxShadow> shadows;
        QList<QColor> fill; // diagonal
        QColor borderColor;
        qreal borderWidth = 1.2;
    };
    static Style styleFor(const QColor &accentColor);

    explicit AppGlassTextField(Options options, QWidget *parent = nullptr);

    KitLineEdit *lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text);
    const Style &style() const { return m_style; }
    // 0 resting in place of the text, 1 floated above it.
    qreal labelFloat() const { return m_float; }

    void setPrefix(QWidget *prefix);
    void setSuffix(QWidget *suffix);
    QWidget *prefix() const { return m_prefix; }
    QWidget *suffix() const { return m_suffix; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLabel();
    static qreal labelSize(qreal floatProgress);
    QRectF labelRect(qreal floatProgress) const;

    Options m_options;
    Style m_style;
    KitLineEdit *m_edit;
    QWidget *m_prefix = nullptr;
    QWidget *m_suffix = nullptr;
    qreal m_float = 0;
    QVariantAnimation m_floatAnimation;
};
