/*
 * Carries out what MIDI control asks for on the windows and the audio engine. MakeMidiContext
 * first makes the actions object, then builds the context around it, and last hands the context
 * and the microphone state back through bind. From then on a MIDI event reaches an action, which
 * fetches the grid, theme or timers from the Assembly at the time of use and calls the same
 * functions as the window's own buttons. Controls may not exist yet or may be gone already, so the
 * text and list queries have fallbacks for that.
 */
#include "app/midi_wiring.h"

#include <array>
#include <optional>

#include "app/assembly.h"
#include "app/editing_wiring.h"
#include "app/mixer_wiring.h"
#include "app/program_state.h"
#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "core/config/settings_values.h"
#include "core/installed.h"
#include "editing/toggles.h"
#include "live/frm_mixer.h"
#include "live/live_source.h"
#include "live/mic_talkover.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "mainwindow/window_state.h"
#include "midi/midi_actions.h"
#include "midi/midi_control.h"
#include "midi/midi_learn.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/timer.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

namespace sr::app {
namespace {

using mainwindow::GridControls;

// What MIDI control drives on the main window, the settings dialog and the learn dialogs.
class PlayerMidiActions final : public midi::MidiActions {
public:
    // The toggles' links are made after the context these actions belong to: they are asked at each use.
    explicit PlayerMidiActions(Assembly& parts) : m_parts(parts) {}
    // The context holds these actions, so it is handed over once it is built, with the microphone made
    // from it.
    void bind(const midi::MidiContext& midi, live::MicState& mic) {
        // Until this has run, `m_midi` is empty and `m_mic` is null, and the methods that use them
        // must not be called.
        m_midi.emplace(midi);
        m_mic = &mic;
    }
    // Without a list the answers are -1, 0 and false: nothing selected, no entries, not enabled.
    int paletteListIndex() override { return list() ? list()->ListIndex() : -1; }
    int paletteListCount() override { return list() ? list()->ListCount() : 0; }
    bool paletteListEnabled() override { return list() ? list()->isEnabled() : false; }
    void evbtUp() override {
        mainwindow::evbtUp(ProgramPaletteFiles(m_parts), m_midi->settings, ProgramTheme(m_parts),
                           ProgramGrid(m_parts), ProgramMainValues(m_parts), m_midi->engine,
                           ProgramGridTimers(m_parts).TimerLoadPal);
    }
    void evBtDn() override {
        mainwindow::evBtDn(ProgramPaletteFiles(m_parts), m_midi->settings, ProgramTheme(m_parts),
                           ProgramGrid(m_parts), ProgramMainValues(m_parts), m_midi->engine,
                           ProgramGridTimers(m_parts).TimerLoadPal);
    }
    // Start and stop must be given the same `toFirst`. Starting with true and stopping with false
    // would switch off the other timer and leave Timerlstpaltop running.
    void startPaletteHold(bool toFirst) override { holdTimer(toFirst).setEnabled(true); }
    void stopPaletteHold(bool toFirst) override { holdTimer(toFirst).setEnabled(false); }
    void evStop() override {
        mainwindow::evStop(m_midi->settings, ProgramTheme(m_parts), ProgramGrid(m_parts), m_midi->engine,
                           m_midi->jingles);
    }
    void ckAutoRepTog() override {
        editing::ckAutoRepTog(ProgramEditing(m_parts), ToggleLinksOf(m_parts), m_midi->settings);
    }
    void ckTouchTog() override {
        editing::ckTouchTog(ProgramEditing(m_parts), ToggleLinksOf(m_parts), m_midi->settings);
    }
    void ckAutoMixTog() override {
        editing::ckAutoMixTog(ProgramEditing(m_parts), ToggleLinksOf(m_parts), m_midi->settings);
    }
    void TalkOverTog() override { live::TalkOverTog(Handed(m_mic), m_midi->settings); }
    void MicPush() override { live::MicPush(Handed(m_mic), m_midi->settings); }
    void MicRelease() override { live::MicRelease(Handed(m_mic), m_midi->settings); }
    void clPlay(std::int16_t slot, std::int16_t velocity) override {
        sr::audio::clPlay(ProgramEngine(m_parts), slot, velocity);
    }
    void clTouchStop(std::int16_t slot) override { sr::audio::clTouchStop(ProgramEngine(m_parts), slot); }
    // The settings dialog's fader values, device and preset lists and learn buttons, and the audio-devices
    // window's main-device slider.
    void showMainVolume(int percent) override {
        // The volume is shown in two windows, so both sliders are told; leaving one out would let
        // them show different values.
        settings::ShowMainVolume(percent);
        live::Mixer(m_parts.one<live::LiveSourceState>()).ShowMainVolume(percent);
    }
    void showAutoMixTime(int ms) override { settings::ShowAutoMixTime(ms); }
    void setPresetList(const std::vector<std::string>& entries) override {
        settings::SetMIDIPresetList(entries);
    }
    void deviceChoicesChanged() override { settings::MIDIDeviceChoicesChanged(); }
    void showFaderLearnButtons(bool visible) override { settings::ShowFaderLearnButtons(visible); }
    // Learning goes to the dialog that was opened, whatever the user clicked on the main window since.
    std::string lastCtrlName() override { return m_midi->control.learn.RouteTarget; }
    void learnMessage(const std::string& target, const std::string& full, const std::string& prefix,
                      int value) override {
        // The target comes in as an argument, so this does not look at which control has the
        // focus.
        midi::LearnRoute(*m_midi, target, full, prefix, value);
    }
    // The display's device line: the device names, or for a moment a fader's readout. Before the main
    // window is made, the text waits here.
    std::string midiDeviceLabel() override {
        auto* l = deviceLabel();
        // Once the label exists its caption is the answer, and the kept text serves just for the
        // time before.
        return l ? l->Caption().toStdString() : m_label;
    }
    void setMidiDeviceLabel(const std::string& text, bool layout) override {
        // Stored before the label is looked up, so that the text is not lost when there is no
        // label yet.
        m_label = text;
        auto* l = deviceLabel();
        if (!l)
            return;
        l->setCaption(QString::fromStdString(text));
        // A new layout redraws the whole display, since the text may need another arrangement;
        // otherwise repainting the label is enough.
        if (layout)
            mainwindow::DrawDisplay(m_midi->settings, ProgramGrid(m_parts), ProgramMainValues(m_parts),
                                    ProgramRunState(m_parts), ProgramWindowState(m_parts).display,
                                    ProgramGridMidi(m_parts));
        else
            l->repaint();
    }
    std::string caption(midi::CaptionOf control) override {
        using C = midi::CaptionOf;
        // The order of CaptionOf carries meaning: values from lblGenVol on belong to the settings
        // dialog, those before it to the main window. New entries must respect that split.
        if (control >= C::lblGenVol && !settings::SettLoaded())
            return midi::DesignCaption(control); // the settings dialog is gone during the exit
        const settings::frmSett* sett = control >= C::lblGenVol ? &settings::Sett() : nullptr;
        if (control == C::lblGenVol)
            return sett->lblGenVol->Caption().toStdString();
        if (control == C::lblAmx)
            return sett->lblAmx->Caption().toStdString();
        const mainwindow::MainControls& m = GridControls(ProgramGrid(m_parts));
        // The main window's in CaptionOf's order.
        const std::array<ui::lvButtons_H*, 8> main = {m.btUp,    m.btDn,      m.btStop,  m.ckAutoRep,
                                                      m.ckTouch, m.ckAutoMix, m.btMicTO, m.btMicPush};
        // The enum value is the array index, so 2 gives btStop. `at` throws if a main-window value
        // lies beyond the eight entries. For the dialog, what is left after the two labels above
        // is the reset button.
        ui::lvButtons_H* b = sett ? sett->btMIDIOutReset : main.at(std::size_t(control));
        // A button pointer is null while the main window is not made, and the design caption
        // stands in.
        return b ? b->Caption().toStdString() : midi::DesignCaption(control);
    }
    int messageBox(const std::string& text, int flags, const std::string& title) override {
        return ui::MsgBox(QString::fromStdString(text), flags, QString::fromStdString(title));
    }

private:
    ui::ListBox* list() const { return GridControls(ProgramGrid(m_parts)).lstPal; }
    ui::Label* deviceLabel() const { return GridControls(ProgramGrid(m_parts)).lblMIDIDevice; }
    ui::Timer& holdTimer(bool toFirst) {
        mainwindow::GridTimers& t = ProgramGridTimers(m_parts);
        return toFirst ? t.Timerlstpaltop : t.Timerlstpalbot;
    }
    Assembly& m_parts;
    // Optional because the context cannot exist when this object is constructed.
    std::optional<midi::MidiContext> m_midi;
    live::MicState* m_mic = nullptr;
    std::string m_label;
};

} // namespace

midi::MidiContext MakeMidiContext(Assembly& parts) {
    auto& actions = parts.make<PlayerMidiActions>(parts);
    const midi::MidiContext midi = ProgramMidi(parts, actions);
    // MakeMicState creates the one microphone state that the mixer wiring looks up later, so this
    // function must run before MakeMixerLinks and before the main window's load step. The actions
    // keep a copy of the context, and the caller gets another.
    actions.bind(midi, MakeMicState(parts, midi));
    return midi;
}

void BindMidi(const midi::MidiContext& midi) {
    midi::RegisterMidiControl(midi);
}

} // namespace sr::app
