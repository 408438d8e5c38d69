/*
 * Answers the audio engine's calls to the rest of the program by passing them on to MIDI, the main
 * window, the live source, the playlists, the effects editor and the error reports.
 * BindEngineLinks makes one ProgramEngineLinks and stores its address in the shared engine object,
 * through which the engine reaches it. ReadKeyModifiers works the other way: it writes the state
 * of the keyboard into the engine's own state.
 */
#include "app/engine_wiring.h"
#include "app/program_state.h"

#include "app/assembly.h"
#include <QTimer>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/console_window.h"
#include "core/status_icon.h"
#include "editing/playlists.h"
#include "effects/frm_fx.h"
#include "language/lang_text.h"
#include "live/live_source.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/window_state.h"
#include "midi/midi_devices.h"
#include "midi/midi_state.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"

namespace sr::app {
namespace {

class ProgramEngineLinks final : public audio::EngineLinks {
public:
    ProgramEngineLinks(const midi::MidiContext& midi, editing::PlaylistState& playlists,
                       live::LiveSourceState& liveSource, audio::EngineState& engine,
                       const mainwindow::MainWindowState& window, mainwindow::GridTimers& timers)
        : m_midi(midi), m_playlists(playlists), m_liveSource(liveSource), m_engine(engine), m_window(window),
          m_timers(timers) {}
    void MIDIOut(const std::string& message, std::int32_t port) override {
        midi::MIDIOut(m_midi, message, port);
    }
    void ConsoleTrace(const std::string& line) override { startup::Console(line); }
    void ClearIdleClock() override {
        mainwindow::ClearIdleClock(m_window.grid, m_engine, m_window.display, m_timers);
    }
    void StartAutoMixStreamTimer(int ms) override { live::StartAutoMixStreamTimer(m_liveSource, ms); }
    void After(int ms, std::function<void()> then) override {
        // The precise timer type keeps the delay to the millisecond, where Qt's default type may
        // drift by some percent. The function runs later from the event loop, even for 0 ms, and
        // nothing here can cancel it, so whatever it captured must still be alive then.
        QTimer::singleShot(ms, Qt::PreciseTimer, std::move(then));
    }
    void ChangeVUchan() override { mainwindow::ChangeVUchan(m_midi.settings, m_window.grid); }
    void ListPlayStreams() override { live::ListPlayStreams(m_liveSource, m_midi.settings); }
    void AudioError(const std::string& text) override { Error_(text); }
    void PaletteError(const std::string& palette, const std::string& text) override {
        PaletteError_(palette, text);
    }
    void OutputFailed(std::uint8_t output, const audio::OutputFailureInfo& f) override {
        // The output number is reduced to a flag: 0 gives false, any other number true. The error
        // code goes both into the text and to Error_ as a separate argument.
        Error_(OutputFailureText(output != 0, f.device, f.code, f.playingOn), f.code);
    }
    void OutputLost(std::uint8_t output, const std::string& device, bool back) override {
        OutputLost_(output != 0, device, back);
    }
    void EqGainSet(int band, float gain) override {
        // Without a loaded editor there is nowhere to show the gain, and it is not kept here for
        // later.
        if (effects::FXLoaded())
            effects::FX().ShowEqGain(band, gain);
    }
    void ReadKeyModifiers() override {
        audio::EngineState& state = m_engine;
        // A held key becomes -1 and a free one 0, whatever nonzero value the key state has. With
        // Ctrl and Shift down and Alt up, the three fields below become -1, -1 and 0, so code that
        // compares a field with 1 would miss a held key.
        auto held = [](int key) { return std::int16_t(ui::InputState::GetAsyncKeyState(key) != 0 ? -1 : 0); };
        state.CtrlDown = held(ui::vbKeyControl);
        state.ShiftDown = held(ui::vbKeyShift);
        state.AltDown = held(ui::vbKeyMenu);
    }
    void PlaylistMarker(int slot, const std::string& playlistId) override {
        editing::PlaylistMarker(m_playlists, m_window.grid, m_midi.settings.PaletteIndex, slot, playlistId);
    }
    void PressHeldBack() override {
        mainwindow::ShowDisplayNotice(
            m_window.grid, m_window.modifiers, m_engine,
            language::LangText("mNoOverlapHeld", "Not started: No overlap while a jingle plays"));
    }

private:
    midi::MidiContext m_midi;
    editing::PlaylistState& m_playlists;
    live::LiveSourceState& m_liveSource;
    audio::EngineState& m_engine;
    // The window state and the MIDI context are copies made at construction; the other members are
    // references, and what they refer to must outlive this object.
    mainwindow::MainWindowState m_window;
    mainwindow::GridTimers& m_timers;
};

} // namespace

// The live source state is fetched with one(), so BindLiveSources, which makes it, must have run
// before. The links are given the state of the same engine object they are stored in, so the
// modifier keys they read arrive where that engine looks for them.
void BindEngineLinks(Assembly& parts, const midi::MidiContext& midi) {
    audio::EngineShared& engine = ProgramEngine(parts);
    engine.links =
        &parts.make<ProgramEngineLinks>(midi, ProgramPlaylists(parts), parts.one<live::LiveSourceState>(),
                                        engine.state, ProgramWindowState(parts), ProgramGridTimers(parts));
}

} // namespace sr::app
