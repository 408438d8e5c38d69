#include "app/program_state.h"

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/late_periods.h"
#include "audio/level_meters.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_values.h"
#include "core/error_trap_state.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_trace.h"
#include "editing/clip.h"
#include "editing/playlist_editor.h"
#include "editing/playlists.h"
#include "editing/relocate.h"
#include "editing/rename.h"
#include "editing/search_window.h"
#include "language/language_values.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "live/time_announce.h"
#include "live/time_entry.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/idle_rest.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/refresh_tick.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/theme_state.h"
#include "midi/midi_bindings.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_log.h"
#include "midi/midi_state.h"
#include "palette/palette_links.h"
#include "settings/dialog_state.h"

namespace sr::app {
namespace {

struct ProgramState {
    audio::SlotTable slotTable;
    audio::EngineShared engine;
    audio::AudioGraph audioGraph;
    audio::MeterState meters;
    audio::FxParameters fxParameters;
    audio::LatePeriodWatch latePeriods;
    midi::MidiFaultLog midiFaults;
    midi::MidiTables midiTables;
    midi::MidiControlState midiControl;
    midi::MidiInRing midiInRing;
    editing::Clip clip;
    palette::PaletteFileState paletteFiles;
    live::TimeAnnounceState timeAnnounce;
    live::TimeEntryState timeEntry;
    live::MicState mic;
    live::LiveSourceState liveSource;
    config::Settings settings;
    startup::ProgramValues programValues;
    config::RunState runState;
    startup::StartupTrace startupTrace;
    startup::AudioLibrary audioLibrary;
    language::LanguageValues languageValues;
    settings::DialogState settingsDialog;
    config::SettingsLoadRecord settingsLoad;
    ErrorTrapState errorTrap;
    mainwindow::GridState grid;
    mainwindow::GridMidi gridMidi;
    mainwindow::GridTimers gridTimers;
    mainwindow::DisplayState display;
    mainwindow::MainValues mainValues;
    mainwindow::ThemeState theme;
    mainwindow::ModifierState modifiers;
    mainwindow::SettingsFillResult settingsFill;
    editing::PlaylistState playlists;
    editing::PlaylistEditState playlistEdit;
    editing::SearchState search;
    mainwindow::RefreshTickState refreshTick;
    mainwindow::IdleRestState idleRest;
    mainwindow::MonitorTable monitors;
    editing::RenameState rename;
    editing::RelocState reloc;
};

} // namespace

void InstallProgramState() {
    // Never destroyed: static objects torn down at exit may still reach the state.
    static auto* state = new ProgramState;
    audio::InstallSlotTable(&state->slotTable);
    audio::InstallEngineShared(&state->engine);
    audio::InstallAudioGraph(&state->audioGraph);
    audio::InstallMeterState(&state->meters);
    audio::InstallFxParameters(&state->fxParameters);
    audio::InstallLatePeriodWatch(&state->latePeriods);
    midi::InstallMidiFaultLog(&state->midiFaults);
    midi::InstallMidiTables(&state->midiTables);
    midi::InstallMidiControlState(&state->midiControl);
    midi::InstallMidiInRing(&state->midiInRing);
    editing::InstallClip(&state->clip);
    palette::InstallPaletteFileState(&state->paletteFiles);
    live::InstallTimeAnnounceState(&state->timeAnnounce);
    live::InstallTimeEntryState(&state->timeEntry);
    live::InstallMicState(&state->mic);
    live::InstallLiveSourceState(&state->liveSource);
    config::InstallSettings(&state->settings);
    startup::InstallProgramValues(&state->programValues);
    config::InstallRunState(&state->runState);
    startup::InstallStartupTrace(&state->startupTrace);
    startup::InstallAudioLibrary(&state->audioLibrary);
    language::InstallLanguageValues(&state->languageValues);
    settings::InstallDialogState(&state->settingsDialog);
    config::InstallSettingsLoadRecord(&state->settingsLoad);
    InstallErrorTrapState(&state->errorTrap);
    mainwindow::InstallGridState(&state->grid);
    mainwindow::InstallGridMidi(&state->gridMidi);
    mainwindow::InstallGridTimers(&state->gridTimers);
    mainwindow::InstallDisplayState(&state->display);
    mainwindow::InstallMainValues(&state->mainValues);
    mainwindow::InstallThemeState(&state->theme);
    mainwindow::InstallModifierState(&state->modifiers);
    mainwindow::InstallSettingsFillResult(&state->settingsFill);
    editing::InstallPlaylistState(&state->playlists);
    editing::InstallPlaylistEditState(&state->playlistEdit);
    editing::InstallSearchState(&state->search);
    mainwindow::InstallRefreshTickState(&state->refreshTick);
    mainwindow::InstallIdleRestState(&state->idleRest);
    mainwindow::InstallMonitorTable(&state->monitors);
    editing::InstallRenameState(&state->rename);
    editing::InstallRelocState(&state->reloc);
}

std::vector<std::pair<std::string, bool>> ProgramStateInstalled() {
    return {
        {"SlotTable", audio::InstalledSlotTable() != nullptr},
        {"EngineShared", audio::InstalledEngineShared() != nullptr},
        {"AudioGraph", audio::InstalledAudioGraph() != nullptr},
        {"MeterState", audio::InstalledMeterState() != nullptr},
        {"FxParameters", audio::InstalledFxParameters() != nullptr},
        {"LatePeriodWatch", audio::InstalledLatePeriodWatch() != nullptr},
        {"MidiFaultLog", midi::InstalledMidiFaultLog() != nullptr},
        {"MidiTables", midi::InstalledMidiTables() != nullptr},
        {"MidiControlState", midi::InstalledMidiControlState() != nullptr},
        {"MidiInRing", midi::InstalledMidiInRing() != nullptr},
        {"Clip", editing::InstalledClip() != nullptr},
        {"PaletteFileState", palette::InstalledPaletteFileState() != nullptr},
        {"TimeAnnounceState", live::InstalledTimeAnnounceState() != nullptr},
        {"TimeEntryState", live::InstalledTimeEntryState() != nullptr},
        {"MicState", live::InstalledMicState() != nullptr},
        {"LiveSourceState", live::InstalledLiveSourceState() != nullptr},
        {"Settings", config::InstalledSettings() != nullptr},
        {"ProgramValues", startup::InstalledProgramValues() != nullptr},
        {"RunState", config::InstalledRunState() != nullptr},
        {"StartupTrace", startup::InstalledStartupTrace() != nullptr},
        {"AudioLibrary", startup::InstalledAudioLibrary() != nullptr},
        {"LanguageValues", language::InstalledLanguageValues() != nullptr},
        {"DialogState", settings::InstalledDialogState() != nullptr},
        {"SettingsLoadRecord", config::InstalledSettingsLoadRecord() != nullptr},
        {"ErrorTrapState", InstalledErrorTrapState() != nullptr},
        {"GridState", mainwindow::InstalledGridState() != nullptr},
        {"GridMidi", mainwindow::InstalledGridMidi() != nullptr},
        {"GridTimers", mainwindow::InstalledGridTimers() != nullptr},
        {"DisplayState", mainwindow::InstalledDisplayState() != nullptr},
        {"MainValues", mainwindow::InstalledMainValues() != nullptr},
        {"ThemeState", mainwindow::InstalledThemeState() != nullptr},
        {"ModifierState", mainwindow::InstalledModifierState() != nullptr},
        {"SettingsFillResult", mainwindow::InstalledSettingsFillResult() != nullptr},
        {"PlaylistState", editing::InstalledPlaylistState() != nullptr},
        {"PlaylistEditState", editing::InstalledPlaylistEditState() != nullptr},
        {"SearchState", editing::InstalledSearchState() != nullptr},
        {"RefreshTickState", mainwindow::InstalledRefreshTickState() != nullptr},
        {"IdleRestState", mainwindow::InstalledIdleRestState() != nullptr},
        {"MonitorTable", mainwindow::InstalledMonitorTable() != nullptr},
        {"RenameState", editing::InstalledRenameState() != nullptr},
        {"RelocState", editing::InstalledRelocState() != nullptr},
    };
}

} // namespace sr::app
