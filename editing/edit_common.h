#pragma once
// Helpers the edit actions share: the slot by index, a button's own controls, the "unsaved" mark.
// UI thread only.
#include <string>

#include "audio/jingle_slot.h"

namespace sr::palette {
struct PaletteFileState;
}
namespace sr::mainwindow {
struct GridState;
}

namespace sr::editing {

struct EditContext;

// The slot of the engine the context was handed.
audio::JingleSlot& J(const EditContext& ed, int slot);
bool ValidSlot(int slot);
// Marks the open palette as edited: the status icon's "save" glyph and PaletteChanged.
void MarkPaletteChanged(palette::PaletteFileState& files);
// Hides the loop, sequence and effects markers of a button of `grid`'s window; the play-mode marker as
// mode 0 shows it.
void HideMarkers(const mainwindow::GridState& grid, int slot);
// The button's caption as the grid would show it for the slot's path.
std::string CaptionOf(const EditContext& ed, int slot);
// Frees a slot's played and source streams (each as a stream and as a tracker module; the free that
// does not apply fails harmlessly) and forgets their handles.
void FreeStreams(audio::JingleSlot& j);
// The question box of the edits: title "Stingrack", owner `grid`'s window (the main window); true on Yes.
bool AskYes(const mainwindow::GridState& grid, const std::string& text, int style);
// A window's load step: the language table writes the window's texts (nothing while no table is bound).
void FillOwnTexts(const std::string& window);

} // namespace sr::editing
