#pragma once
// The colour boxes of the tools, toggles, LEDs and special buttons: each box's name, label caption and
// language key, the key ButtonColorPick receives, the settings value it writes and the colour a right
// click puts back.
//
// Thread contract: user-interface thread only (the values are the program's settings).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/settings_values.h"

namespace sr::settings {

struct ButtonColourBox {
    const char* name;       // the picture box
    const char* caption;    // its label's built-in caption
    const char* captionKey; // the language key of the label
    const char* key;        // what the box hands to ButtonColorPick
    std::int32_t config::Settings::*value;
    std::int32_t rightClick;
};

// The fourteen boxes in their order (labels lblCol 0 to 13).
const std::vector<ButtonColourBox>& buttonColourBoxes();

// The box of a ButtonColorPick key, including "ColFCB" and "ColFCBDM" of the text colour box; none for an
// unknown key.
std::optional<ButtonColourBox> ButtonColourByKey(const std::string& key);

} // namespace sr::settings
