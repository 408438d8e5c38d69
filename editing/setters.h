#pragma once
// The play-mode, loop and sequential setters: each walks the selection, toggles one setting per slot,
// repaints the button's markers, disarms its tool and marks the open palette unsaved. The slot argument is
// the one clicked or under the menu; the selection decides what changes.
// UI thread only.
namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;

void clAutoRepSet(const EditContext& ed, const config::Settings& settings, int slot);
void clTouchSet(const EditContext& ed, const config::Settings& settings, int slot);
void clPlayStopSet(const EditContext& ed, const config::Settings& settings, int slot);
void clNoStopSet(const EditContext& ed, const config::Settings& settings, int slot);
void clLoopSet(const EditContext& ed, const config::Settings& settings, int slot);
void clSeqSet(const EditContext& ed, const config::Settings& settings, int slot);

// The play mode after toggling `mode` (1 to 4) on a slot holding `current`: a second mode replaces the
// first, the same mode (or an unknown value) returns to 0.
int ToggledPlayMode(int current, int mode);

} // namespace sr::editing
