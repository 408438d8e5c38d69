/*
 * Carries the settings and queries that go beyond the BASS calls. The certificate path is guarded
 * by a mutex of its own and the wait pump is kept in atomics, so neither needs the engine lock.
 * BASS_StreamCreateURL reads the path once per opening and runs the pump while it waits. The
 * remaining functions pass on engine counters, effect memory holds and the state of an output,
 * except for the peak scan, which works on a decoder of its own.
 */
#include "platform/audio/audio_extensions.h"

#include "platform/audio/decoder.h"
#include "platform/audio/effect_arena.h"
#include "platform/audio/engine.h"
#include "platform/sync/lock.h"

#include <cmath>
#include <vector>

#include <atomic>

namespace sr::audioplat {

namespace {
sync::Mutex g_mutex;
std::string g_caFile SR_GUARDED_BY(g_mutex) = "/etc/ssl/certs/ca-certificates.crt";
std::atomic<void (*)(void*)> g_pump{nullptr};
std::atomic<void*> g_pumpUser{nullptr};
} // namespace

void setCertificateAuthorities(const std::string& pemFile) {
    sync::LockGuard lock(g_mutex);
    g_caFile = pemFile;
}

std::string certificateAuthorities() {
    sync::LockGuard lock(g_mutex);
    return g_caFile;
}

void setWaitPump(void (*pump)(void*), void* user) {
    // The user pointer is stored first, so a thread that sees the first pump being set also finds
    // its pointer.
    g_pumpUser.store(user);
    g_pump.store(pump);
}

void runWaitPump() {
    if (auto pump = g_pump.load())
        pump(g_pumpUser.load());
}

bool filePeak(const std::string& path, float& left, float& right, const std::atomic<bool>* cancel) {
    left = right = 0;
    int error = 0;
    std::unique_ptr<Decoder> dec = openFileDecoder(path, error);
    // What does not open as an audio file is tried as a module, rendered at 44100.
    if (!dec)
        dec = openModuleDecoder(path, 44100, error);
    if (!dec || dec->chans() <= 0)
        return false;
    const int chans = dec->chans();
    std::vector<float> block(std::size_t(4096) * std::size_t(chans));
    // Reads up to 4096 frames at a time and checks cancel once per block.
    for (int n; (n = dec->read(block.data(), 4096)) > 0;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        for (int i = 0; i < n; ++i) {
            const float* f = &block[std::size_t(i) * std::size_t(chans)];
            left = std::max(left, std::fabs(f[0]));
            // Mono uses sample 0 for both sides; beyond two channels only the first two count.
            right = std::max(right, std::fabs(f[chans > 1 ? 1 : 0]));
        }
    }
    return true;
}

} // namespace sr::audioplat

namespace sr::audioplat {
unsigned long long playStateChanges() {
    return Engine::instance().stateChanges.load(std::memory_order_acquire);
}

void holdEffectMemory() {
    effect_arena::hold();
}

void releaseEffectMemory() {
    effect_arena::release();
}

unsigned long long latePeriods() {
    return Engine::instance().latePeriods.load(std::memory_order_relaxed);
}

bool outputLost(unsigned device, unsigned* losses) {
    Engine& e = Engine::instance();
    sync::LockGuard lock(e.mutex());
    const OutputDevice* dev = e.device(int(device));
    if (losses)
        *losses = dev ? dev->losses() : 0;
    // True only while an initialised device that was lost at least once is still failing.
    return dev && dev->losses() > 0 && dev->failed();
}
} // namespace sr::audioplat
