/*
 * Puts the player together from its subsystems, takes down what has to go before the application
 * object, and tells which links between the parts are still unset. AssemblePlayer installs the
 * state objects first, draws a MIDI context from them, and then runs one binding step after
 * another over the same Assembly. That Assembly owns the parts made in it, so pointers between
 * them hold as long as it lives. checkAll visits the links and records a row for each, which
 * UnboundInterfaces filters and CheckedInterfaces lists in full.
 */
#include "app/assembly.h"

#include <memory>

#include "app/backup_wiring.h"
#include "app/display_wiring.h"
#include "app/editing_wiring.h"
#include "app/effects_wiring.h"
#include "app/engine_wiring.h"
#include "app/language_wiring.h"
#include "app/live_wiring.h"
#include "app/main_window_views.h"
#include "app/main_window_wiring.h"
#include "app/midi_learn_wiring.h"
#include "app/midi_wiring.h"
#include "app/mixer_wiring.h"
#include "app/online_wiring.h"
#include "app/program_state.h"
#include "app/settings_fill_context.h"
#include "app/settings_wiring.h"
#include "app/startup_wiring.h"
#include "app/time_announce_wiring.h"
#include "audio/engine_links.h"
#include "core/config/account_protection.h"
#include "core/config/load_hooks.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/core_hooks.h"
#include "core/error_report_host.h"
#include "core/error_trap.h"
#include "core/error_trap_state.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/startup/program_values.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_windows.h"
#include "core/status_icon.h"
#include "core/widgets/error_report_window.h"
#include "core/widgets/window_utils.h"
#include "editing/editing_events.h"
#include "editing/jingle_menu.h"
#include "editing/toggles.h"
#include "language/language_values.h"
#include "language/main_window_texts.h"
#include "language/midi_dialog_texts.h"
#include "language/window_registry.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "live/time_announce.h"
#include "mainwindow/delete_key.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/idle_rest.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/live_grid_wiring.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/main_values.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/size_grips.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "mainwindow/window_modes.h"
#include "mainwindow/window_state.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_control.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_learn.h"
#include "midi/midi_learn_dialogs.h"
#include "midi/midi_supervision.h"
#include "online/services/update_window.h"
#include "palette/palette_links.h"
#include "palette/palette_save.h"
#include "palette/palette_state.h"
#include "platform/ui/form.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "settings/backup_row.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/frm_shortcuts.h"
#include "settings/support_tab.h"

namespace sr::app {
namespace {

// What the report window and the error stop reach: the online services, the exit.
class ProgramErrorReport final : public ErrorReportProgram {
public:
    explicit ProgramErrorReport(Assembly& parts) : m_parts(parts) {}
    void sendReport(const std::string& topic, const std::string& message) override {
        SendReportOnline(m_parts, topic, message);
    }
    void openForum() override { OpenSupportForum(ProgramRunState(m_parts)); }
    void beforeKill() override { ProgramSettings(m_parts).ConfirmExit = 0; }
    void endProgram() override { EndProcessNow(); }
    bool exitWithoutQuestion() override {
        return mainwindow::ExitWithoutQuestion(ProgramGrid(m_parts), ProgramRunState(m_parts));
    }
    void showStopMessage(QWidget* owner, const std::string& message) override {
        ShowStopMessageBox(owner, message);
    }

private:
    Assembly& m_parts;
};

// The report host goes at DisassemblePlayer: the report window it holds must not be torn down after the
// window system.
struct ErrorHostPart {
    // Leaves host null. The host is built on report, which must first sit at its lasting address
    // inside the assembly, so AssemblePlayer fills it in a second step.
    explicit ErrorHostPart(Assembly& parts) : report(parts) {}
    // Declared ahead of host: members are destroyed in reverse order, so the host goes before the
    // object it was built on.
    ProgramErrorReport report;
    std::unique_ptr<QtErrorReportHost> host;
};

// What the settings save reads of the main window.
class ProgramSaveHooks final : public config::SaveHooks {
public:
    // Holds references to the three state objects, not copies, so a save sees the monitor and
    // window state of that moment. The objects must outlive the hooks.
    ProgramSaveHooks(const mainwindow::GridState& grid, const mainwindow::MonitorTable& monitors,
                     const mainwindow::MainValues& values)
        : m_grid(grid), m_monitors(monitors), m_values(values) {}
    std::optional<int> mainWindowMonitor() override { return MainWindowMonitor(m_grid, m_monitors); }
    int curWinState() override { return m_values.CurWinState; }

private:
    const mainwindow::GridState& m_grid;
    const mainwindow::MonitorTable& m_monitors;
    const mainwindow::MainValues& m_values;
};

// The main window as it is filled. (Alt+X is in the key table.)
void bindMainWindow(Assembly& parts, QtErrorReportHost& reportHost) {
    // An error report raised during start-up stands above the splash, and above the main window once it
    // shows; an owner-less one would lie hidden under the main window.
    reportHost.SetMainWindow(&startup::splash(ProgramStartupWindows(parts)));
    // Made with makeOne because SaveHooksOf finds the hooks again by their type. The dialog gets a
    // pointer to the same object, so its saves and those of the backup read the main window
    // through one set of hooks.
    ProgramDialogState(parts).save = &parts.makeOne<ProgramSaveHooks>(
        ProgramGrid(parts), ProgramMonitors(parts), ProgramMainValues(parts));
}

// The grid's MIDI texts are read from the MIDI subsystem that loads them.
void bindGridMidi(mainwindow::GridMidi& g, const midi::MidiContext& midiState) {
    // Both names refer to the context's own objects, and bind receives addresses inside them.
    // Those tables must therefore stay where they are for as long as the grid uses its MIDI texts.
    const midi::OutMessages& out = midiState.tables.out;
    const midi::FixedMessages& fixed = midiState.control.fixed;
    g.OutJingleDown.bind(&out.OutJingleDown);
    g.OutJinglePlay.bind(&out.OutJinglePlay);
    g.OutStopAllPressed.bind(&out.OutStopAllPressed);
    g.OutStopAllIdle.bind(&out.OutStopAllIdle);
    g.OutReset.bind(&out.OutReset);
    g.MIDIOutFixedNoteOn.bind(&fixed.MIDIOutFixedNoteOn);
    g.MIDIOutFixedNoteOff.bind(&fixed.MIDIOutFixedNoteOff);
    g.MIDIOutFixedStopAllOn.bind(&fixed.MIDIOutFixedStopAllOn);
    g.MIDIOutFixedStopAllOff.bind(&fixed.MIDIOutFixedStopAllOff);
    g.OutPaletteUpPressed.bind(&out.OutPaletteUpPressed);
    g.OutPaletteUpIdle.bind(&out.OutPaletteUpIdle);
    g.OutPaletteDownPressed.bind(&out.OutPaletteDownPressed);
    g.OutPaletteDownIdle.bind(&out.OutPaletteDownIdle);
    g.MIDIOutFixedPaletteUpOn.bind(&fixed.MIDIOutFixedPaletteUpOn);
    g.MIDIOutFixedPaletteUpOff.bind(&fixed.MIDIOutFixedPaletteUpOff);
    g.MIDIOutFixedPaletteDownOn.bind(&fixed.MIDIOutFixedPaletteDownOn);
    g.MIDIOutFixedPaletteDownOff.bind(&fixed.MIDIOutFixedPaletteDownOff);
    // These three come from the control part's ports and supervision, not from the message tables.
    // Like the members bound above, they have a row in checkAll; a new one needs its row there
    // too, or a missed binding goes unnoticed.
    g.MidiOutFixedHandle.bind(&midiState.control.ports.MidiOutFixedHandle);
    g.MIDIInOpen.bind(&midiState.control.supervision.MIDIInOpen);
    g.MIDIInLost.bind(&midiState.control.supervision.MIDIInLost);
}

void bindMidi(Assembly& parts, const midi::MidiContext& midiState) {
    BindMidi(midiState);
    bindGridMidi(ProgramGridMidi(parts), midiState);
}

// Each window is registered as a function that returns it, not as a pointer, so this code itself
// asks for no window while it registers. The functions outlive this call, so what they capture by
// reference must not be a local.
void bindLanguage(Assembly& parts) {
    language::LanguageValues& languages = ProgramLanguage(parts);
    // May give null: dynamic_cast yields it both when the hooks return no main window and when the
    // one returned is no ui::Form. The other functions take the address of a reference and so
    // cannot.
    language::RegisterLanguageWindow(languages, "frmMain", [&hooks = StartupHooksOf(parts)] {
        return dynamic_cast<ui::Form*>(hooks.mainWindow());
    });
    language::RegisterLanguageWindow(
        languages, "frmSett",
        [&state = ProgramDialogState(parts)]() -> ui::Form* { return &settings::Sett(state); });
    language::RegisterLanguageWindow(languages, "frmShortcuts",
                                     []() -> ui::Form* { return &settings::Shortcuts(); });
    language::RegisterLanguageWindow(languages, language::kMidiButtonWindow,
                                     []() -> ui::Form* { return &midi::frmMIDIButton(); });
    language::RegisterLanguageWindow(languages, language::kMidiFaderWindow,
                                     []() -> ui::Form* { return &midi::frmMIDIFader(); });
    language::RegisterLanguageWindow(languages, language::kMidiScrollWindow,
                                     []() -> ui::Form* { return &midi::frmMIDIScroll(); });
    language::RegisterLanguageWindow(languages, language::kMidiResetWindow,
                                     []() -> ui::Form* { return &midi::frmMIDIReset(); });
    BindLanguageWindows(parts);
}

// "Table.member" for each member of a table and whether it is unbound.
struct Check {
    std::vector<std::pair<std::string, bool>> rows;
    // The argument says bound, the row stores the opposite: flag("GridMidi", "OutReset", false)
    // appends {"GridMidi.OutReset", true}. Rows stay in call order and repeated names are not
    // merged.
    void flag(const char* table, const char* member, bool bound) {
        rows.emplace_back(std::string(table) + "." + member, !bound);
    }
};

// A link a state object holds: bound when the assembly built the state and gave it the link.
template <class State, class Link> bool holds(const State* state, Link* State::*link) {
    // A null state counts as unbound and is not dereferenced, so a grid state that was not
    // installed shows up as unbound rows. With a state present, the pointer to member picks the
    // field: for &settings::DialogState::links the test is state->links != nullptr.
    return state != nullptr && state->*link != nullptr;
}

// A macro because #member turns the field's name into the row's text: SR_PTR("EngineViews", o,
// vuL) becomes c.flag("EngineViews", "vuL", (o).vuL != nullptr). It needs a Check named c in scope
// and is undefined again after checkAll.
#define SR_PTR(table, object, member) c.flag(table, #member, (object).member != nullptr)

Check checkAll(Assembly& player) {
    // The settings dialog's state, which the assembly keeps and hands rather than installs.
    const settings::DialogState& dialog = ProgramDialogState(player);
    Check c;
    c.flag("CoreHooks", "installed", errorTrapState().hooks != nullptr);
    c.flag("StartupHooks", "installed", startup::StartupHooksInstalled());
    {
        const audio::EngineShared& engine = ProgramEngine(player);
        c.flag("EngineLinks", "installed", engine.links != nullptr);
        const audio::InstalledViews& o = engine.views;
        SR_PTR("EngineViews", o, buttons);
        SR_PTR("EngineViews", o, vuL);
        SR_PTR("EngineViews", o, vuR);
        SR_PTR("EngineViews", o, deviceLists);
    }
    {
        const palette::PaletteFileState& o = ProgramPaletteFiles(player);
        c.flag("PaletteLinks", "installed", o.links != nullptr);
        c.flag("PaletteListView", "installed", o.paletteList != nullptr);
        c.flag("PaletteFileState", "run", o.run != nullptr);
    }
    c.flag("GridLinks", "installed", holds(mainwindow::InstalledGridState(), &mainwindow::GridState::links));
    c.flag("MainControls", "installed",
           holds(mainwindow::InstalledGridState(), &mainwindow::GridState::controls));
    c.flag("WindowActions", "installed",
           holds(mainwindow::InstalledGridState(), &mainwindow::GridState::actions));
    c.flag("ThemedWindows", "installed", holds(&ProgramTheme(player), &mainwindow::ThemeState::windows));
    c.flag("SettingsDialogLink", "installed",
           holds(&ProgramMainValues(player), &mainwindow::MainValues::dialog));
    c.flag("SettingsDialogLayout", "installed",
           holds(&ProgramMainValues(player), &mainwindow::MainValues::dialogLayout));
    c.flag("FrameLoops", "installed", holds(&ProgramMainValues(player), &mainwindow::MainValues::frameLoops));
    c.flag("MainTextState", "installed",
           holds(&ProgramLanguage(player), &language::LanguageValues::mainText));
    c.flag("DisplayLinks", "installed",
           holds(mainwindow::InstalledGridState(), &mainwindow::GridState::displayLinks));
    c.flag("SettingsLinks", "installed", holds(&dialog, &settings::DialogState::links));
    c.flag("BackupButtonLinks", "installed", holds(&dialog, &settings::DialogState::backupButtons));
    c.flag("SupportLinks", "installed", holds(&dialog, &settings::DialogState::support));
    {
        // The program's objects the dialog's options read, given to its state with it.
        SR_PTR("DialogState", dialog, settings);
        SR_PTR("DialogState", dialog, run);
        SR_PTR("DialogState", dialog, grid);
        SR_PTR("DialogState", dialog, timers);
        SR_PTR("DialogState", dialog, mainValues);
        SR_PTR("DialogState", dialog, theme);
        SR_PTR("DialogState", dialog, display);
        SR_PTR("DialogState", dialog, engine);
        SR_PTR("DialogState", dialog, save);
        SR_PTR("DialogState", dialog, startup);
    }
    {
        // These rows match the twenty bindings in bindGridMidi. The members are bindable wrappers,
        // not plain pointers, so they are asked through bound() and SR_PTR does not fit them.
        const mainwindow::GridMidi& o = ProgramGridMidi(player);
        c.flag("GridMidi", "OutJingleDown", o.OutJingleDown.bound());
        c.flag("GridMidi", "OutJinglePlay", o.OutJinglePlay.bound());
        c.flag("GridMidi", "MIDIOutFixedNoteOn", o.MIDIOutFixedNoteOn.bound());
        c.flag("GridMidi", "MIDIOutFixedNoteOff", o.MIDIOutFixedNoteOff.bound());
        c.flag("GridMidi", "OutStopAllPressed", o.OutStopAllPressed.bound());
        c.flag("GridMidi", "OutStopAllIdle", o.OutStopAllIdle.bound());
        c.flag("GridMidi", "MIDIOutFixedStopAllOn", o.MIDIOutFixedStopAllOn.bound());
        c.flag("GridMidi", "MIDIOutFixedStopAllOff", o.MIDIOutFixedStopAllOff.bound());
        c.flag("GridMidi", "OutReset", o.OutReset.bound());
        c.flag("GridMidi", "OutPaletteUpPressed", o.OutPaletteUpPressed.bound());
        c.flag("GridMidi", "OutPaletteUpIdle", o.OutPaletteUpIdle.bound());
        c.flag("GridMidi", "OutPaletteDownPressed", o.OutPaletteDownPressed.bound());
        c.flag("GridMidi", "OutPaletteDownIdle", o.OutPaletteDownIdle.bound());
        c.flag("GridMidi", "MIDIOutFixedPaletteUpOn", o.MIDIOutFixedPaletteUpOn.bound());
        c.flag("GridMidi", "MIDIOutFixedPaletteUpOff", o.MIDIOutFixedPaletteUpOff.bound());
        c.flag("GridMidi", "MIDIOutFixedPaletteDownOn", o.MIDIOutFixedPaletteDownOn.bound());
        c.flag("GridMidi", "MIDIOutFixedPaletteDownOff", o.MIDIOutFixedPaletteDownOff.bound());
        c.flag("GridMidi", "MidiOutFixedHandle", o.MidiOutFixedHandle.bound());
        c.flag("GridMidi", "MIDIInOpen", o.MIDIInOpen.bound());
        c.flag("GridMidi", "MIDIInLost", o.MIDIInLost.bound());
    }
    c.flag("StatusIconView", "installed", holds(InstalledErrorTrapState(), &ErrorTrapState::statusIcon));
    c.flag("LiveSourceView", "installed", holds(InstalledErrorTrapState(), &ErrorTrapState::liveSource));
    c.flag("ErrorReportHost", "installed", holds(InstalledErrorTrapState(), &ErrorTrapState::host));
    c.flag("SplashUnloadHandler", "installed",
           holds(&ProgramStartupWindows(player), &startup::StartupWindows::splashUnloaded));
    // The verdict comes ready-made with each name, so the number of State rows follows from the
    // program state and not from this function. A state that leaveOut kept from being installed is
    // reported here.
    for (const auto& [name, installed] : ProgramStateInstalled())
        c.flag("State", name.c_str(), installed);
    // Passed as bound in every case: these rows make the handed objects appear in
    // CheckedInterfaces and can never put one into UnboundInterfaces.
    for (const char* name : ProgramStateHanded())
        c.flag("Handed", name, true);
    return c;
}

#undef SR_PTR

} // namespace

// Later steps use what earlier ones made: bindMainWindow has to make the save hooks before
// BindBackupCommands asks for them, and BindTimeAnnounce has to deliver the state that the
// settings, backup, display and main window steps receive. Run it once per assembly. A second run
// would make the makeOne parts again; the old ones would stay alive while one() returned the new.
void AssemblePlayer(Assembly& parts, std::string_view leaveOut) {
    InstallProgramState(parts, leaveOut);
    // Comes after InstallProgramState, whose objects the context is drawn from. It is a local of
    // this function, so a part that needs it later has to keep its own copy, as the backup parts
    // do.
    const midi::MidiContext midiState = MakeMidiContext(parts);
    BindLiveSources(parts);
    ui::InputState::install();
    config::installAccountProtection();
    ErrorHostPart& error = parts.makeOne<ErrorHostPart>(parts);
    error.host = std::make_unique<QtErrorReportHost>(error.report);
    QtErrorReportHost& reportHost = *error.host;
    SetErrorReportHost(&reportHost);

    live::TimeAnnounceState& announce = BindTimeAnnounce(parts);
    BindStartup(parts, reportHost, midiState);
    bindMainWindow(parts, reportHost);
    mainwindow::InstallIdleRest(ProgramSettings(parts), ProgramRunState(parts), ProgramEngine(parts),
                                ProgramTheme(parts), ProgramGrid(parts), ProgramWindowState(parts).modifiers,
                                ProgramGridTimers(parts));
    bindMidi(parts, midiState);
    bindLanguage(parts);
    BindEditing(parts, midiState);
    BindEngineLinks(parts, midiState);
    BindSettingsDialog(parts, midiState, announce);
    BindEffectsEditor(ProgramLanguage(parts));
    BindBackupCommands(parts, midiState, announce);
    BindDisplay(parts, announce);
    BindMicAndMixer(parts);
    BindOnlineServices(parts, reportHost);
    BindMainWindowViews(parts);
    BindMainWindowLinks(parts, midiState, announce);
}

// ProgramSaveHooks cannot be made from nothing, so one() does not create it on demand. Asked for
// before bindMainWindow has run, this ends the program through NoInstalledState.
config::SaveHooks& SaveHooksOf(Assembly& player) {
    return player.one<ProgramSaveHooks>();
}

// Needs an assembled player: neither the backup parts nor the error host part can be made from
// nothing, so one() would end the program. The other parts stay in the assembly.
void DisassemblePlayer(Assembly& player) {
    ReleaseBackupCommands(player);
    // The installed pointer is cleared before the host is destroyed, so that an error raised
    // during the teardown does not reach a dead host.
    SetErrorReportHost(nullptr);
    player.one<ErrorHostPart>().host.reset();
}

// Runs the whole check afresh on each call, so the result is a snapshot. From the rows {"A.x",
// false} and {"A.y", true} only "A.y" is returned, and with everything bound the vector is empty.
std::vector<std::string> UnboundInterfaces(Assembly& player) {
    std::vector<std::string> out;
    // The loop reads a member of a temporary Check. Binding directly to that member keeps the
    // whole temporary alive until the loop ends; going through a function that returns a reference
    // to rows would not do so before C++23.
    for (const auto& [name, unbound] : checkAll(player).rows)
        if (unbound)
            out.push_back(name);
    return out;
}

std::vector<std::string> CheckedInterfaces(Assembly& player) {
    std::vector<std::string> out;
    for (const auto& row : checkAll(player).rows)
        out.push_back(row.first);
    return out;
}

} // namespace sr::app
