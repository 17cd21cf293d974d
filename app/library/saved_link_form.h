#pragma once

#include <QWidget>

class AppTextField;

// The two fields of the save-link sheet and of the saved-links page's add
// and edit dialog: a caption and the link (left to right), a caption and
// the optional label.
class SavedLinkForm : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString linkCaption;
        QString link;
        bool linkEnabled = true;
        bool pasteButton = false; // a paste button at the link field's end
        QString label;
        QString labelIcon;
    };

    explicit SavedLinkForm(Options options, QWidget *parent = nullptr);

    AppTextField *linkField() const { return m_link; }
    AppTextField *labelField() const { return m_label; }

    // True for a link that may be saved: it begins with http:// or https://
    // (in lower case).
    static bool isAcceptedLink(const QString &link);

private:
    AppTextField *m_link;
    AppTextField *m_label;
};
