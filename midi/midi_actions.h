#pragma once
// What MIDI control drives and reads in the windows above it: the main window's palette list and its
// hold timers, STOP ALL, the play-mode toggles, talk-over and the microphone, the captions that name
// controls, the display's device label, the settings dialog's volume and auto-mix readouts, the preset
// list, and the open learn dialog. The windows install their implementation with SetMidiActions; the
// defaults do nothing that fakes a result (no palette list, nothing toggles), except clPlay and
// clTouchStop, which go to the audio engine.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace sr::midi {

class MidiActions {
public:
    virtual ~MidiActions() = default;

    // Palette list lstPal: selected index, entry count, enabled state.
    virtual int paletteListIndex() { return -1; }
    virtual int paletteListCount() { return 0; }
    virtual bool paletteListEnabled() { return true; }
    virtual void evbtUp() {}
    virtual void evBtDn() {}
    // The one-shot 500 ms timers Timerlstpaltop (toFirst) and Timerlstpalbot.
    virtual void startPaletteHold([[maybe_unused]] bool toFirst) {}
    virtual void stopPaletteHold([[maybe_unused]] bool toFirst) {}
    virtual void evStop() {}

    // Play-mode toggles (they send their own fixed-port message and call PlayModesTogglesMIDIOut).
    virtual void ckAutoRepTog() {}
    virtual void ckTouchTog() {}
    virtual void ckAutoMixTog() {}

    // Talk-over and the microphone push.
    virtual void TalkOverTog() {}
    virtual void MicPush() {}
    virtual void MicRelease() {}

    // Jingle slots (default: the audio engine).
    virtual void clPlay(std::int16_t slot, std::int16_t velocity);
    virtual void clTouchStop(std::int16_t slot);

    // The main-volume fader's value on the settings dialog (SlideVol, txtVol) and the audio-devices
    // window (SlideVolDevice(0), lblVolDeviceVal(0)); the auto-mix time in TxtAmix.
    virtual void showMainVolume([[maybe_unused]] int percent) {}
    virtual void showAutoMixTime([[maybe_unused]] int ms) {}

    // The display's lblMIDIDevice: its caption, and setting it with the display laid out again
    // (DrawDisplay) or only repainted (a fader readout).
    virtual std::string midiDeviceLabel() { return m_label; }
    virtual void setMidiDeviceLabel(const std::string& text, [[maybe_unused]] bool layout) { m_label = text; }

    // Captions naming controls: "btUp", "btDn", "btStop", "ckAutoRep", "ckTouch", "ckAutoMix", "btMicTO",
    // "btMicPush" (main window), "lblGenVol", "lblAmx" (settings dialog). Defaults: the English design texts.
    virtual std::string caption(const std::string& control);

    // The settings dialog's preset list cmbMIDIpresets (sorted, the empty entry first).
    virtual void setPresetList(const std::vector<std::string>& entries) { m_presets = entries; }
    virtual std::vector<std::string> presetList() { return m_presets; }

    // The settings dialog's device choices changed (cmbInDevsGUI, cmbMIDIOutFixedDevsGUI): repaint them.
    virtual void deviceChoicesChanged() {}
    // The settings dialog's learn buttons beside the volume and auto-mix sliders follow TimerMIDI.
    virtual void showFaderLearnButtons([[maybe_unused]] bool visible) {}

    // Learn mode: the learn target (LastCtrlName) and the message for the open learn dialog.
    virtual std::string lastCtrlName() { return {}; }
    virtual void learnMessage([[maybe_unused]] const std::string& target,
                              [[maybe_unused]] const std::string& full,
                              [[maybe_unused]] const std::string& prefix, [[maybe_unused]] int value) {}

    // A message box (error icon); returns the button chosen.
    virtual int messageBox(const std::string& text, int flags, const std::string& title);

private:
    std::string m_label;
    std::vector<std::string> m_presets;
};

// The installed actions (never null). SetMidiActions(nullptr) brings the defaults back.
MidiActions& Actions();
void SetMidiActions(MidiActions* actions);
// Whether actions of the program's windows are installed (the defaults are not).
bool MidiActionsInstalled();

} // namespace sr::midi
