#pragma once
// The multimedia MIDI functions the program calls, by their platform names: input and output devices,
// short messages, the input callback and the input's long-data buffers. No system-exclusive output.
//
// Devices are listed by a stable name (the port name without the sequencer's client and port numbers,
// at most 31 characters); a device id is its position in the current list. The devices are the ALSA
// sequencer's ports (RtMidi) followed by a running JACK server's MIDI ports; STINGRACK_MIDI_BACKEND=
// "alsa" or "jack" keeps to one of them and "loopback" chooses the in-process loopback of midi_loopback.h
// for tests, at the first call (tests switch it with UseLoopbackBackend).
//
// Thread contract: every function is called on the user-interface thread. The input callback runs on the
// backend's own thread (the loopback: the thread that injects); it may call none of these functions.
#include <cstddef>
#include <cstdint>

namespace sr::midiplat {

using MMRESULT = std::uint32_t;
using HMIDIIN = std::int32_t;  // 0 = closed
using HMIDIOUT = std::int32_t; // 0 = closed
using DWORD_PTR = std::uintptr_t;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIDIERR_UNPREPARED = 64;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
inline constexpr MMRESULT MIDIERR_NODEVICE = 68;

// Input callback messages.
inline constexpr std::uint32_t MIM_OPEN = 961;
inline constexpr std::uint32_t MIM_CLOSE = 962;
inline constexpr std::uint32_t MIM_DATA = 963;
inline constexpr std::uint32_t MIM_LONGDATA = 964;
inline constexpr std::uint32_t MIM_ERROR = 965;
inline constexpr std::uint32_t MIM_LONGERROR = 966;
inline constexpr std::uint32_t MIM_MOREDATA = 972;

// Open flags and the mapper's id.
inline constexpr std::uint32_t CALLBACK_NULL = 0;
inline constexpr std::uint32_t CALLBACK_FUNCTION = 0x30000;
inline constexpr std::uint32_t MIDI_IO_STATUS = 0x20;
inline constexpr std::uint32_t MIDI_MAPPER = 0xFFFFFFFFu; // -1

inline constexpr std::uint32_t MHDR_DONE = 1;
inline constexpr std::uint32_t MHDR_PREPARED = 2;
inline constexpr std::uint32_t MHDR_INQUEUE = 4;

inline constexpr std::size_t MAXPNAMELEN = 32;

struct MIDIINCAPSA {
    std::uint16_t wMid = 0, wPid = 0;
    std::uint32_t vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    std::uint32_t dwSupport = 0;
};
struct MIDIOUTCAPSA {
    std::uint16_t wMid = 0, wPid = 0;
    std::uint32_t vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    std::uint16_t wTechnology = 0, wVoices = 0, wNotes = 0, wChannelMask = 0;
    std::uint32_t dwSupport = 0;
};

// A long-data buffer of the input.
struct MIDIHDR {
    char* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;
    std::uint32_t dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    std::uint32_t dwFlags = 0;
    MIDIHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
    std::uint32_t dwOffset = 0;
    DWORD_PTR dwReserved[8] = {};
};

// The input callback: handle, message (MIM_...), instance data, parameter 1 (the packed short message,
// or the returned MIDIHDR's address), parameter 2 (milliseconds since midiInStart).
using MidiInProc = void (*)(HMIDIIN, std::uint32_t, DWORD_PTR, DWORD_PTR, DWORD_PTR);

std::uint32_t midiInGetNumDevs();
MMRESULT midiInGetDevCapsA(std::uint32_t id, MIDIINCAPSA* caps, std::uint32_t size);
MMRESULT midiInOpen(HMIDIIN* handle, std::uint32_t id, MidiInProc callback, DWORD_PTR instance,
                    std::uint32_t flags);
MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t size);
MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t size);
MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t size);
MMRESULT midiInStart(HMIDIIN handle);
MMRESULT midiInStop(HMIDIIN handle);
// Hands every queued buffer back (MIM_LONGDATA with no bytes recorded) and stops the input.
MMRESULT midiInReset(HMIDIIN handle);
MMRESULT midiInClose(HMIDIIN handle);
// Not a platform function: whether an open input still reaches the device it was opened on. False once
// that device went away, also when one of the same name has come back since (the handle stays deaf
// until the device is opened again). False for a handle that is not open.
bool midiInIsConnected(HMIDIIN handle);
MMRESULT midiInGetErrorTextA(MMRESULT error, char* text, std::uint32_t size);

std::uint32_t midiOutGetNumDevs();
// MIDI_MAPPER has no capabilities here (there is no mapper on this platform).
MMRESULT midiOutGetDevCapsA(std::uint32_t id, MIDIOUTCAPSA* caps, std::uint32_t size);
MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t id, DWORD_PTR callback, DWORD_PTR instance,
                     std::uint32_t flags);
// Sends status (bits 0-7), data 1 (bits 8-15) and data 2 (bits 16-23); a message's length follows
// from its status byte.
MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message);
MMRESULT midiOutClose(HMIDIOUT handle);
// The same for an open output.
bool midiOutIsConnected(HMIDIOUT handle);
MMRESULT midiOutGetErrorTextA(MMRESULT error, char* text, std::uint32_t size);

} // namespace sr::midiplat
