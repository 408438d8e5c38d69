#pragma once
// The folder chooser.
//
// Thread contract: user-interface thread only.
#include <string>

class QWidget;

namespace sr {

// The folder chooser: the chosen folder's full path, "" when cancelled.
std::string BrowseForFolder(QWidget* owner, const std::string& caption, const std::string& prompt,
                            const std::string& startFolder);

// Answers BrowseForFolder instead of showing the dialog (tests).
class FolderAnswer {
public:
    virtual ~FolderAnswer() = default;
    virtual std::string answer(const std::string& caption, const std::string& start) = 0;
};
// nullptr: the dialog shows again.
void SetBrowseForFolderAnswer(FolderAnswer* answer);

} // namespace sr
