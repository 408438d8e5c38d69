#pragma once
// The Delete key of the main window: it clears the jingle button last clicked, or on the Palettes tab
// deletes the selected palette; each after the user confirms. UI thread only.
#include <string>

namespace sr::mainwindow {

// What the key acts on for the last control used and the tab shown.
struct DeleteTarget {
    enum Kind { Nothing, Jingle, Palette } kind = Nothing;
    int slot = 0;
};
DeleteTarget DeleteTargetFor(const std::string& lastCtrlName, int activeTab);

void DeleteObj();

} // namespace sr::mainwindow
