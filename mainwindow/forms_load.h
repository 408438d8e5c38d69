#pragma once
// The form filling: the loaded settings carried into the controls of one window, once at start-up (and
// again for the main window after a restore). Each setting is applied on its own: a bad stored value is
// reported, takes its default and the fill goes on. UI thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "core/error_trap.h"

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

class GroupProgress;
struct ThemeState;
struct UpdateWindowControls;

// One step of a fill: a failure is reported and the fill goes on with the next step.
template <class F> void FillStep(F&& f) {
    Trap("FillStep (mainwindow/forms_load.h)", [&] { f(); });
}

// Fills the named window; a name of no window (and "frmMIDISettings") fills nothing. `splash`: what the
// main window's grid build advances at start-up. The windows are painted in `theme`'s colours.
void FormsLoad(config::Settings& settings, const ThemeState& theme, const std::string& formName,
               GroupProgress* splash = nullptr);

// The update window back in its first state, in the theme's colours: the three buttons side by side, the box
// ticked by `checkUpdate`, the download label and meter hidden, the news page blank.
void FillUpdateWindow(const UpdateWindowControls& w, std::int32_t back, std::int32_t fore, bool checkUpdate);

// The palette list's colours by its two options (also the search window's lists and box).
struct ListColours {
    std::int32_t back = 0, fore = 0;
};
ListColours PaletteListColours(int darkLstPal, int revLstPalCol, std::int32_t palColour,
                               std::int32_t dispBack);

// The two zone marks of a level meter as percent of full scale, and the order that reaches them through
// the meter's own clamps (a mid mark is held below the high mark the meter holds).
struct MeterMarks {
    int mid = 0, hi = 0;
    bool hiFirst = false;
};
MeterMarks MeterZoneMarks(double midPercent, double hiPercent, int maxLevel, int currentHi);

// The level-meter timer's interval from its speed: never below 10 ms; a speed that leaves no interval
// gives the default 40 ms.
int MeterTimerInterval(int vuSpeed);
// The global toggles as the fill leaves them: touch wins over auto repeat.
struct GlobalToggles {
    std::uint8_t touch = 0, autorepeat = 0;
};
GlobalToggles ResolveGlobalToggles(std::uint8_t touch, std::uint8_t autorepeat);

} // namespace sr::mainwindow
