/*
 * Joins the microphone buttons and the mixer window to MIDI, the settings dialog and the language
 * list. MakeMicState comes first, because MakeMixerLinks and the load step look up the state it
 * creates. BindMicAndMixer then registers the device lists and the window, and
 * FillMicAndMixerOnLoad finishes each form when it is loaded.
 */
#include "app/mixer_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include <map>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "editing/jingle_menu.h"
#include "language/window_registry.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "midi/midi_bindings.h"
#include "midi/midi_feedback.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

namespace sr::app {
namespace {

// Finds a message text by its field name, first among the outgoing messages, then among the fixed
// ones. An unknown name gives an empty string.
std::string micMidiText(const midi::MidiContext& m, const std::string& name) {
    using O = midi::OutMessages;
    using F = midi::FixedMessages;
    // The maps are built once but hold member pointers, not texts, so each call reads the current
    // value from the context.
    static const std::map<std::string, const std::string O::*> outs = {
        {"OutMicONPressed", &O::OutMicONPressed},
        {"OutMicONIdle", &O::OutMicONIdle},
        {"OutTalkOverPressed", &O::OutTalkOverPressed},
        {"OutTalkOverIdle", &O::OutTalkOverIdle}};
    static const std::map<std::string, const std::string F::*> fixeds = {
        {"MIDIOutFixedMicOn", &F::MIDIOutFixedMicOn},
        {"MIDIOutFixedMicOff", &F::MIDIOutFixedMicOff},
        {"MIDIOutFixedTalkOverOn", &F::MIDIOutFixedTalkOverOn},
        {"MIDIOutFixedTalkOverOff", &F::MIDIOutFixedTalkOverOff}};
    if (auto o = outs.find(name); o != outs.end())
        return m.tables.out.*(o->second);
    if (auto f = fixeds.find(name); f != fixeds.end())
        return m.control.fixed.*(f->second);
    return {};
}

// Both an empty string and "0" count as not learned. The MIDI menu for the palette buttons tests
// its messages separately.
bool learned(const std::string& message) {
    return !message.empty() && message != "0";
}

class ProgramMicLinks final : public live::MicLinks {
public:
    ProgramMicLinks(const midi::MidiContext& midiState, const editing::EditContext& edit)
        : m_midi(midiState), m_edit(edit) {}
    std::string midiText(const std::string& name) override { return micMidiText(m_midi, name); }
    bool hasLearnedPress(const std::string& control) override {
        const midi::InBindings& in = m_midi.tables.in;
        // Any name other than "btMicPush" is answered for the talk-over button.
        return learned(control == "btMicPush" ? in.InMicONPress : in.InTalkOverPress);
    }
    void openMidiMenu(bool checked) override { editing::OpenMidiOnlyMenu(m_edit, m_midi.settings, checked); }

private:
    midi::MidiContext m_midi;
    const editing::EditContext& m_edit;
};

class ProgramMixerLinks final : public live::MixerLinks {
public:
    ProgramMixerLinks(config::Settings& settings, live::MicState& mic) : m_settings(settings), m_mic(mic) {}
    QWidget* settingsWindow() override { return &settings::Sett(); }
    // The way back from the mixer's slider to the settings dialog; the MIDI actions update both
    // windows themselves.
    void showSettingsVolume(int percent) override { settings::ShowMainVolume(percent); }
    config::Settings& playerSettings() override { return m_settings; }
    ui::Timer& TimerTOrelease() override { return m_mic.TimerTOrelease; }

private:
    config::Settings& m_settings;
    live::MicState& m_mic;
};

} // namespace

live::MicState& MakeMicState(Assembly& parts, const midi::MidiContext& midiState) {
    // The links are made first because the state is constructed with them.
    return parts.makeOne<live::MicState>(parts.make<ProgramMicLinks>(midiState, ProgramEditing(parts)),
                                         ProgramLive(parts));
}

live::MixerLinks& MakeMixerLinks(Assembly& parts) {
    return parts.make<ProgramMixerLinks>(ProgramSettings(parts), parts.one<live::MicState>());
}

void BindMicAndMixer(Assembly& parts) {
    live::LiveSourceState& liveSource = parts.one<live::LiveSourceState>();
    ProgramEngine(parts).views.deviceLists = &parts.make<live::MixerDeviceLists>(liveSource);
    // The window is looked up when the language code asks for it, not now. The lambda refers to
    // the lasting live-source state, not to a local copy.
    language::RegisterLanguageWindow(ProgramLanguage(parts), "frmMixer",
                                     [&liveSource]() -> ui::Form* { return &live::Mixer(liveSource); });
}

// Called with the name of the form being loaded; names other than these two are ignored.
void FillMicAndMixerOnLoad(Assembly& parts, const std::string& formName) {
    if (formName == "frmMixer") {
        live::Mixer(parts.one<live::LiveSourceState>()).Fill();
    } else if (formName == "frmMain") {
        live::MicState& mic = parts.one<live::MicState>();
        config::Settings& settings = ProgramSettings(parts);
        // The release time is read from the settings at this point, so they must be loaded before
        // the main window. A later change needs its own setInterval call.
        mic.TimerTOrelease.setInterval(settings.InTORelease);
        live::AttachMicButtons(mic, settings);
    }
}

} // namespace sr::app
