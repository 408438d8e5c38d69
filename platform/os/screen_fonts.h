#pragma once
// The font families the screen offers (the private fonts the program added included).
//
// Thread contract: user-interface thread only; empty without a GUI application.
#include <string>
#include <vector>

namespace sr::os {

std::vector<std::string> ScreenFontNames();
// Whether a family of that name (compared without case) is installed.
bool ScreenFontExists(const std::string& name);

} // namespace sr::os
