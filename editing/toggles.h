#pragma once
// The global play-mode toggles of the panel: auto repeat and touch play, which exclude each other, and the
// auto-mix cycle 0, 1, 2. Each repaints itself, refreshes the play-mode icons and reports its state on the
// controller's and the fixed MIDI port; a right press offers MIDI learn for the toggle.
// UI thread only.
#include <functional>
#include <string>

namespace sr::editing {

// What the toggles reach beyond the grid: the MIDI subsystem and the display's play-mode icons.
struct ToggleLinks {
    // A toggle text by its variable name ("OutAutoRepeatPressed", "MIDIOutFixedAutoMixOn", ...); "" when
    // none is set.
    std::function<std::string(const std::string& name)> text;
    // The state LED of every toggle except the one named ("" sends all three).
    std::function<void(const std::string& leaveOut)> PlayModesTogglesMIDIOut;
    // Whether the toggle ("ckAutoRep", "ckTouch", "ckAutoMix") has a learned press or an LED text.
    std::function<bool(const std::string& toggle)> hasBinding;
    std::function<void()> PlayModeIcons;
};
ToggleLinks& toggleLinks();

void ckAutoRepTog();
void ckTouchTog();
void ckAutoMixTog();

// Mouse on a toggle ("ckAutoRep", "ckTouch", "ckAutoMix").
void Toggle_MouseDown(const std::string& toggle, int button);
void Toggle_MouseUp();

} // namespace sr::editing
