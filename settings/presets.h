#pragma once
// The level-meter and display presets files: one section per preset, named as typed, with a fixed list
// of keys. A name an INI section header cannot carry is refused; a preset is applied only when every one
// of its keys holds a whole 32-bit number, so a damaged section changes nothing. A save replaces the
// section in one rewrite of the file.
//
// Thread contract: user-interface thread only (the INI objects are the program's).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sr {
class cImpulse;
}

namespace sr::settings {

// The keys of a VUpresets.ini section and of a DISPpresets.ini section, in their written order.
const std::vector<const char*>& vuPresetKeys();
const std::vector<const char*>& dispPresetKeys();

// False for an empty name and for one holding "]", a carriage return, a line feed or a NUL.
bool PresetNameAllowed(const std::string& name);

// A value of a presets file as a 32-bit whole number (blanks around it allowed); nothing otherwise.
std::optional<std::int32_t> PresetNumber(const std::string& text);

// Every key of `section` in `keys` order, or nothing when one is missing or not a 32-bit whole number.
std::optional<std::vector<std::int32_t>> ReadPreset(cImpulse& ini, const std::string& section,
                                                    const std::vector<const char*>& keys);

// Deletes `section` and writes it anew with `values` (an empty value leaves its key out), in one rewrite.
void WritePreset(cImpulse& ini, const std::string& section,
                 const std::vector<std::pair<const char*, std::string>>& values);

} // namespace sr::settings
