/*
 * Runs the audio graph: opens and frees output devices, renders them in cycles, and edits the
 * lists of channels, ports, syncs and effects that a cycle walks. Cycles come from a hardware
 * callback that became master, the engine's own clock thread or step(), and m_rendering admits one
 * at a time. Edits copy a list, swap the copy in atomically and retire the old one, so rendering
 * needs no lock to read it. The cycle counter, odd while a cycle runs, tells reclaim() when a
 * retired object can be destroyed. Edits that may bring sound also wake the clock from its rest.
 */
#include "platform/audio/engine.h"

#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "platform/audio/decode_worker.h"
#include "platform/audio/device_catalog.h"
#include "platform/audio/mixer_stream.h"
#include "platform/audio/split_stream.h"
#include "platform/audio/stretch_ahead.h"
#include "platform/audio/tempo_stream.h"

namespace sr::audioplat {

namespace {
std::atomic<std::uint64_t> g_cycle{0};
thread_local bool t_rendering = false;
std::atomic<std::uint64_t>* g_lateCount = nullptr;

// The tests' way to make a period come late at a moment of their choosing: a lock-free counter is all
// a signal handler may touch.
void countLatePeriod(int) {
    if (g_lateCount)
        g_lateCount->fetch_add(1, std::memory_order_relaxed);
}
} // namespace

std::uint64_t currentRenderCycle() noexcept {
    return g_cycle.load(std::memory_order_relaxed);
}
bool insideRenderCycle() noexcept {
    return t_rendering;
}

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

Engine::Engine() {
    // The channels still open at exit leave the decoder and stretch workers as the engine goes: made first,
    // the workers are destroyed after it.
    DecodeWorker::instance();
    StretchAhead::instance();
    const char* manual = std::getenv("STINGRACK_AUDIO_MANUAL_CLOCK");
    if (manual && *manual && *manual != '0')
        m_manual.store(true);
    const char* late = std::getenv("STINGRACK_AUDIO_LATE_ON_SIGUSR1");
    if (late && *late == '1') {
        g_lateCount = &latePeriods;
        std::signal(SIGUSR1, countLatePeriod);
    }
}

Engine::~Engine() {
    if (g_lateCount == &latePeriods)
        g_lateCount = nullptr; // the signal handler must not count into a freed engine
    // The flag goes up before the wake-up, so a clock roused from its rest finds it set and leaves
    // its loop instead of rendering on.
    m_quit.store(true);
    wakeClock();
    if (m_clock.joinable())
        m_clock.join();
}

void Engine::setManualClock(bool on) {
    m_manual.store(on);
}

int Engine::clockRate() const {
    if (OutputDevice* d = device(0))
        return d->rate();
    if (OutputDevice* d = device(m_current))
        return d->rate();
    return 44100;
}

// Takes frames at clockRate() and renders them in blocks of at most 256, so 600 frames become
// cycles of 256, 256 and 88. Zero or fewer frames render nothing, yet retired objects are still
// reclaimed.
void Engine::step(std::int64_t frames) {
    sync::LockGuard lock(m_mutex);
    const double rate = clockRate();
    {
        // The calling thread stands in for the render thread while it renders.
        const sync::RoleScope render(sync::renderThread);
        while (frames > 0) {
            const int n = int(std::min<std::int64_t>(frames, 256));
            renderCycle(n / rate, nullptr, nullptr, 0);
            frames -= n;
        }
    }
    reclaim();
}

// Null means a number out of range or a device not open, so the -1 that m_current can hold may be
// passed as it is. The acquire pairs with the release store in initDevice(), which shows the
// device only once it is set up.
OutputDevice* Engine::device(int number) const noexcept {
    if (number < 0 || number >= kMaxDevices)
        return nullptr;
    return m_devices[std::size_t(number)].load(std::memory_order_acquire);
}

int Engine::initDevice(int number, int rate) {
    auto& catalog = DeviceCatalog::instance();
    const auto& outs = catalog.outputs();
    if (number == -1) {
        // Device numbers are list positions plus one, as 0 is the silent device: a default at
        // position 2 gives number 3. With no entry marked as default, number 1 stands.
        number = 1;
        for (std::size_t i = 0; i < outs.size(); ++i)
            if (outs[i].isDefault)
                number = int(i) + 1;
    }
    if (number < 0 || number > int(outs.size()) || number >= kMaxDevices)
        return BASS_ERROR_DEVICE;
    if (device(number))
        return BASS_ERROR_ALREADY;
    if (rate <= 0)
        rate = 44100;
    const std::string name = number == 0 ? "No sound" : outs[std::size_t(number) - 1].name;
    if (const int refused = testRefuseOutputs.load(); refused != 0 && number > 0)
        return refused;
    auto dev = std::make_unique<OutputDevice>(number, rate, name);
    // On the manual clock no hardware is opened. A failed open returns before the device is
    // published, so the unique_ptr disposes of it and the number stays free.
    if (number > 0 && outs[std::size_t(number) - 1].portAudioIndex >= 0 && !manualClock()) {
        const DeviceEntry& entry = outs[std::size_t(number) - 1];
        const int rc = entry.onJack ? dev->openJack(entry.name) : dev->openHardware(entry.portAudioIndex);
        if (rc != 0)
            return rc;
    }
    if (number > 0) {
        const char* folder = std::getenv("STINGRACK_AUDIO_CAPTURE");
        if (folder && *folder)
            dev->startCapture(folder);
    }
    // A hardware callback may come before this store, but driveFromDevice() turns it away until
    // the slot holds the device.
    m_devices[std::size_t(number)].store(dev.get(), std::memory_order_release);
    m_ownedDevices.push_back(std::move(dev));
    m_current = number;
    if (!manualClock())
        startClock();
    wakeClock();
    reclaim();
    return 0;
}

int Engine::freeDevice(int number) {
    OutputDevice* dev = device(number);
    if (!dev)
        return BASS_ERROR_INIT;
    // Collected first, because freeChannel() erases from m_channels and would upset the walk.
    // Freeing one channel can also take its source along, so the loop below looks each pointer up
    // again before reading through it.
    std::vector<Channel*> doomed;
    for (auto& [ptr, owned] : m_channels)
        if (ptr->device == number && !ptr->handleFreed)
            doomed.push_back(ptr);
    // Free readers before what they read, so that a source is not freed under its tempo stream.
    std::sort(doomed.begin(), doomed.end(),
              [](Channel* a, Channel* b) { return a->consumers < b->consumers; });
    for (Channel* c : doomed)
        if (m_channels.count(c) && !c->handleFreed)
            freeChannel(c);
    // The slot empties first, so that once the device has lost the master role a late callback
    // cannot win it back: driveFromDevice() compares the slot with the caller.
    m_devices[std::size_t(number)].store(nullptr, std::memory_order_release);
    dev->stopHardware(); // its callback may drive the graph: stop it before another clock takes over
    OutputDevice* expected = dev;
    m_master.compare_exchange_strong(expected, nullptr);
    for (auto it = m_ownedDevices.begin(); it != m_ownedDevices.end(); ++it) {
        if (it->get() == dev) {
            retire(std::move(*it));
            m_ownedDevices.erase(it);
            break;
        }
    }
    if (m_current == number)
        m_current = -1;
    wakeClock(); // a clock that rested while the device drove the graph takes over
    reclaim();
    return 0;
}

// The first device to ask while no master is set takes the role, and its frame count then paces
// the whole graph. False means that the caller is not master and could not become it; nothing was
// rendered and `out` was left untouched.
bool Engine::driveFromDevice(OutputDevice* dev, float* out, int frames) noexcept {
    const sync::RoleScope render(sync::renderThread);
    OutputDevice* master = m_master.load(std::memory_order_acquire);
    if (master != dev) {
        if (master || manualClock() || device(dev->number()) != dev)
            return false;
        if (!m_master.compare_exchange_strong(master, dev))
            return false;
    }
    m_lastDrive.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    renderCycle(double(frames) / dev->rate(), dev, out, frames);
    return true;
}

// True only when there is hardware and none of it works, so one running device is enough for
// false. The loop does not stop at that one: each failed device still gets its attempt to reopen.
bool Engine::reopenFailedHardware() {
    bool any = false;
    bool up = false;
    for (const auto& slot : m_devices) {
        OutputDevice* d = slot.load(std::memory_order_acquire);
        if (!d || !d->isHardware())
            continue;
        any = true;
        if (!d->failed() || d->reopenHardware() == 0)
            up = true;
    }
    return any && !up;
}

// Advances the whole graph by `seconds`, on whichever thread drives it. The master renders exactly
// the frames its callback asked for into masterOut; other devices derive their count from the
// time. `quiet`, when given, is written only if the cycle really ran, so the caller has to preset
// it.
void Engine::renderCycle(double seconds, OutputDevice* master, float* masterOut, int masterFrames,
                         bool* quiet) noexcept {
    // Filters and reverb tails decay into denormal numbers, which are slow: flush them to zero.
    thread_local bool flushDenormals = [] {
        // The control register belongs to the thread, hence a thread_local that sets it once on
        // each thread that renders.
        _mm_setcsr(_mm_getcsr() | 0x8040);
        return true;
    }();
    (void)flushDenormals;
    // A second driver arriving during a cycle does not wait: it drops its own cycle and hands back
    // silence, two floats a frame, so 480 frames clear 960 values.
    bool expected = false;
    if (!m_rendering.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        if (masterOut)
            std::fill(masterOut, masterOut + std::size_t(masterFrames) * 2, 0.0f);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    // The counter goes from even to odd here and back to even at the end: 6 becomes 7 while
    // rendering, then 8. The idle pass below compares each channel's renderedCycle with that 7.
    const std::uint64_t c = m_cycle.fetch_add(1, std::memory_order_seq_cst) + 1;
    g_cycle.store(c, std::memory_order_relaxed);
    t_rendering = true;
    const float gain = float(globalStreamVolume.load(std::memory_order_relaxed)) / 10000.0f;
    for (auto& slot : m_devices) {
        OutputDevice* d = slot.load(std::memory_order_acquire);
        if (!d)
            continue;
        if (d == master)
            d->render(masterFrames, gain, masterOut);
        else
            d->render(d->framesFor(seconds), gain, nullptr);
    }
    // Has to follow the devices: only then does renderedCycle show which channels nobody pulled.
    // Those still move on by the same time, unless they are read elsewhere.
    if (const ChannelList* all = m_all.load(std::memory_order_acquire))
        for (Channel* ch : all->items)
            if (ch->renderedCycle.load(std::memory_order_relaxed) != c &&
                !ch->readElsewhere.load(std::memory_order_relaxed))
                ch->advanceIdle(seconds);
    // Asked while the counter is still odd, since graphQuiet() walks published lists that could
    // otherwise be destroyed under it.
    if (quiet)
        *quiet = graphQuiet();
    if (const std::uint32_t delay = testRenderDelayUs.load(std::memory_order_relaxed))
        while (std::chrono::steady_clock::now() - started < std::chrono::microseconds(delay)) {
        }
    // Late means that rendering took longer than the sound it made lasts: 480 frames at 48000 Hz
    // allow 10 ms. The test delay above counts towards it.
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > seconds)
        latePeriods.fetch_add(1, std::memory_order_relaxed);
    t_rendering = false;
    // The counter turns even before m_rendering opens: in the other order a new cycle could begin
    // in between, and the parity would be reversed while it runs.
    m_cycle.fetch_add(1, std::memory_order_seq_cst);
    m_rendering.store(false, std::memory_order_release);
}

void Engine::startClock() {
    if (m_clock.joinable())
        return;
    m_clock = std::thread([this] { runClock(); });
}

// A port that may be audible or a volume slide keeps the graph awake. Slides are looked for on all
// published channels, not just those with a port, since skipCycle() moves only the devices and a
// slide would stand still during a rest.
bool Engine::graphQuiet() const noexcept {
    for (const auto& slot : m_devices) {
        const OutputDevice* d = slot.load(std::memory_order_acquire);
        if (!d)
            continue;
        if (const auto* list = d->roots.load(std::memory_order_acquire))
            for (const InputPort* port : list->ports)
                if (port->channel()->mayBeAudible())
                    return false;
    }
    if (const ChannelList* all = m_all.load(std::memory_order_acquire))
        for (const Channel* ch : all->items)
            if (ch->isSliding(BASS_ATTRIB_VOL) || ch->isSliding(BASS_ATTRIB_VOLDSP))
                return false;
    return true;
}

// Accounts for time spent at rest: the devices move on by it without rendering, and channels are
// not touched. It counts as a cycle for reclaim() but leaves g_cycle alone, and it gives up when
// another driver is rendering.
void Engine::skipCycle(double seconds) noexcept {
    bool expected = false;
    if (!m_rendering.compare_exchange_strong(expected, true, std::memory_order_acquire))
        return;
    m_cycle.fetch_add(1, std::memory_order_seq_cst);
    for (auto& slot : m_devices)
        if (OutputDevice* d = slot.load(std::memory_order_acquire))
            d->skip(d->framesFor(seconds));
    m_cycle.fetch_add(1, std::memory_order_seq_cst);
    m_rendering.store(false, std::memory_order_release);
}

void Engine::runClock() {
    const sync::RoleScope render(sync::renderThread); // this thread is a render thread for its whole life
    // The render clock runs ahead of everything else where the system allows it.
    sched_param param{};
    param.sched_priority = 10;
    // The 10 puts this thread above the decode worker's urgent thread, which asks for 5. The
    // result is ignored: where the system refuses, the clock runs with ordinary scheduling.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    using clock = std::chrono::steady_clock;
    // Once nothing has sounded for this long (reverb tails, split buffers and level histories have run
    // out), the clock rests until something may sound again, looking in once a second.
    constexpr auto kQuietBeforeRest = std::chrono::seconds(2);
    constexpr auto kRestCheck = std::chrono::seconds(1);
    constexpr auto kMasterGone = std::chrono::milliseconds(500);
    auto next = clock::now();
    auto quietSince = next;
    bool wasQuiet = false;
    while (!m_quit.load()) {
        // Read afresh on each pass, so a new setting takes effect with the next period; 0 becomes
        // 1 ms and 500 becomes 100 ms.
        const auto period = std::chrono::milliseconds(std::clamp<DWORD>(updatePeriod.load(), 1, 100));
        if (OutputDevice* master = m_master.load(std::memory_order_acquire); master && !manualClock()) {
            // A master that has not called for more than 500 ms is dropped, for otherwise a
            // stalled device would keep the whole graph standing still.
            const auto silent =
                clock::now().time_since_epoch().count() - m_lastDrive.load(std::memory_order_relaxed);
            if (silent > std::chrono::nanoseconds(kMasterGone).count())
                m_master.compare_exchange_strong(master, nullptr); // it calls back again if it was only late
        }
        if (manualClock() || m_master.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Moving `next` along keeps the clock from making up time the other driver already
            // rendered, and the quiet period has to start over.
            next = clock::now();
            wasQuiet = false;
            continue;
        }
        if (wasQuiet && next - quietSince >= kQuietBeforeRest) {
            // Announce the rest, then look once more: a start made before the announcement is seen by
            // that look, one made after it wakes the clock.
            m_resting.exchange(true, std::memory_order_seq_cst);
            bool quiet = false;
            renderCycle(std::chrono::duration<double>(period).count(), nullptr, nullptr, 0, &quiet);
            if (quiet && !m_quit.load()) {
                const auto restFrom = clock::now();
                // Whoever turns m_resting back to false settles the race. If the wait times out
                // and the flag is already false, a waker got in first and its permit has to be
                // taken, or it would cut the next rest short.
                const bool woken = m_wake.try_acquire_for(kRestCheck);
                if (!woken && !m_resting.exchange(false, std::memory_order_seq_cst))
                    m_wake.acquire(); // woken just as the wait ended: take the wake-up it gave
                const auto now = clock::now();
                skipCycle(std::chrono::duration<double>(now - restFrom).count());
                next = now;
                // After a timeout quietSince stays old, so the next pass goes straight back to the
                // rest branch, with one rendered look a second.
                wasQuiet = !woken; // a wake-up starts the quiet period afresh
                if (woken)
                    quietSince = now;
                continue;
            }
            if (m_resting.exchange(false, std::memory_order_seq_cst) == false)
                m_wake.acquire();
            wasQuiet = false;
            next = clock::now();
            continue;
        }
        // Deadlines are added up rather than measured from now, so lateness does not accumulate:
        // with a 10 ms period, waking 35 ms late is followed by three more cycles without sleep.
        // Past 200 ms the missed time is dropped instead.
        next += period;
        std::this_thread::sleep_until(next);
        const auto now = clock::now();
        if (now - next > std::chrono::milliseconds(200))
            next = now; // the machine was suspended
        bool quiet = false;
        renderCycle(std::chrono::duration<double>(period).count(), nullptr, nullptr, 0, &quiet);
        if (quiet && !wasQuiet)
            quietSince = next;
        wasQuiet = quiet;
    }
}

// Called from reclaim(), which freeChannel() calls in turn; m_inAutoFree ends that recursion. A
// channel must have been started once, since one that was never played may read as stopped too.
void Engine::freeAutoFreeStreams() {
    if (m_inAutoFree)
        return;
    m_inAutoFree = true;
    std::vector<Channel*> done;
    for (auto& [ptr, owned] : m_channels)
        if (!ptr->handleFreed && !ptr->decoding() && (ptr->flags() & BASS_STREAM_AUTOFREE) &&
            ptr->started.load(std::memory_order_relaxed) && ptr->state() == int(BASS_ACTIVE_STOPPED))
            done.push_back(ptr);
    for (Channel* ch : done)
        if (m_channels.count(ch) && !ch->handleFreed)
            freeChannel(ch);
    m_inAutoFree = false;
}

// An object retired at count 7 is destroyed once the counter reads 8 or more; one retired at 6
// goes at once.
void Engine::reclaim() {
    freeAutoFreeStreams();
    const std::uint64_t now = m_cycle.load(std::memory_order_seq_cst);
    auto it = std::stable_partition(m_retired.begin(), m_retired.end(), [now](const Retired& r) {
        // Retired outside a cycle (even count): the render thread cannot hold it. Inside: wait one cycle.
        return !((r.cycle % 2 == 0) || now > r.cycle);
    });
    std::vector<Retired> done(std::make_move_iterator(it), std::make_move_iterator(m_retired.end()));
    m_retired.erase(it, m_retired.end());
    for (auto& r : done)
        r.destroy();
}

void Engine::publishAll() {
    stateChanges.fetch_add(1, std::memory_order_release); // a channel made or freed
    wakeClock();                                          // a channel added playing may sound
    auto list = std::make_unique<ChannelList>();
    // Channels whose handle was freed but that a reader still needs stay in m_channels and are
    // left out here, so the idle pass no longer reaches them.
    for (auto& [ptr, owned] : m_channels)
        if (!ptr->handleFreed)
            list->items.push_back(ptr);
    const ChannelList* old = m_all.exchange(list.release(), std::memory_order_acq_rel);
    retireConst(old);
}

// Returns 0 when insert() fails, and the channel dies with its unique_ptr. A channel that plays by
// itself gets a port on the current device, if one is open; a decoding one gets none and waits to
// be read.
DWORD Engine::addChannel(std::unique_ptr<Channel> channel) {
    Channel* ch = channel.get();
    ch->device = m_current;
    if (!m_objects.insert(ch))
        return 0;
    m_channels.emplace(ch, std::move(channel));
    if (!ch->decoding()) {
        if (OutputDevice* dev = device(ch->device)) {
            auto port = std::make_unique<InputPort>(ch, dev->rate());
            auto list = std::make_unique<OutputDevice::PortList>();
            if (const auto* old = dev->roots.load(std::memory_order_acquire))
                list->ports = old->ports;
            list->ports.push_back(port.get());
            dev->ownedPorts.push_back(std::move(port));
            retireConst(dev->roots.exchange(list.release(), std::memory_order_acq_rel));
        }
    }
    publishAll();
    reclaim();
    return ch->handle();
}

Channel* Engine::channel(DWORD handle) const noexcept {
    Object* o = m_objects.find(handle);
    return o && o->kind() == ObjectKind::Channel ? static_cast<Channel*>(o) : nullptr;
}

Effect* Engine::effect(DWORD handle) const noexcept {
    Object* o = m_objects.find(handle);
    return o && o->kind() == ObjectKind::Effect ? static_cast<Effect*>(o) : nullptr;
}

void Engine::removeRoot(Channel* ch) {
    OutputDevice* dev = device(ch->device);
    if (!dev)
        return;
    const auto* old = dev->roots.load(std::memory_order_acquire);
    if (!old)
        return;
    auto list = std::make_unique<OutputDevice::PortList>();
    for (InputPort* p : old->ports)
        if (p->channel() != ch)
            list->ports.push_back(p);
    // The new list goes in before the port is retired: a port retired while still published could
    // be picked up by a cycle that starts afterwards.
    retireConst(dev->roots.exchange(list.release(), std::memory_order_acq_rel));
    for (auto it = dev->ownedPorts.begin(); it != dev->ownedPorts.end(); ++it) {
        if ((*it)->channel() == ch) {
            retire(std::move(*it));
            dev->ownedPorts.erase(it);
            break;
        }
    }
}

int Engine::addToMixer(MixerStream* mixer, Channel* input) {
    if (!input->decoding())
        return BASS_ERROR_DECODE;
    if (input == mixer)
        return BASS_ERROR_ILLPARAM;
    if (input->mixer)
        return BASS_ERROR_ALREADY;
    auto port = std::make_unique<InputPort>(input, mixer->rate());
    auto list = std::make_unique<MixerStream::InputList>();
    if (const auto* old = mixer->inputs.load(std::memory_order_acquire))
        list->ports = old->ports;
    list->ports.push_back(port.get());
    mixer->ownedPorts.push_back(std::move(port));
    input->mixer = mixer;
    retireConst(mixer->inputs.exchange(list.release(), std::memory_order_acq_rel));
    wakeClock(); // the input may be playing already
    reclaim();
    return 0;
}

void Engine::removeFromMixer(Channel* input) {
    auto* mixer = static_cast<MixerStream*>(input->mixer);
    if (!mixer)
        return;
    input->mixer = nullptr;
    auto list = std::make_unique<MixerStream::InputList>();
    if (const auto* old = mixer->inputs.load(std::memory_order_acquire))
        for (InputPort* p : old->ports)
            if (p->channel() != input)
                list->ports.push_back(p);
    retireConst(mixer->inputs.exchange(list.release(), std::memory_order_acq_rel));
    for (auto it = mixer->ownedPorts.begin(); it != mixer->ownedPorts.end(); ++it) {
        if ((*it)->channel() == input) {
            retire(std::move(*it));
            mixer->ownedPorts.erase(it);
            break;
        }
    }
    reclaim();
}

// All splits of a source share one SplitSource, made on first request. This does not count the
// caller; freeChannel() takes one off splitCount for each split freed.
SplitSource* Engine::splitSourceFor(Channel* source) {
    auto it = m_splitSources.find(source);
    if (it != m_splitSources.end())
        return it->second.get();
    auto shared = std::make_unique<SplitSource>(source);
    SplitSource* raw = shared.get();
    m_splitSources.emplace(source, std::move(shared));
    return raw;
}

HSYNC Engine::addSync(Channel* ch, std::int64_t frame, bool onetime, SYNCPROC* proc, void* user) {
    auto sync = std::make_unique<Sync>();
    sync->handle = m_nextSync.fetch_add(1);
    sync->frame = frame;
    sync->onetime = onetime;
    sync->proc = proc;
    sync->user = user;
    auto list = std::make_unique<SyncList>();
    if (const SyncList* old = ch->syncs.load(std::memory_order_acquire))
        list->items = old->items;
    list->items.push_back(sync.get());
    // Read before the move below, which leaves `sync` empty. The published list holds bare
    // pointers, and ownedSyncs keeps the objects behind them alive.
    const HSYNC h = sync->handle;
    ch->ownedSyncs.push_back(std::move(sync));
    retireConst(ch->syncs.exchange(list.release(), std::memory_order_acq_rel));
    reclaim();
    return h;
}

bool Engine::removeSync(Channel* ch, HSYNC handle) {
    auto it = std::find_if(ch->ownedSyncs.begin(), ch->ownedSyncs.end(),
                           [handle](const std::unique_ptr<Sync>& s) { return s->handle == handle; });
    if (it == ch->ownedSyncs.end())
        return false;
    auto list = std::make_unique<SyncList>();
    if (const SyncList* old = ch->syncs.load(std::memory_order_acquire))
        for (Sync* s : old->items)
            if (s->handle != handle)
                list->items.push_back(s);
    retireConst(ch->syncs.exchange(list.release(), std::memory_order_acq_rel));
    retire(std::move(*it));
    ch->ownedSyncs.erase(it);
    reclaim();
    return true;
}

HFX Engine::addEffect(Channel* ch, std::unique_ptr<Effect> fx) {
    fx->channel = ch;
    fx->attach(ch->rate(), ch->chans());
    if (!m_objects.insert(fx.get()))
        return 0;
    auto list = std::make_unique<FxList>();
    if (const FxList* old = ch->fx.load(std::memory_order_acquire))
        list->items = old->items;
    // From here the effect has no owning pointer: the list carries it, and removeEffect() or
    // freeChannel() wraps it in a unique_ptr again to retire it.
    Effect* raw = fx.release();
    // Higher priority first; an effect added later runs after earlier ones of the same priority.
    auto pos = std::find_if(list->items.begin(), list->items.end(),
                            [raw](Effect* e) { return e->priority() < raw->priority(); });
    // With priorities 5, 3, 3, 1 a new 3 goes before the 1; where none is lower, it goes to the
    // end.
    list->items.insert(pos, raw);
    retireConst(ch->fx.exchange(list.release(), std::memory_order_acq_rel));
    reclaim();
    return raw->handle();
}

bool Engine::removeEffect(Channel* ch, HFX handle) {
    Effect* target = effect(handle);
    if (!target || target->channel != ch)
        return false;
    m_objects.erase(handle);
    auto list = std::make_unique<FxList>();
    if (const FxList* old = ch->fx.load(std::memory_order_acquire))
        for (Effect* e : old->items)
            if (e != target)
                list->items.push_back(e);
    retireConst(ch->fx.exchange(list.release(), std::memory_order_acq_rel));
    retire(std::unique_ptr<Effect>(target));
    reclaim();
    return true;
}

// Detaches the channel from its mixer, device, effects and syncs, then lets it go if nobody reads
// it. It calls itself for a source that its tempo stream frees, so callers must look pointers up
// again afterwards, as freeDevice() does.
void Engine::freeChannel(Channel* ch) {
    if (ch->mixer)
        removeFromMixer(ch);
    if (auto* mixer = dynamic_cast<MixerStream*>(ch)) {
        if (const auto* old = mixer->inputs.load(std::memory_order_acquire))
            for (InputPort* p : old->ports)
                p->channel()->mixer = nullptr;
        retireConst(mixer->inputs.exchange(nullptr, std::memory_order_acq_rel));
        for (auto& p : mixer->ownedPorts)
            retire(std::move(p));
        mixer->ownedPorts.clear();
    }
    if (!ch->decoding())
        removeRoot(ch);
    if (const FxList* list = ch->fx.exchange(nullptr, std::memory_order_acq_rel)) {
        for (Effect* e : list->items) {
            m_objects.erase(e->handle());
            retire(std::unique_ptr<Effect>(e));
        }
        retireConst(list);
    }
    retireConst(ch->syncs.exchange(nullptr, std::memory_order_acq_rel));
    for (auto& s : ch->ownedSyncs)
        retire(std::move(s));
    ch->ownedSyncs.clear();
    m_objects.erase(ch->handle());
    ch->handleFreed = true;
    ch->setState(int(BASS_ACTIVE_STOPPED));

    Channel* source = nullptr;
    bool freeSource = false;
    if (auto* tempo = dynamic_cast<TempoStream*>(ch)) {
        source = tempo->source();
        freeSource = tempo->freesSource();
    } else if (auto* split = dynamic_cast<SplitStream*>(ch)) {
        SplitSource* shared = split->shared();
        source = shared->source;
        // With two splits the first one freed leaves the count at 1 and the shared state in place;
        // the second retires it.
        if (--shared->splitCount == 0) {
            auto it = m_splitSources.find(source);
            if (it != m_splitSources.end()) {
                retire(std::move(it->second));
                m_splitSources.erase(it);
            }
        }
    }
    // A channel still being read only loses its handle here; the block for `source` below removes
    // it when its last reader is freed.
    if (ch->consumers == 0) {
        auto it = m_channels.find(ch);
        if (it != m_channels.end()) {
            retireChannel(std::move(it->second));
            m_channels.erase(it);
        }
    }
    if (source) {
        // For a source whose handle went first while two splits read it, the count falls from 2 to
        // 1 to 0, and freeing the second split retires it. A source that goes with its tempo
        // stream and still has its handle takes the full path instead.
        --source->consumers;
        if (freeSource && !source->handleFreed) {
            freeChannel(source);
        } else if (source->handleFreed && source->consumers == 0) {
            auto it = m_channels.find(source);
            if (it != m_channels.end()) {
                retireChannel(std::move(it->second));
                m_channels.erase(it);
            }
        }
    }
    publishAll();
    reclaim();
}

} // namespace sr::audioplat
