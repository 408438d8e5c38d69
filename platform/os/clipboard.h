#pragma once
// The clipboard's text. User-interface thread only. Without a GUI application (headless tools) the
// calls do nothing and report false.
#include <string>

namespace sr::os {

bool SetClipboardText(const std::string& text);
std::string ClipboardText();

} // namespace sr::os
