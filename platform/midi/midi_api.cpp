// The MIDI functions over the chosen backend: handle tables for the open devices, the input's started
// state, its queued long-data buffers and the callback.
#include "platform/midi/midi_api.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/midi/midi_backend.h"
#include "platform/sync/lock.h"

namespace sr::midiplat {
namespace {

using midiplat::backend;

// The long-data buffers queued for the input: the user-interface thread adds them, the driver's thread
// takes them, with no lock between (single producer, single consumer; a reset takes the rest once the
// driver's thread has left the device).
class HeaderQueue {
public:
    // A power of two, so the slots still follow one another when the 32-bit counters wrap:
    // 0xFFFFFFFF gives slot 255 and the next value, 0, gives slot 0.
    static constexpr std::uint32_t kSize = 256;

    bool push(MIDIHDR* h) noexcept {
        const std::uint32_t w = m_write.load(std::memory_order_relaxed);
        // The counters only rise, and their unsigned difference is the number of queued buffers:
        // write 300 and read 44 give 256, which is full. The acquire pairs with the release in
        // pop, so a slot is reused only after its pointer has been read.
        if (w - m_read.load(std::memory_order_acquire) >= kSize)
            return false;
        m_slots[w % kSize] = h;
        // The release makes the slot, and the header fields set before the push, visible to the
        // thread that sees the new count.
        m_write.store(w + 1, std::memory_order_release);
        return true;
    }
    MIDIHDR* pop() noexcept {
        const std::uint32_t r = m_read.load(std::memory_order_relaxed);
        if (m_write.load(std::memory_order_acquire) == r)
            return nullptr;
        // The slot must be read before m_read moves on, since from then on push may overwrite it.
        MIDIHDR* h = m_slots[r % kSize];
        m_read.store(r + 1, std::memory_order_release);
        return h;
    }
    bool empty() const noexcept {
        return m_write.load(std::memory_order_acquire) == m_read.load(std::memory_order_acquire);
    }

private:
    std::array<MIDIHDR*, kSize> m_slots{};
    std::atomic<std::uint32_t> m_write{0}, m_read{0};
};

// The driver's thread may be a JACK cycle, which must never wait: it reaches the device through atomics
// only. It counts itself in while it delivers, so that a stop or a reset, which turns the input off and
// then waits for it to leave, never calls the program's callback while the driver's thread does.
struct InDevice : midiplat::InputSink {
    HMIDIIN handle = 0;
    // Null when the device was opened without CALLBACK_FUNCTION. Long data still fills the queued
    // buffers then, and their flags are the only sign of it.
    MidiInProc callback = nullptr;
    DWORD_PTR instance = 0;
    bool status = false; // MIDI_IO_STATUS
    std::atomic<bool> started{false};
    std::atomic<std::int64_t> startNs{0}; // steady clock at midiInStart
    std::atomic<int> delivering{0};
    HeaderQueue queue;
    // Declared last and so destroyed first, while the queue and the atomics that a delivery uses
    // still exist.
    std::unique_ptr<midiplat::InputPort> port;

    // Whole milliseconds since midiInStart, the fraction dropped: 2,999,999 ns gives 2.
    DWORD_PTR stamp() const noexcept {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        return DWORD_PTR((now - startNs.load(std::memory_order_acquire)) / 1'000'000);
    }
    void call(std::uint32_t msg, DWORD_PTR p1, DWORD_PTR p2) {
        if (callback)
            callback(handle, msg, instance, p1, p2);
    }
    // User-interface thread: after this the driver's thread delivers nothing until the next start.
    void turnOff() noexcept {
        // The input goes off before the wait; in the other order a new delivery could slip in
        // after the count was seen at 0. It must not run inside a callback made by a delivery,
        // which would wait for its own count to drop.
        started.store(false);
        while (delivering.load() != 0)
            std::this_thread::yield();
    }
    bool onShort(std::uint32_t packed) noexcept override {
        // Lives until the method returns, so the count covers the program's callback as well.
        const Delivery d(*this);
        if (!d.on)
            return false;
        call(MIM_DATA, packed, stamp());
        return true;
    }
    bool onLong(const std::uint8_t* data, std::size_t size) noexcept override {
        const Delivery d(*this);
        if (!d.on)
            return false;
        MIDIHDR* h = queue.pop();
        if (!h)
            return false; // no buffer queued: the data is lost
        // A message longer than the buffer is cut to its length, and the rest does not go into the
        // next buffer: 300 bytes into a buffer of 256 record 256.
        const std::size_t n = std::min<std::size_t>(size, h->dwBufferLength);
        if (h->lpData && n)
            std::memcpy(h->lpData, data, n);
        h->dwBytesRecorded = std::uint32_t(n);
        // Atomic because midiInUnprepareHeader may read the flags on another thread at the same
        // time. Data and length are already in place when the flags change.
        std::atomic_ref<std::uint32_t>(h->dwFlags).fetch_and(~MHDR_INQUEUE);
        std::atomic_ref<std::uint32_t>(h->dwFlags).fetch_or(MHDR_DONE);
        // The header now belongs to the program again, so nothing here touches it after this call.
        call(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(h), stamp());
        return true;
    }

private:
    // Counted in before the input's state is read (both sequentially consistent, as turnOff's are), so
    // either turnOff sees it in and waits, or it sees the input off.
    struct Delivery {
        explicit Delivery(InDevice& d) : dev(d) {
            dev.delivering.fetch_add(1);
            on = dev.started.load();
        }
        // Counts out on every return path; a missed decrement would leave turnOff waiting for
        // good.
        ~Delivery() { dev.delivering.fetch_sub(1); }
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;
        InDevice& dev;
        bool on = false;
    };
};

struct OutDevice {
    std::unique_ptr<midiplat::OutputPort> port;
};

sync::Mutex g_tables; // user-interface thread only in practice; kept for safety of the tables
// Shared ownership lets a call that has looked up a device keep it alive to its own end, even if a
// close takes it out of the table meanwhile.
std::map<HMIDIIN, std::shared_ptr<InDevice>> g_ins SR_GUARDED_BY(g_tables);
std::map<HMIDIOUT, std::shared_ptr<OutDevice>> g_outs SR_GUARDED_BY(g_tables);
// Inputs and outputs draw from one counter, so they do not share numbers. It starts above 0, the
// value the open functions leave in the handle when they fail.
std::int32_t g_nextHandle SR_GUARDED_BY(g_tables) = 0x100;

// The lock covers the lookup alone. Callers use the port and run the callback without it, so a
// callback can call back into these functions without blocking on g_tables.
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

// `dst` must have room for MAXPNAMELEN bytes; a longer name is cut to one byte less.
void copyName(char* dst, const std::string& name) {
    std::memset(dst, 0, MAXPNAMELEN);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the memset above leaves the terminator
    std::memcpy(dst, name.data(), std::min(name.size(), MAXPNAMELEN - 1));
}

// An unknown code still succeeds, with a general text; only a null buffer or a size of 0 is
// refused.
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
    // strncpy writes no terminator when the message fills the space, so the last byte is set by
    // hand. The check for size 0 above keeps size - 1 from wrapping; a size of 1 gives an empty
    // text.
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
    // One copy of the list serves both the range check and the lookup, so a device that goes away
    // in between cannot put the index out of range.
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
    // The backend gets the sink before the device has a handle or a place in the table. That works
    // because `started` is still false, so anything that arrives early is turned away. On failure
    // the device is simply dropped and no handle number is used up.
    dev->port = backend().openInput(id, dev.get());
    if (!dev->port)
        return MMSYSERR_ALLOCATED;
    {
        // The scope ends before MIM_OPEN is sent: the callback may look up its new handle, which
        // is in the table by then, and that lookup takes this same lock.
        sync::LockGuard lock(g_tables);
        dev->handle = g_nextHandle++;
        g_ins[dev->handle] = dev;
    }
    *handle = dev->handle;
    dev->call(MIM_OPEN, 0, 0); // not started: the driver's thread delivers nothing yet
    return MMSYSERR_NOERROR;
}

MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t size) {
    if (!findIn(handle))
        return MMSYSERR_INVALHANDLE;
    if (!header || size < 48 || !header->lpData)
        return MMSYSERR_INVALPARAM;
    if (midiplat::takeBufferFailure())
        return MMSYSERR_NOMEM;
    // Preparing only sets this mark, which midiInAddBuffer asks for; the other flags stay as they
    // are.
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
    // Everything in the header is set before the push, because the driver's thread may take it the
    // moment it is queued, and a later write here could undo its DONE mark. When the queue is full
    // the old flags are put back, so the header does not look queued.
    const std::uint32_t flags = header->dwFlags;
    header->dwFlags = (flags & ~MHDR_DONE) | MHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    if (!dev->queue.push(header)) {
        header->dwFlags = flags;
        return MMSYSERR_NOMEM;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header, std::uint32_t) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    if (!header)
        return MMSYSERR_INVALPARAM;
    // The driver's thread clears the flag as it hands the buffer back.
    if (std::atomic_ref<std::uint32_t>(header->dwFlags).load() & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    // The header must be prepared again before midiInAddBuffer will take it. Unpreparing one that
    // was never prepared also succeeds.
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    // Starting a running input again keeps the old time origin, so its time stamps do not jump
    // back. The time is stored before `started`, so a delivery that finds the input on also finds
    // the time of this start.
    if (!dev->started.load()) {
        dev->startNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count(),
                           std::memory_order_release);
        dev->started.store(true);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    // Queued buffers stay queued, to be filled after the next start or handed back by midiInReset.
    dev->turnOff();
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN handle) {
    auto dev = findIn(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    // Must come before the loop: the queue allows one consumer at a time, and until this returns
    // the driver's thread may still be popping.
    dev->turnOff();
    // Hands the unused buffers back oldest first, with a length of 0 to show that they hold no
    // data. The callback must not queue them again here, since the loop runs until the queue is
    // empty.
    while (MIDIHDR* h = dev->queue.pop()) {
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
        // A close with buffers still queued is refused and changes nothing; midiInReset must hand
        // them back first. With the handle still in the table, the caller can do that and then
        // close again.
        if (!it->second->queue.empty())
            return MIDIERR_STILLPLAYING;
        dev = it->second;
        // From here the handle is unknown to the other functions; the local pointer alone keeps
        // the device alive for the steps below, which run without the lock.
        g_ins.erase(it);
    }
    dev->port.reset(); // the backend calls the sink no more after this
    // Waits out any delivery still counted in, so MIM_CLOSE is the last call the program gets for
    // this handle.
    dev->turnOff();
    dev->call(MIM_CLOSE, 0, 0);
    return MMSYSERR_NOERROR;
}

bool midiInIsConnected(HMIDIIN handle) {
    // An unknown or closed handle gives false, the same answer as a device that is unplugged.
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
    // Tested ahead of the range check, so the mapper is reported as having no driver and not as a
    // bad device number.
    if (id == MIDI_MAPPER)
        return MMSYSERR_NODRIVER;
    const auto names = backend().outputNames();
    if (id >= names.size())
        return MMSYSERR_BADDEVICEID;
    *caps = MIDIOUTCAPSA{};
    copyName(caps->szPname, names[id]);
    // One bit for each of the 16 MIDI channels: the port takes them all.
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

// The callback, its instance value and the flags are ignored, so an output device never calls
// back.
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
    // Taken only once the port is open, so a slow open does not hold up lookups of other devices.
    sync::LockGuard lock(g_tables);
    *handle = g_nextHandle++;
    g_outs[*handle] = dev;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    auto dev = findOut(handle);
    if (!dev)
        return MMSYSERR_INVALHANDLE;
    // Only the low three bytes go out, the status byte lowest: 0xAB7F3C90 is sent as 0x7F3C90, a
    // note-on (0x90) for key 0x3C at velocity 0x7F. A send that fails is reported as a device that
    // is not connected.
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
    // Closed outside the lock, so calls for other devices need not wait for the backend.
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
