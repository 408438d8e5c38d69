#include "platform/audio/stretcher_prep.h"

#include <soundtouch/SoundTouch.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/audio/channel.h"

namespace sr::audioplat {

StretcherSlot::StretcherSlot(int rate, int chans) : rate(rate), chans(chans) {}
StretcherSlot::~StretcherSlot() = default;

void StretcherSlot::apply() {
    touch->setTempoChange(tempo);
    touch->setPitchSemiTones(pitch);
    touch->setRate(rateFactor);
    ratio.store((1.0 + tempo / 100.0) * rateFactor, std::memory_order_release);
    outputSequence.store(touch->getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE), std::memory_order_release);
}

StretcherPrep& StretcherPrep::instance() {
    static StretcherPrep prep;
    return prep;
}

StretcherPrep::StretcherPrep() {
    for (int i = 0; i < 2; ++i)
        m_threads.emplace_back([this] { run(); });
}

StretcherPrep::~StretcherPrep() {
    {
        sync::LockGuard lock(m_mutex);
        m_quit.store(true);
    }
    m_work.notify_all();
    for (auto& t : m_threads)
        t.join();
}

std::unique_ptr<soundtouch::SoundTouch> StretcherPrep::warm(int rate, int chans,
                                                            const std::atomic<bool>& abort) {
    auto touch = std::make_unique<soundtouch::SoundTouch>();
    touch->setSampleRate(unsigned(rate));
    touch->setChannels(unsigned(chans));
    // The quick overlap search costs a fraction of the full one, with no audible loss at jingle tempos.
    touch->setSetting(SETTING_USE_QUICKSEEK, 1);
    // A rate change's anti-alias filter at 32 taps instead of 64: half the filter's cost, its transition
    // band moves only within the top of the audio band (above about 18 kHz at 44.1 kHz).
    touch->setSetting(SETTING_AA_FILTER_LENGTH, 32);
    // Run silence through it at the corners of tempo and effective rate (rate and pitch together) the
    // program reaches: the buffers only grow, and each corner grows a different one to its largest.
    std::vector<float> silence(std::size_t(kMaxBlock) * chans);
    std::vector<float> sink(std::size_t(kMaxBlock) * 8 * chans);
    for (double tempo : {-50.0, 100.0}) {
        for (double r : {0.25, 4.0}) {
            touch->setTempoChange(tempo);
            touch->setRate(r);
            for (int i = 0; i < 3; ++i) {
                if (abort.load(std::memory_order_relaxed))
                    return nullptr;
                touch->putSamples(silence.data(), kMaxBlock);
                while (touch->receiveSamples(sink.data(), kMaxBlock * 8) > 0) {
                }
            }
            touch->clear();
        }
    }
    return touch;
}

bool StretcherPrep::install(StretcherSlot& slot, std::unique_ptr<soundtouch::SoundTouch>& touch) {
    sync::LockGuard lock(slot.mutex);
    if (slot.touch)
        return false;
    slot.touch = std::move(touch);
    slot.input.assign(std::size_t(kMaxBlock) * std::size_t(slot.chans), 0.0f);
    slot.ahead = std::make_unique_for_overwrite<float[]>(std::size_t(kAheadFrames) * std::size_t(slot.chans));
    slot.apply();
    slot.ready.store(true, std::memory_order_release);
    return true;
}

void StretcherPrep::post(std::shared_ptr<StretcherSlot> slot) {
    const int rate = slot->rate, chans = slot->chans;
    {
        sync::LockGuard lock(m_mutex);
        for (const Job& j : m_queue)
            if (j.slot == slot)
                return;
        m_queue.push_back(Job{std::move(slot), rate, chans});
        m_lastPost = std::chrono::steady_clock::now();
    }
    m_work.notify_one();
}

StretcherPrep::Stock* StretcherPrep::findStock(int rate, int chans) {
    for (Stock& s : m_stock)
        if (s.rate == rate && s.chans == chans)
            return &s;
    return nullptr;
}

void StretcherPrep::refill(Stock& stock) {
    // The stock serves presses: it goes before the streams still queued.
    while (int(stock.ready.size()) + stock.pending < kStock) {
        ++stock.pending;
        m_queue.push_front(Job{nullptr, stock.rate, stock.chans});
        m_work.notify_one();
    }
}

void StretcherPrep::keepStock(int rate, int chans) {
    sync::LockGuard lock(m_mutex);
    if (findStock(rate, chans))
        return;
    m_stock.push_back(Stock{rate, chans, 0, {}});
    refill(m_stock.back());
}

bool StretcherPrep::supply(StretcherSlot& slot) {
    std::unique_ptr<soundtouch::SoundTouch> touch;
    {
        sync::LockGuard lock(m_mutex);
        Stock* stock = findStock(slot.rate, slot.chans);
        if (!stock)
            return false;
        if (!stock->ready.empty()) {
            touch = std::move(stock->ready.back());
            stock->ready.pop_back();
        }
        refill(*stock);
    }
    if (!touch)
        return false;
    if (!install(slot, touch))
        store(slot.rate, slot.chans, std::move(touch));
    return true;
}

bool StretcherPrep::stocked(int rate, int chans) {
    sync::LockGuard lock(m_mutex);
    const Stock* stock = findStock(rate, chans);
    return stock && !stock->ready.empty();
}

void StretcherPrep::store(int rate, int chans, std::unique_ptr<soundtouch::SoundTouch> touch) {
    std::unique_ptr<soundtouch::SoundTouch> spare; // freed outside the lock
    sync::LockGuard lock(m_mutex);
    Stock* stock = findStock(rate, chans);
    if (stock && int(stock->ready.size()) < kStock)
        stock->ready.push_back(std::move(touch));
    else
        spare = std::move(touch);
}

void StretcherPrep::run() {
    // Background work: the UI thread and the decoders come first.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
    for (;;) {
        Job job;
        {
            sync::UniqueLock lock(m_mutex);
            while (!m_quit.load() && m_queue.empty())
                m_work.wait(lock);
            if (m_quit.load())
                return;
            // The streams' own warm-ups wait until the stream of posts has settled, so that a burst of
            // tempo changes on sounding streams warms each once (the stock is warmed at once).
            const auto settled = m_lastPost + kSettle;
            if (m_queue.front().slot && std::chrono::steady_clock::now() < settled) {
                m_work.wait_until(lock, settled);
                continue;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!job.slot) {
            auto touch = warm(job.rate, job.chans, m_quit);
            sync::LockGuard lock(m_mutex);
            Stock* stock = findStock(job.rate, job.chans);
            if (stock) {
                --stock->pending;
                if (touch)
                    stock->ready.push_back(std::move(touch));
            }
            continue;
        }
        if (job.slot->ready.load(std::memory_order_acquire) || job.slot->abandoned.load())
            continue;
        auto touch = warm(job.rate, job.chans, job.slot->abandoned);
        // Warm but not needed any more (the stream was served from the stock, or freed): keep it.
        if (touch && !install(*job.slot, touch))
            store(job.rate, job.chans, std::move(touch));
    }
}

} // namespace sr::audioplat
