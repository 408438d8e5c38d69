#pragma once
// Binds the program-wide INI objects to the data files of the program folder and records their paths.
#include <string>

#include "core/config/run_state.h"

namespace sr::config {

void BindIniObjects(RunState& run, const std::string& programFolder);

} // namespace sr::config
