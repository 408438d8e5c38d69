#pragma once
// The rules of the options that do not need a window: the view cycle, the palette-list colours, the
// search numbers, and the label colours that follow the dark-mode switch.
//
// Thread contract: pure; any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace sr::settings {

struct ViewState {
    std::uint8_t minimalView = 0, minimalTop = 0;
    bool operator==(const ViewState&) const = default;
};
// Full view -> minimal view -> minimal view with the strip on top -> full view; any other pair stays.
ViewState NextView(ViewState now);

struct PaletteListColours {
    std::int32_t back = 0, fore = 0;
    bool operator==(const PaletteListColours&) const = default;
};
PaletteListColours PaletteListColoursFor(std::uint8_t darkLstPal, std::uint8_t revLstPalCol,
                                         std::int32_t dispBackCol, std::int32_t palColor);

// A search number box's text as 0 to 255; nothing for any other text.
std::optional<std::uint8_t> SearchNumber(const std::string& text);

// The caption-size box's text as the stored size: 0 gives 1, more than 20 gives 20; nothing for a text
// that is no number from 0 to 255.
std::optional<std::uint8_t> LabelFontSize(const std::string& text);

// What the dark-mode switch does to the two label colours: black plain text becomes white when switching
// on (white becomes black when switching off); the coloured-button text the other way round.
struct LabelColours {
    std::int32_t plain = 0, coloured = 0;
    bool operator==(const LabelColours&) const = default;
};
LabelColours LabelColoursAfterSwitch(bool darkOn, LabelColours now);

// What the text-colour box shows right after the switch: the stored colour of the new mode, but white
// for a black dark-mode colour and black for a white light-mode colour.
std::int32_t ForeCBShownAfterSwitch(bool darkOn, std::int32_t colForeCB, std::int32_t colForeCBDM);

// The meter refresh slider (-10 to -1) as VUspeed 1 to 10.
std::uint8_t VUspeedFromSlider(int value);

// The auto-mix slider's value in steps of 50 ms (halves to the even step), never below 1 ms.
std::int16_t AutoMixFromSlider(int value);

} // namespace sr::settings
