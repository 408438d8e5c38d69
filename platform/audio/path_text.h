// File names as the program passes them: UTF-16 with BASS_UNICODE, UTF-8 otherwise.
#pragma once

#include <string>

namespace sr::audioplat {

std::string fileNameArgument(const void* file, bool unicode);

} // namespace sr::audioplat
