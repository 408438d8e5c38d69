#pragma once
// The settings dialog's MIDI device lists as the device supervision keeps them: the hidden lists of the
// current input and output device names (lstInDevs, lstOutDevs; the mapper first among the outputs
// where the platform has one) and the two choices (cmbInDevsGUI, cmbMIDIOutFixedDevsGUI: an empty first
// entry, then the names). The dialog shows them and repaints on MidiActions::deviceChoicesChanged.
// User-interface thread only.
#include <string>
#include <vector>

#include "midi/midi_devices.h"

namespace sr::midi {

struct DeviceChoices {
    std::vector<DeviceEntry> lstInDevs, lstOutDevs;
    std::vector<std::string> cmbInDevsGUI{""}, cmbMIDIOutFixedDevsGUI{""};
    int cmbInDevsIndex = 0, cmbMIDIOutFixedIndex = 0; // selected entries; 0 = the empty entry
};

// The position of the first entry equal to `name`, -1 when none.
int FindDevice(const std::vector<DeviceEntry>& list, const std::string& name);
int FindChoice(const std::vector<std::string>& list, const std::string& name);

} // namespace sr::midi
