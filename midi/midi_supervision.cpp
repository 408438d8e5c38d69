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
#include "midi/midi_state.h"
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
void OpenLedPort(const MidiContext& midi, std::int32_t id) {
    MidiPorts& ports = midi.control.ports;
    OpenMidiOutDevice(midi, id, ports.MidiOutHandle);
    MIDIOutRefresh(midi, true);
    midi.control.supervision.LedPortDeviceId = std::int16_t(id);
}

// The wake-up descriptor's watch, made with TimerMIDI and bound with it.
QSocketNotifier*& wakeNotifier() {
    static QSocketNotifier* n = nullptr;
    return n;
}

} // namespace

ui::Timer& TimerMIDI() {
    static ui::Timer* t = [] {
        auto* timer = new ui::Timer(nullptr, kDrainMs, false);
        if (DispatcherWakeFd() >= 0)
            wakeNotifier() = new QSocketNotifier(DispatcherWakeFd(), QSocketNotifier::Read, timer);
        return timer;
    }();
    return *t;
}

ui::Timer& TimerMIDIDevices() {
    static ui::Timer* t = new ui::Timer(nullptr, 2000, false);
    return *t;
}

void BindMidiTimers(const MidiContext& midi) {
    ui::Timer& timer = TimerMIDI();
    timer.Tick = [midi] { TimerMIDI_Timer(midi); };
    if (QSocketNotifier* wake = wakeNotifier()) {
        QObject::disconnect(wake, &QSocketNotifier::activated, nullptr, nullptr);
        QObject::connect(wake, &QSocketNotifier::activated, &timer, [midi] { WakeTimerMIDI(midi); });
    }
    TimerMIDIDevices().Tick = [midi] { TimerMIDIDevices_Timer(midi); };
}

void SetMIDIDevice(const MidiContext& midi) {
    Trap("frmMain.SetMIDIDevice", [&] {
        auto& c = midi.control.choices;
        auto& sv = midi.control.supervision;
        const std::string& device = midi.settings.MIDIDevice;
        const bool reopen = sv.MIDIReopen == 1;
        if (device.empty()) {
            // No controller chosen yet: nothing is opened, but the choice offers the devices there are,
            // or none could ever be chosen.
            c.lstInDevs = ListMidiInDevices();
            if (c.cmbInDevsGUI.size() != c.lstInDevs.size() + 1 || reopen) {
                c.lstOutDevs = ListMidiOutDevices();
                rebuildChoice(c.cmbInDevsGUI, c.lstInDevs);
                c.cmbInDevsIndex = 0;
                midi.actions.deviceChoicesChanged();
            }
            sv.MIDIReopen = 0;
            return;
        }
        int found = -1;
        std::int32_t ledId = -100;
        auto& p = midi.control.ports;
        // A controller that went away is let go at once, also when it is back already (a loose cable
        // within one tick): its ports are deaf, and it is opened again by its name below.
        const bool lost = p.MidiInHandle != 0 && !midiplat::midiInIsConnected(p.MidiInHandle);
        if (lost) {
            CloseMidiInDevice(p);
            sv.MIDIInOpen = 0;
            sv.MIDIInLost = 1;
        }
        if (lost || (p.MidiOutHandle != 0 && !midiplat::midiOutIsConnected(p.MidiOutHandle))) {
            CloseMidiOutDevice(midi, p.MidiOutHandle);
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
                        OpenLedPort(midi, c.lstOutDevs[std::size_t(out)].id);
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
            midi.actions.deviceChoicesChanged();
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
            CloseMidiInDevice(p);
            CloseMidiOutDevice(midi, p.MidiOutHandle);
            // A controller that was open and went away is "not connected" whatever else is there.
            sv.MIDIDeviceCaption = LanguageIniText(
                c.cmbInDevsGUI.size() <= 1 && sv.MIDIInLost == 0 ? "sMIDINoDev" : "sMIDIOtherDev");
        }
        if (p.MidiInHandle == 0 && found >= 0)
            OpenMidiInDevice(midi, c.lstInDevs[std::size_t(found)].id);
        sv.MIDIInOpen = p.MidiInHandle != 0 ? 1 : 0;
        if (sv.MIDIInOpen == 1)
            sv.MIDIInLost = 0;
        if (sv.MIDIInOpen == 0) {
            sv.LedPortDeviceId = -100;
            TimerMIDI().setEnabled(false);
            return;
        }
        c.cmbInDevsIndex = std::max(0, FindChoice(c.cmbInDevsGUI, device));
        midi.actions.deviceChoicesChanged();
        sv.MIDIDeviceCaption = device;
        LoadMIDI(midi);
        TimerMIDI().setEnabled(true);
        if (ledId != -100 && ledId != sv.LedPortDeviceId)
            OpenLedPort(midi, ledId);
    });
}

void SetMIDIOutFixedDevice(const MidiContext& midi) {
    Trap("frmMain.SetMIDIOutFixedDevice", [&] {
        const config::Settings& s = midi.settings;
        if (s.MIDIOutFixedEnabled == 0)
            return;
        auto& c = midi.control.choices;
        auto& ports = midi.control.ports;
        auto& port = ports.MidiOutFixedHandle;
        auto& sv = midi.control.supervision;
        // A port whose device went away is let go, and opened again by name once the device is back.
        const bool lost = port != 0 && !midiplat::midiOutIsConnected(port);
        if (lost) {
            CloseMidiOutDevice(midi, port);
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
            CloseMidiOutDevice(midi, port);
            c.cmbMIDIOutFixedIndex = 0;
            sv.MIDIOutFixedCaption.clear();
        } else {
            c.cmbMIDIOutFixedIndex = std::max(0, FindChoice(c.cmbMIDIOutFixedDevsGUI, s.MIDIOutFixedDevice));
            // Another device coming or going leaves an open port on its device alone: a reopen would lose
            // what it was sent and had not yet passed on.
            if (port == 0 || sv.MIDIOutFixedCaption != s.MIDIOutFixedDevice)
                OpenMidiOutDevice(midi, id, port);
            if (port != 0)
                sv.MIDIOutFixedLost = 0;
            LoadMIDIOutFixeddatas(midi.control.fixed, s);
            sv.MIDIOutFixedCaption = s.MIDIOutFixedDevice;
        }
        midi.actions.deviceChoicesChanged();
    });
}

void TimerMIDIDevices_Timer(const MidiContext& midi) {
    Trap("frmMain.TimerMIDIDevices_Timer", [&] {
        const config::Settings& s = midi.settings;
        if (s.MIDIOutFixedEnabled == 1)
            SetMIDIOutFixedDevice(midi);
        if (s.MIDIEnabled == 1) {
            SetMIDIDevice(midi);
            const auto& sv = midi.control.supervision;
            std::string text = sv.MIDIDeviceCaption;
            if (s.MIDIOutFixedEnabled == 1 && !sv.MIDIOutFixedCaption.empty())
                text += (text.empty() ? "" : " / ") + sv.MIDIOutFixedCaption;
            if (text != midi.actions.midiDeviceLabel())
                midi.actions.setMidiDeviceLabel(text, true);
        }
        midi.actions.showFaderLearnButtons(TimerMIDI().Enabled());
    });
}

} // namespace sr::midi
