/*
 * Connects the settings dialog to the windows and routines it drives. One links object holds the
 * program's shared state and turns each call from the dialog into a call on the main window, live,
 * editing, audio or MIDI side. Binding builds that object in the assembly and stores its address
 * in the dialog's state, so the dialog reaches the rest of the program through this one pointer.
 */
#include "app/settings_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include <memory>

#include "audio/engine_links.h"
#include "core/config/load_hooks.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "editing/search_window.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/time_entry.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/min_view_editor.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "mainwindow/window_state.h"
#include "midi/midi_state.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

namespace sr::app {
namespace {

// Keeps almost no state of its own: apart from the MIDI context, its members are references, so
// the settings, announcement, live source, display, grid and engine must all outlive it.
class ProgramSettingsLinks final : public settings::SettingsLinks {
public:
    ProgramSettingsLinks(config::Settings& settings, const midi::MidiContext& midi,
                         live::TimeAnnounceState& announce, live::LiveSourceState& liveSource,
                         mainwindow::DisplayState& display, mainwindow::GridState& grid,
                         const audio::EngineShared& engine)
        : m_settings(settings), m_midi(midi), m_announce(announce), m_liveSource(liveSource),
          m_display(display), m_grid(grid), m_engine(engine) {}
    void SwitchDarkMode(const std::string& mode) override { mainwindow::SwitchDarkMode(m_settings, mode); }
    void ReColorizeBtn() override { mainwindow::ReColorizeBtn(m_settings); }
    // The editor works on the settings and values passed in by the caller, not on m_settings,
    // unlike the two theme calls above.
    void showMinimalViewEditor(QWidget* owner, config::Settings& settings, mainwindow::MainValues& values,
                               double left, double top) override {
        mainwindow::ShowMinViewEditor(owner, settings, values, left, top);
    }
    void hideMinimalViewEditor() override { mainwindow::gridLinks(m_grid).hideMinimalViewEditor(); }
    void TmAnnFormat() override { mainwindow::gridLinks(m_grid).TmAnnFormat(); }
    void DTDelay_Change() override { live::DTDelay_Change(m_announce); }
    // The engine's links are read at the moment of the call, not when this object is built, so
    // they may be set after the dialog is bound. The same holds for the grid's actions in the two
    // calls below.
    void ListPlayStreams() override { Installed(m_engine.links).ListPlayStreams(); }
    void ShowShortcutList() override { Installed(m_grid.actions).ShowShortcutList(); }
    void JingSearch() override { Installed(m_grid.actions).JingSearch(); }
    // Hidden directly, its timers left running: the search window's own close would give the main window
    // the focus on the way to the settings dialog.
    void closeSearchWindow() override { mainwindow::gridLinks(m_grid).hideSearchWindow(); }
    void colourSearchWindow(std::int32_t back, std::int32_t fore) override {
        editing::ColourSearchLists(back, fore);
    }
    void DateTimeUpdate() override { mainwindow::DateTimeUpdate(m_settings, m_grid); }
    void ClockUpdate() override { mainwindow::ClockUpdate(m_settings, m_grid, m_midi.engine, m_display); }
    void showAudioDevices() override { live::ShowMixer(m_liveSource); }
    void showMixerVolume(int percent) override { live::Mixer(m_liveSource).ShowMainVolume(percent); }
    // Hands out a copy of the held context, so replacing a member in the returned struct does not
    // change what later callers get.
    midi::MidiContext midiControl() override { return m_midi; }

private:
    config::Settings& m_settings;
    midi::MidiContext m_midi;
    live::TimeAnnounceState& m_announce;
    live::LiveSourceState& m_liveSource;
    mainwindow::DisplayState& m_display;
    mainwindow::GridState& m_grid;
    const audio::EngineShared& m_engine;
};

} // namespace

// The dialog's state keeps a bare pointer to the links, while the object itself is made through
// the assembly; the pointer is good only as long as the assembly keeps that object. The settings,
// display, grid and engine references are taken here, once.
void BindSettingsDialog(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce) {
    ProgramDialogState(parts).links = &parts.make<ProgramSettingsLinks>(
        ProgramSettings(parts), midi, announce, parts.one<live::LiveSourceState>(),
        ProgramWindowState(parts).display, ProgramGrid(parts), ProgramEngine(parts));
}

} // namespace sr::app
