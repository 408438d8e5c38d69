/*
 * Gives the main window its ways out to the editing, effects, live, MIDI, settings and update
 * code. BindMainWindowLinks makes one adapter per group of calls and stores its address in the
 * grid state, the theme or the main values. A key, a palette button or a theme change then calls
 * through that pointer, and the adapter adds the state that the target function takes. The
 * adapters refer to shared state instead of owning it, so that state and the adapters must live as
 * long as the main window can call them, and the binding must come before the first such call.
 */
#include "app/main_window_wiring.h"

#include "app/assembly.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/editing_wiring.h"
#include "app/main_window_views.h"
#include "app/midi_learn_wiring.h"
#include "app/online_wiring.h"
#include "app/program_state.h"
#include "app/settings_fill_context.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/startup/console_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/window_utils.h"
#include "editing/assign.h"
#include "editing/clip.h"
#include "editing/colour_picker.h"
#include "editing/edit_context.h"
#include "editing/jingle_menu.h"
#include "editing/playlists.h"
#include "editing/relocate.h"
#include "editing/removal.h"
#include "editing/rename.h"
#include "editing/search_window.h"
#include "editing/setters.h"
#include "editing/toggles.h"
#include "editing/tools.h"
#include "effects/frm_fx.h"
#include "live/live_source.h"
#include "live/time_announce.h"
#include "live/time_entry.h"
#include "mainwindow/delete_key.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/main_values.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/size_grips.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "mainwindow/window_modes.h"
#include "mainwindow/window_state.h"
#include "midi/midi_devices.h"
#include "midi/midi_supervision.h"
#include "online/services/update_window.h"
#include "peakbar/glowbar.h"
#include "platform/os/clipboard.h"
#include "platform/ui/window_ops.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/frm_shortcuts.h"

namespace sr::app {
namespace {

// Turns the grid's short calls, often just a slot number, into full calls with the edit context,
// settings and subsystem state. Targets with the same name as a method are written with their
// namespace, because the unqualified name would find the method itself.
class ProgramGridLinks final : public mainwindow::GridLinks {
public:
    // Everything but `midi` is kept by reference, so the arguments must outlive this object. The
    // MIDI context is copied, so the caller's own context variable may go out of scope.
    ProgramGridLinks(const midi::MidiContext& midi, editing::Clip& clip, live::TimeAnnounceState& announce,
                     live::LiveSourceState& liveSource, editing::MenuLinks& menu,
                     editing::PlaylistState& playlists, const mainwindow::MonitorTable& monitors,
                     settings::DialogState& settingsDialog, const editing::EditContext& edit,
                     const effects::FxContext& effects, mainwindow::ModifierState& modifiers,
                     const mainwindow::GridState& grid, config::Settings& settings)
        : m_midi(midi), m_clip(clip), m_announce(announce), m_liveSource(liveSource), m_menu(menu),
          m_playlists(playlists), m_monitors(monitors), m_settingsDialog(settingsDialog), m_edit(edit),
          m_effects(effects), m_modifiers(modifiers), m_grid(grid), m_settings(settings) {}
    void clAssign(int slot) override { editing::clAssign(m_edit, m_settings, slot); }
    void clLoopSet(int slot) override { editing::clLoopSet(m_edit, m_settings, slot); }
    void clSeqSet(int slot) override { editing::clSeqSet(m_edit, m_settings, slot); }
    void clAutoRepSet(int slot) override { editing::clAutoRepSet(m_edit, m_settings, slot); }
    void clTouchSet(int slot) override { editing::clTouchSet(m_edit, m_settings, slot); }
    void clPlayStopSet(int slot) override { editing::clPlayStopSet(m_edit, m_settings, slot); }
    void clNoStopSet(int slot) override { editing::clNoStopSet(m_edit, m_settings, slot); }
    void preclColorSet(int slot) override { editing::preclColorSet(m_edit, m_settings, slot); }
    void clFXSet(int slot) override { effects::clFXSet(m_effects, m_settings, slot); }
    void clReloc(int slot) override { editing::clReloc(m_edit, m_settings, slot); }
    void clRename(int slot) override { editing::clRename(m_edit, m_settings, slot); }
    // Works on the clip as well as the edit context: the clip is shared state, so what one call
    // leaves there is still there for the next.
    void clMove(int slot, const std::string& mode) override { editing::clMove(m_edit, m_clip, slot, mode); }
    void DelJing(int slot, bool deleteFile) override {
        editing::DelJing(m_edit, m_settings, slot, deleteFile);
    }
    void openContextMenu(int slot, bool fromKeyboard) override {
        editing::OpenJingleMenu(m_edit, m_menu, m_settings, m_playlists, slot, fromKeyboard);
    }
    void midiControlMenu(const std::string& tag) override {
        // Passes the MIDI tables along because the menu's check mark is worked out from them when
        // the menu opens.
        OpenMidiControlMenu(m_edit, m_settings, m_midi.tables, tag);
    }
    void ResetOption() override { editing::ResetOption(m_edit, m_settings); }
    void CkAssignTog() override { editing::CkAssignTog(m_edit, m_settings); }
    void HideSelectors() override { mainwindow::HideSelectors(m_settings, m_grid, m_edit.run, m_modifiers); }
    void ResetJingles(int all) override { editing::ResetJingles(m_edit, m_settings, all); }
    // The slot is looked up in the palette that PaletteIndex names at this moment, so the same
    // slot number can give another answer after a palette change.
    bool isLocked(int slot) override { return editing::IsLocked(m_playlists, m_settings.PaletteIndex, slot); }

    void clTmAn(int slot, bool paint) override { live::clTmAn(m_announce, slot, paint); }
    void CkTmAnnTog() override { live::CkTmAnnTog(m_announce); }
    void b_tmAnJinTog() override { live::b_tmAnJinTog(m_announce); }
    void TmAnnFormat() override { live::TmAnnFormat(m_announce); }
    void StopPlayStream(bool keepError) override {
        live::StopPlayStream(m_liveSource, m_settings, keepError);
    }
    bool timeAnnounceOn() override {
        // The answer is read from the ckTmAnn control through the theme, not from a separate flag,
        // so it needs the grid's controls to exist.
        return mainwindow::ToggleOn(m_announce.context.theme, mainwindow::GridControls(m_grid).ckTmAnn);
    }
    bool liveSourceOn() override { return m_grid.LiveStreamOn != 0; }

    void settingsOK() override {
        // With no settings dialog loaded there is nothing to confirm, and the call does nothing.
        if (settings::SettLoaded())
            settings::Sett().btOK_Click();
    }
    // Tests the flag in the dialog state, which is a different question from SettLoaded:
    // settingsOK asks whether the form exists, this asks whether it is marked as open. Whatever
    // opens or closes the dialog has to keep the flag in step.
    bool settingsOpen() override { return m_settingsDialog.SettingsOpen != 0; }
    // Clears the flag alone; the window itself is not touched here.
    void markSettingsClosed() override { m_settingsDialog.SettingsOpen = 0; }
    void hideMinimalViewEditor() override { mainwindow::HideMinViewEditor(); }
    void hideSearchWindow() override { editing::HideSearchWindow(); }
    // Results go to two places: the run state inside the edit context and the settings. The
    // `app::` is needed because the plain name would find this method, which takes no arguments.
    void GetWindowPos() override { app::GetWindowPos(m_grid, m_monitors, m_edit.run, m_settings); }

    void CloseMidiInDevice() override {
        // Both timers are switched off before the input is closed, so neither keeps ticking on a
        // closed device. Keep this order.
        midi::TimerMIDI().setEnabled(false);
        midi::TimerMIDIDevices().setEnabled(false);
        midi::CloseMidiInDevice(m_midi.control.ports);
    }
    void CloseMidiOutDevice(std::int32_t port) override {
        // The caller gives a handle value, and the stored handle equal to it is the one closed.
        // With MidiOutHandle 5 and MidiOutFixedHandle 7, port 7 closes the fixed output and port 9
        // closes nothing. Zero means no device and is ignored, which also keeps it from matching a
        // stored handle that is zero. If both handles were equal, the first branch alone would
        // run.
        auto& p = m_midi.control.ports;
        if (port != 0 && port == p.MidiOutHandle)
            midi::CloseMidiOutDevice(m_midi, p.MidiOutHandle);
        else if (port != 0 && port == p.MidiOutFixedHandle)
            midi::CloseMidiOutDevice(m_midi, p.MidiOutFixedHandle);
    }

    void setClipboardText(const std::string& text) override { sr::os::SetClipboardText(text); }

private:
    // A copy, unlike the members below: replacing the context elsewhere would not reach this one.
    midi::MidiContext m_midi;
    editing::Clip& m_clip;
    live::TimeAnnounceState& m_announce;
    live::LiveSourceState& m_liveSource;
    editing::MenuLinks& m_menu;
    editing::PlaylistState& m_playlists;
    const mainwindow::MonitorTable& m_monitors;
    settings::DialogState& m_settingsDialog;
    const editing::EditContext& m_edit;
    const effects::FxContext& m_effects;
    mainwindow::ModifierState& m_modifiers;
    // The same grid state whose `links` pointer leads back to this object. It is const here, so
    // changes to the grid go through the functions called, by way of other references.
    const mainwindow::GridState& m_grid;
    config::Settings& m_settings;
};

// The counterpart of ProgramGridLinks for actions on the window as a whole. Its methods are also
// thin, and differ mainly in whether their state comes from the edit context or from the settings
// dialog's state.
class ProgramWindowActions final : public mainwindow::WindowActions {
public:
    ProgramWindowActions(editing::ToggleLinks& toggles, settings::DialogState& settingsDialog,
                         const editing::EditContext& edit, mainwindow::DisplayState& display,
                         mainwindow::GridTimers& timers, config::Settings& settings)
        : m_toggles(toggles), m_settingsDialog(settingsDialog), m_edit(edit), m_display(display),
          m_timers(timers), m_settings(settings) {}
    void ShowShortcutList() override {
        // Settings, run state and the main window are taken from the dialog state here, not from
        // this object's own members, so the dialog state must have been given them before the list
        // is shown.
        settings::ShowShortcutList(Handed(m_settingsDialog.settings), Handed(m_settingsDialog.run),
                                   Handed(m_settingsDialog.startup).mainWindow());
    }
    void OpenSettings() override { settings::OpenSettings(m_settingsDialog); }
    void JingSearch() override { editing::JingSearch(m_edit, m_settings); }
    void CloseSearchBox() override { editing::CloseSearchBox(m_edit.grid); }
    // Passes the dialog state and makes no SettLoaded check, unlike settingsOK, so the click is
    // carried out whether or not the dialog was loaded before.
    void btMinimalView_Click() override { settings::Sett(m_settingsDialog).btMinimalView_Click(); }
    void showHotJinglesPos(int index) override { settings::showHotJinglesPos(index); }
    void FormDraw(const std::string& drawType) override {
        // Drawing is requested from the startup object that the dialog state refers to; `drawType`
        // is passed through unchanged.
        Handed(m_settingsDialog.startup).FormDraw(drawType);
    }
    void ChangeWindowMode() override { mainwindow::ChangeWindowMode(m_settings, m_edit.grid); }
    void setFullScreenBox(int value) override { settings::setFullScreenBox(value); }
    void DeleteObj() override { mainwindow::DeleteObj(m_edit.paletteFiles, m_settings, m_edit.grid); }
    void ShowConsole() override { startup::ShowConsole(&mainwindow::MainForm()); }
    // This toggle and the next two also take the toggle links, which the FX and loop toggles below
    // do without.
    void ckAutoRepTog() override { editing::ckAutoRepTog(m_edit, m_toggles, m_settings); }
    void ckTouchTog() override { editing::ckTouchTog(m_edit, m_toggles, m_settings); }
    void ckAutoMixTog() override { editing::ckAutoMixTog(m_edit, m_toggles, m_settings); }
    void ckFXITog() override { editing::ckFXITog(m_edit, m_settings); }
    void ckLoopITog() override { editing::ckLoopITog(m_edit, m_settings); }
    void CopyAllJings() override { editing::CopyAllJings(m_edit, m_settings); }
    void ErrClick() override {
        // Needs nearly the whole window state. The display state and the grid timers are held by
        // this class for this one call.
        mainwindow::ErrClick(m_edit.paletteFiles, m_settings, m_edit.run, m_edit.theme, m_edit.grid,
                             m_edit.mainValues, m_display, m_timers);
    }

private:
    editing::ToggleLinks& m_toggles;
    settings::DialogState& m_settingsDialog;
    const editing::EditContext& m_edit;
    mainwindow::DisplayState& m_display;
    mainwindow::GridTimers& m_timers;
    config::Settings& m_settings;
};

// The windows that follow the theme and the form filling: each comes with its own window.
class ProgramThemedWindows final : public mainwindow::ThemedWindows {
public:
    explicit ProgramThemedWindows(online::UpdateNewsLinks& updateLinks) : m_updateLinks(updateLinks) {}
    // Builds a new set of control pointers at each call, so the caller gets those of the window as
    // it is now. The controls still belong to the window.
    mainwindow::SearchWindowControls searchWindow() override {
        auto& w = editing::SearchWindow();
        // The values are matched to the fields by position, so their order must follow the
        // declaration of SearchWindowControls. The last, empty pair of braces leaves the key array
        // blank until the copy below fills it.
        mainwindow::SearchWindowControls c{
            &w,        w.txtJSearch, w.lstPalRes, w.lstJingRes, w.btKbRestore, w.btKbUpPal, w.btKbDnPal,
            w.btKbEsc, w.btKbSp,     w.btKbBack,  w.btKbUp,     w.btKbGo,      w.btKbDn,    {}};
        // std::copy does not check the target's size: `c.btKb` must have room for as many keys as
        // the window has.
        std::copy(w.btKb.begin(), w.btKb.end(), c.btKb.begin());
        return c;
    }
    mainwindow::ShortcutListControls shortcutList() override {
        auto& w = settings::Shortcuts();
        return {&w, w.btOK, w.picIntContainer};
    }
    mainwindow::UpdateWindowControls updateWindow() override {
        // The update window is reached through its links, which is why this class holds them while
        // the other two windows need nothing.
        auto& w = online::UpdateNews(m_updateLinks);
        return {&w,        w.btOK,          w.btDownload, w.btCancel, w.lblDownload,
                w.DLmeter, w.ckCheckUpdate, w.WebBrowser1};
    }

private:
    online::UpdateNewsLinks& m_updateLinks;
};

// One object behind two interfaces, the form filling's and the layout's, so both work on the same
// dialog state and the same cached view.
class ProgramSettingsDialog final : public mainwindow::SettingsDialogLink,
                                    public mainwindow::SettingsDialogLayout {
public:
    ProgramSettingsDialog(settings::DialogState& state, const language::LanguageValues& languages)
        : m_state(state), m_languages(languages) {}
    // A fresh view each time: the dialog may have been unloaded and loaded again.
    mainwindow::SettingsDialogControls* controls() override {
        settings::frmSett& dialog = settings::Sett(m_state);
        // The assignment destroys the previous view, so a pointer from an earlier call to
        // controls() is dead once this runs. Callers should ask again instead of keeping it.
        m_view = std::make_unique<mainwindow::FormSettingsControls>(dialog, dialog);
        return m_view.get();
    }
    mainwindow::SettingsFillContext context() override {
        // The context is put together from the dialog state at each call, so a filling works with
        // the state objects attached at that time.
        return SettingsFillContextNow(Handed(m_state.settings), Handed(m_state.run),
                                      Handed(m_state.mainValues), m_languages);
    }
    std::optional<double> fileSize(const std::string& path) override { return ReadableFileSize(path); }
    void setProcessPriority(std::int32_t priorityClass) override { SetProcessPriority(priorityClass); }

    void showMeterPosition(const std::string& glyph) override {
        settings::ShowMeterPosition(settings::Sett(m_state), glyph);
    }
    void enablePeakOption(bool enabled) override {
        settings::EnableMeterPeakOption(settings::Sett(m_state), enabled);
    }
    void hideMeterOptions() override { settings::HideMeterOptions(settings::Sett(m_state)); }
    void endGridWait() override {
        // Ending the wait matters to a loaded dialog alone, so this checks first, where the three
        // methods above go straight to the dialog.
        if (settings::SettLoaded())
            settings::Sett().EndGridWait();
    }

private:
    settings::DialogState& m_state;
    const language::LanguageValues& m_languages;
    // Owns the view that controls() returns; empty until the first call.
    std::unique_ptr<mainwindow::FormSettingsControls> m_view;
};

// Holds no state. The bool from the platform layer goes back to the window frame unchanged, so the
// caller decides what to do when a move or resize did not start.
class ProgramFrameLoops final : public mainwindow::FrameLoops {
public:
    bool startMove(QWidget* window) override { return ui::startWindowMove(window); }
    bool startResize(QWidget* window, Qt::Edges edges) override {
        return ui::startWindowResize(window, edges);
    }
};

} // namespace

void BindMainWindowLinks(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce) {
    mainwindow::GridState& grid = ProgramGrid(parts);
    // The local goes away at the end of this function, but its `modifiers` and `display` are
    // references to the lasting state. That is why the adapters may keep them, and why they bind
    // to non-const parameters although the local is const.
    const mainwindow::MainWindowState window = ProgramWindowState(parts);
    // The grid is handed to the object whose address it then stores, so the two refer to each
    // other and have to stay alive together.
    grid.links = &parts.make<ProgramGridLinks>(
        midi, ProgramClip(parts), announce, parts.one<live::LiveSourceState>(), MenuLinksOf(parts),
        ProgramPlaylists(parts), ProgramMonitors(parts), ProgramDialogState(parts), ProgramEditing(parts),
        ProgramEffects(parts), window.modifiers, grid, ProgramSettings(parts));
    grid.actions = &parts.make<ProgramWindowActions>(ToggleLinksOf(parts), ProgramDialogState(parts),
                                                     ProgramEditing(parts), window.display,
                                                     ProgramGridTimers(parts), ProgramSettings(parts));
    ProgramTheme(parts).windows = &parts.make<ProgramThemedWindows>(UpdateNewsLinksOf(parts));
    // Made once and kept as a reference, because two fields of the main values point to it.
    auto& dialog = parts.make<ProgramSettingsDialog>(ProgramDialogState(parts), ProgramLanguage(parts));
    mainwindow::MainValues& values = ProgramMainValues(parts);
    values.dialog = &dialog;
    // The same object seen through its second base class. Setting just one of the two pointers
    // would leave either the filling or the layout without the dialog.
    values.dialogLayout = &dialog;
    values.frameLoops = &parts.make<ProgramFrameLoops>();
}

} // namespace sr::app
