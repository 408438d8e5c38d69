#pragma once
// The jingle context menu `mnuSR`: its items by design, the shape a right release on one button gives it
// (by the slot's state: empty, lost, loaded idle, loaded playing), the multi-selection shape, the item
// actions, the selection boxes' events and the caption list of the selected buttons.
// UI thread only.
#include <optional>
#include <string>

namespace sr::ui {
class Form;
}

namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;
struct PlaylistState;

// What the menu needs of subsystems beyond the grid; the program implements it.
class MenuLinks {
public:
    virtual ~MenuLinks() = default;
    virtual bool hasMidiBinding(int slot) = 0;                     // any learned message of the slot
    virtual void clMIDI(const std::string& control, int slot) = 0; // MIDI learn for the button
};

// Adds the menu and its items, in order, with their design captions, to the window; its "MIDI control"
// item asks `links` (which outlive the window) for MIDI learn.
void BuildJingleMenu(const EditContext& ed, ui::Form& form, MenuLinks& links);

// Right release on jingle button `slot`: builds the selection, shapes the menu and pops it up; from the
// keyboard it opens at the button with its first item current. `links` tell whether the slot has a MIDI
// binding. The entries act on `settings` (the sample folder, the shades, the assign dialog's folder).
// Its playlist entries act on `playlists`.
void OpenJingleMenu(const EditContext& ed, MenuLinks& links, config::Settings& settings,
                    PlaylistState& playlists, int slot, bool fromKeyboard = false);
// The shape that offers "MIDI control" alone (a right press on a main-window control that MIDI can learn),
// checked when the control already has a binding; without a value the check mark stays as it was.
void OpenMidiOnlyMenu(const EditContext& ed, config::Settings& settings, std::optional<bool> checked);
// The multi-selection shape for the checked boxes.
void ckJingleMenu(const EditContext& ed, config::Settings& settings);
void ckJingSel_Click(const EditContext& ed, int slot);
void ckJingSel_MouseDown(const EditContext& ed, config::Settings& settings, int slot, int button);
// The captions of the checked buttons on the clipboard, palette first, then the hot jingles.
void CopyAllJings(const EditContext& ed, const config::Settings& settings);

} // namespace sr::editing
