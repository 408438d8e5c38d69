// The audio engine: devices, the channel registry, the render cycle and its clocks (a hardware callback,
// a real-time thread for the silent device and the null output, or the manual clock of the tests), and
// the deferred release of anything the render thread might still be reading.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/channel.h"
#include "platform/audio/object_table.h"
#include "platform/audio/output_device.h"
#include "platform/sync/lock.h"

namespace sr::audioplat {

class MixerStream;
struct SplitSource;

class Engine {
public:
    static constexpr int kMaxDevices = 64;

    static Engine& instance();
    ~Engine();

    // The API lock: taken by every structural call (UI thread); never by the render thread.
    sync::RecursiveMutex& mutex() noexcept SR_RETURN_CAPABILITY(m_mutex) { return m_mutex; }
    ObjectTable& objects() noexcept { return m_objects; }

    bool manualClock() const noexcept { return m_manual.load(std::memory_order_relaxed); }
    void setManualClock(bool on) SR_NOT_RENDER_THREAD;
    // Manual clock: render `frames` frames at the rate of the silent device (or the current device).
    void step(std::int64_t frames) SR_NOT_RENDER_THREAD;
    int clockRate() const;

    // Devices (API lock held). Return a BASS error code or 0.
    int initDevice(int number, int rate) SR_NOT_RENDER_THREAD;
    int freeDevice(int number) SR_NOT_RENDER_THREAD;
    OutputDevice* device(int number) const noexcept;
    int currentDevice() const noexcept { return m_current; }
    void setCurrentDevice(int number) noexcept { m_current = number; }
    // Hardware callback: drive the render cycle from this device. False when another clock drives.
    bool driveFromDevice(OutputDevice* dev, float* out, int frames) noexcept;
    // UI thread: each hardware output that stopped (its server or card went away) is opened again; true
    // when every hardware output there is is still down, so that nothing started now would be heard.
    bool reopenFailedHardware();

    // Channels (API lock held).
    DWORD addChannel(std::unique_ptr<Channel> channel) SR_NOT_RENDER_THREAD;
    Channel* channel(DWORD handle) const noexcept;
    Effect* effect(DWORD handle) const noexcept;
    void freeChannel(Channel* channel) SR_NOT_RENDER_THREAD;
    int addToMixer(MixerStream* mixer, Channel* input) SR_NOT_RENDER_THREAD;
    void removeFromMixer(Channel* input) SR_NOT_RENDER_THREAD;
    SplitSource* splitSourceFor(Channel* source);
    HSYNC addSync(Channel* channel, std::int64_t frame, bool onetime, SYNCPROC* proc,
                  void* user) SR_NOT_RENDER_THREAD;
    bool removeSync(Channel* channel, HSYNC sync) SR_NOT_RENDER_THREAD;
    HFX addEffect(Channel* channel, std::unique_ptr<Effect> effect) SR_NOT_RENDER_THREAD;
    bool removeEffect(Channel* channel, HFX fx) SR_NOT_RENDER_THREAD;

    // Options.
    std::atomic<DWORD> bufferMs{500};
    std::atomic<DWORD> globalStreamVolume{10000};
    std::atomic<DWORD> devicesNonstop{0};
    std::atomic<DWORD> updatePeriod{5};
    std::atomic<DWORD> netTimeoutMs{5000};

    // Render periods whose rendering took longer than the period itself (the output ran dry), and
    // output callbacks that reported an underflow. A test may stretch each render by a delay.
    std::atomic<std::uint64_t> latePeriods{0};
    std::atomic<std::uint32_t> testRenderDelayUs{0};
    std::atomic<int> testRefuseOutputs{0}; // test seam: a BASS error code every output's open fails with
    // Counts changes of any channel's play state, and channels made and freed.
    std::atomic<std::uint64_t> stateChanges{0};

    // Render thread. With `quiet` given, it is set to whether nothing reached from an output sounds and
    // no slide runs, so that skipping cycles would change nothing but the passing of time.
    void renderCycle(double seconds, OutputDevice* master, float* masterOut, int masterFrames,
                     bool* quiet = nullptr) noexcept SR_RENDER_THREAD;
    // Any thread, render thread included (no lock): something may sound or slide now, so a render clock
    // resting over a quiet graph renders again.
    void wakeClock() noexcept {
        if (m_resting.exchange(false, std::memory_order_seq_cst))
            m_wake.release();
    }
    std::uint64_t cycle() const noexcept { return m_cycle.load(std::memory_order_acquire); }

private:
    Engine();
    struct Retired {
        std::uint64_t cycle;
        std::function<void()> destroy;
    };
    template <typename T> void retire(std::unique_ptr<T> p) {
        std::shared_ptr<T> holder(std::move(p));
        m_retired.push_back(
            Retired{m_cycle.load(std::memory_order_seq_cst), [holder]() mutable { holder.reset(); }});
    }
    void retireChannel(std::unique_ptr<Channel> p) {
        m_retired.push_back(
            Retired{m_cycle.load(std::memory_order_seq_cst), [raw = p.release()] { raw->dispose(); }});
    }
    template <typename T> void retireConst(const T* p) {
        if (p)
            retire(std::unique_ptr<T>(const_cast<T*>(p)));
    }
    void reclaim();
    void freeAutoFreeStreams();
    void publishAll();
    void startClock();
    void runClock();
    // Render thread, inside a cycle.
    bool graphQuiet() const noexcept SR_RENDER_THREAD;
    // Render thread: time passes over a quiet graph without rendering it (the captures get silence).
    void skipCycle(double seconds) noexcept SR_RENDER_THREAD;
    void removeRoot(Channel* channel);

    sync::RecursiveMutex m_mutex;
    ObjectTable m_objects;
    std::atomic<bool> m_manual{false};
    std::array<std::atomic<OutputDevice*>, kMaxDevices> m_devices{};
    int m_current = -1;
    std::atomic<OutputDevice*> m_master{nullptr};
    // steady_clock nanoseconds of the master's last callback: a master that stops calling back (its
    // server went away) is replaced by the clock thread, so the graph goes on to its end.
    std::atomic<std::int64_t> m_lastDrive{0};

    std::unordered_map<Channel*, std::unique_ptr<Channel>> m_channels;
    struct ChannelList {
        std::vector<Channel*> items;
    };
    std::atomic<const ChannelList*> m_all{nullptr};
    std::unordered_map<Channel*, std::unique_ptr<SplitSource>> m_splitSources;
    std::vector<std::unique_ptr<OutputDevice>> m_ownedDevices;

    std::vector<Retired> m_retired;
    bool m_inAutoFree = false;
    std::atomic<std::uint64_t> m_cycle{0};
    std::atomic<bool> m_rendering{false};
    std::atomic<std::uint32_t> m_nextSync{1};

    std::thread m_clock;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_resting{false}; // the render clock waits for wakeClock() (or its next check)
    std::binary_semaphore m_wake{0};
};

// The render cycle in progress (used by channels to tell the engine they were rendered).
std::uint64_t currentRenderCycle() noexcept;
// True while the calling thread runs a render cycle.
bool insideRenderCycle() noexcept;

} // namespace sr::audioplat
