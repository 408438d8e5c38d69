#pragma once
// The level meters, their labels and frame by meter position (l, r, t, b, d, n), the jingle frame's left
// and width, and for the positions above and below the grid the vertical stacking of the meter frame, the
// grid, the hot rows and the minimal-view strip. The stage reads the controls' current places and returns
// them changed, so that what only an "init" pass sets stays as the last one left it. Any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

inline constexpr std::int32_t kMeterFrameSize = 615; // V: fraVu across the meters

enum class MeterHome { Frame, Display };

// The properties the stage sets, as the controls hold them.
struct MeterPlaces {
    MeterHome home = MeterHome::Frame;
    bool horizontal = false;
    bool showPeak = true;
    bool metersVisible = true;
    TwipRect vuL, vuR;
    TwipRect vu; // fraVu
    bool vuVisible = false;
    TwipRect vuBorder; // fraVUBorder, inside fraVu
    std::int32_t lblLLeft = 0, lblLTop = 0, lblRLeft = 0, lblRTop = 0, srcLeft = 0, srcTop = 0;
    double srcPoints = 12;
    std::int32_t jinglesLeft = 0, jinglesTop = 0, jinglesWidth = 0, jinglesHeight = 0;
    std::int32_t hotTop = 0, stripTop = 0;
    bool hotVisible = true;
};

struct MeterInput {
    std::string vuPos;
    bool init = false;
    std::int32_t width = 0, height = 0; // W, S: the client area
    std::int32_t stripHeight = 0;       // T
    std::int32_t panelHeight = 0;       // Hp
    std::int32_t hotHeight = 0;         // Hh
    std::int32_t edgeOffset = 0;        // E
    int hotJinglesPos = 2;
    bool minimalView = false, minimalTop = false, joined = false;
    std::int32_t displayWidth = 0; // picDispBack
};

// What the settings dialog shows of the position.
struct MeterDialogChanges {
    std::optional<std::string> positionGlyph; // btVUPos(1)
    std::optional<bool> peakOptionEnabled;    // ckVUpeak
    bool hideMeterOptions = false;            // the 26 options, for "n"
};

struct MeterResult {
    bool ran = false;     // false for a position that is none of the six: nothing changes
    bool stacked = false; // the frames were stacked here ("t", "b")
    MeterPlaces places;
    MeterDialogChanges dialog;
    std::optional<GridAnchor> anchor;
};

MeterResult ComputeMeters(const MeterInput& in, const MeterPlaces& current);

} // namespace sr::mainwindow
