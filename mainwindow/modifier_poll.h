#pragma once
// The modifier keys as the jingle actions see them: a poll every 80 ms keeps the Ctrl, Shift and Alt
// flags that the click dispatcher reads, shows the matching hint on the big display, shows the
// selection boxes on the eligible buttons while Ctrl alone is held, and drops a pending cut or copy
// when the held Ctrl/Shift combination changes. The same message line carries a short notice (a press
// held back) until a modifier's hint takes it. UI thread only.
#include <cstdint>
#include <string>

namespace sr::audio {
struct EngineShared;
struct EngineState;
struct SlotTable;
} // namespace sr::audio
namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config

namespace sr::mainwindow {

struct GridState;

struct ModifierState {
    std::int16_t PrevCtrlDown = 0, PrevShiftDown = 0;
    std::int16_t SelectorsShown = 0; // -1 while the selection boxes show
    // The tick of the pending cut or copy's source box, restored on the paste target; the boxes' hiding
    // clears it.
    std::uint8_t ClipSelected = 0;
    std::int64_t NoticeUntil = 0; // tick count at which the display's notice goes; 0 none shown
};

// `m` is the window's (the assembly's; a test's own); the selection boxes stay as they are while `run`
// says the main window is not ready.

// One poll (TimerKeyModifiers): sets the engine's modifier flags; the hint follows `grid`'s pending cut.
void TimerKeyModifiers_Timer(const config::Settings& s, GridState& grid, const config::RunState& run,
                             audio::EngineShared& engine, ModifierState& m);

// Shows `text` on the display's message line of `grid`'s window in place of the date and time for a few
// seconds; the notice's end keeps `grid`, `m` and `engine` (whose modifier flags it reads), which outlive it.
void ShowDisplayNotice(const GridState& grid, ModifierState& m, const audio::EngineState& engine,
                       const std::string& text);

// The selection boxes ckJingSel: shown on every live slot holding a usable jingle or a playlist,
// hidden with their ticks cleared, or all ticked while shown.
void ShowSelectors(const config::Settings& s, const GridState& grid, const config::RunState& run,
                   const audio::SlotTable& table, ModifierState& m);
void HideSelectors(const config::Settings& s, const GridState& grid, const config::RunState& run,
                   ModifierState& m);
void SelectAllJings(const config::Settings& s, const GridState& grid, const config::RunState& run,
                    const ModifierState& m);

} // namespace sr::mainwindow
