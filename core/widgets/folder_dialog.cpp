#include "core/widgets/folder_dialog.h"

#include <QFileDialog>

namespace sr {
namespace {
std::function<std::string(const std::string&, const std::string&)> g_browseAnswer;
} // namespace

std::string BrowseForFolder(QWidget* owner, const std::string& caption, const std::string& prompt,
                            const std::string& startFolder) {
    if (g_browseAnswer)
        return g_browseAnswer(caption, startFolder);
    QFileDialog dialog(owner, QString::fromStdString(caption), QString::fromStdString(startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!prompt.empty())
        dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(prompt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

namespace testing {
void SetBrowseForFolderAnswer(std::function<std::string(const std::string&, const std::string&)> f) {
    g_browseAnswer = std::move(f);
}
} // namespace testing

} // namespace sr
