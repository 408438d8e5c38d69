#pragma once
// Binds the program-wide INI objects to the data files of the program folder and records their paths.
#include <string>

namespace sr::config {

void BindIniObjects(const std::string& programFolder);

} // namespace sr::config
