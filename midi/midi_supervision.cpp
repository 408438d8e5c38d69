#include "midi/midi_supervision.h"

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_dispatcher.h"
#include "midi/midi_feedback.h"
#include "platform/ui/timer.h"

namespace sr::midi {
namespace {

void rebuildChoice(std::vector<std::string>& combo, const std::vector<DeviceEntry>& list) {
    combo.assign(1, "");
    for (const auto& d : list)
        combo.push_back(d.name);
}

} // namespace

SupervisionState& Supervision() {
    static SupervisionState s;
    return s;
}

ui::Timer& TimerMIDI() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 10, false);
        timer->Tick = [] { TimerMIDI_Timer(); };
        return timer;
    }();
    return *t;
}

ui::Timer& TimerMIDIDevices() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, 2000, false);
        timer->Tick = [] { TimerMIDIDevices_Timer(); };
        return timer;
    }();
    return *t;
}

void SetMIDIDevice() {
    try {
        auto& c = Choices();
        auto& sv = Supervision();
        const std::string& device = config::settings().MIDIDevice;
        if (device.empty())
            return; // no device chosen (the choice's empty entry)
        int found = -1;
        std::int32_t ledId = -100;
        const bool reopen = sv.MIDIReopen == 1;
        if (!reopen)
            c.lstInDevs = ListMidiInDevices();
        if (c.cmbInDevsGUI.size() == c.lstInDevs.size() + 1 && !reopen)
            return; // the number of input devices is unchanged
        if (!reopen) {
            c.lstOutDevs = ListMidiOutDevices();
            rebuildChoice(c.cmbInDevsGUI, c.lstInDevs);
            c.cmbInDevsIndex = 0;
            Actions().deviceChoicesChanged();
        }
        sv.MIDIReopen = 0;

        found = FindDevice(c.lstInDevs, device);
        if (found >= 0) {
            c.lstOutDevs = ListMidiOutDevices();
            const int out = FindDevice(c.lstOutDevs, device);
            if (out >= 0)
                ledId = c.lstOutDevs[std::size_t(out)].id;
        } else {
            CloseMidiInDevice();
            CloseMidiOutDevice(Ports().MidiOutHandle);
            sv.MIDIDeviceCaption =
                LanguageIniText(c.cmbInDevsGUI.size() <= 1 ? "sMIDINoDev" : "sMIDIOtherDev");
        }
        if (Ports().MidiInHandle == 0 && found >= 0)
            OpenMidiInDevice(c.lstInDevs[std::size_t(found)].id);
        sv.MIDIInOpen = Ports().MidiInHandle != 0 ? 1 : 0;
        if (sv.MIDIInOpen == 0) {
            sv.LedPortDeviceId = -100;
            TimerMIDI().setEnabled(false);
            return;
        }
        c.cmbInDevsIndex = std::max(0, FindChoice(c.cmbInDevsGUI, device));
        Actions().deviceChoicesChanged();
        sv.MIDIDeviceCaption = device;
        LoadMIDI();
        TimerMIDI().setEnabled(true);
        if (ledId != -100 && ledId != sv.LedPortDeviceId) {
            OpenMidiOutDevice(ledId, Ports().MidiOutHandle);
            MIDIOutRefresh(true);
            sv.LedPortDeviceId = std::int16_t(ledId);
        }
    } catch (...) {
        ErrorTrap("frmMain.SetMIDIDevice");
    }
}

void SetMIDIOutFixedDevice() {
    try {
        const auto& s = config::settings();
        if (s.MIDIOutFixedEnabled == 0)
            return;
        auto& c = Choices();
        c.lstOutDevs = ListMidiOutDevices();
        if (c.cmbMIDIOutFixedDevsGUI.size() == c.lstOutDevs.size() + 1)
            return; // the number of output devices is unchanged
        rebuildChoice(c.cmbMIDIOutFixedDevsGUI, c.lstOutDevs);
        std::int32_t id = 0;
        bool matched = false;
        for (const auto& d : c.lstOutDevs)
            if (d.name == s.MIDIOutFixedDevice) {
                id = d.id; // a later equal entry wins
                matched = true;
            }
        auto& sv = Supervision();
        if (!matched) {
            CloseMidiOutDevice(Ports().MidiOutFixedHandle);
            c.cmbMIDIOutFixedIndex = 0;
            sv.MIDIOutFixedCaption.clear();
        } else {
            c.cmbMIDIOutFixedIndex = std::max(0, FindChoice(c.cmbMIDIOutFixedDevsGUI, s.MIDIOutFixedDevice));
            OpenMidiOutDevice(id, Ports().MidiOutFixedHandle);
            LoadMIDIOutFixeddatas();
            sv.MIDIOutFixedCaption = s.MIDIOutFixedDevice;
        }
        Actions().deviceChoicesChanged();
    } catch (...) {
        ErrorTrap("frmMain.SetMIDIOutFixedDevice");
    }
}

void TimerMIDIDevices_Timer() {
    try {
        const auto& s = config::settings();
        if (s.MIDIOutFixedEnabled == 1)
            SetMIDIOutFixedDevice();
        if (s.MIDIEnabled == 1) {
            SetMIDIDevice();
            const auto& sv = Supervision();
            std::string text = sv.MIDIDeviceCaption;
            if (s.MIDIOutFixedEnabled == 1 && !sv.MIDIOutFixedCaption.empty())
                text += (text.empty() ? "" : " / ") + sv.MIDIOutFixedCaption;
            if (text != Actions().midiDeviceLabel())
                Actions().setMidiDeviceLabel(text, true);
        }
        Actions().showFaderLearnButtons(TimerMIDI().Enabled());
    } catch (...) {
        ErrorTrap("frmMain.TimerMIDIDevices_Timer");
    }
}

} // namespace sr::midi
