#pragma once

#include <QWidget>

#include <functional>

class AppFieldIconButton;
class AppGlassTextField;
class QLineEdit;

// The link field of the main download page: a glass field with a link glyph
// in front and, at its end, a paste button while it is empty or a clear
// button while it holds text. It reads left to right while it holds text.
class DownloadUrlInputField : public QWidget
{
    Q_OBJECT
public:
    struct Handlers
    {
        // The paste button put the clipboard's text into the field, or Enter
        // was pressed in it: what the field holds is to be submitted.
        std::function<void()> onSubmit;
        // The clear button emptied the field.
        std::function<void()> onClear;
        // Every edit by the user, with the new text.
        std::function<void(const QString &)> onChanged;
    };

    explicit DownloadUrlInputField(Handlers handlers, QWidget *parent = nullptr);

    QString text() const;
    // Shows text unless the field already holds it (the caret stays put).
    void setText(const QString &text);
    QLineEdit *lineEdit() const;
    // The paste button while empty, the clear button while holding text.
    QWidget *endButton() const;

    void paste();
    void clear();

private:
    void followText();

    Handlers m_handlers;
    AppGlassTextField *m_field;
    AppFieldIconButton *m_clearButton;
    AppFieldIconButton *m_pasteButton;
};
