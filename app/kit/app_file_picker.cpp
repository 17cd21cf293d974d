/*
 * Asks for a path through QFileDialog without blocking the caller. Both requests configure a
 * dialog on the heap and hand it to one shared helper, which opens it, suspends until it finishes
 * and turns the outcome into a path or none.
 */
#include "kit/app_file_picker.h"

#include "platform/detached_task.h"

#include <QFileDialog>
#include <QPointer>

namespace {

class DialogFilePicker final : public AppFilePicker
{
public:
    QCoro::Task<std::optional<QString>> getDirectoryPath(QWidget *parent, QString title,
                                                         QString initialDirectory) override
    {
        auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, initialDirectory);
        dialog->setObjectName(QStringLiteral("appFolderPicker"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        co_return co_await chosenPath(dialog);
    }

    QCoro::Task<std::optional<QString>> getOpenFilePath(QWidget *parent, QString title,
                                                        QStringList nameFilters) override
    {
        auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
        dialog->setObjectName(QStringLiteral("appFilePicker"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(nameFilters);
        co_return co_await chosenPath(dialog);
    }

private:
    // Owned by the window, so it goes with it; opened window-modal without a
    // nested event loop.
    static QCoro::Task<std::optional<QString>> chosenPath(QFileDialog *opened)
    {
        // The window may delete the dialog while the coroutine is suspended; the guarded pointer
        // then turns null where the raw one would dangle.
        QPointer<QFileDialog> dialog = opened;
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->open();
        const bool finished = co_await waitForSignalOf(dialog.data(), &QDialog::finished);
        // This check has to come before the dialog is read again.
        if (!finished || !dialog)
            co_return std::nullopt;
        const bool accepted = dialog->result() == QDialog::Accepted;
        const QStringList chosen = dialog->selectedFiles();
        dialog->deleteLater();
        // The accepted flag is needed beside the list, because in directory mode selectedFiles()
        // can name the current folder though the user cancelled.
        if (!accepted || chosen.isEmpty())
            co_return std::nullopt;
        co_return chosen.first();
    }
};

// Returned by reference so that the setter can assign through it.
AppFilePicker *&replacement()
{
    static AppFilePicker *picker = nullptr;
    return picker;
}

} // namespace

AppFilePicker &AppFilePicker::instance()
{
    if (AppFilePicker *picker = replacement())
        return *picker;
    static DialogFilePicker dialogs;
    return dialogs;
}

// The picker isn't owned here; it must outlive its use as the replacement.
void AppFilePicker::setInstanceForTesting(AppFilePicker *picker)
{
    replacement() = picker;
}
