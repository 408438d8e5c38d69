/*
 * Asks for one folder in a modal Qt dialog and returns the chosen path as UTF-8.
 */
#include "core/widgets/folder_dialog.h"

#include <QFileDialog>

namespace sr {
std::string BrowseForFolder(QWidget* owner, const std::string& caption, const std::string& prompt,
                            const std::string& startFolder) {
    QFileDialog dialog(owner, QString::fromStdString(caption), QString::fromStdString(startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog is required so that the prompt can replace its "Look in" label; an empty
    // prompt keeps the standard label.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!prompt.empty())
        dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

} // namespace sr
