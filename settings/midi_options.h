#pragma once
// What the MIDI machinery and start-up reach of the dialog's MIDI options: the two control groups, the
// device and preset lists, the fader values and the learn buttons beside the sliders.
//
// Thread contract: user-interface thread only.
#include <string>
#include <vector>

namespace sr::settings {

struct DialogState;

// Kind "in": the controller list, the presets and Auto hide; kind "out": the fixed output's device,
// channel and velocity, on the dialog made with `dialog`. Any other kind changes nothing.
void EnableDisableMIDIInOut(DialogState& dialog, const std::string& kind, bool enable);
// The device lists shown again from the device supervision's choices.
void MIDIDeviceChoicesChanged();
class frmSett;
// The same while the dialog loads: the supervision filled the choices before there was a dialog.
void FillMIDIDeviceChoices(frmSett& f);
// The MIDI.ini sections offered as presets (the empty entry first); Copy and Delete disabled.
void SetMIDIPresetList(const std::vector<std::string>& entries);
// The main volume (SlideVol, txtVol) and the auto-mix time (TxtAmix) a fader moved.
void ShowMainVolume(int percent);
void ShowAutoMixTime(int ms);
// The narrow sliders with their learn buttons while MIDI input runs, the wide ones otherwise.
void ShowFaderLearnButtons(bool visible);

} // namespace sr::settings
