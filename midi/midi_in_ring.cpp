#include "midi/midi_in_ring.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace sr::midi {
namespace {

std::atomic<bool> g_asleep{false};

} // namespace

int DispatcherWakeFd() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// Both sides change the flag by exchange, so that whichever comes second reads what the first did:
// either the dispatcher sees the stored message, or the callback sees it asleep.
void WakeDispatcher() noexcept {
    if (g_asleep.exchange(false, std::memory_order_acq_rel)) {
        const std::uint64_t one = 1;
        (void)!write(DispatcherWakeFd(), &one, sizeof one);
    }
}

bool SleepDispatcher(const MidiInRing& ring) noexcept {
    if (DispatcherWakeFd() < 0)
        return false;
    g_asleep.exchange(true, std::memory_order_acq_rel);
    if (ring.empty())
        return true;
    // A message came meanwhile; a wake-up it signalled as well is only a tick too many.
    g_asleep.exchange(false, std::memory_order_acq_rel);
    return false;
}

void TakeDispatcherWake() noexcept {
    std::uint64_t count = 0;
    (void)!read(DispatcherWakeFd(), &count, sizeof count);
}

void MidiInCallback(midiplat::HMIDIIN, std::uint32_t message, midiplat::DWORD_PTR instance,
                    midiplat::DWORD_PTR param1, midiplat::DWORD_PTR param2) noexcept {
    auto* ring = reinterpret_cast<MidiInRing*>(instance);
    if (!ring)
        return;
    bool stored = false;
    if (message == midiplat::MIM_DATA) {
        if (param1 == 0xF8)
            return; // timing clock
        stored = ring->push({midiplat::MIM_DATA, param1, param2});
    } else if (message == midiplat::MIM_LONGDATA) {
        stored = ring->push({midiplat::MIM_LONGDATA, param1, param2});
    }
    if (stored)
        WakeDispatcher();
}

} // namespace sr::midi
