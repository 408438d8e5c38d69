/*
 * Gives tests control over time, hardware and the worker threads. With the manual clock on, a test
 * moves the engine forward itself through step, and it can hold the decoding and stretching
 * workers or have decoding served at once. Output is checked by switching capture on for a device,
 * stepping, and then taking the samples. Functions that touch a device or channel take the engine
 * lock first.
 */
#include "platform/audio/audio_testing.h"

#include "platform/audio/decode_worker.h"
#include "platform/audio/device_catalog.h"
#include "platform/audio/effect_arena.h"
#include "platform/audio/engine.h"
#include "platform/audio/stretch_ahead.h"

namespace sr::audioplat::testing {

void useManualClock(bool on) {
    Engine::instance().setManualClock(on);
}

void setHardwareEnabled(bool on) {
    DeviceCatalog::instance().setHardwareEnabled(on);
}

void step(std::int64_t frames) {
    Engine::instance().step(frames);
}

void setRenderDelay(unsigned microseconds) {
    Engine::instance().testRenderDelayUs.store(microseconds);
}

void holdDecoding(bool on) {
    DecodeWorker::hold(on);
    if (!on) // the workers sleep until woken
        DecodeWorker::instance().wake();
}

void holdStretchingAhead(bool on) {
    StretchAhead::hold(on);
    if (!on)
        StretchAhead::instance().wake();
}

void serveDecoding() {
    DecodeWorker::instance().serveNow();
    DecodeWorker::network().serveNow();
}

void refuseOutputs(int code) {
    Engine::instance().testRefuseOutputs.store(code);
}

bool onRenderThread() noexcept {
    return insideRenderCycle();
}

void captureOutput(DWORD device, bool on) {
    Engine& e = Engine::instance();
    sync::LockGuard lock(e.mutex());
    if (OutputDevice* d = e.device(int(device))) {
        d->keepCapture.store(on);
        // Makes room for 4,194,304 floats up front, so that appending up to that many does not
        // reallocate.
        if (on)
            d->captured.reserve(1 << 22);
    }
}

std::vector<float> takeOutput(DWORD device) {
    Engine& e = Engine::instance();
    sync::LockGuard lock(e.mutex());
    std::vector<float> out;
    if (OutputDevice* d = e.device(int(device)))
        out.swap(d->captured);
    return out;
}

std::uint64_t renderCycles() {
    // The engine's counter is halved with integer division: 6 and 7 both give 3.
    return Engine::instance().cycle() / 2;
}

int renderChannel(DWORD handle, float* out, int frames) {
    Engine& e = Engine::instance();
    sync::LockGuard lock(e.mutex());
    Channel* ch = e.channel(handle);
    if (!ch)
        return -1;
    // Takes the render-thread role for the calls to render below, which are made here on the
    // test's own thread.
    const sync::RoleScope render(sync::renderThread);
    int done = 0, real = 0;
    while (done < frames) {
        // Works in blocks of at most kMaxBlock frames. Each pass advances by the frames asked for,
        // not by those render reports, so the loop ends even when a channel runs dry; out needs
        // room for frames times the channel count.
        const int n = std::min(frames - done, kMaxBlock);
        real += ch->render(out + std::size_t(done) * ch->chans(), n, false);
        done += n;
    }
    return real;
}

bool readyToSound(DWORD handle, bool stretcher) {
    Engine& e = Engine::instance();
    sync::LockGuard lock(e.mutex());
    const Channel* ch = e.channel(handle);
    return ch != nullptr && ch->readyToSound(stretcher);
}

double decodeWorkersCpuMs() {
    return DecodeWorker::instance().cpuMs();
}

std::size_t effectArenaRegions() {
    return effect_arena::regions();
}

void refuseEffectArena(bool refuse) {
    effect_arena::refuseRegions(refuse);
}

} // namespace sr::audioplat::testing
