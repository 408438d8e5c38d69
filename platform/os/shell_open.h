#pragma once
// Opening a file or an address with the desktop's default handler (xdg-open through Qt), never through
// a shell command line. User-interface thread only.
#include <string>

namespace sr::os {

// A path is opened as a local file, anything with a scheme as a URL. Returns false when no handler
// took it.
bool ShellOpenTarget(const std::string& fileOrAddress);

namespace testing {
// Records what would be opened instead of opening it (nullptr: open for real).
using ShellOpenRecorder = void (*)(const std::string& target);
void SetShellOpenRecorder(ShellOpenRecorder recorder);
} // namespace testing

} // namespace sr::os
