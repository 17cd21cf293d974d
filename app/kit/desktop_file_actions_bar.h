#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class FileActionButton;

// The three quick actions under a finished file or album: open it (through
// the host's handler), open its folder in the file manager, and copy its path.
class DesktopFileActionsBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString path;       // the file; may be empty
        QString folderPath; // a folder standing for the item (an album); used by folder and copy when set
        QString openLabel;  // default "عرض" for an image, else "تشغيل"
        QString openIcon;   // default a picture for an image, else a play glyph
        std::function<void()> onOpen;
        bool compact = false;
    };

    explicit DesktopFileActionsBar(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    // Active when there is a path or a folder path to act on.
    bool isActive() const;
    QString openLabel() const;
    QString openIcon() const;

    // The folder the folder action opens, and the text the copy action copies.
    QString folderToOpen() const;
    QString textToCopy() const;

    // The built-in actions.
    QCoro::Task<> openContainingFolder();
    QCoro::Task<> copyPath();

    // Open, folder and copy, in this order.
    QList<QWidget *> buttons() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    Options m_options;
    QList<FileActionButton *> m_buttons;
};
