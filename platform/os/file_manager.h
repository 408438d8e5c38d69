#pragma once
// Showing a file in the desktop's file manager with the file selected: the file manager's service on the
// session bus (org.freedesktop.FileManager1.ShowItems), or, where no file manager offers it, the file's
// folder through the default opener. Never a command line. User-interface thread only; nothing waits on
// the bus.
#include <string>

namespace sr::os {

void ShowInFileManager(const std::string& file);

namespace testing {
// Records the file that would be shown instead of showing it (nullptr: show for real).
using ShowInFileManagerRecorder = void (*)(const std::string& file);
void SetShowInFileManagerRecorder(ShowInFileManagerRecorder recorder);
} // namespace testing

} // namespace sr::os
