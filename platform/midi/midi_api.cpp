// The MIDI functions over the chosen backend: handle tables for the open devices, the input's started
// state, its queued long-data buffers and the callback.
#include "platform/midi/midi_api.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/midi/midi_backend.h"
#include "platform/sync/lock.h"

namespace sr::midiplat {
namespace {

using midiplat::backend;

struct InDevice : midiplat::InputSink {
    HMIDIIN handle = 0;
    MidiInProc callback = nullptr;
    DWORD_PTR instance = 0;
    bool status = false; // MIDI_IO_STATUS
    // Every call of the callback happens under this lock, whichever thread makes it, so the program's
    // callback never runs twice at once.
    sync::Mutex cbMutex;
    bool started SR_GUARDED_BY(cbMutex) = false;
    std::chrono::steady_clock::time_point startTime SR_GUARDED_BY(cbMutex){};
    std::deque<MIDIHDR*> queue SR_GUARDED_BY(cbMutex);
    std::unique_ptr<midiplat::InputPort> port;

    DWORD_PTR stamp() const SR_REQUIRES(cbMutex) {
        return DWORD_PTR(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - startTime)
                             .count());
    }
    void call(std::uint32_t msg, DWORD_PTR p1, DWORD_PTR p2) {
        if (callback)
            callback(handle, msg, instance, p1, p2);
    }
    bool onShort(std::uint32_t packed) noexcept override {
        sync::LockGuard lock(cbMutex);
        if (!started)
            return false;
        call(MIM_DATA, packed, stamp());
        return true;
    }
    bool onLong(const std::uint8_t* data, std::size_t size) noexcept override {
        sync::LockGuard lock(cbMutex);
        if (!started || queue.empty())
            return false; // no buffer queued: the data is lost
        MIDIHDR* h = queue.front();
        queue.pop_front();
        const std::size_t n = std::min<std::size_t>(size, h->dwBufferLength);
        if (h->lpData && n)
            std::memcpy(h->lpData, data, n);
        h->dwBytesRecorded = std::uint32_t(n);
        h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(h), stamp());
        return true;
    }
};

struct OutDevice {
    std::unique_ptr<midiplat::OutputPort> port;
};

sync::Mutex g_tables; // user-interface thread only in practice; kept for safety of the tables
std::map<HMIDIIN, std::shared_ptr<InDevice>> g_ins SR_GUARDED_BY(g_tables);
std::map<HMIDIOUT, std::shared_ptr<OutDevice>> g_outs SR_GUARDED_BY(g_tables);
std::int32_t g_nextHandle SR_GUARDED_BY(g_tables) = 0x100;

std::shared_ptr<InDevice> findIn(HMIDIIN h) {
    sync::LockGuard lock(g_tables);
    auto it = g_ins.find(h);
    return it == g_ins.end() ? nullptr : it->second;
}
std::shared_ptr<OutDevice> findOut(HMIDIOUT h) {
    sync::LockGuard lock(g_tables);
    auto it = g_outs.find(h);
    return it == g_outs.end() ? nullptr : it->second;
}

void copyName(char* dst, const std::string& name) {
    std::memset(dst, 0, MAXPNAMELEN);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the memset above leaves the terminator
    std::memcpy(dst, name.data(), std::min(name.size(), MAXPNAMELEN - 1));
}

MMRESULT errorText(MMRESULT error, char* text, std::uint32_t size) {
    if (!text || size == 0)
        return MMSYSERR_INVALPARAM;
    const char* msg;
    switch (error) {
    case MMSYSERR_NOERROR:
        msg = "The specified command was carried out.";
        break;
    case MMSYSERR_BADDEVICEID:
        msg = "A device ID has been used that is out of range for your system.";
        break;
    case MMSYSERR_ALLOCATED:
        msg = "The specified device is already in use.";
        break;
    case MMSYSERR_INVALHANDLE:
        msg = "The specified device handle is invalid.";
        break;
    case MMSYSERR_NODRIVER:
        msg = "There is no driver installed on your system.";
        break;
    case MMSYSERR_NOMEM:
        msg = "There is not enough memory available for this task.";
        break;
    case MMSYSERR_INVALFLAG:
        msg = "An invalid flag was passed to a system function.";
        break;
    case MMSYSERR_INVALPARAM:
        msg = "An invalid parameter was passed to a system function.";
        break;
    case MIDIERR_UNPREPARED:
        msg = "The header is not prepared.";
        break;
    case MIDIERR_STILLPLAYING:
        msg = "A buffer is still in the queue.";
        break;
    case MIDIERR_NODEVICE:
        msg = "The MIDI device is not connected.";
        break;
    default:
        msg = "An unknown error occurred.";
        break;
    }
    std::strncpy(text, msg, size - 1);
    text[size - 1] = '\0';
    return MMSYSERR_NOERROR;
}

} // namespace

std::uint32_t midiInGetNumDevs() {
    return std::uint32_t(backend().inputNames().size());
}

MMRESULT midiInGetDevCapsA(std::uint32_t id, MIDIINCAPSA* caps, std::uint32_t size) {
    if (!caps || size < sizeof(MIDIINCAPSA))
        return MMSYSERR_INVALPARAM;
    const auto names = backend().inputNames();
    if (id >= names.size())
        return MMSYSERR_BADDEVICEID;
    *caps = MIDIINCAPSA{};
    copyName(caps->szPname, names[id]);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInOpen(HMIDIIN* handle, std::uint32_t id, MidiInProc callback, DWORD_PTR instance,
                    std::uint32_t flags) {
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = 0;
    if ((flags & CALLBACK_FUNCTION) && !callback)
        return MMSYSERR_INVALPARAM;
    if (id >= backend().inputNames().size())
        return MMSYSERR_BADDEVICEID;
    auto dev = std::make_shared<InDevice>();
    dev->callback = (flags & CALLBACK_FUNCTION) ? callback : nullptr;
    dev->instance = instance;
    dev->status = (flags & MIDI_IO_STATUS) != 0;
    dev->port = backend().openInput(id, dev.get());
    if (!dev->port)
        return MMSYSERR_ALLOCATED;
    {
        sync::LockGuard lock(g_tables);
        dev->handle = g_nextHandle++;
        g_ins[dev->handle] = dev;
    }
    *handle = dev->handle;
    {
        sync::LockGuard lock(dev->cbMutex);
        dev->call(MIM_OPEN, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t size) {
    if (!findIn(handle))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < 48 || !header->lpData)
        return MMSYSERR_INVALPARAM;
    if (midiplat::takeBufferFailure())
        return MMSYSERR_NOMEM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t size) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    if (!header || size < 48)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    sync::LockGuard lock(dev->cbMutex);
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    dev->queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    if (!header)
        return MMSYSERR_INVALPARAM;
    sync::LockGuard lock(dev->cbMutex);
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    sync::LockGuard lock(dev->cbMutex);
    if (!dev->started) {
        dev->started = true;
        dev->startTime = std::chrono::steady_clock::now();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    sync::LockGuard lock(dev->cbMutex);
    dev->started = false;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    sync::LockGuard lock(dev->cbMutex);
    dev->started = false;
    while (!dev->queue.empty()) {
        MIDIHDR* h = dev->queue.front();
        dev->queue.pop_front();
        h->dwBytesRecorded = 0;
        h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        dev->call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(h), dev->stamp());
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInClose(HMIDIIN handle) {
    std::shared_ptr<InDevice> dev;
    {
        sync::LockGuard lock(g_tables);
        auto it = g_ins.find(handle);
        if (it == g_ins.end())
            return MMSYSERR_INVALHANDLE;
        {
            sync::LockGuard cb(it->second->cbMutex);
            if (!it->second->queue.empty())
                return MIDIERR_STILLPLAYING;
        }
        dev = it->second;
        g_ins.erase(it);
    }
    dev->port.reset(); // the backend calls the sink no more after this
    sync::LockGuard lock(dev->cbMutex);
    dev->started = false;
    dev->call(MIM_CLOSE, 0, 0);
    return MMSYSERR_NOERROR;
}

bool midiInIsConnected(HMIDIIN handle) {
    const auto dev = findIn(handle);
    return dev && dev->port && dev->port->connected();
}

MMRESULT midiInGetErrorTextA(MMRESULT error, char* text, std::uint32_t size) {
    return errorText(error, text, size);
}

std::uint32_t midiOutGetNumDevs() {
    return std::uint32_t(backend().outputNames().size());
}

MMRESULT midiOutGetDevCapsA(std::uint32_t id, MIDIOUTCAPSA* caps, std::uint32_t size) {
    if (!caps || size < sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    if (id == MIDI_MAPPER)
        return MMSYSERR_NODRIVER;
    const auto names = backend().outputNames();
    if (id >= names.size())
        return MMSYSERR_BADDEVICEID;
    *caps = MIDIOUTCAPSA{};
    copyName(caps->szPname, names[id]);
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t id, DWORD_PTR, DWORD_PTR, std::uint32_t) {
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = 0;
    if (id == MIDI_MAPPER)
        return MMSYSERR_NODRIVER;
    if (id >= backend().outputNames().size())
        return MMSYSERR_BADDEVICEID;
    auto dev = std::make_shared<OutDevice>();
    dev->port = backend().openOutput(id);
    if (!dev->port)
        return MMSYSERR_ALLOCATED;
    sync::LockGuard lock(g_tables);
    *handle = g_nextHandle++;
    g_outs[*handle] = dev;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    auto dev = findOut(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    return dev->port->sendShort(message & 0xFFFFFF) ? MMSYSERR_NOERROR : MIDIERR_NODEVICE;
}

MMRESULT midiOutClose(HMIDIOUT handle) {
    std::shared_ptr<OutDevice> dev;
    {
        sync::LockGuard lock(g_tables);
        auto it = g_outs.find(handle);
        if (it == g_outs.end())
            return MMSYSERR_INVALHANDLE;
        dev = it->second;
        g_outs.erase(it);
    }
    dev->port.reset();
    return MMSYSERR_NOERROR;
}

bool midiOutIsConnected(HMIDIOUT handle) {
    const auto dev = findOut(handle);
    return dev && dev->port && dev->port->connected();
}

MMRESULT midiOutGetErrorTextA(MMRESULT error, char* text, std::uint32_t size) {
    return errorText(error, text, size);
}

} // namespace sr::midiplat
