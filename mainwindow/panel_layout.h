#pragma once
// The bottom band of the normal view: the tab buttons and frames, the microphone frame and the panel with
// its five columns, from the client size. Twips in, places out; widths are clamped at 0 so that a window
// smaller than the band never makes a pass fail. Any thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

inline constexpr std::int32_t kPanelHeight = 2535;
inline constexpr std::int32_t kTabFrameHeight = 2055;
// Two lines of a tab's caption: "Time announce" wraps in the fonts Debian has at the smallest widths.
inline constexpr std::int32_t kTabButtonHeight = 450;
inline constexpr std::int32_t kMicFrameWidth = 1425;

struct TabAreaInput {
    std::int32_t clientWidth = 0, clientHeight = 0; // SW, SH
    std::int32_t twipsPerPixel = 15;                // P, a whole number
    bool micInUse = false;                          // live input on and not single-output mode
    std::int32_t micWidth = kMicFrameWidth;
    std::int32_t panelHeight = kPanelHeight;
    std::int32_t tabButtonHeight = kTabButtonHeight;
    std::int32_t tabFrameLeft = 120; // fraTab(0).Left as the last "init" pass set it
};

struct TabArea {
    std::int32_t tabWidth = 0;            // T
    std::array<TwipRect, 4> tabButtons{}; // ckTab(0) to (3)
    TwipRect tabFrame;                    // every fraTab(i): left, top, 4 x T wide (height kept)
    TwipRect panel;                       // fraPanel (height kept)
    bool micVisible = false;              // fraMic and MicOL
    TwipRect mic;                         // fraMic, when shown (width and height kept)
};

TabArea ComputeTabArea(const TabAreaInput& in);

// The panel's five columns for its width P.
struct PanelColumns {
    std::int32_t pitch = 0;       // S
    std::int32_t buttonWidth = 0; // B: btUp, btDn, btSearch, the three toggles, btStop, btExit
    std::int32_t autoRepLeft = 0, touchLeft = 0, autoMixLeft = 0, stopLeft = 0; // btExit shares stopLeft
    std::int32_t displayLeft = 0, displayWidth = 0;
};

PanelColumns ComputePanelColumns(std::int32_t panelWidth);

// Where an "init" pass of the normal view puts a control back: its container, fixed geometry (-1: left
// as it is) and font. Heights of the two palette buttons follow the search button's setting.
struct ControlHome {
    std::string name;
    std::string container; // "fraPanel", "fraTab" (with tab), "fraMic"
    int tab = -1;
    std::int32_t left = -1, top = -1, width = -1, height = -1;
    std::string face; // "" keeps the font
    double points = 0;
    bool bold = false;
    bool show = false; // shown again
};

std::vector<ControlHome> NormalViewHomes(bool displayJingleSearch);

} // namespace sr::mainwindow
