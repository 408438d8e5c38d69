/*
 * Opens and closes the MIDI input and the two output ports, lists the devices and filters outgoing
 * messages. Incoming data takes another path: the driver calls MidiInCallback, which stores into
 * the ring handed over at opening. The handles live in MidiPorts, where 0 means closed, and both
 * open functions close the old device first. Opening or closing an output port ends by passing the
 * LED handle to the engine, which keeps its own copy.
 */
#include "midi/midi_devices.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "midi/midi_actions.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_message.h"
#include "midi/midi_state.h"
#include "platform/ui/message_box.h"

namespace sr::midi {
namespace {

constexpr std::uint32_t kHeaderSize = 64;

// The buffer starts zeroed, so a lookup that writes nothing gives an empty text.
std::string errorText(midiplat::MMRESULT r, bool output) {
    char text[128] = {};
    if (output)
        midiplat::midiOutGetErrorTextA(r, text, sizeof text);
    else
        midiplat::midiInGetErrorTextA(r, text, sizeof text);
    return text;
}

// The engine sends a slot's LED message when it opens the slot; it reads the LED port from its links.
void publishLedPort(const MidiContext& midi) {
    midi.engine.MidiOutHandle = midi.control.ports.MidiOutHandle;
}

} // namespace

void MIDIOut(const MidiContext& midi, const std::string& text, std::int32_t port) {
    const MidiPorts& p = midi.control.ports;
    const config::Settings& s = midi.settings;
    if (port == p.MidiOutFixedHandle && s.MIDIOutFixedEnabled == 0)
        return;
    if (port == p.MidiOutHandle && s.MIDIEnabled == 0)
        return;
    if (text.size() != 6)
        return;
    if (!IsValidMessage(text)) {
        LogMidiFaultOnce(midi.tables.faults, "MIDI message not sent: " + text,
                         "MIDIOut (midi/midi_devices.cpp)");
        return;
    }
    // The handle is tested last, so a malformed text is logged even for a closed port, unless one
    // of the two switches has already stopped it.
    if (port != 0)
        midiplat::midiOutShortMsg(port, PackMessage(text));
}

std::vector<DeviceEntry> ListMidiOutDevices() {
    std::vector<DeviceEntry> list;
    midiplat::MIDIOUTCAPSA caps;
    if (midiplat::midiOutGetDevCapsA(midiplat::MIDI_MAPPER, &caps, sizeof caps) == midiplat::MMSYSERR_NOERROR)
        list.push_back({caps.szPname, -1});
    const std::uint32_t n = midiplat::midiOutGetNumDevs();
    // A device whose query fails is left out, so a list position is not an id: with the mapper at
    // position 0, device 0 stands at position 1.
    for (std::uint32_t i = 0; i < n; ++i)
        if (midiplat::midiOutGetDevCapsA(i, &caps, sizeof caps) == midiplat::MMSYSERR_NOERROR)
            list.push_back({caps.szPname, std::int32_t(i)});
    return list;
}

std::vector<DeviceEntry> ListMidiInDevices() {
    std::vector<DeviceEntry> list;
    midiplat::MIDIINCAPSA caps;
    if (midiplat::midiInGetDevCapsA(midiplat::MIDI_MAPPER, &caps, sizeof caps) == midiplat::MMSYSERR_NOERROR)
        list.push_back({caps.szPname, -1});
    const std::uint32_t n = midiplat::midiInGetNumDevs();
    for (std::uint32_t i = 0; i < n; ++i)
        if (midiplat::midiInGetDevCapsA(i, &caps, sizeof caps) == midiplat::MMSYSERR_NOERROR)
            list.push_back({caps.szPname, std::int32_t(i)});
    return list;
}

void OpenMidiInDevice(const MidiContext& midi, std::int32_t id) {
    MidiPorts& p = midi.control.ports;
    MidiInRing& ring = midi.ring;
    CloseMidiInDevice(p);
    midiplat::HMIDIIN h = 0;
    // The ring's address goes to the driver as a plain number and MidiInCallback casts it back, so
    // the ring must outlive the open input.
    const midiplat::MMRESULT r = midiplat::midiInOpen(&h, std::uint32_t(id), &MidiInCallback,
                                                      reinterpret_cast<midiplat::DWORD_PTR>(&ring),
                                                      midiplat::CALLBACK_FUNCTION | midiplat::MIDI_IO_STATUS);
    if (r != midiplat::MMSYSERR_NOERROR) {
        (void)errorText(r, false); // fetched, not shown: a device that cannot be opened stays closed
        p.MidiInHandle = 0;
        return;
    }
    p.MidiInHandle = h;
    // Each header points into MidiInBufferData of the same MidiPorts, so that object must not move
    // while the input is open. A buffer that fails brings up a message box, but the loop goes on
    // and the input stays open.
    for (std::size_t i = 0; i < p.MidiInBuffers.size(); ++i) {
        midiplat::MIDIHDR& hdr = p.MidiInBuffers[i];
        hdr = midiplat::MIDIHDR{};
        hdr.lpData = p.MidiInBufferData[i].data();
        hdr.dwBufferLength = 100;
        midiplat::MMRESULT rr = midiplat::midiInPrepareHeader(h, &hdr, kHeaderSize);
        if (rr == midiplat::MMSYSERR_NOERROR)
            rr = midiplat::midiInAddBuffer(h, &hdr, kHeaderSize);
        if (rr != midiplat::MMSYSERR_NOERROR)
            midi.actions.messageBox("Error creating the MidiIn buffer!", ui::vbCritical, "Error:");
    }
    // No message arrives before midiInStart, so the ring starts afresh here.
    ring.clear();
}

void CloseMidiInDevice(MidiPorts& p) {
    if (p.MidiInHandle != 0) {
        // The reset hands the queued buffers back, which must happen before they can be unprepared
        // and the device closed.
        midiplat::midiInStop(p.MidiInHandle);
        midiplat::midiInReset(p.MidiInHandle);
        for (auto& hdr : p.MidiInBuffers)
            midiplat::midiInUnprepareHeader(p.MidiInHandle, &hdr, kHeaderSize);
        const midiplat::MMRESULT r = midiplat::midiInClose(p.MidiInHandle);
        if (r != midiplat::MMSYSERR_NOERROR)
            (void)errorText(r, false);
    }
    // Cleared even when the close failed, so a second call does nothing.
    p.MidiInHandle = 0;
}

void OpenMidiOutDevice(const MidiContext& midi, std::int32_t id, midiplat::HMIDIOUT& port) {
    CloseMidiOutDevice(midi, port);
    midiplat::HMIDIOUT h = 0;
    // An id of -1 becomes 0xFFFFFFFF here, the mapper's id.
    const midiplat::MMRESULT r = midiplat::midiOutOpen(&h, std::uint32_t(id), 0, 0, midiplat::CALLBACK_NULL);
    if (r != midiplat::MMSYSERR_NOERROR) {
        port = 0;
        midi.actions.messageBox("OpenMidiOutDevice:  " + std::to_string(id) + " " + " : " +
                                    errorText(r, true),
                                ui::vbCritical, "Fehler:");
    } else {
        port = h;
    }
    publishLedPort(midi);
}

void CloseMidiOutDevice(const MidiContext& midi, midiplat::HMIDIOUT& port) {
    if (port != 0) {
        const midiplat::MMRESULT r = midiplat::midiOutClose(port);
        if (r != midiplat::MMSYSERR_NOERROR)
            midi.actions.messageBox("CloseMidiOutDevice: " + errorText(r, true), ui::vbCritical, "Fehler:");
    }
    // Zeroed before publishing: when port is the LED handle in midi's ports, the engine then gets
    // 0 rather than the closed handle.
    port = 0;
    publishLedPort(midi);
}

} // namespace sr::midi
