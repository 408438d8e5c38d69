#pragma once
// What the live sources, the microphone, the time announcement and the audio-devices window reach of the
// state other subsystems own. app/ hands the program's objects to each of their state objects when it
// builds them; tests hand their own.
//
// Thread contract: user-interface thread only, as the objects it names.

namespace sr::audio {
struct AudioGraph;
struct EngineShared;
struct EngineState;
} // namespace sr::audio
namespace sr::config {
struct RunState;
}
namespace sr::mainwindow {
struct DisplayState;
struct GridMidi;
struct GridState;
struct MainValues;
struct ThemeState;
} // namespace sr::mainwindow
namespace sr::palette {
struct SlotLooks;
}

namespace sr::live {

struct LiveContext {
    // The tab's flags (LiveStreamOn, MixerOpen, the announcement's), LastCtrlName and the flash counters.
    mainwindow::GridState& grid;
    // The off face of the toggles and buttons.
    const mainwindow::ThemeState& theme;
    // The live and announce streams, the announcement's jingle and the controller's port.
    audio::EngineState& engine;
    // The splits the microphone slides, the output devices and the recording devices' names.
    audio::AudioGraph& graph;
    // Whether the main window is ready, and the program folder (the stream addresses' file).
    config::RunState& run;
    // The announce file's size.
    mainwindow::MainValues& mainValues;
    // The next announcement's time as the display shows it.
    mainwindow::DisplayState& display;
    // The fixed MIDI port.
    const mainwindow::GridMidi& gridMidi;
    // What an output's set-up on its device reads and tells (bassini): the graph, the settings, the links.
    audio::EngineShared& engineShared;
    // The buttons' own faces, which the announcement's picker paints over and back.
    palette::SlotLooks& looks;
};

} // namespace sr::live
