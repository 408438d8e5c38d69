/*
 * Turns one preset into an INI section and back, with a fixed key list for each kind. ReadPreset
 * passes each key's text through PresetNumber and stops at the first unusable one, so a caller
 * gets a full vector or nothing. WritePreset checks neither the name nor the values, so
 * PresetNameAllowed has to be asked before it.
 */
#include "settings/presets.h"

#include <cerrno>
#include <cstdlib>

#include "core/cimpulse.h"

namespace sr::settings {

const std::vector<const char*>& vuPresetKeys() {
    static const std::vector<const char*> keys = {"VUGradient", "VUSolid", "VUPeak",    "VUPeakDelay",
                                                  "MidLevel",   "HiLevel", "BackColor", "LowColor",
                                                  "MidColor",   "HiColor"};
    return keys;
}

const std::vector<const char*>& dispPresetKeys() {
    static const std::vector<const char*> keys = {"DateTimeColor", "CountDownColor", "DispBackCol",
                                                  "RemainColor", "PalColor"};
    return keys;
}

bool PresetNameAllowed(const std::string& name) {
    // The explicit length 4 brings the NUL into the set; without it the string would end before
    // that character.
    return !name.empty() && name.find_first_of(std::string("]\r\n\0", 4)) == std::string::npos;
}

std::optional<std::int32_t> PresetNumber(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(' ');
    const std::string t = text.substr(first, last - first + 1);
    // Index of the first digit: 1 for "-12", 0 for "12". A lone sign has nothing after it and is
    // refused.
    std::size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (digits == t.size() || t.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return std::int32_t(v);
}

std::optional<std::vector<std::int32_t>> ReadPreset(cImpulse& ini, const std::string& section,
                                                    const std::vector<const char*>& keys) {
    std::vector<std::int32_t> values;
    for (const char* key : keys) {
        const std::optional<std::int32_t> v = PresetNumber(ini.ReadValue(key, 0, section, ""));
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

void WritePreset(cImpulse& ini, const std::string& section,
                 const std::vector<std::pair<const char*, std::string>>& values) {
    IniWriteBatch batch(ini);
    // Deleting first removes old keys that `values` no longer holds.
    ini.DeleteSection(section);
    for (const auto& [key, value] : values)
        ini.WriteValue(key, 0, section, "", value);
    batch.Commit();
}

} // namespace sr::settings
