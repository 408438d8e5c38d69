#pragma once
// The Delete key of the main window: it clears the jingle button last clicked, or on the Palettes tab
// deletes the selected palette; each after the user confirms. UI thread only.
#include <string>

namespace sr::config {
struct Settings;
}

namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct GridState;

// What the key acts on for the last control used, the tab shown and the slot of the last press or release
// on a jingle button (-1 for none).
struct DeleteTarget {
    enum Kind { Nothing, Jingle, Palette } kind = Nothing;
    int slot = 0;
};
DeleteTarget DeleteTargetFor(const std::string& lastCtrlName, int activeTab, int lastSlot);

// The Palettes tab is told by the settings' ActiveTab, the target by `grid`'s last control and press; a
// deleted palette leaves the next one open there.
void DeleteObj(palette::PaletteFileState& files, config::Settings& settings, GridState& grid);

} // namespace sr::mainwindow
