/*
 * Fills the palette list from the sections of palette.ini and turns a choice in it into a loaded
 * palette. A click, a jump to either end and a deletion open the palette at once through the
 * startup hook; previous and next only select an entry and restart a timer, whose tick loads the
 * slots one after another. Clicks, steps and jumps first let SettleUnsavedBeforeSwitch decide
 * whether the open palette may go. settings.PaletteIndex names the chosen palette, while
 * grid.LoadPalNext is the next slot to load, and setting it to 0 restarts a load in progress.
 */
#include "mainwindow/palette_list.h"

#include <algorithm>
#include <cmath>

#include "audio/engine_links.h"
#include "audio/slot_load.h"
#include "core/config/file_ops.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/palette_commands.h"
#include "mainwindow/status_glyph.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/theme_state.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "palette/palette_state.h"
#include "platform/ui/events.h"
#include "platform/ui/input_state.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_box.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_ops.h"

namespace sr::mainwindow {
namespace {

ui::ListBox* list(const GridState& g) {
    return GridControls(g).lstPal;
}

// The palette name on the display.
void setPaletteName(const GridState& g, const std::string& text) {
    // Changes the label only; callers set settings.PaletteIndex themselves where the choice
    // changes too.
    if (auto* l = GridControls(g).txtDisPal)
        l->setCaption(QString::fromStdString(text));
}

// palette.ini longer than 3 bytes with a "[" somewhere.
bool paletteFileHasSections(palette::PaletteFileState& files) {
    return config::fileLength(palette::paletteIni(files).FileName()) > 3 &&
           palette::PalFileTest(Handed(files.run));
}

void openPalette(const std::string& name) {
    startup::startupHooks().OpenFile(name);
}

// The state is read from the button's look: a colour other than the theme's, together with its
// language text or "d". While it holds, a step leaves the current tab and the armed tool alone.
bool pickerWaiting(const ThemeState& theme, const GridState& g) {
    auto* b = GridControls(g).b_tmAnJin;
    if (!b || b->BackColor() == theme.ThemeBackColor)
        return false;
    return b->Caption() == QString::fromStdString(LangText("mb_tmAnJin")) || b->Caption() == "d";
}

// Steps shared by next and previous; `forward` picks the direction.
void step(palette::PaletteFileState& files, config::Settings& s, const ThemeState& theme, GridState& grid,
          const MainValues& values, const audio::EngineState& engine, ui::Timer& loader, bool forward) {
    ui::ListBox* l = list(grid);
    // Stepping is off during MIDI learning, and there is nothing to step through without a list or
    // entries.
    if (engine.MIDILearn == 1 || !l || l->ListCount() == 0)
        return;
    // Asked before anything is changed, so a refusal leaves selection, search and tab as they
    // were.
    if (!SettleUnsavedBeforeSwitch(files, s, theme, grid, values))
        return;
    // With no unsaved edits the question above cleared nothing, so pending cuts are dropped here.
    // Holding Ctrl, Shift or Alt keeps them pending across the step.
    if (engine.CtrlDown == 0 && engine.ShiftDown == 0 && engine.AltDown == 0)
        clearPendingRemovals(files);
    // Closes an open name box; the name typed so far is dropped.
    NotSavePal(s, theme, grid);
    if (s.BringLstPal == 1 && !pickerWaiting(theme, grid))
        ChangeTab(s, grid, 0);
    grid.SearchBoxOpen = 0;
    gridLinks(grid).hideSearchWindow();
    grid.edits.LastCtrlName = forward ? "evBtDn" : "evbtUp";
    // A disabled list still gets the closings above, but its selection does not move and no load
    // starts.
    if (!l->isEnabled())
        return;
    gridLinks(grid).ResetOption();
    if (!pickerWaiting(theme, grid))
        grid.ToolArmed = 0;
    const int n = l->ListCount();
    const int at = l->ListIndex();
    // At an end the step wraps only with LoopLstPal: of 5 entries, forward from 4 goes to 0, or
    // stays at 4 with looping off. With nothing selected (-1) neither branch applies, and the
    // check after them picks the first entry.
    if (forward) {
        if (at == n - 1 && s.LoopLstPal == 1)
            l->setListIndex(0);
        else if (at >= 0 && at < n - 1)
            l->setListIndex(at + 1);
        if (l->ListIndex() < 0)
            l->setListIndex(0);
    } else {
        if (at == 0 && s.LoopLstPal == 1)
            l->setListIndex(n - 1);
        else if (at > 0)
            l->setListIndex(at - 1);
        // Nothing was selected, so stepping back begins at the last entry.
        if (l->ListIndex() < 0)
            l->setListIndex(n - 1);
    }
    // The settings and the display name the new palette now, though the buttons keep the old one
    // until the loader's tick.
    s.PaletteIndex = l->Text().toStdString();
    setPaletteName(grid, s.PaletteIndex);
    if (s.CenterLstPal == 1)
        CentreList(grid);
    // Also reaches a load already under way: its loop reads this number on each pass and starts
    // again at slot 0.
    grid.LoadPalNext = 0;
    loader.setEnabled(false);
    loader.setEnabled(true); // the count starts afresh: quick steps load only the last palette reached
}

void jumpTo(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
            GridState& grid, const MainValues& values, bool last) {
    ui::ListBox* l = list(grid);
    // The order of the tests matters: the user is asked only when there is an entry to jump to,
    // and a refusal leaves the selection alone.
    if (!l || l->ListCount() == 0 || !SettleUnsavedBeforeSwitch(files, settings, theme, grid, values))
        return;
    l->setListIndex(last ? l->ListCount() - 1 : 0);
    settings.PaletteIndex = l->Text().toStdString();
    // Opened at once and not through the loader timer, since a jump has only one target.
    openPalette(settings.PaletteIndex);
}

} // namespace

void clearPendingRemovals(palette::PaletteFileState& files) {
    // Both lists describe the same pending removals, so they are emptied together.
    files.lstSection.clear();
    files.lstJID.clear();
}

// Rebuilds the list from the file. The old selection is lost with the entries, so callers choose
// an entry afterwards.
void lstPalRefresh(palette::PaletteFileState& files, GridState& grid) {
    Trap(
        "frmMain.lstPalRefresh",
        [&] {
            ui::ListBox* l = list(grid);
            // Painting is held back while the list is emptied and refilled. The second function
            // given to Trap releases it when the rebuild fails; otherwise the window would stay
            // frozen.
            if (l)
                ui::LockWindowUpdate(l);
            grid.edits.SearchRunning = 0;
            if (l)
                l->Clear();
            if (paletteFileHasSections(files)) {
                cImpulse& ini = palette::paletteIni(files);
                ini.LoadSectionNames();
                if (l) {
                    QStringList names;
                    names.reserve(ini.SectionCount());
                    // Section numbers run from 1 to SectionCount, unlike the list's entries, which
                    // start at 0.
                    for (int i = 1; i <= ini.SectionCount(); ++i)
                        names.push_back(QString::fromStdString(ini.SectionName(i)));
                    l->AddItems(names);
                }
            } else {
                // No palette is left in the file, so the display and the slots below kHotSlotBase
                // are emptied as well.
                setPaletteName(grid, "");
                audio::EngineShared& engine = Handed(files.engine);
                for (int i = 0; i < audio::kHotSlotBase; ++i) {
                    audio::openNames(Handed(files.run), engine, std::int16_t(i), "", 0);
                    audio::openStreams(engine, std::int16_t(i));
                }
            }
            if (l)
                ui::LockWindowUpdate(nullptr);
            gridLinks(grid).HideSelectors();
        },
        [&] { ui::LockWindowUpdate(nullptr); });
}

// Only selects and shows the name; nothing is loaded. The name must match exactly, letter case
// included. Without a match the selection is removed, but the display still shows the name.
void SelectPalette(const GridState& grid, const std::string& palette) {
    ui::ListBox* l = list(grid);
    setPaletteName(grid, palette);
    if (!l)
        return;
    for (int i = 0; i < l->ListCount(); ++i)
        if (l->List(i).toStdString() == palette) {
            l->setListIndex(i);
            return;
        }
    l->setListIndex(-1);
}

void lstPal_MouseDown(const config::Settings& settings, GridState& grid, const GridMidi& midi, int button) {
    grid.edits.LastCtrlName = "lstPal";
    Trap("frmMain.lstPal_MouseDown", [&] {
        if (button == 2 && MidiMenuOffered(midi, settings))
            gridLinks(grid).midiControlMenu("lstPal");
    });
}

void lstPal_MouseUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, int button) {
    Trap("frmMain.lstPal_MouseUp", [&] {
        ui::ListBox* l = list(grid);
        // An empty text means no entry is selected, so there is nothing to open.
        if (button == 2 || !l || l->Text().isEmpty())
            return;
        GridState& g = grid;
        GridEdits& edits = grid.edits;
        g.FindJinglesBlinks = 0;
        edits.LastCtrlName = "lstpal";
        // The list already stands on the clicked entry here, while PaletteIndex still names the
        // open palette; that is what allows the selection to be put back.
        if (!SettleUnsavedBeforeSwitch(files, settings, theme, grid, values)) {
            SelectPalette(grid, settings.PaletteIndex); // the open palette stays, and so does its entry
            return;
        }
        files.PaletteChanged = 0;
        if (auto* m = GridControls(grid).lblDispMessage)
            m->setVisible(false);
        edits.SearchRunning = 0;
        // Called without asking whether naming mode is on, since showing and hiding the controls
        // again does no harm.
        LeaveNamingMode(settings, theme, grid);

        const std::string name = l->Text().toStdString();
        setPaletteName(grid, name);
        ErrDisp("hide");
        settings.PaletteIndex = name;
        // The loader's position goes back to the first slot along with the new name.
        g.LoadPalNext = 0;
        if (auto* fx = GridControls(grid).ckFXI) {
            fx->setBackColor(theme.ThemeBackColor);
            fx->setForeColor(theme.ThemeForeColor);
            fx->setVisible(true);
        }
        edits.EditJingle = 99;
        if (auto* t = GridControls(grid).txtSave)
            t->setText(QString::fromStdString(name));
        // Comes last, when settings, display and name box agree on the new palette.
        openPalette(name);
    });
}

void lstPal_KeyDown(GridState& grid, int& keyCode) {
    grid.edits.SearchRunning = 0;
    // A zeroed key code swallows the key, so these three never reach the list; the arrow keys and
    // others do.
    if (keyCode == 46 || keyCode == 33 || keyCode == 34) // Delete, PgUp, PgDn
        keyCode = 0;
}

void lstpaldel(palette::PaletteFileState& files, config::Settings& settings, GridState& grid) {
    Trap("frmMain.lstpaldel", [&] {
        GridEdits& edits = grid.edits;
        edits.SearchRunning = 0;
        ui::ListBox* l = list(grid);
        if (!l || l->ListCount() == 0)
            return;
        const int selected = l->ListIndex();
        // After a press on a jingle button the deletion is not meant for the palette, so it ends
        // before the question.
        if (edits.LastCtrlName.find("b_Jingle") != std::string::npos)
            return;
        const QString prompt = QString::fromStdString(LangText("mMsdp")) + "\r\n" + l->Text();
        if (ui::MsgBox(prompt, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, "Stingrack",
                       GridForm(grid)) != ui::vbYes)
            return;
        // The section goes before the refresh, which reads the names from the file again.
        palette::paletteIni(files).DeleteSection(l->Text().toStdString());
        lstPalRefresh(files, grid);
        // Selects the entry above the deleted one: index 4 of 5 leaves 4 entries and gives min(3,
        // 3) = 3. The first is replaced by the new first, and with none selected before, none is
        // selected now.
        if (l->ListCount() == 0)
            l->setListIndex(-1);
        else if (selected == 0)
            l->setListIndex(0);
        else if (selected > 0)
            l->setListIndex(std::min(selected - 1, l->ListCount() - 1));
        l->setFocus();
        // Taken from the list after the new choice, so an emptied list leaves no palette name
        // behind.
        settings.PaletteIndex = l->Text().toStdString();
        if (l->ListCount() > 0)
            openPalette(settings.PaletteIndex);
    });
}

// Gives the first visible row that puts `selected` in the middle. Height 3000 and item 300 make 10
// rows; entry 12 gives 12 - (5 - 0.1) = 7.1, so row 7 is on top.
int CentredTopIndex(int selected, double listHeight, double itemHeight) {
    if (itemHeight <= 0)
        return 0;
    const double rows = std::nearbyint(listHeight / itemHeight);
    // The 0.1 avoids ties: with 9 rows, entries 12 and 13 would give 7.5 and 8.5, which both round
    // to the even 8. With it they give 7.6 and 8.6, hence 8 and 9. Near the start the result is
    // negative, as for entry 2 of 10 rows with -2.9, and becomes 0.
    const int top = int(std::nearbyint(selected - (rows / 2 - 0.1)));
    return top < 0 ? 0 : top;
}

void CentreList(const GridState& grid) {
    ui::ListBox* l = list(grid);
    if (!l || l->ListIndex() < 0)
        return;
    // The row height comes in pixels and is turned into twips to match Height(), because
    // CentredTopIndex divides one by the other.
    const double item = std::nearbyint(l->itemHeightPixels() * ui::TwipsPerPixel());
    l->setTopIndex(CentredTopIndex(l->ListIndex(), l->Height(), item));
}

void evBtDn(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
            GridState& grid, const MainValues& values, const audio::EngineState& engine, ui::Timer& loader) {
    Trap("frmMain.evBtDn", [&] { step(files, settings, theme, grid, values, engine, loader, true); });
}

void evbtUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
            GridState& grid, const MainValues& values, const audio::EngineState& engine, ui::Timer& loader) {
    Trap("frmMain.evbtUp", [&] { step(files, settings, theme, grid, values, engine, loader, false); });
}

// The previous/next buttons: a press (any button but the right one) lights the controller's LEDs and
// steps at once, holding 500 ms jumps to the first or last palette; every release sends the idle LEDs. A
// right press offers MIDI learning for the button while MIDI input is up.
void paletteButtonDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                       GridState& grid, const MainValues& values, audio::EngineShared& engine,
                       GridTimers& timers, const GridMidi& m, bool forward, int button) {
    Trap(forward ? "frmMain.btDn_MouseDown" : "frmMain.btUp_MouseDown", [&] {
        // Leaves before any LED message, hold timer or step, so a right press never changes the
        // palette.
        if (button == ui::vbRightButton) {
            if (MidiMenuOffered(m, settings)) {
                const char* tag = forward ? "btDn" : "btUp";
                grid.edits.LastCtrlName = tag;
                gridLinks(grid).midiControlMenu(tag);
            }
            return;
        }
        audio::EngineLinks& links = Installed(engine.links);
        // Two outputs are served, each with its own message and handle: the one set up in the
        // engine state and the fixed one.
        SendMidi(links, forward ? m.OutPaletteDownPressed : m.OutPaletteUpPressed,
                 engine.state.MidiOutHandle);
        SendMidi(links, forward ? m.MIDIOutFixedPaletteDownOn : m.MIDIOutFixedPaletteUpOn,
                 m.MidiOutFixedHandle);
        // Checked only after the LED messages, so the controller shows the press even when the
        // list cannot step.
        ui::ListBox* l = list(grid);
        if (!l || !l->isEnabled())
            return;
        (forward ? timers.Timerlstpalbot : timers.Timerlstpaltop).setEnabled(true);
        // Steps right away, with the hold timer already running: a long press therefore moves one
        // entry first and jumps to the end afterwards.
        forward ? evBtDn(files, settings, theme, grid, values, engine.state, timers.TimerLoadPal)
                : evbtUp(files, settings, theme, grid, values, engine.state, timers.TimerLoadPal);
    });
}

// Stopping the hold timer here is what keeps a short press from jumping. After a long one the
// timer has already switched itself off, and stopping it again changes nothing.
void paletteButtonUp(audio::EngineShared& engine, GridTimers& timers, const GridMidi& m, bool forward) {
    Trap(forward ? "frmMain.btDn_MouseUp" : "frmMain.btUp_MouseUp", [&] {
        audio::EngineLinks& links = Installed(engine.links);
        SendMidi(links, forward ? m.OutPaletteDownIdle : m.OutPaletteUpIdle, engine.state.MidiOutHandle);
        SendMidi(links, forward ? m.MIDIOutFixedPaletteDownOff : m.MIDIOutFixedPaletteUpOff,
                 m.MidiOutFixedHandle);
        (forward ? timers.Timerlstpalbot : timers.Timerlstpaltop).setEnabled(false);
    });
}

void btDn_MouseDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, audio::EngineShared& engine,
                    GridTimers& timers, const GridMidi& midi, int button) {
    paletteButtonDown(files, settings, theme, grid, values, engine, timers, midi, true, button);
}
void btUp_MouseDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, audio::EngineShared& engine,
                    GridTimers& timers, const GridMidi& midi, int button) {
    paletteButtonDown(files, settings, theme, grid, values, engine, timers, midi, false, button);
}
void btDn_MouseUp(audio::EngineShared& engine, GridTimers& timers, const GridMidi& midi, int) {
    paletteButtonUp(engine, timers, midi, true);
}
void btUp_MouseUp(audio::EngineShared& engine, GridTimers& timers, const GridMidi& midi, int) {
    paletteButtonUp(engine, timers, midi, false);
}

void TimerLoadPal_Timer(palette::PaletteFileState& files, GridState& grid, ui::Timer& loader,
                        const config::Settings& s) {
    Trap("frmMain.TimerLoadPal_Timer", [&] {
        // Switched off first, so the events handled below cannot bring another tick unless a new
        // step starts the timer again.
        loader.setEnabled(false);
        if (s.PaletteIndex.empty())
            return;
        auto* icon = GridControls(grid).lblErr;
        if (icon) {
            // The glyph "h" stands in the status icon while slots load; the end of this function
            // looks for it.
            SetStatusGlyph(*icon, QStringLiteral("h"));
            icon->setVisible(true);
        }
        gridLinks(grid).HideSelectors();
        if (s.MinimalView == 1)
            for (int k = 0; k < 2; ++k)
                if (auto* m = GridControls(grid).lblPlayMode[std::size_t(k)])
                    m->setVisible(true);
        // Lets the icon be drawn before loading starts. Waiting clicks and steps run here too, so
        // LoadPalNext and PaletteIndex may differ afterwards.
        ui::DoEvents();
        GridState& g = grid;
        // A position beyond MaxJID means the load is already complete.
        if (g.LoadPalNext <= int(s.MaxJID)) {
            // From here the buttons hold this palette: a cut, a paste or a save now names it.
            if (g.LoadPalNext == 0) {
                files.displayPaletteName = s.PaletteIndex;
                files.OpenedPalette = s.PaletteIndex;
            }
            ui::DoEvents();
            // The number of slots still to load: with MaxJID 59, a fresh start makes 60 passes and
            // a load resumed at slot 50 makes 10. It limits the passes even if a step sets the
            // position back meanwhile.
            const int steps = int(s.MaxJID) - g.LoadPalNext + 1;
            for (int k = 0; k < steps; ++k) {
                const int slot = g.LoadPalNext; // read afresh: a new step may have restarted the loader
                // A number outside the table loads nothing but is still counted, so the position
                // gets past MaxJID and the load can end.
                if (slot >= 0 && slot < audio::kHotSlotBase) {
                    audio::openNames(Handed(files.run), Handed(files.engine), std::int16_t(slot),
                                     s.PaletteIndex, 0);
                    audio::openStreams(Handed(files.engine), std::int16_t(slot));
                }
                ++g.LoadPalNext;
                // Keeps the window responsive between slots and lets a further step take effect in
                // the middle of a load.
                ui::DoEvents();
            }
        }
        icon = GridControls(grid).lblErr;
        // Cleared only if it is still the loading glyph, as another status may have replaced it
        // during the events, and only once the last slot is done.
        if (icon && icon->Caption() == "h" && g.LoadPalNext > int(s.MaxJID))
            SetStatusGlyph(*icon, QString());
    });
}

void Timerlstpaltop_Timer(palette::PaletteFileState& files, ui::Timer& hold, config::Settings& settings,
                          const ThemeState& theme, GridState& grid, const MainValues& values) {
    // Stopped before the jump: the question about unsaved edits can keep jumpTo waiting, and a
    // running timer would tick again behind it.
    hold.setEnabled(false);
    jumpTo(files, settings, theme, grid, values, false);
}

void Timerlstpalbot_Timer(palette::PaletteFileState& files, ui::Timer& hold, config::Settings& settings,
                          const ThemeState& theme, GridState& grid, const MainValues& values) {
    // Same order as for the top button: one hold gives one jump, here to the last entry.
    hold.setEnabled(false);
    jumpTo(files, settings, theme, grid, values, true);
}

} // namespace sr::mainwindow
