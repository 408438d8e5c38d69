/*
 * Turns key presses and releases of the main window into commands. frmMain_KeyDown first leaves
 * digits and arrows to a focused entry box or slider, then offers the key to GridFocusKey, and
 * sends what remains to functionKeys or otherKeys. The key code is passed by reference and set to
 * 0 to keep controls from acting on a key the window has claimed. Space goes through PlayJing on
 * press and, for some slots, on release too. Page keys are held back by LastPalKey until
 * TimerPgUpDnPalLst_Timer clears it.
 */
#include "mainwindow/key_table.h"

#include <QApplication>
#include <QWidget>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "mainwindow/exit_programs.h"
#include "mainwindow/grid_focus.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/press_road.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/window_actions.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_box.h"

namespace sr::mainwindow {
namespace {

// A digit or an arrow typed into a focused time-entry box goes to that box (its own rules step and wrap
// the number), an arrow to a focused slider moves it; every other key stays a shortcut of the window.
bool focusedControlKey(const GridState& grid, int code) {
    const bool arrow = code >= ui::vbKeyLeft && code <= ui::vbKeyDown;
    if (!arrow && !(code >= '0' && code <= '9'))
        return false;
    if (arrow && dynamic_cast<const ui::Slider*>(QApplication::focusWidget()))
        return true;
    const MainControls& c = GridControls(grid);
    for (auto* box : {c.DTMinute, c.DTSecond, c.DTDelay})
        if (box && box->editor()->hasFocus())
            return true;
    return false;
}

void showTab(config::Settings& settings, GridState& grid, int n) {
    auto* f = GridControls(grid).fraTab[std::size_t(n)];
    // ChangeTab is called only for a tab that is not showing, so a shortcut leaves the open tab as
    // it is.
    if (f && f->isHidden())
        ChangeTab(settings, grid, n);
}

void paletteKey(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                GridState& grid, const audio::EngineState& engine, GridTimers& timers, MainValues& values,
                int keyCode, bool forward) {
    if (auto* b = forward ? GridControls(grid).btDn : GridControls(grid).btUp)
        b->setFocus();
    if (settings.BringLstPal == 1)
        ChangeTab(settings, grid, 0);
    auto* l = GridControls(grid).lstPal;
    // The same key again does nothing until the timer clears LastPalKey, while the opposite key
    // gets through at once. The focus and tab changes above happen even for a key ignored here.
    if (keyCode == values.LastPalKey || !l || !l->isEnabled())
        return;
    timers.TimerPgUpDnPalLst.setEnabled(true);
    values.LastPalKey = keyCode;
    forward ? evBtDn(files, settings, theme, grid, values, engine, timers.TimerLoadPal)
            : evbtUp(files, settings, theme, grid, values, engine, timers.TimerLoadPal);
}

void functionKeys(config::Settings& s, GridState& grid, GridTimers& timers, MainValues& v, int keyCode,
                  bool altEvent) {
    if (keyCode == ui::vbKeyF1)
        WindowAction(grid, &WindowActions::ShowShortcutList);
    if (keyCode == ui::vbKeyF1 + 1)
        WindowAction(grid, &WindowActions::OpenSettings);
    if (keyCode == ui::vbKeyF1 + 2)
        WindowAction(grid,
                     grid.SearchBoxOpen != 0 ? &WindowActions::CloseSearchBox : &WindowActions::JingSearch);
    // F4 without Alt does nothing. With Alt the shutdown timer is stopped before the close, and
    // the return keeps the code below from running once the window was asked to close.
    if (keyCode == ui::vbKeyF1 + 3 && altEvent) {
        timers.TimerShutDown.setEnabled(false);
        if (QWidget* f = GridForm(grid))
            f->close(); // the close request and the unload run as for any close
        return;
    }
    // F5 to F8 open tabs 0 to 3: for F7 the code is vbKeyF1 + 6, which matches at n = 2.
    for (int n = 0; n < 4; ++n)
        if (keyCode == ui::vbKeyF1 + 4 + n)
            ChangeTab(s, grid, n);
    if (keyCode == ui::vbKeyF1 + 8) {
        if (!altEvent) {
            WindowAction(grid, &WindowActions::btMinimalView_Click);
        } else {
            // The flag, HotJinglesGap and ButtonGap change together and must stay in step: joined
            // goes with 60 and 0, apart with 0 and 120. The redraw follows once all three are set.
            if (s.JoinedJButtons == 1) {
                s.JoinedJButtons = 0;
                s.HotJinglesGap = 0;
                v.ButtonGap = 120;
            } else if (s.JoinedJButtons == 0) {
                s.JoinedJButtons = 1;
                s.HotJinglesGap = 60;
                v.ButtonGap = 0;
            }
            WindowAction(grid, &WindowActions::FormDraw, "");
        }
    }
    if (keyCode == ui::vbKeyF1 + 9) {
        // Steps 0, 1, 2 and back to 0; a stored value above 2 also returns to 0.
        s.HotJinglesPos = std::uint8_t(s.HotJinglesPos >= 2 ? 0 : s.HotJinglesPos + 1);
        WindowAction(grid, &WindowActions::showHotJinglesPos, int(s.HotJinglesPos));
        WindowAction(grid, &WindowActions::FormDraw, "init");
    }
    if (keyCode == ui::vbKeyF1 + 10)
        WindowAction(grid, &WindowActions::ChangeWindowMode);
}

void otherKeys(palette::PaletteFileState& files, config::Settings& settings, const config::RunState& run,
               const ThemeState& theme, GridState& grid, audio::EngineShared& engine,
               const ModifierState& modifiers, GridTimers& timers, MainValues& values, const GridMidi& midi,
               int keyCode) {
    GridLinks& g = gridLinks(grid);
    const audio::EngineState& state = engine.state;
    // Ctrl and Alt come from the engine's flags, which the modifier look keeps, and not from the
    // shift argument that gives functionKeys its Alt.
    const bool ctrlHeld = state.CtrlDown != 0, altHeld = state.AltDown != 0;
    switch (keyCode) {
    case ui::vbKeyDelete:
        return WindowAction(grid, &WindowActions::DeleteObj);
    case ui::vbKeyEscape:
        return evStop(settings, theme, grid, state, engine.slotTable.jingles);
    case ui::vbKeyPageUp:
        return paletteKey(files, settings, theme, grid, state, timers, values, keyCode, false);
    case ui::vbKeyPageDown:
        return paletteKey(files, settings, theme, grid, state, timers, values, keyCode, true);
    case ui::vbKeySpace:
        // A negative number means there is no last slot to play; the upper bound is checked in
        // PlayJing.
        if (state.LastPlayedJID >= 0)
            PlayJing(settings, theme, grid, engine, midi, state.LastPlayedJID);
        return;
    default:
        break;
    }
    // Any code outside A to Z gives 0 and ends in the default case; vbKeyA + 4 gives 'E'.
    const char letter =
        keyCode >= ui::vbKeyA && keyCode < ui::vbKeyA + 26 ? char('A' + keyCode - ui::vbKeyA) : 0;
    switch (letter) {
    case 'X':
        if (altHeld)
            WindowAction(grid, &WindowActions::ShowConsole);
        return;
    case 'R':
        return WindowAction(grid, &WindowActions::ckAutoRepTog);
    case 'T':
        return WindowAction(grid, &WindowActions::ckTouchTog);
    case 'M':
        return WindowAction(grid, &WindowActions::ckAutoMixTog);
    case 'E':
        // The comma runs its left side first, so the tab is in view before the command runs.
        // Several cases below use the same form.
        return showTab(settings, grid, 0), btNewTog(files, settings, grid, engine, values);
    case 'A':
        if (ctrlHeld)
            return SelectAllJings(settings, grid, run, modifiers);
        return showTab(settings, grid, 0), g.CkAssignTog();
    case 'S':
        return ChangeTab(settings, grid, 0), SavePal(files, settings, theme, grid, values, 0);
    case 'F':
        return showTab(settings, grid, 3), WindowAction(grid, &WindowActions::ckFXITog);
    case 'L':
        return showTab(settings, grid, 3), WindowAction(grid, &WindowActions::ckLoopITog);
    case 'N':
        return showTab(settings, grid, 1), g.CkTmAnnTog();
    // The modifiers choose the meaning: Alt alone runs the user script, no modifier opens tab 1
    // and toggles, Ctrl alone copies, and both together do nothing.
    case 'C':
        if (altHeld && !ctrlHeld)
            return void(RunUserScript(run));
        if (!altHeld && !ctrlHeld)
            return showTab(settings, grid, 1), g.b_tmAnJinTog();
        if (ctrlHeld && !altHeld)
            return WindowAction(grid, &WindowActions::CopyAllJings);
        return; // Ctrl+Alt+C
    default:
        return;
    }
}

} // namespace

WindowActions* GridActions(const GridState& grid) {
    return grid.actions;
}

void frmMain_KeyDown(palette::PaletteFileState& files, config::Settings& settings,
                     const config::RunState& run, const ThemeState& theme, GridState& grid,
                     audio::EngineShared& engine, const ModifierState& modifiers, GridTimers& timers,
                     MainValues& values, const GridMidi& midi, int& keyCode, int shift) {
    Trap(
        "frmMain.Form_KeyDown",
        [&] {
            // A copy, because keyCode is zeroed before the key is dispatched, while the handlers
            // still need the original value.
            const int code = keyCode;
            if (focusedControlKey(grid, code))
                return;
            keyCode = 0; // whatever the key, no control acts on it
            if (GridFocusKey(settings, theme, grid, engine, midi, code, shift))
                return;
            if (code >= ui::vbKeyF1 && code <= ui::vbKeyF1 + 10)
                functionKeys(settings, grid, timers, values, code, (shift & ui::vbAltMask) != 0);
            else
                otherKeys(files, settings, run, theme, grid, engine, modifiers, timers, values, midi, code);
        },
        [&] { keyCode = 0; });
}

void frmMain_KeyUp(config::Settings& settings, const ThemeState& theme, GridState& grid,
                   audio::EngineShared& engine, const GridMidi& midi, int& keyCode, int) {
    Trap(
        "frmMain.Form_KeyUp",
        [&] {
            // With PlayMod 2 the release sends the slot to PlayJing a second time, so press and
            // release of Space act as a pair. The range test stands before the array access, since
            // LastPlayedJID can be negative.
            if (keyCode == ui::vbKeySpace) {
                const int last = engine.state.LastPlayedJID;
                if (last >= 0 && last < audio::kSlotCount &&
                    engine.slotTable.jingles[std::size_t(last)].PlayMod == 2)
                    PlayJing(settings, theme, grid, engine, midi, last);
            }
            keyCode = 0;
        },
        [&] { keyCode = 0; });
}

void PlayJing(config::Settings& s, const ThemeState& theme, GridState& grid, audio::EngineShared& engine,
              const GridMidi& midi, int slot) {
    Trap("frmMain.PlayJing", [&] {
        if (s.InhibSpBar != 0 || slot < 0 || slot >= audio::kSlotCount)
            return;
        // Touch 0 presses the button on every call. Touch 1 presses only a slot that is not
        // playing, so a repeated key cannot press it again while it plays. Any other value presses
        // nothing.
        if (s.Touch == 0)
            btClic(pressRoad(s, theme, grid, engine, midi), slot);
        else if (s.Touch == 1 && engine.slotTable.jingles[std::size_t(slot)].playing() == 0)
            btClic(pressRoad(s, theme, grid, engine, midi), slot);
    });
}

// One tick per start: it lets paletteKey accept the same key again, then switches the timer off.
void TimerPgUpDnPalLst_Timer(ui::Timer& timer, MainValues& values) {
    values.LastPalKey = 0;
    timer.setEnabled(false);
}

} // namespace sr::mainwindow
