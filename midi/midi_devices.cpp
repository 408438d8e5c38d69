#include "midi/midi_devices.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "midi/midi_actions.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_log.h"
#include "midi/midi_message.h"
#include "platform/ui/message_box.h"

namespace sr::midi {
namespace {

constexpr std::uint32_t kHeaderSize = 64;

std::string errorText(MMRESULT r, bool output) {
    char text[128] = {};
    if (output)
        midiOutGetErrorTextA(r, text, sizeof text);
    else
        midiInGetErrorTextA(r, text, sizeof text);
    return text;
}

// The engine sends a slot's LED message when it opens the slot; it reads the LED port from its links.
void publishLedPort() {
    audio::engineState().MidiOutHandle = midiPorts().MidiOutHandle;
}

} // namespace

void MIDIOut(const std::string& text, std::int32_t port) {
    const auto& s = config::settings();
    auto& p = midiPorts();
    if (port == p.MidiOutFixedHandle && s.MIDIOutFixedEnabled == 0)
        return;
    if (port == p.MidiOutHandle && s.MIDIEnabled == 0)
        return;
    if (text.size() != 6)
        return;
    if (!IsValidMessage(text)) {
        LogMidiFaultOnce("MIDI message not sent: " + text, "modMidiFunctions.MIDIOut");
        return;
    }
    if (port != 0)
        midiOutShortMsg(port, PackMessage(text));
}

std::vector<DeviceEntry> ListMidiOutDevices() {
    std::vector<DeviceEntry> list;
    MIDIOUTCAPSA caps;
    if (midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps) == MMSYSERR_NOERROR)
        list.push_back({caps.szPname, -1});
    const std::uint32_t n = midiOutGetNumDevs();
    for (std::uint32_t i = 0; i < n; ++i)
        if (midiOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            list.push_back({caps.szPname, std::int32_t(i)});
    return list;
}

std::vector<DeviceEntry> ListMidiInDevices() {
    std::vector<DeviceEntry> list;
    MIDIINCAPSA caps;
    if (midiInGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps) == MMSYSERR_NOERROR)
        list.push_back({caps.szPname, -1});
    const std::uint32_t n = midiInGetNumDevs();
    for (std::uint32_t i = 0; i < n; ++i)
        if (midiInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            list.push_back({caps.szPname, std::int32_t(i)});
    return list;
}

void OpenMidiInDevice(std::int32_t id) {
    CloseMidiInDevice();
    auto& p = midiPorts();
    HMIDIIN h = 0;
    const MMRESULT r =
        midiInOpen(&h, std::uint32_t(id), &MidiInCallback, 0, CALLBACK_FUNCTION | MIDI_IO_STATUS);
    if (r != MMSYSERR_NOERROR) {
        (void)errorText(r, false); // fetched, not shown: a device that cannot be opened stays closed
        p.MidiInHandle = 0;
        return;
    }
    p.MidiInHandle = h;
    for (std::size_t i = 0; i < p.MidiInBuffers.size(); ++i) {
        MIDIHDR& hdr = p.MidiInBuffers[i];
        hdr = MIDIHDR{};
        hdr.lpData = p.MidiInBufferData[i].data();
        hdr.dwBufferLength = 100;
        MMRESULT rr = midiInPrepareHeader(h, &hdr, kHeaderSize);
        if (rr == MMSYSERR_NOERROR)
            rr = midiInAddBuffer(h, &hdr, kHeaderSize);
        if (rr != MMSYSERR_NOERROR)
            midiActions().messageBox("Error creating the MidiIn buffer!", ui::vbCritical, "Error:");
    }
    // No message arrives before midiInStart, so the ring starts afresh here.
    midiInRing().clear();
}

void CloseMidiInDevice() {
    auto& p = midiPorts();
    if (p.MidiInHandle != 0) {
        midiInStop(p.MidiInHandle);
        midiInReset(p.MidiInHandle);
        for (auto& hdr : p.MidiInBuffers)
            midiInUnprepareHeader(p.MidiInHandle, &hdr, kHeaderSize);
        const MMRESULT r = midiInClose(p.MidiInHandle);
        if (r != MMSYSERR_NOERROR)
            (void)errorText(r, false);
    }
    p.MidiInHandle = 0;
}

void OpenMidiOutDevice(std::int32_t id, HMIDIOUT& port) {
    CloseMidiOutDevice(port);
    HMIDIOUT h = 0;
    const MMRESULT r = midiOutOpen(&h, std::uint32_t(id), 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
        port = 0;
        midiActions().messageBox("OpenMidiOutDevice:  " + std::to_string(id) + " " + " : " +
                                     errorText(r, true),
                                 ui::vbCritical, "Fehler:");
    } else {
        port = h;
    }
    publishLedPort();
}

void CloseMidiOutDevice(HMIDIOUT& port) {
    if (port != 0) {
        const MMRESULT r = midiOutClose(port);
        if (r != MMSYSERR_NOERROR)
            midiActions().messageBox("CloseMidiOutDevice: " + errorText(r, true), ui::vbCritical, "Fehler:");
    }
    port = 0;
    publishLedPort();
}

} // namespace sr::midi
