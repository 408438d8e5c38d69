#pragma once
// What MIDI control drives and reads in the windows above it: the main window's palette list and its
// hold timers, STOP ALL, the play-mode toggles, talk-over and the microphone, the jingle slots, the
// captions that name controls, the display's device label, the settings dialog's volume and auto-mix
// readouts, the preset list, and the open learn dialog. The program implements it and the assembly
// hands it to MIDI control in its MidiContext.
//
// Thread contract: user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace sr::midi {

// The controls whose captions name what MIDI drives: the main window's, then the settings dialog's.
enum class CaptionOf {
    btUp,
    btDn,
    btStop,
    ckAutoRep,
    ckTouch,
    ckAutoMix,
    btMicTO,
    btMicPush,
    lblGenVol,
    lblAmx,
    btMIDIOutReset
};

class MidiActions {
public:
    virtual ~MidiActions() = default;

    // Palette list lstPal: selected index, entry count, enabled state.
    virtual int paletteListIndex() = 0;
    virtual int paletteListCount() = 0;
    virtual bool paletteListEnabled() = 0;
    virtual void evbtUp() = 0;
    virtual void evBtDn() = 0;
    // The one-shot 500 ms timers Timerlstpaltop (toFirst) and Timerlstpalbot.
    virtual void startPaletteHold(bool toFirst) = 0;
    virtual void stopPaletteHold(bool toFirst) = 0;
    virtual void evStop() = 0;

    // Play-mode toggles (they send their own fixed-port message and call PlayModesTogglesMIDIOut).
    virtual void ckAutoRepTog() = 0;
    virtual void ckTouchTog() = 0;
    virtual void ckAutoMixTog() = 0;

    // Talk-over and the microphone push.
    virtual void TalkOverTog() = 0;
    virtual void MicPush() = 0;
    virtual void MicRelease() = 0;

    // Jingle slots.
    virtual void clPlay(std::int16_t slot, std::int16_t velocity) = 0;
    virtual void clTouchStop(std::int16_t slot) = 0;

    // The main-volume fader's value on the settings dialog (SlideVol, txtVol) and the audio-devices
    // window (SlideVolDevice(0), lblVolDeviceVal(0)); the auto-mix time in TxtAmix.
    virtual void showMainVolume(int percent) = 0;
    virtual void showAutoMixTime(int ms) = 0;

    // The display's lblMIDIDevice: its caption, and setting it with the display laid out again
    // (DrawDisplay) or only repainted (a fader readout).
    virtual std::string midiDeviceLabel() = 0;
    virtual void setMidiDeviceLabel(const std::string& text, bool layout) = 0;

    // The caption of a control that names what MIDI drives.
    virtual std::string caption(CaptionOf control) = 0;

    // The settings dialog's preset list cmbMIDIpresets (sorted, the empty entry first).
    virtual void setPresetList(const std::vector<std::string>& entries) = 0;

    // The settings dialog's device choices changed (cmbInDevsGUI, cmbMIDIOutFixedDevsGUI): repaint them.
    virtual void deviceChoicesChanged() = 0;
    // The settings dialog's learn buttons beside the volume and auto-mix sliders follow TimerMIDI.
    virtual void showFaderLearnButtons(bool visible) = 0;

    // Learn mode: the learn target (LastCtrlName) and the message for the open learn dialog.
    virtual std::string lastCtrlName() = 0;
    virtual void learnMessage(const std::string& target, const std::string& full, const std::string& prefix,
                              int value) = 0;

    // A message box (error icon); returns the button chosen.
    virtual int messageBox(const std::string& text, int flags, const std::string& title) = 0;
};

// The English design texts of the controls caption() names (the control's name when it has none), for a
// control that is not there to ask.
std::string DesignCaption(CaptionOf control);

} // namespace sr::midi
