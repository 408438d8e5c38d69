#pragma once
// The folder chooser.
//
// Thread contract: user-interface thread only.
#include <functional>
#include <string>

class QWidget;

namespace sr {

// The folder chooser: the chosen folder's full path, "" when cancelled.
std::string BrowseForFolder(QWidget* owner, const std::string& caption, const std::string& prompt,
                            const std::string& startFolder);

namespace testing {
// Answers BrowseForFolder instead of showing the dialog (empty function: show it).
void SetBrowseForFolderAnswer(
    std::function<std::string(const std::string& caption, const std::string& start)> f);
} // namespace testing

} // namespace sr
