#include "midi/midi_supervision.h"

#include <QSocketNotifier>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_dispatcher.h"
#include "midi/midi_feedback.h"
#include "midi/midi_in_ring.h"
#include "platform/ui/timer.h"

namespace sr::midi {
namespace {

void rebuildChoice(std::vector<std::string>& combo, const std::vector<DeviceEntry>& list) {
    combo.assign(1, "");
    for (const auto& d : list)
        combo.push_back(d.name);
}

// Opens the LED port and sends it the whole picture, the reset first. Tried once per appearance of the
// device: a port that cannot be opened is not tried again every tick.
void OpenLedPort(std::int32_t id) {
    OpenMidiOutDevice(id, midiPorts().MidiOutHandle);
    MIDIOutRefresh(true);
    midiSupervision().LedPortDeviceId = std::int16_t(id);
}

} // namespace

ui::Timer& TimerMIDI() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, kDrainMs, false);
        timer->Tick = [] { TimerMIDI_Timer(); };
        if (DispatcherWakeFd() >= 0) {
            auto* wake = new QSocketNotifier(DispatcherWakeFd(), QSocketNotifier::Read, timer);
            QObject::connect(wake, &QSocketNotifier::activated, timer, [] { WakeTimerMIDI(); });
        }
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
    Trap("frmMain.SetMIDIDevice", [&] {
        auto& c = deviceChoices();
        auto& sv = midiSupervision();
        const std::string& device = config::settings().MIDIDevice;
        if (device.empty())
            return; // no device chosen (the choice's empty entry)
        int found = -1;
        std::int32_t ledId = -100;
        const bool reopen = sv.MIDIReopen == 1;
        auto& p = midiPorts();
        // A controller that went away is let go at once, also when it is back already (a loose cable
        // within one tick): its ports are deaf, and it is opened again by its name below.
        const bool lost = p.MidiInHandle != 0 && !midiplat::midiInIsConnected(p.MidiInHandle);
        if (lost) {
            CloseMidiInDevice();
            sv.MIDIInOpen = 0;
            sv.MIDIInLost = 1;
        }
        if (lost || (p.MidiOutHandle != 0 && !midiplat::midiOutIsConnected(p.MidiOutHandle))) {
            CloseMidiOutDevice(p.MidiOutHandle);
            sv.LedPortDeviceId = -100; // opened again with the whole LED picture
        }
        if (!reopen)
            c.lstInDevs = ListMidiInDevices();
        if (c.cmbInDevsGUI.size() == c.lstInDevs.size() + 1 && !reopen && !lost) {
            // The number of input devices is unchanged: only what is missing is opened.
            if (p.MidiInHandle != 0) {
                if (sv.LedPortDeviceId == -100) {
                    c.lstOutDevs = ListMidiOutDevices();
                    if (const int out = FindDevice(c.lstOutDevs, device); out >= 0)
                        OpenLedPort(c.lstOutDevs[std::size_t(out)].id);
                }
                return;
            }
            if (FindDevice(c.lstInDevs, device) < 0)
                return;
        }
        if (!reopen) {
            c.lstOutDevs = ListMidiOutDevices();
            rebuildChoice(c.cmbInDevsGUI, c.lstInDevs);
            c.cmbInDevsIndex = 0;
            midiActions().deviceChoicesChanged();
        }
        sv.MIDIReopen = 0;

        found = FindDevice(c.lstInDevs, device);
        if (found >= 0) {
            c.lstOutDevs = ListMidiOutDevices();
            const int out = FindDevice(c.lstOutDevs, device);
            if (out >= 0)
                ledId = c.lstOutDevs[std::size_t(out)].id;
        } else {
            if (p.MidiInHandle != 0)
                sv.MIDIInLost = 1;
            CloseMidiInDevice();
            CloseMidiOutDevice(p.MidiOutHandle);
            // A controller that was open and went away is "not connected" whatever else is there.
            sv.MIDIDeviceCaption = LanguageIniText(
                c.cmbInDevsGUI.size() <= 1 && sv.MIDIInLost == 0 ? "sMIDINoDev" : "sMIDIOtherDev");
        }
        if (p.MidiInHandle == 0 && found >= 0)
            OpenMidiInDevice(c.lstInDevs[std::size_t(found)].id);
        sv.MIDIInOpen = p.MidiInHandle != 0 ? 1 : 0;
        if (sv.MIDIInOpen == 1)
            sv.MIDIInLost = 0;
        if (sv.MIDIInOpen == 0) {
            sv.LedPortDeviceId = -100;
            TimerMIDI().setEnabled(false);
            return;
        }
        c.cmbInDevsIndex = std::max(0, FindChoice(c.cmbInDevsGUI, device));
        midiActions().deviceChoicesChanged();
        sv.MIDIDeviceCaption = device;
        LoadMIDI();
        TimerMIDI().setEnabled(true);
        if (ledId != -100 && ledId != sv.LedPortDeviceId)
            OpenLedPort(ledId);
    });
}

void SetMIDIOutFixedDevice() {
    Trap("frmMain.SetMIDIOutFixedDevice", [&] {
        const auto& s = config::settings();
        if (s.MIDIOutFixedEnabled == 0)
            return;
        auto& c = deviceChoices();
        auto& port = midiPorts().MidiOutFixedHandle;
        auto& sv = midiSupervision();
        // A port whose device went away is let go, and opened again by name once the device is back.
        const bool lost = port != 0 && !midiplat::midiOutIsConnected(port);
        if (lost) {
            CloseMidiOutDevice(port);
            sv.MIDIOutFixedLost = 1;
        }
        c.lstOutDevs = ListMidiOutDevices();
        const bool settled =
            port != 0 || sv.MIDIOutFixedLost == 0 || FindDevice(c.lstOutDevs, s.MIDIOutFixedDevice) < 0;
        if (c.cmbMIDIOutFixedDevsGUI.size() == c.lstOutDevs.size() + 1 && !lost && settled)
            return; // the number of output devices is unchanged and nothing is to be opened
        rebuildChoice(c.cmbMIDIOutFixedDevsGUI, c.lstOutDevs);
        std::int32_t id = 0;
        bool matched = false;
        for (const auto& d : c.lstOutDevs)
            if (d.name == s.MIDIOutFixedDevice) {
                id = d.id; // a later equal entry wins
                matched = true;
            }
        if (!matched) {
            CloseMidiOutDevice(port);
            c.cmbMIDIOutFixedIndex = 0;
            sv.MIDIOutFixedCaption.clear();
        } else {
            c.cmbMIDIOutFixedIndex = std::max(0, FindChoice(c.cmbMIDIOutFixedDevsGUI, s.MIDIOutFixedDevice));
            OpenMidiOutDevice(id, port);
            if (port != 0)
                sv.MIDIOutFixedLost = 0;
            LoadMIDIOutFixeddatas();
            sv.MIDIOutFixedCaption = s.MIDIOutFixedDevice;
        }
        midiActions().deviceChoicesChanged();
    });
}

void TimerMIDIDevices_Timer() {
    Trap("frmMain.TimerMIDIDevices_Timer", [&] {
        const auto& s = config::settings();
        if (s.MIDIOutFixedEnabled == 1)
            SetMIDIOutFixedDevice();
        if (s.MIDIEnabled == 1) {
            SetMIDIDevice();
            const auto& sv = midiSupervision();
            std::string text = sv.MIDIDeviceCaption;
            if (s.MIDIOutFixedEnabled == 1 && !sv.MIDIOutFixedCaption.empty())
                text += (text.empty() ? "" : " / ") + sv.MIDIOutFixedCaption;
            if (text != midiActions().midiDeviceLabel())
                midiActions().setMidiDeviceLabel(text, true);
        }
        midiActions().showFaderLearnButtons(TimerMIDI().Enabled());
    });
}

} // namespace sr::midi
