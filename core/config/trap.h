#pragma once
// Hands an error caught in the settings code to the program's common error handler with its error
// site ("LoadSRini (core/config/settings_load.cpp)").
#include <exception>

namespace sr::config {

// Call from inside the catch block that caught `e`.
void trapError(const char* site, const std::exception& e);

} // namespace sr::config
