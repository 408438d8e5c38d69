#pragma once
// Opening: `OpenFile` loads a palette into slots 0 to 95 in two passes (every button's keys, then every
// button's streams), processing window events after each button so that the window stays responsive.
// A slot that still plays keeps its jingle (ReloadPending); `ReloadStoppedSlots`, called by the refresh
// timer, gives it the open palette's button once it has stopped. `OpenFileHotJingles` loads slots 96 to
// 119. While either runs, palette saves, opens and edit commands wait until it returns (RunOrDefer).
//
// Thread contract: user-interface thread only.
#include <string>

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::palette {

struct PaletteFileState;

// Trims the name (handed back trimmed); an empty name only hides the status icon and clears JingleMoved.
// `settings` says whether the palette list centres its selection.
void OpenFile(PaletteFileState& files, const config::Settings& settings, std::string& palette);
void OpenFileHotJingles(PaletteFileState& files);

// The palette to open at start-up: `palette` when the palette list holds it exactly (letter case
// counts), else the list's first entry ("" for an empty list or an empty name).
std::string CheckSection(const PaletteFileState& files, const std::string& palette);

// True when palette.ini holds a "[" anywhere; a missing or unreadable file is reported and gives false.
bool PalFileTest(const config::RunState& run);

// Reloads every slot whose previous palette's jingle has stopped; the number of slots reloaded.
int ReloadStoppedSlots(const PaletteFileState& files);

} // namespace sr::palette
