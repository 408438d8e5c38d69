#include "midi/midi_in_ring.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "core/state_owner.h"

namespace sr::midi {
namespace {

std::atomic<bool> g_asleep{false};

StateOwner<MidiInRing>& owner() noexcept {
    static StateOwner<MidiInRing> o;
    return o;
}

} // namespace

void InstallMidiInRing(MidiInRing* ring) {
    owner().install(ring);
}
MidiInRing* InstalledMidiInRing() {
    return owner().installed();
}
MidiInRing& midiInRing() noexcept {
    return owner().get();
}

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

bool SleepDispatcher() noexcept {
    if (DispatcherWakeFd() < 0)
        return false;
    g_asleep.exchange(true, std::memory_order_acq_rel);
    if (midiInRing().empty())
        return true;
    // A message came meanwhile; a wake-up it signalled as well is only a tick too many.
    g_asleep.exchange(false, std::memory_order_acq_rel);
    return false;
}

void TakeDispatcherWake() noexcept {
    std::uint64_t count = 0;
    (void)!read(DispatcherWakeFd(), &count, sizeof count);
}

void MidiInCallback(midiplat::HMIDIIN, std::uint32_t message, midiplat::DWORD_PTR, midiplat::DWORD_PTR param1,
                    midiplat::DWORD_PTR param2) noexcept {
    bool stored = false;
    if (message == midiplat::MIM_DATA) {
        if (param1 == 0xF8)
            return; // timing clock
        stored = midiInRing().push({midiplat::MIM_DATA, param1, param2});
    } else if (message == midiplat::MIM_LONGDATA) {
        stored = midiInRing().push({midiplat::MIM_LONGDATA, param1, param2});
    }
    if (stored)
        WakeDispatcher();
}

} // namespace sr::midi
