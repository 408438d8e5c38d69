#pragma once
// The minimal view's strip: settings, the palette list, previous and next, search, the optional elements
// in the user's order, then the display, STOP ALL and Exit at the right end. Optional elements drop out one
// by one in a fixed order while the palette list would be narrower than 2550 twips. Twips in, places out,
// relative to the strip; any thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sr::mainwindow {

// The optional elements by bit, with their controls and glyphs.
inline constexpr std::array<int, 8> kStripBits = {1, 2, 4, 8, 16, 32, 64, 128};
const char* StripElementControl(int bit); // "" for a value that is no element
const char* StripElementGlyph(int bit);

inline constexpr std::int32_t kStripButtonHeight = 795;
inline constexpr std::int32_t kStripDisplayWidth = 3930;
inline constexpr std::int32_t kStripPaletteListLeft = 990;

struct StripInput {
    std::int32_t clientWidth = 0;    // SW
    std::int32_t twipsPerPixel = 15; // P
    bool displayJingleSearch = false;
    bool inputEnabled = false;
    int wantedMask = 0xFF;                      // the element editor's buttons that are on
    std::string order = "1,2,4,8,16,32,64,128"; // MVElmtsOrder
    std::int32_t hideMask = 0;                  // MVHideElmts
    std::vector<std::string> hiddenList;        // MVHiddenList
};

struct StripElement {
    int bit = 0;
    std::int32_t left = 0, width = 0;
};

struct StripLayout {
    std::int32_t width = 0;       // S, fraTabMin.Width (left 120)
    std::int32_t height = 0;      // fraTabMin.Height
    std::int32_t buttonWidth = 0; // W
    std::int32_t paletteListWidth = 0;
    std::int32_t upLeft = 0, dnLeft = 0, searchLeft = 0;
    bool searchVisible = false;
    std::int32_t displayLeft = 0, stopLeft = 0, exitLeft = 0;
    std::array<std::int32_t, 8> elementWidths{}; // by kStripBits position, also MinBt(bit).Width
    std::vector<StripElement> shown;             // left to right, in the order list's order
    bool micLedVisible = false;                  // MicOL follows btMicPush
};

StripLayout ComputeMinimalStrip(const StripInput& in);
// What the element editor's buttons and hidden list show for a stored mask (the hidden bits highest first).
int StripWantedMask(std::int32_t hideMask);
std::vector<std::string> StripHiddenList(std::int32_t hideMask);

} // namespace sr::mainwindow
