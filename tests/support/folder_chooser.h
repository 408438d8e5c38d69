#pragma once
// Answers the folder chooser as a presenter does: once the dialog shows, picks `folder` (an empty one
// cancels) and keeps the caption the dialog showed.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <string>

namespace sr::testing {

class FolderChooser {
public:
    explicit FolderChooser(std::string folder) : m_folder(std::move(folder)) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            caption = dialog->windowTitle().toStdString();
            if (m_folder.empty()) {
                dialog->reject();
            } else {
                dialog->selectFile(QString::fromStdString(m_folder));
                static_cast<QDialog*>(dialog)->accept(); // the OK button's path, checks included
            }
        });
        m_poll.start();
    }
    std::string caption; // of the last dialog answered

private:
    std::string m_folder;
    QTimer m_poll;
};

} // namespace sr::testing
