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

} // namespace sr
