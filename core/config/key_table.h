#pragma once
// Every key of section "Settings" of sr.ini as data: its kind, the default text written when the key
// is empty, its bounds, and the settings value that holds it. The table is in load order, which is
// also the order of the lines in a new sr.ini.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/config/settings_values.h"

namespace sr::config {

enum class KeyKind { U8, I16, I32, Dbl, Text, Raw };

// How the exit save compares the value with the stored text.
enum class SaveRule {
    Numeric,      // stored text converted to a number; empty or no number counts as different
    Text,         // exact, case-sensitive
    TextOfNumber, // the value's decimal text compared exactly ("070" is rewritten as "70")
    ByValue,      // a variant: as a number when it holds one, else as exact text
    Special,      // a rule of its own in the save
    NotSaved,     // read by the load, never written by the exit save
};

using FieldRef = std::variant<uint8_t*, int16_t*, int32_t*, double*, std::string*, SettingVariant*>;

struct KeyDef {
    const char* name;
    KeyKind kind;
    const char* defaultText; // nullptr: the load writes no default
    bool hasBounds;
    double lo, hi;
    FieldRef (*field)(Settings&); // nullptr: nothing is kept in memory
    SaveRule save;
};

// The keys of sr.ini in load order.
std::span<const KeyDef> settingsKeys();

// The key named `name` (case-insensitive), or nullptr.
const KeyDef* findKey(std::string_view name);

// The default palette name written to "PaletteIndex" and the default stream address.
inline constexpr const char* kDefaultPaletteName = "Palette 1";
inline constexpr const char* kDefaultStreamAddress = "http://localhost:8000/stream.mp3";

} // namespace sr::config
