#pragma once
// Input on the jingle buttons: a left press hands the click to the dispatcher, a release refreshes the
// controller LEDs, hands a lost file's click to the dispatcher and stops touch-mode jingles, the
// button's own Space key plays, and a dropped audio file is assigned to the button. The right release
// (the context menu) goes to the editing subsystem through its link.
// UI thread only.
#include <array>

#include "audio/jingle_slot.h"

namespace sr {
namespace audio {
struct EngineState;
struct EngineShared;
class EngineLinks;
} // namespace audio
namespace config {
struct Settings;
}
namespace ui {
class DataObject;
}
} // namespace sr

namespace sr::mainwindow {

struct GridState;
struct GridMidi;
struct ThemeState;
class GridLinks;

// What a press reads and changes besides the window's controls, handed in by its caller.
struct PressRoad {
    GridState& grid;                 // the armed tool, the selection, the targets, the edits' values
    const GridMidi& midi;            // the LED texts of the pressed and playing buttons
    audio::EngineState& engine;      // the modifier flags, the controller's LED tables
    audio::EngineLinks& engineLinks; // the modifier read and the MIDI messages
    std::array<audio::JingleSlot, audio::kSlotCount>& jingles;
    audio::SlotArrays& arrays;   // the LED message each button sent last
    config::Settings& settings;  // Touch, OpenReloc, InhibSpBar; LastcmDlgDir is written
    const ThemeState& theme;     // a toggle is on while its face differs
    GridLinks& links;            // the tools and edits of the other subsystems
    audio::EngineShared& shared; // the engine a press plays and a release stops on
};
// The program's own objects with the settings, the theme, the engine's shared state and the MIDI texts the
// window's handlers were handed.
PressRoad pressRoad(config::Settings& settings, const ThemeState& theme, GridState& grid,
                    audio::EngineShared& engine, const GridMidi& midi);

void b_jingle_MouseDown(const PressRoad& road, int index, int button, int shift);
void b_jingle_MouseUp(const PressRoad& road, int index, int button, int shift);
// The Menu key on a focused button: its context menu, as a right release opens it.
void b_jingle_MenuKey(const PressRoad& road, int index);
void b_jingle_KeyDown(const PressRoad& road, int index, int keyCode, int shift);
void b_jingle_OLEDragDrop(const PressRoad& road, int index, const ui::DataObject& data);

// The click dispatcher: an armed tool, a modifier action, or play at full velocity.
void btClic(const PressRoad& road, int slot);

} // namespace sr::mainwindow
