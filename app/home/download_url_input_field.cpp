/*
 * Wraps a glass text field and keeps its end button and reading direction in step with the text.
 * Changes of the text lead to followText, while typing, Enter and the two buttons reach the owner
 * through the optional handlers. Paste and clear change the field first and call their handler
 * afterwards, so a handler that reads text() sees the new content.
 */
#include "home/download_url_input_field.h"

#include "kit/app_text_fields.h"
#include "kit/app_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

DownloadUrlInputField::DownloadUrlInputField(Handlers handlers, QWidget *parent)
    : QWidget(parent), m_handlers(std::move(handlers))
{
    AppGlassTextField::Options options;
    options.hint = QStringLiteral("أدخل رابط الفيديو أو الصورة...");
    options.prefix = new AppFieldIcon(QStringLiteral("link"), QColor::fromRgba(AppPalette::lilac), 20);
    options.height = 54;
    options.accentColor = QColor::fromRgba(AppPalette::violet);
    options.onChanged = [this](const QString &text) {
        if (m_handlers.onChanged)
            m_handlers.onChanged(text);
    };
    m_field = new AppGlassTextField(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    // Both end buttons live in one box; the text decides which one shows.
    auto *ends = new QWidget;
    auto *endsLayout = new QHBoxLayout(ends);
    endsLayout->setContentsMargins(0, 0, 0, 0);
    m_clearButton = new AppFieldIconButton(
        {QStringLiteral("close"), [this] { clear(); }, QStringLiteral("مسح الرابط")}, ends);
    m_pasteButton = new AppFieldIconButton({QStringLiteral("content_paste"), [this] { paste(); },
                                            QStringLiteral("لصق الرابط والتحميل"), QColor::fromRgba(AppPalette::lilac)},
                                           ends);
    endsLayout->addWidget(m_clearButton);
    endsLayout->addWidget(m_pasteButton);
    m_field->setSuffix(ends);
    // textChanged also fires when code sets the text, which textEdited would not, so pasting and
    // clearing update the buttons too.
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, &DownloadUrlInputField::followText);
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_handlers.onSubmit)
            m_handlers.onSubmit();
    });
    // No change signal has fired yet, so the first button and direction are set by hand.
    followText();
}

QString DownloadUrlInputField::text() const
{
    return m_field->text();
}

void DownloadUrlInputField::setText(const QString &text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

QLineEdit *DownloadUrlInputField::lineEdit() const
{
    return m_field->lineEdit();
}

QWidget *DownloadUrlInputField::endButton() const
{
    // Decided from the text rather than from isVisible(), which is false for both buttons while
    // the window is not shown.
    return m_field->text().isEmpty() ? m_pasteButton : m_clearButton;
}

void DownloadUrlInputField::paste()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Surrounding blanks and line breaks are dropped. A clipboard with only blanks, or without
    // text, leaves the field as it is and submits nothing.
    const QString text = clipboard ? clipboard->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    setText(text);
    // Submits even when the field already held the same link and setText had nothing to do.
    if (m_handlers.onSubmit)
        m_handlers.onSubmit();
}

void DownloadUrlInputField::clear()
{
    setText(QString());
    // Called even if the field was already empty.
    if (m_handlers.onClear)
        m_handlers.onClear();
}

void DownloadUrlInputField::followText()
{
    const bool hasText = !m_field->text().isEmpty();
    // Links read left to right; the empty field keeps the page's direction.
    m_field->setLayoutDirection(hasText ? Qt::LeftToRight : Qt::RightToLeft);
    m_clearButton->setVisible(hasText);
    m_pasteButton->setVisible(!hasText);
}
