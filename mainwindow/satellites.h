#pragma once
// The small controls drawn over a jingle button: remaining-time bar and its track, the four LEDs, the
// number badge, the playlist marker and the selection box. Horizontal places follow the button's final
// left and width; vertical places, the bar thickness and visibility follow the bar and badge options.
// Twips in, places out; any thread.
#include <cstdint>
#include <optional>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

struct SatelliteColumns {
    std::int32_t remLevLeft = 0, remLevWidth = 0; // the bar and its track
    std::int32_t loopLeft = 0, playModeLeft = 0, sequenceLeft = 0, effectsLeft = 0;
    std::int32_t playlistLeft = 0;
    bool badgeMoved = false; // JNumbPos 0 leaves the badge where it is
    std::int32_t badgeLeft = 0, badgeWidth = 0;
    int labelAlignment = 0; // 0 left, 1 right
    std::int32_t labelLeft = 0;
};

SatelliteColumns PlaceSatellitesH(int slot, const TwipRect& button, std::int32_t remLevWidth, int jNumbPos);

// 15, 30 or 45 twips from JRemLevThickness 0, 1 (and anything else), 2.
std::int32_t BarThickness(int jRemLevThickness);

struct SatelliteRowsInput {
    TwipRect button;
    int jRemLevPos = 1, jRemLevThickness = 1, jNumbPos = 0;
    bool trackTransparent = true; // JRemLevTrBg 1
    bool playing = false, reloadPending = false;
    // Where the bar and the LED row stand now (a bar position outside 0 to 2 leaves them).
    std::int32_t barTop = 0, ledTop = 0;
};

struct SatelliteRows {
    bool badgeVisible = false;
    std::int32_t playlistTop = 0;
    std::int32_t barTop = 0, barHeight = 0; // the track takes the same place
    std::int32_t ledTop = 0;                // all four LEDs
    std::int32_t badgeTop = 0;
    std::optional<bool> barVisible, trackVisible; // empty: unchanged
    bool trackReloadColour = false;               // JRemLevColBgPl instead of JRemLevColBg
};

SatelliteRows PlaceSatellitesV(const SatelliteRowsInput& in);

// The selection box in the button's bottom-right corner.
TwipRect SelectionBox(const TwipRect& button);

} // namespace sr::mainwindow
