#pragma once
// LnStrings: writes the language texts of one window, or of every window, into their controls.
//
// The argument is compared exactly (case-sensitive) with the eleven names of kLanguageWindows; the empty
// text runs every block, in the table's order; any other name runs only the probe. Each block runs on the
// registered window of its name, which is created and loaded first when it does not exist (a load step
// that calls LnStrings for its own window runs that call nested); without a registration the block still
// reads its keys and fills the module-wide values, and writes into no control. A key missing or empty in
// the section in use leaves its target as it was.
//
// Any error (a control refusing a text, a window failing to load) goes to ErrorTrap with the site
// "LnStrings (language/ln_strings.cpp)" and ends the call: texts already written stay, the rest keep their
// old texts.
//
// Thread contract: user-interface thread only; it pumps no events.
#include <string>
#include <string_view>

namespace sr::config {
struct Settings;
}

namespace sr::language {

class TextTargets;
struct LanguageValues;

// `table` holds the registered windows and the lists the blocks fill; `settings` gives the interface language
// (set to English when its section is unusable) and the values the blocks show.
void LnStrings(LanguageValues& table, config::Settings& settings, const std::string& windowName);

inline constexpr const char* kLnStringsSite = "LnStrings (language/ln_strings.cpp)";

// The block of a window, run with that window's targets (tests and the windows' own key tables).
using LanguageBlock = void (*)(TextTargets&);
// The block LnStrings runs for `windowName` (nullptr outside the table).
LanguageBlock BlockOf(std::string_view windowName);

} // namespace sr::language
