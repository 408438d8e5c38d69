#pragma once
// The short event log Error.log (newest line first) and the error-block file Errors.txt.
//
// Thread contract: user-interface thread (they write files; the audio thread reports through
// ErrorTrap, which posts to the user-interface thread).
#include <string>

namespace sr {

// Prepends "date time[ : text] : context" to Error.log in the program folder when `force` is true or
// the setting ErrorLog is on; otherwise does nothing (and creates no file). Failures go to ErrorTrap
// ("ErrLog (core/err_log.cpp)").
void ErrLog(const std::string& text, const std::string& context, bool force = false);

// Puts an error block (date and time, a blank, the text, "End of report", a line of 65 "=") in front
// of the file's contents, followed by the old contents and one more CR LF. Empty text: true, nothing
// written. Any failure: false, nothing reported.
bool PrependToFile(const std::string& text, const std::string& filePath);

// The path of Error.log (the program's `TextFilePath`).
std::string TextFilePath();

// The system's short date, its long time (without a time zone), and the two joined by a blank.
std::string ShortDateText();
std::string LongTimeText();
std::string GeneralDateText();

} // namespace sr
