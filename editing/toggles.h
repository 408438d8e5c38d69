#pragma once
// The global play-mode toggles of the panel: auto repeat and touch play, which exclude each other, and the
// auto-mix cycle 0, 1, 2. Each repaints itself, refreshes the play-mode icons and reports its state on the
// controller's and the fixed MIDI port; a right press offers MIDI learn for the toggle.
// UI thread only.
#include <string>

namespace sr::config {
struct Settings;
}

namespace sr::editing {

struct EditContext;

// What the toggles reach beyond the grid: the MIDI subsystem and the display's play-mode icons.
class ToggleLinks {
public:
    virtual ~ToggleLinks() = default;
    // A toggle text by its variable name ("OutAutoRepeatPressed", "MIDIOutFixedAutoMixOn", ...); "" when
    // none is set.
    virtual std::string text(const std::string& name) = 0;
    // The state LED of every toggle except the one named ("" sends all three).
    virtual void PlayModesTogglesMIDIOut(const std::string& leaveOut) = 0;
    // Whether the toggle ("ckAutoRep", "ckTouch", "ckAutoMix") has a learned press or an LED text.
    virtual bool hasBinding(const std::string& toggle) = 0;
    virtual void PlayModeIcons() = 0;
};
// Each switches its setting in `settings` (Autorepeat, Touch, AutoMix), painted in its shade, and reports
// it through `links`, which the assembly (or a test) built.
void ckAutoRepTog(const EditContext& ed, ToggleLinks& links, config::Settings& settings);
void ckTouchTog(const EditContext& ed, ToggleLinks& links, config::Settings& settings);
void ckAutoMixTog(const EditContext& ed, ToggleLinks& links, config::Settings& settings);

// Mouse on a toggle ("ckAutoRep", "ckTouch", "ckAutoMix").
void Toggle_MouseDown(const EditContext& ed, ToggleLinks& links, config::Settings& settings,
                      const std::string& toggle, int button);
void Toggle_MouseUp(ToggleLinks& links);

} // namespace sr::editing
