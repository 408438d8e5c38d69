// Building and warming up the stretchers of tempo streams off the UI thread: a small stock of warm
// stretchers per format from which a start, or a setting change on a sounding stream, is served at once
// (a stream holds none until then), and a background queue for a sounding stream the stock could not
// serve.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sync/lock.h"

namespace soundtouch {
class SoundTouch;
}

namespace sr::audioplat {

// Frames a worker can stretch ahead of the render thread: a block and the largest lead.
constexpr int kAheadFrames = 8192;

// What a tempo stream shares with the warm-up workers; the stream may be freed while a worker still
// holds it.
struct StretcherSlot {
    StretcherSlot(int rate, int chans);
    ~StretcherSlot();
    const int rate;
    const int chans;
    sync::Mutex mutex;                             // held only to hand a stretcher over
    std::unique_ptr<soundtouch::SoundTouch> touch; // set once, before ready
    std::vector<float> input;                      // the block fed to it, made with it
    std::unique_ptr<float[]> ahead;                // frames stretched ahead (kAheadFrames), made with it
    std::atomic<bool> ready{false};
    std::atomic<bool> abandoned{false}; // the stream was freed: a warm-up for it stops
    // The stream's settings (under mutex), applied to the stretcher before it is handed over, and
    // afterwards by the UI thread while it holds `busy` (which the render thread holds while it
    // stretches): SoundTouch allocates when its rate changes, so the render thread never applies them.
    double tempo SR_GUARDED_BY(mutex) = 0; // percent
    double pitch SR_GUARDED_BY(mutex) = 0; // semitones
    double rateFactor SR_GUARDED_BY(mutex) = 1;
    std::atomic<double> ratio{1.0};     // source frames per output frame under the applied settings
    std::atomic<int> outputSequence{0}; // output frames the stretcher gives in one go under them
    std::atomic<bool> busy{false};
    void apply() SR_REQUIRES(mutex); // busy held too, or the stretcher not handed over yet
};

class StretcherPrep {
public:
    static StretcherPrep& instance();
    ~StretcherPrep();

    // A stretcher for the format with buffers grown for every tempo and rate the program uses, so that
    // the render thread never allocates in it. Null when `abort` was raised meanwhile.
    static std::unique_ptr<soundtouch::SoundTouch> warm(int rate, int chans, const std::atomic<bool>& abort);
    // Gives the slot `touch` unless it has one already (then `touch` is left as it is).
    static bool install(StretcherSlot& slot, std::unique_ptr<soundtouch::SoundTouch>& touch);

    // UI thread: queue the slot's warm-up.
    void post(std::shared_ptr<StretcherSlot> slot);
    // UI thread: keep warm stretchers of this format in stock from now on.
    void keepStock(int rate, int chans);
    // UI thread: give the slot a stretcher from the stock, without waiting. False when none is left.
    bool supply(StretcherSlot& slot);
    // Any thread: whether the stock of this format has a warm stretcher now.
    bool stocked(int rate, int chans);

private:
    static constexpr int kStock = 4; // a chord of presses on tempo slots none of which sounded yet
    static constexpr std::chrono::milliseconds kSettle{50}; // quiet after the last post before warming
    struct Stock {
        int rate;
        int chans;
        int pending = 0;
        std::vector<std::unique_ptr<soundtouch::SoundTouch>> ready;
    };
    struct Job {
        std::shared_ptr<StretcherSlot> slot; // null: a stretcher for the stock
        int rate;
        int chans;
    };
    StretcherPrep();
    void run();
    Stock* findStock(int rate, int chans) SR_REQUIRES(m_mutex);
    void refill(Stock& stock) SR_REQUIRES(m_mutex);
    void store(int rate, int chans, std::unique_ptr<soundtouch::SoundTouch> touch);

    sync::Mutex m_mutex;
    sync::CondVar m_work;
    std::deque<Job> m_queue SR_GUARDED_BY(m_mutex);
    std::chrono::steady_clock::time_point m_lastPost SR_GUARDED_BY(m_mutex);
    std::vector<Stock> m_stock SR_GUARDED_BY(m_mutex);
    std::atomic<bool> m_quit{false};
    std::vector<std::thread> m_threads;
};

} // namespace sr::audioplat
